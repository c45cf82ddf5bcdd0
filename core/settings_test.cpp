/*
 * Saves and loads real files in a temporary folder and looks at both the values and the folder's
 * contents, since a leftover temporary file counts as an error. A settings class with a failure
 * switch and a load counter makes the save fail on request and shows how often AfterLoad ran. The
 * last two tests need no files: they check Reset and the nesting of updates.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/notification_kinds.h"
#include "core/object_text.h"
#include "platform/file_utils.h"
#include "platform/properties.h"
#include "platform/testing/fake_devices.h"

namespace {

namespace fs = std::filesystem;

// Adds two published settings to those of TXIni. Fail and loads are not described as properties,
// so they steer and watch the test without being saved.
class TTestIni : public TXIni {
  PLAT_CLASS(TTestIni, TXIni)

 public:
  using TXIni::TXIni;
  std::string Folder;
  int32_t Count = 0;
  bool Fail = false;
  int loads = 0;
  void AfterLoad() override { ++loads; }
  void BeforeSave() override {
    // Thrown inside SaveToStream, which turns it into false; by then SaveToFile has created its
    // temporary file, so the clean-up is tested as well.
    if (Fail) throw std::runtime_error("disk full");
  }
  static void DescribeProperties(plat::TPropTable& t) {
    t.String("Folder", &TTestIni::Folder);
    t.Integer("Count", &TTestIni::Count, nullptr, 0);
  }
};

// The same settings under another class name, as an older program saved them.
class TOldIni : public TTestIni {
  PLAT_CLASS(TOldIni, TTestIni)
};

class SettingsFile : public ::testing::Test {
 protected:
  // Must be declared before folder_, which is initialized from its path.
  plat::test::TTempDir dir_;
  const std::string folder_ = dir_.Path() + "/";
  static std::string Read(const std::string& file) {
    // Binary mode, so compressed bytes arrive unchanged.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename());
    // A directory iterator gives the names in no fixed order, so they are sorted before being
    // compared with a list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SettingsFile, SavedPlainOrCompressedAndLoadedBackWithoutBeingTold) {
  for (bool compressed : {false, true}) {
    plat::Owned<TTestIni> saved(plat::New<TTestIni>());
    // Letters outside ASCII, written as UTF-8 bytes. Each \xa9 ends where it should because 't' is
    // no hex digit; a letter from a to f would be read as part of the escape.
    saved->Folder = "/home/anna/Bilder \xc3\xa9t\xc3\xa9";
    saved->Count = 7;
    saved->lgID = 7;
    const std::string file = folder_ + "keldane.ini";
    ASSERT_TRUE(saved->SaveToFile(file, compressed));
    // rfind with position 0 tests the start of the text only. A plain file must begin with the XML
    // declaration and a compressed one must not.
    EXPECT_EQ(Read(file).rfind("<?xml", 0) == 0, !compressed);
    EXPECT_EQ(Files(), std::vector<std::string>{"keldane.ini"});  // no temporary file left

    plat::Owned<TTestIni> loaded(plat::New<TTestIni>());
    ASSERT_TRUE(loaded->LoadFromFile(file));
    EXPECT_EQ(loaded->Folder, saved->Folder);
    EXPECT_EQ(loaded->Count, 7);
    EXPECT_EQ(loaded->lgID, 7u);
    // LoadFromFile leaves AfterLoad to LoadFromStream when the file exists, so it must not run
    // twice.
    EXPECT_EQ(loaded->loads, 1);
  }
}

TEST_F(SettingsFile, ObjectTextOfAnotherNameOrClassLoads) {
  plat::Owned<TOldIni> old(plat::New<TOldIni>());
  old->SetName("OldSettings");
  old->Folder = "x";
  old->Count = 3;
  const std::string text = XCore::Persistence::ComponentToObjectText(*old);
  ASSERT_EQ(text.rfind("object OldSettings: TOldIni", 0), 0u);
  plat::Owned<plat::TMemoryStream> stream(plat::New<plat::TMemoryStream>());
  stream->Write(text.data(), int64_t(text.size()));
  // Writing left the position at the end, where a load would find nothing to read.
  stream->SetPosition(0);

  plat::Owned<TTestIni> ini(plat::New<TTestIni>());
  ini->SetName("Settings");
  ASSERT_TRUE(ini->LoadFromStream(*stream));
  // The name from the text is replaced before parsing, so the component keeps its own.
  EXPECT_EQ(ini->Name(), "Settings");
  EXPECT_EQ(ini->Folder, "x");
  EXPECT_EQ(ini->Count, 3);
}

TEST_F(SettingsFile, AFailedSaveLeavesThePreviousFile) {
  const std::string file = folder_ + "keldane.ini";
  plat::Owned<TTestIni> ini(plat::New<TTestIni>());
  ini->Count = 1;
  ASSERT_TRUE(ini->SaveToFile(file, false));
  const std::string before = Read(file);

  ini->Count = 2;
  ini->Fail = true;  // the new content cannot be written
  // The save fails before the rename, so the file with Count 1 is not touched.
  EXPECT_FALSE(ini->SaveToFile(file, false));
  EXPECT_EQ(Read(file), before);
  EXPECT_EQ(Files(), std::vector<std::string>{"keldane.ini"});

  // The rename cannot replace a folder: the folder stays, the new content goes.
  ini->Fail = false;
  fs::create_directory(folder_ + "busy.ini");
  // The unnamed stream is destroyed at the end of the statement, so the text is on disk before the
  // save begins.
  std::ofstream(folder_ + "busy.ini/inside") << "kept";
  EXPECT_FALSE(ini->SaveToFile(folder_ + "busy.ini", false));
  EXPECT_EQ(Read(folder_ + "busy.ini/inside"), "kept");
  EXPECT_EQ(Files(), (std::vector<std::string>{"busy.ini", "keldane.ini"}));
}

TEST_F(SettingsFile, ATakenTemporaryNameGivesANumberedOne) {
  const std::string file = folder_ + "keldane.ini";
  // This is the first temporary name the save would choose. It has to pick another, which the
  // rename then uses up, so two files remain and not three.
  std::ofstream(folder_ + "keldane.tmp") << "someone else's";
  std::ofstream(file) << "old";
  plat::Owned<TTestIni> ini(plat::New<TTestIni>());
  ini->Count = 5;
  ASSERT_TRUE(ini->SaveToFile(file, false));
  EXPECT_EQ(Read(folder_ + "keldane.tmp"), "someone else's");
  EXPECT_EQ(Files(), (std::vector<std::string>{"keldane.ini", "keldane.tmp"}));
  plat::Owned<TTestIni> loaded(plat::New<TTestIni>());
  ASSERT_TRUE(loaded->LoadFromFile(file));
  EXPECT_EQ(loaded->Count, 5);
}

TEST_F(SettingsFile, AMissingFileKeepsTheDefaultsAndStillRunsAfterLoad) {
  plat::Owned<TTestIni> ini(plat::New<TTestIni>());
  ini->Count = 4;
  EXPECT_FALSE(ini->LoadFromFile(folder_ + "none.ini"));
  // A failed load does not call Reset, so values set earlier stand.
  EXPECT_EQ(ini->Count, 4);
  EXPECT_EQ(ini->loads, 1);
}

TEST(Settings, ResetSetsTheLanguageAndKeepsTheDocument) {
  plat::Owned<TXIni> ini(plat::New<TXIni>());
  ini->DocType = "VLM";
  ini->DocVer = 3;
  ini->lgID = 7;
  ini->Reset();
  EXPECT_EQ(ini->lgID, 9u);
  // TXIni::Reset assigns only lgID, and the Reset it inherits does nothing.
  EXPECT_EQ(ini->DocType, "VLM");
  EXPECT_EQ(ini->DocVer, 3);
}

TEST(Settings, NestedUpdatesNotifyOnceAtTheOutermostEnd) {
  plat::Owned<TXIni> ini(plat::New<TXIni>());
  struct Counter : plat::TObject {
    int changes = 0;
    void On(IXNotification*) { ++changes; }
  } counter;
  ini->Subscribe(AspectClass<TXChangedAspect>(), TXObserverMethod::Of<&Counter::On>(&counter));
  IXIni* settings = ini.get();
  settings->BeginUpdate();
  settings->BeginUpdate();
  // The count went from 0 to 2 and is now 1, so the batch is still open; the next EndUpdate brings
  // it to 0 and notifies.
  settings->EndUpdate();
  EXPECT_EQ(counter.changes, 0);
  settings->EndUpdate();
  EXPECT_EQ(counter.changes, 1);
  settings->EndUpdate();  // unbalanced: nothing
  EXPECT_EQ(counter.changes, 1);
  // The counter is declared after ini and so destroyed before it; without this call ini would
  // still refer to a dead observer.
  ini->UnsubscribeObserver(&counter);
}

}  // namespace
