/*
 * Takes the embedded language pack along the program's own route: the data module holds it in its
 * stream box, an application wizard accepts it and selects its language, and the current language
 * then hands out texts and documents. The fixture makes a new module and wizard for each of its
 * tests. SelectPack has to run before a test reads texts or documents, because those come from the
 * language it makes current. Two further tests stand outside the fixture: one renders the
 * documents as pictures, the other compares the compiled text table with the header it is declared
 * in.
 */
#include "wizard/language_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/app_wizard.h"
#include "core/application.h"
#include "core/language_pack.h"
#include "core/language_source.h"
#include "core/string_utils.h"
#include "platform/rtf_reader.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"
#include "platform/text.h"
#include "platform/thread_identity.h"
#include "wizard/testing/document_scenes.h"
#include "wizard/wizard_texts.h"

namespace {

namespace fs = std::filesystem;
using XCore::Strings::SafeFormat;

// The program's language data module, with its pack added to an application
// wizard of the program's identity and selected as the program does at start.
class LanguageData : public ::testing::Test {
 protected:
  // The three units come up before the module and the wizard are made, and TearDown undoes the
  // five steps in exact reverse.
  void SetUp() override {
    XPulse::Lg::InitializeUnit();
    XPulse::App::InitializeApp();
    XPulse::App::InitializeParams();
    module_.reset(plat::New<TlgData>());
    wizard_.reset(plat::New<TXAppWizard>());
    // These two numbers have to match the pack's own: AddLanguageFile accepts it for 7000 and 500
    // and refuses it for version 501, as the first test shows.
    wizard_->AppID = 7000;
    wizard_->AppVer = 500;
  }
  void TearDown() override {
    // The wizard goes first, so the pack stream it was handed outlives it.
    wizard_.reset();
    module_.reset();
    XPulse::App::FinalizeParams();
    XPulse::App::FinalizeApp();
    XPulse::Lg::FinalizeUnit();
  }
  // The stream belongs to the module's box and may be used only while module_ is held.
  plat::TMemoryStream* Pack() const { return module_->lgStream()->Data()->DataStream(); }
  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  void SelectPack() {
    ASSERT_TRUE(wizard_->AddLanguageFile(Pack()));
    ASSERT_TRUE(wizard_->SelectSavedLanguage());
  }
  // Needs a current language, as CurrentLg() is used without a null test. The length comes from
  // the stream's size, so an empty stream gives an empty string and zero bytes would not cut a
  // document short.
  std::string Document(const std::string& name) {
    plat::TMemoryStream& s = XPulse::Lg::CurrentLg()->GetItemStream(name);
    return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
  }

  plat::Owned<TlgData> module_;
  plat::Owned<TXAppWizard> wizard_;
};

TEST_F(LanguageData, CarriesTheProgramsEnglishPackCompressedInItsStreamBox) {
  TXStreamBox* box = module_->lgStream();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Name(), "lgStream");
  // Finding the box by name shows that it is a component of the module and not merely a pointer it
  // keeps.
  EXPECT_EQ(module_->FindComponent("lgStream"), box);
  EXPECT_EQ(box->Data()->DataClass(), ".xlg");
  EXPECT_TRUE(box->Data()->Compressed());

  plat::Owned<TXLgHeader> header(plat::New<TXLgHeader>());
  header->AppID = 7000;
  header->AppVer = 500;
  ASSERT_TRUE(XPulse::Lg::ReadLanguageHeader(*Pack(), *header));
  EXPECT_EQ(header->LgID, 9u);
  EXPECT_EQ(header->Name(), "English");

  // Another program's or version's wizard refuses it; this one offers English.
  wizard_->AppVer = 501;
  EXPECT_FALSE(wizard_->AddLanguageFile(Pack()));
  wizard_->AppVer = 500;
  SelectPack();
  // The pack was offered twice, with version 501 and with 500; a count of 1 shows that the refused
  // attempt left no entry behind.
  ASSERT_EQ(wizard_->OfferedLanguages().Count(), 1);
  EXPECT_EQ(wizard_->OfferedLanguages().Items(0)->LgID, 9u);
  EXPECT_EQ(XPulse::Lg::CurrentLgID(), 9u);
}

TEST_F(LanguageData, FindsDocumentsByNameInAnyCaseAndGivesAnEmptyStreamForOthers) {
  SelectPack();
  for (const char* name : {"vlmhelp", "VLMHELP", "VlmLicense", "vlmcardhelp"})
    EXPECT_EQ(Document(name).rfind("{\\rtf1", 0), 0u) << name;
  // Goes through the whole pack, so a document added later under another data class fails here
  // even if no test names it.
  for (int i = 0; i < XPulse::Lg::CurrentLg()->Items().Count(); ++i) {
    auto* doc = static_cast<TXBI*>(XPulse::Lg::CurrentLg()->Items().Items(i));
    EXPECT_EQ(doc->Data()->DataClass(), ".rtf") << doc->Name();
  }
  // No finish banner comes with the pack, and an unknown name reads as nothing.
  EXPECT_EQ(Document("Finish"), "");
  // The extension is the item's data class and not part of its name, so a lookup with it finds
  // nothing.
  EXPECT_EQ(Document("vlmhelp.rtf"), "");
}

TEST_F(LanguageData, GivesEveryWizardTextWithExactlyThePlaceholdersItsCallersFill) {
  SelectPack();
  // The leading \x01 keeps a sample from matching ordinary words of a text. The literals are split
  // because the f of "first" is a hex digit and would be read as part of the escape.
  const char* const samples[] = {
      "\x01"
      "first",
      "\x01"
      "second"};
  for (const wizard::TXWizardText& t : wizard::kWizardTexts) {
    const std::string text = XPulse::Lg::GetText(t);
    SCOPED_TRACE(testing::Message() << std::hex << t.Id << ": " << text);
    ASSERT_FALSE(text.empty());
    std::string shown;
    // The declared count decides how many arguments are given. A text with no arguments is taken
    // as it stands, so even a literal per cent sign in it fails below.
    switch (t.Args) {
      case 0: shown = text; break;
      case 1: shown = SafeFormat(text, {samples[0]}); break;
      case 2: shown = SafeFormat(text, {samples[0], samples[1]}); break;
      default: FAIL() << "no sample arguments for " << t.Args;
    }
    // The two checks work together: a missing sample means fewer placeholders than declared, a per
    // cent sign left over means more.
    for (int i = 0; i < t.Args; ++i) EXPECT_NE(shown.find(samples[i]), std::string::npos);
    EXPECT_EQ(shown.find('%'), std::string::npos);
  }
  // The space check shows both texts as one pattern with the drive; the
  // same-drive message shows the second one as it stands.
  const std::string space = SafeFormat(XPulse::Lg::GetText(wizard::kTextNotEnoughSpace) + "\r\n" +
                                           XPulse::Lg::GetText(wizard::kTextChooseOtherDrive),
                                       {"/dev/sdb1"});
  // One argument has to fill the joined pattern, so the two texts together may not ask for a
  // second one.
  EXPECT_NE(space.find("/dev/sdb1"), std::string::npos) << space;
  EXPECT_EQ(space.find('%'), std::string::npos) << space;
}

TEST_F(LanguageData, DocumentsReadAsRichTextWithTheirHeadingsAndOnlyWebAndMailLinks) {
  SelectPack();
  struct Case {
    const char* name;
    std::vector<std::string> headings;
  };
  const Case cases[] = {
      {"vlmhelp",
       {"Corvane Velmora\u2122 Help", "Recovering files in typical mode", "Advanced mode",
        "Disk image files", "Access to drives on a Linux desktop", "Where the restored files go",
        "Support"}},
      {"vlmcardhelp",
       {"How do I find my memory card?", "Connect the card", "Pick the right drive",
        "If the card is not listed or cannot be read"}},
      {"vlmlicense",
       {"License Agreement", "Corvane Velmora\u2122", "Copyright \u00a9", "No warranty"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf = Document(c.name);
    std::u16string units;
    // The reader gives UTF-16, which is turned into UTF-8 before the search because the headings
    // are byte strings.
    ASSERT_TRUE(plat::RtfToPlainText(rtf.data(), rtf.size(), units));
    const std::string text = plat::Utf16ToUtf8(units);
    for (const std::string& heading : c.headings)
      EXPECT_NE(text.find(heading), std::string::npos) << heading;
    // A control word or group the reader did not take would show as text.
    EXPECT_EQ(text.find_first_of("\\{}"), std::string::npos) << text;

    std::vector<std::string> links;
    // An empty list passes: the test limits where links may lead but does not demand that a
    // document has one.
    ASSERT_TRUE(plat::RtfLinkTargets(rtf.data(), rtf.size(), links));
    for (const std::string& link : links)
      EXPECT_TRUE(link.rfind("https://", 0) == 0 || link.rfind("mailto:", 0) == 0) << link;
  }
}

TEST(WizardScenes, EachDocumentRendersAsTheHelpViewerLaysItOut) {
  // Comes before the scene list is read, which must hold the document scenes by then.
  wizard::testing::LinkDocumentScenes();
  const auto dir = fs::temp_directory_path() /
                   ("corvane_wizard_scenes_" + std::to_string(plat::CurrentThreadId()));
  fs::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : plat::testing::Scenes()) {
    if (scene.Name.rfind("document_", 0) != 0) continue;
    std::string error;
    EXPECT_TRUE(plat::testing::RenderScene(scene, dir.string(), &error)) << scene.Name << error;
    // An empty page (no document, or one too long to lay out) is a small picture.
    EXPECT_GT(fs::file_size(dir / (scene.Name + ".png")), 10000u) << scene.Name;
    ++rendered;
  }
  fs::remove_all(dir);
  plat::testing::ResetApplication();
  // Guards the loop itself: with no scene name starting with "document_" it would check nothing
  // and still pass.
  EXPECT_EQ(rendered, 3);
}

TEST(WizardTexts, TheTableListsEveryIdTheHeaderDeclares) {
  // The environment variable wins over the source folder compiled in, so the test can run against
  // a moved tree.
  const char* dir = std::getenv("CORVANE_SOURCE_DIR");
  std::ifstream in(fs::path(dir ? dir : CORVANE_SOURCE_TREE) / "wizard/wizard_texts.h");
  const std::string header(std::istreambuf_iterator<char>(in), {});
  std::vector<TXTextTableEntry> declared;
  std::string error;
  ASSERT_TRUE(XPulse::Lg::ParseTextTable(header, declared, error)) << error;
  // Pairs of id and argument count are compared as sets, so order does not matter, but an entry
  // listed twice would vanish. The size check at the end catches that: ids A, B, B against A, B
  // give equal sets but 3 and 2 entries.
  std::set<std::pair<uint32_t, int>> want, have;
  for (const TXTextTableEntry& e : declared) want.emplace(e.Id, e.Args);
  for (const wizard::TXWizardText& t : wizard::kWizardTexts) have.emplace(t.Id, t.Args);
  EXPECT_EQ(have, want);
  EXPECT_EQ(std::size(wizard::kWizardTexts), declared.size());
}

}  // namespace
