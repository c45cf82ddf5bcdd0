/*
 * Drives a real TXAppWizard through adding packs, choosing a language, finding the data folder and
 * starting up, and checks the results in the wizard, the current language and the key store. The
 * fixture builds the language, application and parameter singletons before the wizard and frees
 * them after it. Packs are built in memory and held by the test, because the wizard reads them
 * again from the caller's stream when a language is chosen. Tests that touch the key store put a
 * temporary one in place first, and those that choose a folder also set the global data root.
 */
#include "core/app_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/application.h"
#include "core/core_app.h"
#include "core/language_pack.h"
#include "core/registry.h"
#include "core/testing/temp_key_store.h"
#include "core/testing/test_language_packs.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/message_loop.h"

namespace {

namespace fs = std::filesystem;

// A pack of language `lg_id` whose OK button reads "OK <lg_id>".
plat::Owned<plat::TMemoryStream> Pack(uint32_t lg_id, const std::string& name,
                                      uint32_t app_id = 7000) {
  // The default program id and the 500 match what SetUp gives the wizard, so a pack is accepted on
  // identity unless a test passes another app_id. The single text lets a test tell from GetText
  // which pack was really loaded.
  return core::test::LanguagePack(lg_id, name, app_id, 500,
                                  {{0x81004792, "OK " + std::to_string(lg_id)}});
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the choice of
// languages.
std::vector<uint32_t> Offered(TXAppWizard& w) {
  std::vector<uint32_t> ids;
  for (TXLgHeader* h : w.OfferedLanguages()) ids.push_back(h->LgID);
  return ids;
}

// The members rely on their order: folder_ is built from dir_ and must stay below it. The trailing
// slash in folder_ lets tests append file names directly.
class AppWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    XPulse::Lg::InitializeUnit();
    XPulse::App::InitializeApp();
    XPulse::App::InitializeParams();
    wizard_.reset(plat::New<TXAppWizard>());
    wizard_->AppID = 7000;
    wizard_->AppVer = 500;
  }
  void TearDown() override {
    // The wizard goes while the singletons it works with still exist; they then follow in the
    // reverse order of SetUp.
    wizard_.reset();
    XPulse::App::FinalizeParams();
    XPulse::App::FinalizeApp();
    XPulse::Lg::FinalizeUnit();
  }
  plat::Owned<TXAppWizard> wizard_;
  plat::test::TTempDir dir_;
  const std::string folder_ = dir_.Path() + "/";
};

// Counts its calls. It is registered by address, so a test must unregister it before the object
// leaves scope.
struct Localizer {
  int runs = 0;
  void Localize() { ++runs; }
};

// The packs go in as 5, 7, 9 and come out as 9, 5, 7: English leads as the default, then "Cesky"
// and "deutsch" follow by name. The second pack of language 7 is refused despite its new name,
// since the id decides what a duplicate is.
TEST_F(AppWizard, OffersTheAllowedLanguagesSortedAndRefusesStrangersAndDuplicates) {
  auto cs = Pack(5, "Cesky"), de = Pack(7, "deutsch"), en = Pack(9, "English");
  auto de2 = Pack(7, "Deutsch again"), other = Pack(4, "Other program", 111);
  plat::Owned<plat::TMemoryStream> empty(plat::New<plat::TMemoryStream>());
  for (auto* s : {cs.get(), de.get(), en.get()}) EXPECT_TRUE(wizard_->AddLanguageFile(s));
  EXPECT_FALSE(wizard_->AddLanguageFile(de2.get()));
  EXPECT_FALSE(wizard_->AddLanguageFile(other.get()));
  EXPECT_FALSE(wizard_->AddLanguageFile(empty.get()));
  EXPECT_EQ(wizard_->KnownLanguages().Count(), 3);
  // The list is read without a call to RebuildLanguageList, so adding a pack has to refresh it.
  EXPECT_EQ(Offered(*wizard_), (std::vector<uint32_t>{9, 5, 7}));

  struct Case {
    std::vector<std::string> allowed;
    std::vector<uint32_t> offered;
  };
  const Case cases[] = {
      {{"7", "9"}, {9, 7}},
      {{"4"}, {9, 5, 7}},  // nothing allowed is known: all
      {{}, {9, 5, 7}},
  };
  for (const auto& c : cases) {
    // The allowed ids are text, and the list is rebuilt explicitly after they change. In the first
    // row "7" precedes "9", yet English still comes first: the order of the allowed ids has no
    // influence.
    wizard_->AllowedLgIDs().Clear();
    for (const auto& id : c.allowed) wizard_->AllowedLgIDs().Add(id);
    wizard_->RebuildLanguageList();
    EXPECT_EQ(Offered(*wizard_), c.offered);
  }
}

TEST_F(AppWizard, TheSavedLanguageIsLoadedAndEveryLocalizerRunsOnce) {
  auto en = Pack(9, "English"), de = Pack(7, "Deutsch");
  wizard_->AddLanguageFile(de.get());
  wizard_->AddLanguageFile(en.get());
  Localizer a, b;
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&Localizer::Localize>(&a));
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&Localizer::Localize>(&b));
  // Zeroed after registration, so that the counts cover nothing but the selections below.
  a.runs = b.runs = 0;
  int changed = 0;
  struct Counter {
    int* n;
    void On(plat::TObject*) { ++*n; }
  } counter{&changed};
  wizard_->OnLanguageChanged = plat::TNotifyEvent::Of<&Counter::On>(&counter);

  // English is at index 0, where the fallback would also land, so 9 alone proves little; 7 at
  // index 1 shows that the id is really looked up. Two selections give two runs of each localizer
  // and two events.
  for (uint32_t saved : {9u, 7u}) {
    wizard_->LgID = saved;
    EXPECT_TRUE(wizard_->SelectSavedLanguage());
    EXPECT_EQ(wizard_->LgID, saved);
    EXPECT_EQ(XPulse::Lg::GetText(0x81004792), "OK " + std::to_string(saved));
  }
  EXPECT_EQ(a.runs, 2);
  EXPECT_EQ(b.runs, 2);
  EXPECT_EQ(changed, 2);
  // Both localizers live on this test's stack, and a later language change would call into dead
  // objects if they stayed registered.
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&Localizer::Localize>(&a));
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&Localizer::Localize>(&b));
}

TEST_F(AppWizard, SelectsByIdAndFillsAndChecksTheSelectorsItIsGiven) {
  auto en = Pack(9, "English"), de = Pack(7, "Deutsch");
  wizard_->AddLanguageFile(en.get());
  wizard_->AddLanguageFile(de.get());
  std::vector<std::string> seen;
  // The hooks are global and these lambdas capture seen by reference, which is why the test clears
  // them at its end.
  LanguageControlHooks().Fill = [&](TXAppWizard&, plat::TComponent* c) {
    seen.push_back("fill " + c->Name());
  };
  LanguageControlHooks().Check = [&](plat::TComponent* c, int index) {
    seen.push_back("check " + c->Name() + " " + std::to_string(index));
  };
  plat::Owned<plat::TComponent> box(plat::New<plat::TComponent>());
  box->SetName("Box");
  wizard_->AddLanguageSelector(box.get());
  wizard_->AddLanguageSelector(box.get());  // kept once
  EXPECT_EQ(wizard_->LanguageSelectors().Count(), 1);
  // Adding a selector again does not list it twice, but it does fill it again.
  EXPECT_EQ(seen, (std::vector<std::string>{"fill Box", "fill Box"}));
  seen.clear();

  struct Case {
    uint32_t asked, current;
    int checked;
  };
  // Offered: English, Deutsch; an id not offered falls back to the first.
  for (const Case c : {Case{7, 7, 1}, Case{9, 9, 0}, Case{7, 7, 1}, Case{1036, 9, 0}}) {
    // The unknown id 1036 comes right after 7, so the fallback has to move the check from index 1
    // to 0; after 9 the same result could mean that nothing happened.
    EXPECT_TRUE(wizard_->SelectLanguageId(c.asked));
    EXPECT_EQ(XPulse::Lg::CurrentLgID(), c.current);
    EXPECT_EQ(seen.back(), "check Box " + std::to_string(c.checked));
  }
  // No call removes the box from the selectors: freeing it has to be enough, or the next language
  // change would reach a dead control.
  box.reset();  // a freed selector leaves the list
  EXPECT_EQ(wizard_->LanguageSelectors().Count(), 0);
  LanguageControlHooks() = {};
}

TEST_F(AppWizard, APackThatNoLongerReadsFallsBackToTheEmbeddedOneOrKeepsTheLanguage) {
  auto en = Pack(9, "English");
  const std::string file = folder_ + "deutsch.xlg";
  {
    // This scope frees the memory pack once its bytes are on disk, so the file is the sole source
    // of German. The temporary stream closes at the end of its statement, before the wizard opens
    // the file.
    auto de = Pack(7, "Deutsch");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(de->Memory()), std::streamsize(de->Size()));
  }
  ASSERT_TRUE(wizard_->AddLanguagePackFile(file));
  // The header was already accepted, so the language stays on offer and the damage shows up when
  // it is selected.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged since";
  Localizer a;
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&Localizer::Localize>(&a));
  a.runs = 0;

  // Without a pack in memory the current language stays.
  XPulse::Lg::CurrentLg()->Words().AddText(0x81004792, "OK before");
  EXPECT_FALSE(wizard_->SelectLanguage(0));
  EXPECT_EQ(XPulse::Lg::GetText(0x81004792), "OK before");
  // The localizers run once even though the selection failed, so a run does not prove that the
  // language changed.
  EXPECT_EQ(a.runs, 1);

  ASSERT_TRUE(wizard_->AddLanguageFile(en.get()));
  ASSERT_EQ(Offered(*wizard_), (std::vector<uint32_t>{9, 7}));
  // Index 1 is the damaged Deutsch. The first pack in memory is English, and LgID must then name
  // what was loaded, 9, and not the 7 that was asked for.
  EXPECT_TRUE(wizard_->SelectLanguage(1));
  EXPECT_EQ(XPulse::Lg::GetText(0x81004792), "OK 9");
  EXPECT_EQ(wizard_->LgID, 9u);
  EXPECT_EQ(a.runs, 2);
  EXPECT_FALSE(wizard_->SelectLanguage(2));  // outside the list
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&Localizer::Localize>(&a));
}

// A pack that is only its file header and an end record: a sound container
// without the group that would make it a language.
std::string Hollow(plat::TMemoryStream& pack) {
  // Copies the first kXQFirstSlot bytes without a check, so the pack must be at least that long.
  // The record added behind them is 16 bytes: four letters and twelve zeros.
  std::string bytes(reinterpret_cast<const char*>(pack.Memory()), kXQFirstSlot);
  return bytes + std::string("XXEQ", 4) + std::string(12, '\0');
}

TEST_F(AppWizard, AHollowPackIsNeverOfferedAndChoosingOneThatBecameHollowFallsBack) {
  auto en = Pack(9, "English"), de = Pack(7, "Deutsch");
  const std::string hollow = Hollow(*de);
  plat::Owned<plat::TMemoryStream> memory(plat::New<plat::TMemoryStream>());
  memory->WriteBuffer(hollow.data(), static_cast<int64_t>(hollow.size()));
  // A readable file header is not enough to be accepted; the language group must be there as well,
  // and a refusal leaves the known languages empty.
  EXPECT_FALSE(wizard_->AddLanguageFile(memory.get()));
  EXPECT_EQ(wizard_->KnownLanguages().Count(), 0);

  const std::string file = folder_ + "deutsch.xlg";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(de->Memory()), std::streamsize(de->Size()));
  ASSERT_TRUE(wizard_->AddLanguagePackFile(file));
  ASSERT_TRUE(wizard_->AddLanguageFile(en.get()));
  // The file was sound when it was added, so this takes the other route: the pack is found hollow
  // at selection, and English from memory replaces it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << hollow;
  ASSERT_EQ(Offered(*wizard_), (std::vector<uint32_t>{9, 7}));
  EXPECT_TRUE(wizard_->SelectLanguage(1));
  EXPECT_EQ(XPulse::Lg::GetText(0x81004792), "OK 9");
  EXPECT_EQ(wizard_->LgID, 9u);
}

// RegKey stays empty here, so no stored folder can interfere and card.ini alone decides between
// the program folder and the root. The value must be a number above zero; the last row shows that
// a section line, spaces and carriage returns are tolerated.
TEST_F(AppWizard, ACardIniWithAPositiveCardModeMakesTheProgramPortable) {
  core::test::TTempKeyStore store;
  XPulse::App::CVApp()->SetProgramFolder(folder_);
  XAppW::DefaultDataRoot() = folder_ + "root/";
  wizard_->DataExt = "Data";
  struct Case {
    const char* card;  // none: no file
    bool portable;
  };
  const Case cases[] = {
      {nullptr, false},          {"CardMode=0\n", false}, {"CardMode=\n", false},
      {"CardMode=abc\n", false}, {"CardMode=1\n", true},  {"[card]\r\n cardmode =  1 \r\n", true},
  };
  for (const auto& c : cases) {
    // Removing a file that does not exist is no error, which the first pass relies on.
    fs::remove(folder_ + "card.ini");
    if (c.card) std::ofstream(folder_ + "card.ini") << c.card;
    ASSERT_TRUE(wizard_->ChooseDataFolder()) << (c.card ? c.card : "none");
    EXPECT_EQ(XAppW::PortableMode(), c.portable) << (c.card ? c.card : "none");
    EXPECT_EQ(XPulse::App::CVApp()->DataFolder(),
              c.portable ? folder_ + "Data/" : folder_ + "root/Data/");
  }
}

TEST_F(AppWizard, DemoModeNeitherReadsNorWritesTheKeyStore) {
  core::test::TTempKeyStore store;
  XPulse::App::CVApp()->SetProgramFolder(folder_);
  XAppW::DefaultDataRoot() = folder_;
  wizard_->DataExt = "Data";
  wizard_->RegKey = "Corvane\\Wizard";
  {
    // The value is written through a registry object of its own, freed before the wizard reads the
    // key.
    plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
    ASSERT_TRUE(reg->OpenKey("Software\\Corvane\\Wizard", true));
    reg->WriteString("DataFolder", folder_ + "kept/");
  }
  // Only the whole argument counts.
  XPulse::App::CVParams()->SetParams({"keldane", "/demonstration"});
  ASSERT_TRUE(wizard_->ChooseDataFolder());
  EXPECT_FALSE(XAppW::DemoMode());
  // The stored folder is taken as it is, without DataExt; the demo folder below does get "Data"
  // appended.
  EXPECT_EQ(XPulse::App::CVApp()->DataFolder(), folder_ + "kept/");

  // Upper case also checks that case is ignored. The stored folder is still in the key store, so
  // demo mode has to win over it.
  XPulse::App::CVParams()->SetParams({"keldane", "/DEMO"});
  ASSERT_TRUE(wizard_->ChooseDataFolder());
  EXPECT_TRUE(XAppW::DemoMode());
  EXPECT_EQ(XPulse::App::CVApp()->DataFolder(), folder_ + "demo/Data/");
  wizard_->SaveData();
  plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
  ASSERT_TRUE(reg->OpenKeyReadOnly("Software\\Corvane\\Wizard"));
  EXPECT_EQ(reg->ReadString("DataFolder"), folder_ + "kept/");
  EXPECT_FALSE(reg->ValueExists("LgID"));

  XPulse::App::CVParams()->SetParams({"keldane"});
  ASSERT_TRUE(wizard_->ChooseDataFolder());
  wizard_->SaveSettings();
  EXPECT_EQ(wizard_->ReadRegLgID(), XPulse::Lg::CurrentLgID());
}

TEST_F(AppWizard, WithoutARegistryKeyNothingIsReadOrWritten) {
  core::test::TTempKeyStore store;
  wizard_->WriteRegLgID(7);
  wizard_->WriteRegDataFolder("/x/");
  EXPECT_EQ(wizard_->ReadRegLgID(), 0u);
  EXPECT_EQ(wizard_->ReadRegDataFolder(), "");
  plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
  // Not even the parent key may appear, so the writes have to stop before a key is opened for
  // creation.
  EXPECT_FALSE(reg->KeyExists("\\Software"));
}

// LgID starts at 0, which no pack has, so the first offered language, English, is chosen. The
// settings name resolves through the "<data>" macro, so the folder must be chosen before the
// settings are read.
TEST_F(AppWizard, StartChoosesTheFolderLoadsSettingsAndLanguageThenTheDataOnTheLoop) {
  core::test::TTempKeyStore store;
  XPulse::App::CVApp()->SetProgramFolder(folder_);
  XAppW::DefaultDataRoot() = folder_;
  wizard_->DataExt = "Data";
  wizard_->RegKey = "Corvane\\Wizard";
  auto en = Pack(9, "English"), de = Pack(7, "Deutsch");
  wizard_->AddLanguageFile(en.get());
  wizard_->AddLanguageFile(de.get());
  plat::Owned<TXIni> ini(plat::New<TXIni>());
  wizard_->Ini = ini.get();
  wizard_->IniFileName = "<data>settings.xml";
  struct Events {
    std::vector<std::string> log;
    void Init(plat::TObject*) { log.push_back("init"); }
    void LoadIni(plat::TObject*) { log.push_back("ini"); }
    void LoadData(plat::TObject*) { log.push_back("data"); }
  } events;
  wizard_->OnInitApp = plat::TNotifyEvent::Of<&Events::Init>(&events);
  wizard_->OnLoadIni = plat::TNotifyEvent::Of<&Events::LoadIni>(&events);
  wizard_->OnLoadData = plat::TNotifyEvent::Of<&Events::LoadData>(&events);

  ASSERT_TRUE(wizard_->Start());
  EXPECT_TRUE(wizard_->NewSettings);  // no settings file yet
  EXPECT_EQ(XPulse::App::CVApp()->DataFolder(), folder_ + "Data/");
  EXPECT_EQ(XPulse::Lg::CurrentLgID(), 9u);
  // Two entries prove that Start returned before the data was loaded; the third arrives once the
  // loop runs.
  EXPECT_EQ(events.log, (std::vector<std::string>{"init", "ini"}));
  plat::test::RunLoopUntil([&] { return events.log.size() == 3; });
  EXPECT_EQ(events.log.back(), "data");

  // The user picks German; shut-down keeps it for the next start.
  ASSERT_TRUE(wizard_->SelectLanguage(1));
  wizard_->SaveData();
  EXPECT_TRUE(fs::exists(folder_ + "Data/settings.xml"));
  EXPECT_EQ(wizard_->ReadRegLgID(), 7u);
  // Both fields are set to values that loading must correct or leave alone: LgID has to return to
  // 7, and NewSettings has to stay false now that the file exists.
  wizard_->LgID = 9;
  wizard_->NewSettings = false;
  wizard_->LoadSettings();
  EXPECT_FALSE(wizard_->NewSettings);
  EXPECT_EQ(ini->lgID, 7u);
  EXPECT_EQ(wizard_->LgID, 7u);
}

}  // namespace
