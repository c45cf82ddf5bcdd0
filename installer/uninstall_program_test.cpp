#include "installer/uninstall_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>

#include "installer/install_actions.h"
#include "installer/install_engine.h"
#include "installer/install_filer.h"
#include "installer/install_helpers.h"
#include "installer/testing/install_fixtures.h"
#include "installer/testing/uninstall_scenes.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "platform/key_store.h"
#include "platform/process.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/scenes.h"
#include "ui/message_box_proc.h"

namespace {

namespace A = XInstallV::Actions;
namespace C = XInstallV::Classes;
namespace F = XInstallV::Filer;
namespace fs = std::filesystem;
using installer::TXUninstallScope;
using namespace installer_testing;

constexpr const char* kOwnKey = "Software\\Corvane\\Keldane";
const std::string kEntryKey = std::string(A::kUninstallKey) + "\\Keldane";

// Keldane installed in a private home by the install engine.
class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    C::InitializeUnit();
    data_ = home_.Root() + "home/.local/share/";
    install_ = data_ + "corvane/Keldane/";
    ui_ = data_ + "corvane/Uninstall Information/Keldane/";
    log_ = ui_ + "Keldane.xui";
    // A desktop has its menu folder before any program is installed.
    fs::create_directories(data_ + "applications");
    WriteFile(home_.Root() + "home/notes.txt", "the user's own");
    WriteFile(home_.Outside() + "keep.txt", "not the program's");
    before_ = HomeListing();
  }
  void TearDown() override {
    A::ResetRunState();
    C::FinalizeUnit();
  }

  // The install engine in this process on a package made here: the
  // program, the uninstaller (the real one, run later as a child), a menu
  // group with an entry, a desktop link, a key of the program's own and the
  // Uninstall entry that the log brings.
  void Install() {
    auto engine = plat::MakeOwned<TXCustomInstallEngine>();
    TXInstall& install = *engine->GetData()->Install();
    install.Title = "Keldane";
    install.UIExt = "Keldane";
    TXUIAppItem* app = install.AppItems()->First();
    app->optSaveLog = true;
    app->Title = app->LogTitle = "Keldane";
    app->Version = "5.0";
    app->Folder = "<install>";
    app->UIExe = "<ui>cvui5";
    app->UILog = "<ui>Keldane.xui";
    auto add = [&](TXUICustomItem* item) {
      item->SaveUndo = true;
      install.Items()->Add(item);
      return item;
    };
    static_cast<TXUIFolderItem*>(add(plat::New<TXUIFolderItem>()))->FolderName = "<install>";
    add(MakeFileItem("<install>keldane", "#!/bin/sh\nexit 0\n"));
    static_cast<TXUIFolderItem*>(add(plat::New<TXUIFolderItem>()))->FolderName = "<ui>";
    add(MakeFileItem("<ui>cvui5", ReadFile(CVUI5_PROGRAM)));
    static_cast<TXUIGroupItem*>(add(plat::New<TXUIGroupItem>()))->GroupName = "<group>";
    auto* entry = static_cast<TXUIIconItem*>(add(plat::New<TXUIIconItem>()));
    entry->LinkName = "<group>\\Keldane.lnk";
    entry->FileName = "<install>keldane";
    auto* remove = static_cast<TXUIIconItem*>(add(plat::New<TXUIIconItem>()));
    remove->LinkName = "<group>\\Uninstall Keldane.lnk";
    remove->FileName = "<ui>cvui5";
    remove->Parameters = "/file:\"<ui>Keldane.xui\"";
    auto* link = static_cast<TXUIIconItem*>(add(plat::New<TXUIIconItem>()));
    link->FolderID = 16;
    link->IsDesktop = true;
    link->LinkName = "Keldane.lnk";
    link->FileName = "<install>keldane";
    add(C::NewRegKeyItem(plat::HKEY_CURRENT_USER, kOwnKey, optrNone, eoShow, nullptr));
    add(C::NewRegValItem(plat::HKEY_CURRENT_USER, kOwnKey, "LgID", "9", optrInteger, optrNone,
                         eoShow, nullptr));

    auto& run = A::RunState();
    run.InstallFolder = install_;
    run.GroupName = "Corvane Velmora";
    run.DesktopShortcut = true;
    ASSERT_TRUE(engine->RunInstall());
    ASSERT_EQ(run.UIFolder, ui_);
    A::ResetRunState();
    ASSERT_TRUE(fs::exists(ui_ + "cvui5"));
    ASSERT_TRUE(fs::exists(log_));
    ASSERT_TRUE(fs::exists(data_ + "applications/Corvane Velmora/Keldane.desktop"));
    ASSERT_TRUE(fs::exists(home_.Root() + "home/Desktop/Keldane.desktop"));
    ASSERT_TRUE(KeyExists(kEntryKey));
  }

  // The log read, changed and written back, as someone editing it would.
  template <class Edit>
  void EditLog(Edit edit) {
    auto log = plat::MakeOwned<TXUndo>();
    ASSERT_TRUE(F::LoadLog(log_, *log));
    edit(*log);
    ASSERT_TRUE(F::SaveLog(log_, *log));
  }

  // The installed uninstaller run as its Uninstall entry says, with "/quiet".
  int RunInstalledUninstaller() {
    const auto command =
        plat::TKeyStore(plat::HKEY_CURRENT_USER).ReadValue(kEntryKey, "UninstallString");
    EXPECT_TRUE(command);
    if (!command) return -1;
    std::vector<std::string> args = plat::SplitParameters(command->Text);
    const std::string program = args.front();
    args.erase(args.begin());
    args.insert(args.begin(), "/quiet");
    const plat::TProcessID pid = plat::StartProcess(program, args, home_.Root());
    EXPECT_GT(pid, 0);
    return pid > 0 ? plat::WaitForProcess(pid) : -1;
  }

  // Every entry under the home but the key store's files (checked by key).
  std::set<std::string> HomeListing() const {
    std::set<std::string> out;
    const fs::path home = home_.Root() + "home";
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator();
         ++it) {
      const std::string rel = fs::relative(it->path(), home).string();
      if (rel.rfind(".config/corvane/registry", 0) == 0) continue;
      out.insert(rel);
    }
    return out;
  }

  bool KeyExists(const std::string& key) const {
    return plat::TKeyStore(plat::HKEY_CURRENT_USER).KeyExists(key);
  }

  TempHome home_;
  std::string data_, install_, ui_, log_;
  std::set<std::string> before_;
};

// ---- Where the uninstaller may act

TEST_F(UninstallTest, JudgesEachItemByWhereItActs) {
  Install();
  const std::string home = home_.Root() + "home/";
  fs::create_directory_symlink(home_.Outside(), install_ + "linked");
  // Entries that this installation did not write.
  const std::string foreign =
      "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
  WriteFile(data_ + "applications/other.desktop", foreign);
  WriteFile(home + "Desktop/other.desktop", foreign);
  WriteFile(data_ + "applications/marked.desktop",
            foreign + A::kShortcutMarkKey + "=" + home_.Root() + "ui\n");
  fs::create_symlink(data_ + "applications/Corvane Velmora/Keldane.desktop",
                     data_ + "applications/linked.desktop");
  const TXUninstallScope scope(install_, log_);
  struct Case {
    const char* name;
    std::function<TXUICustomItem*()> make;
    TXUninstallScope::TVerdict verdict;
  };
  auto del_file = [](std::string path) {
    return [path] { return C::NewDelFileItem(path, eoIgnore, nullptr); };
  };
  auto del_folder = [](std::string path) {
    return [path] { return C::NewDelFolderItem(path, eoIgnore, nullptr); };
  };
  auto del_key = [](std::string key) {
    return [key] {
      return C::NewDelRegKeyItem(plat::HKEY_CURRENT_USER, key, optrNone, eoIgnore, nullptr);
    };
  };
  auto del_value = [](std::string key) {
    return
        [key] { return C::NewDelRegValItem(plat::HKEY_CURRENT_USER, key, "v", eoIgnore, nullptr); };
  };
  const std::vector<Case> cases = {
      {"program", del_file(install_ + "keldane"), TXUninstallScope::vRun},
      {"install folder", del_folder(install_), TXUninstallScope::vRun},
      {"uninstaller", del_file(ui_ + "cvui5"), TXUninstallScope::vDefer},
      {"log", del_file(log_), TXUninstallScope::vDefer},
      {"menu entry", del_file(data_ + "applications/Corvane Velmora/Keldane.desktop"),
       TXUninstallScope::vRun},
      {"menu entry of the uninstaller",
       del_file(data_ + "applications/Corvane Velmora/Uninstall Keldane.desktop"),
       TXUninstallScope::vDefer},
      // Made by the installation when its log names it; removed only when empty.
      {"menu folder itself", del_folder(data_ + "applications"), TXUninstallScope::vRun},
      {"another program's menu entry", del_file(data_ + "applications/other.desktop"),
       TXUninstallScope::vRefuse},
      {"another installation's menu entry", del_file(data_ + "applications/marked.desktop"),
       TXUninstallScope::vRefuse},
      {"a link for a menu entry", del_file(data_ + "applications/linked.desktop"),
       TXUninstallScope::vRefuse},
      {"a menu entry already gone", del_file(data_ + "applications/gone.desktop"),
       TXUninstallScope::vRun},
      {"another program's desktop link", del_file(home + "Desktop/other.desktop"),
       TXUninstallScope::vRefuse},
      {"menu entries by a filter",
       [this] {
         return C::NewDelFilesItem(data_ + "applications/Corvane Velmora", "*.desktop", false,
                                   eoIgnore, nullptr);
       },
       TXUninstallScope::vRefuse},
      {"desktop link", del_file(home + "Desktop/Keldane.desktop"), TXUninstallScope::vRun},
      {"other desktop file", del_file(home + "Desktop/photo.jpg"), TXUninstallScope::vRefuse},
      {"home file", del_file(home + "notes.txt"), TXUninstallScope::vRefuse},
      {"climbing out", del_file(install_ + "../../notes.txt"), TXUninstallScope::vRefuse},
      {"outside", del_file(home_.Outside() + "keep.txt"), TXUninstallScope::vRefuse},
      {"through a linked folder", del_file(install_ + "linked/keep.txt"),
       TXUninstallScope::vRefuse},
      {"the link itself", del_file(install_ + "linked"), TXUninstallScope::vRun},
      {"the link as a folder", del_folder(install_ + "linked"), TXUninstallScope::vRefuse},
      {"relative", del_file("keldane"), TXUninstallScope::vRefuse},
      {"own key", del_key(kOwnKey), TXUninstallScope::vRun},
      {"vendor key", del_key("Software\\Corvane"), TXUninstallScope::vRefuse},
      {"vendor value", del_value("Software\\Corvane"), TXUninstallScope::vRun},
      {"entry", del_key(kEntryKey), TXUninstallScope::vDefer},
      {"Uninstall key itself", del_key(A::kUninstallKey), TXUninstallScope::vRefuse},
      {"other key", del_key("Software\\Other"), TXUninstallScope::vRefuse},
      {"a program to run",
       [] {
         auto* e = plat::New<TXUIExecuteItem>();
         e->FileName = "/bin/true";
         return e;
       },
       TXUninstallScope::vRefuse},
      {"a file to write", [&] { return MakeFileItem(install_ + "x", "x"); },
       TXUninstallScope::vRefuse},
  };
  for (const Case& c : cases) {
    plat::Owned<TXUICustomItem> item(c.make());
    EXPECT_EQ(scope.Judge(*item), c.verdict) << c.name;
  }

  // An entry whose command names another log belongs to another program.
  plat::TKeyStore store(plat::HKEY_CURRENT_USER);
  const std::string other = std::string(A::kUninstallKey) + "\\Other";
  ASSERT_TRUE(store.CreateKey(other));
  ASSERT_TRUE(store.WriteValue(other, "UninstallString",
                               plat::TKeyValue::String("\"/x/cvui5\" /file:\"/x/Other.xui\"")));
  plat::Owned<TXUICustomItem> item(del_key(other)());
  EXPECT_EQ(scope.Judge(*item), TXUninstallScope::vRefuse);
}

TEST_F(UninstallTest, NoInstallFolderAtOrAboveTheUsersFolders) {
  const std::string home = home_.Root() + "home/";
  for (const std::string& folder :
       {std::string("/"), home, home_.Root(), data_, home + ".config/", home + "Desktop/",
        data_ + "applications/", std::string("relative/")}) {
    EXPECT_TRUE(A::IsProtectedFolder(folder)) << folder;
    const TXUninstallScope scope(folder, log_);
    EXPECT_EQ(scope.InstallFolder(), "") << folder;
  }
  EXPECT_FALSE(A::IsProtectedFolder(install_));
  EXPECT_FALSE(A::IsProtectedFolder(home + "Documents/Keldane"));
}

// ---- The whole uninstaller

TEST_F(UninstallTest, QuietRunRemovesTheInstallationButTheUsersFile) {
  // The maker's key holds another program's key: it stays.
  ASSERT_TRUE(plat::TKeyStore(plat::HKEY_CURRENT_USER).CreateKey("Software\\Corvane\\Other"));
  Install();
  WriteFile(install_ + "my photo.jpg", "kept");
  EXPECT_EQ(RunInstalledUninstaller(), installer::kUninstallPartly);

  EXPECT_FALSE(fs::exists(install_ + "keldane"));
  EXPECT_EQ(ReadFile(install_ + "my photo.jpg"), "kept");
  EXPECT_FALSE(fs::exists(data_ + "corvane/Uninstall Information"));
  EXPECT_FALSE(KeyExists(kEntryKey));
  EXPECT_FALSE(KeyExists(kOwnKey));
  EXPECT_TRUE(KeyExists("Software\\Corvane"));
  std::set<std::string> expected = before_;
  expected.insert({".local/share/corvane", ".local/share/corvane/Keldane",
                   ".local/share/corvane/Keldane/my photo.jpg"});
  EXPECT_EQ(HomeListing(), expected);
  EXPECT_EQ(ReadFile(home_.Outside() + "keep.txt"), "not the program's");
}

TEST_F(UninstallTest, QuietRunWithNothingAddedLeavesTheHomeAsItWas) {
  // Also in a home without a menu folder and a key store without keys: what
  // the installation made for its entries goes with them.
  for (const bool fresh : {false, true}) {
    SCOPED_TRACE(fresh);
    if (fresh) {
      fs::remove(data_ + "applications");
      before_ = HomeListing();
    }
    Install();
    EXPECT_EQ(RunInstalledUninstaller(), installer::kUninstallDone);
    EXPECT_EQ(HomeListing(), before_);
    EXPECT_FALSE(KeyExists(kEntryKey));
    EXPECT_FALSE(KeyExists("Software"));
  }
}

// Once what stayed on record has gone, a second run finishes.
TEST_F(UninstallTest, WhatStaysOnRecordIsFinishedOnceItHasGone) {
  Install();
  EditLog([&](TXUndo& log) { C::NewDelFileItem(home_.Outside() + "keep.txt", eoIgnore, &log); });
  EXPECT_EQ(RunInstalledUninstaller(), installer::kUninstallPartly);
  EXPECT_TRUE(KeyExists(kEntryKey));
  fs::remove(home_.Outside() + "keep.txt");
  EXPECT_EQ(RunInstalledUninstaller(), installer::kUninstallDone);
  EXPECT_EQ(HomeListing(), before_);
  EXPECT_FALSE(KeyExists(kEntryKey));
}

TEST_F(UninstallTest, EditedLogsAndPlantedLinksReachNothingOutside) {
  const std::string home = home_.Root() + "home/";
  struct Case {
    const char* name;
    std::function<void()> spoil;
    int status;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a file outside named",
       [this] {
         EditLog([&](TXUndo& log) {
           C::NewDelFileItem(home_.Outside() + "keep.txt", eoIgnore, &log);
           C::NewDelFileItem(home_.Root() + "home/notes.txt", eoIgnore, &log);
         });
       },
       installer::kUninstallPartly,
       // The program goes; what stays is on record until it has gone.
       [this] {
         EXPECT_FALSE(fs::exists(install_));
         EXPECT_TRUE(fs::exists(log_));
         EXPECT_TRUE(fs::exists(ui_ + "cvui5"));
         EXPECT_TRUE(KeyExists(kEntryKey));
       }},
      {"the folder set to the home",
       [this] {
         EditLog([&](TXUndo& log) {
           log.AppItems()->First()->Folder = home_.Root() + "home/";
           C::NewDelFileItem(home_.Root() + "home/notes.txt", eoIgnore, &log);
         });
       },
       installer::kUninstallPartly,
       // Nothing of the program can go: the log and the entry keep it on record.
       [this] {
         EXPECT_TRUE(fs::exists(install_ + "keldane"));
         EXPECT_TRUE(fs::exists(log_));
         EXPECT_TRUE(KeyExists(kEntryKey));
       }},

      {"a link where the program was",
       [this] {
         fs::remove(install_ + "keldane");
         fs::create_symlink(home_.Outside() + "keep.txt", install_ + "keldane");
       },
       // Removed as a link; its target is not the program's.
       installer::kUninstallDone, [this] { EXPECT_FALSE(fs::is_symlink(install_ + "keldane")); }},
      {"a '..' that climbs out of a link planted in the install folder",
       [this] {
         fs::create_directories(home_.Outside() + "in");
         fs::create_directory_symlink(home_.Outside() + "in", install_ + "up");
         EditLog(
             [&](TXUndo& log) { C::NewDelFileItem(install_ + "up/../keep.txt", eoIgnore, &log); });
       },
       installer::kUninstallPartly, [this] { EXPECT_TRUE(fs::exists(home_.Outside() + "in")); }},
      {"a link where the install folder was",
       [this] {
         fs::remove_all(install_);
         WriteFile(home_.Outside() + "keldane", "someone else's");
         fs::create_directory_symlink(home_.Outside(), fs::path(install_).parent_path());
       },
       installer::kUninstallPartly,
       [this] { EXPECT_EQ(ReadFile(home_.Outside() + "keldane"), "someone else's"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    c.spoil();
    EXPECT_EQ(RunInstalledUninstaller(), c.status);
    EXPECT_EQ(ReadFile(home_.Outside() + "keep.txt"), "not the program's");
    EXPECT_EQ(ReadFile(home + "notes.txt"), "the user's own");
    c.check();
    // Clean for the next case.
    fs::remove_all(data_ + "corvane");
    fs::remove_all(data_ + "applications/Corvane Velmora");
    fs::remove(home + "Desktop/Keldane.desktop");
    plat::TKeyStore(plat::HKEY_CURRENT_USER).DeleteKey(kEntryKey);
    plat::TKeyStore(plat::HKEY_CURRENT_USER).DeleteKey(kOwnKey);
    fs::remove(home_.Outside() + "keldane");
  }
}

// ---- The question and the report, in this process

std::deque<int> answers;
std::vector<std::string> shown;

int ScriptedMessageBox(const std::string& text, const std::string&, const TXMessageIcon&,
                       int default_tag, const plat::TClass&) {
  shown.push_back(text);
  if (answers.empty()) return default_tag;
  const int a = answers.front();
  answers.pop_front();
  return a;
}

// The pack writes line breaks as CR LF.
std::string Lines(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

TEST_F(UninstallTest, AsksFirstAndReportsWhatStayed) {
  const struct {
    const char* name;
    int answer;
    bool users_file;
    int status;
    std::string report;
  } cases[] = {
      {"No", plat::mrNo, false, installer::kUninstallNotRun, ""},
      {"Yes", plat::mrYes, false, installer::kUninstallDone,
       "Keldane was removed from this computer."},
      {"Yes, a file of the user's", plat::mrYes, true, installer::kUninstallPartly,
       "Keldane was removed, except for the following, which stayed on this computer:\n\n" +
           install_ + " (it holds files that were not installed with the program)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    if (c.users_file) WriteFile(install_ + "my photo.jpg", "kept");
    // The program registers the script's classes itself.
    C::FinalizeUnit();
    shown.clear();
    answers = {c.answer};
    {
      installer::TUninstallProgram program;
      ASSERT_TRUE(program.Start({"cvui5", "/file:\"" + log_ + "\""}));
      const TXMessageBoxProc real = MessageBoxProc;
      MessageBoxProc = &ScriptedMessageBox;
      EXPECT_EQ(program.Run(), c.status);
      MessageBoxProc = real;
    }
    C::InitializeUnit();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Remove Keldane and all of its parts from this computer?");
    if (c.report.empty()) {
      // Nothing changed.
      EXPECT_EQ(shown.size(), 1u);
      EXPECT_TRUE(fs::exists(install_ + "keldane"));
      EXPECT_TRUE(fs::exists(log_));
      EXPECT_TRUE(KeyExists(kEntryKey));
      EXPECT_TRUE(KeyExists(kOwnKey));
    } else {
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_EQ(Lines(shown[1]), c.report);
      EXPECT_FALSE(fs::exists(install_ + "keldane"));
      EXPECT_FALSE(fs::exists(log_));
    }
    fs::remove_all(data_ + "corvane");
    fs::remove_all(data_ + "applications/Corvane Velmora");
    fs::remove(home_.Root() + "home/Desktop/Keldane.desktop");
    plat::TKeyStore(plat::HKEY_CURRENT_USER).DeleteKey(kEntryKey);
    plat::TKeyStore(plat::HKEY_CURRENT_USER).DeleteKey(kOwnKey);
  }
}

// A file that cannot be removed keeps the uninstaller, its log (with what
// stayed) and the entry, so that a second run can finish.
TEST_F(UninstallTest, WhatCouldNotBeRemovedStaysInTheLogForASecondRun) {
  Install();
  // A folder where the log lists a file: the file item cannot remove it,
  // whoever runs the uninstaller.
  const std::string stuck = install_ + "data.bin";
  EditLog([&](TXUndo& log) { C::NewDelFileItem(stuck, eoIgnore, &log); });
  WriteFile(stuck + "/inside", "x");
  EXPECT_EQ(RunInstalledUninstaller(), installer::kUninstallPartly);
  EXPECT_FALSE(fs::exists(install_ + "keldane"));
  EXPECT_TRUE(fs::exists(ui_ + "cvui5"));
  EXPECT_TRUE(KeyExists(kEntryKey));
  EXPECT_TRUE(fs::exists(data_ + "applications/Corvane Velmora/Uninstall Keldane.desktop"));
  auto log = plat::MakeOwned<TXUndo>();
  ASSERT_TRUE(F::LoadLog(log_, *log));
  std::vector<std::string> left;
  for (plat::TObject* o : *log->Items())
    left.push_back(installer::TargetPathOf(*static_cast<TXUICustomItem*>(o)));
  EXPECT_NE(std::find(left.begin(), left.end(), stuck), left.end());
  // The folder around it is tried again too, and the uninstaller's own items.
  EXPECT_NE(std::find(left.begin(), left.end(), install_), left.end());
  EXPECT_NE(std::find(left.begin(), left.end(), log_), left.end());

  fs::remove_all(stuck);
  EXPECT_EQ(RunInstalledUninstaller(), installer::kUninstallDone);
  EXPECT_EQ(HomeListing(), before_);
}

TEST_F(UninstallTest, ALogThatDoesNotReadEndsTheRunWithNothingDone) {
  Install();
  WriteFile(home_.Root() + "damaged.xui", "not a log at all");
  C::FinalizeUnit();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"cvui5", "/quiet"},
        {"cvui5", "/quiet", "/file:" + home_.Root() + "missing.xui"},
        {"cvui5", "/quiet", "/file:" + home_.Root() + "damaged.xui"}}) {
    SCOPED_TRACE(args.back());
    installer::TUninstallProgram program;
    ASSERT_TRUE(program.Start(args));
    EXPECT_EQ(program.Run(), installer::kUninstallNotRun);
  }
  C::InitializeUnit();
  EXPECT_TRUE(fs::exists(install_ + "keldane"));
  EXPECT_TRUE(KeyExists(kEntryKey));
}

TEST(UninstallScenes, TheQuestionAndTheReportRender) {
  installer::testing::LinkUninstallScenes();
  EXPECT_EQ(plat::testing::RenderScenesNamed("setup_uninstall_"), 2);
}

}  // namespace
