#include "installer/install_engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/error_registry.h"
#include "core/testing/english.h"
#include "installer/install_actions.h"
#include "installer/install_filer.h"
#include "installer/testing/install_fixtures.h"
#include "platform/testing/gui_application.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"

namespace {

namespace A = XInstallV::Actions;
namespace fs = std::filesystem;
using installer_testing::ReadFile;
using installer_testing::TempHome;
using installer_testing::WriteFile;

// Every message box, as it would have been shown; answers come from a script
// (OK when it runs out).
struct TBox {
  std::string text, caption;
  int icon;
  std::string row;
};
std::vector<TBox> g_boxes;
std::deque<int> g_answers;

int RecordBox(const std::string& text, const std::string& caption, const TXMessageIcon& icon,
              int, const plat::TClass& row) {
  g_boxes.push_back({text, caption, icon.number, row.ClassName()});
  if (g_answers.empty()) return 1;
  const int a = g_answers.front();
  g_answers.pop_front();
  return a;
}

class InstallEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    ASSERT_TRUE(core::test::LoadEnglish());
    XInstallV::Classes::InitializeUnit();
    XCore::Errors::ClearError();
    g_boxes.clear();
    g_answers.clear();
    old_box_ = MessageBoxProc;
    MessageBoxProc = &RecordBox;
    own_params_ = XPulse::App::CVParams() == nullptr;
    if (own_params_) XPulse::App::InitializeParams();
    saved_params_.clear();
    TXCVParams* p = XPulse::App::CVParams();
    for (int i = 0; i < p->Count(); ++i) saved_params_.push_back(p->Items(i));
  }
  void TearDown() override {
    MessageBoxProc = old_box_;
    XPulse::App::CVParams()->SetParams(saved_params_);
    if (own_params_) XPulse::App::FinalizeParams();
    A::ResetRunState();
    XInstallV::Classes::FinalizeUnit();
  }
  static void CommandLine(std::vector<std::string> args) {
    args.insert(args.begin(), "cvsetup");
    XPulse::App::CVParams()->SetParams(std::move(args));
  }

  TempHome home;
  TXMessageBoxProc old_box_ = nullptr;
  std::vector<std::string> saved_params_;
  bool own_params_ = false;
};

// The uninstall engine as a test sees it: the command-line step is public
// through Run's pieces.
class TUninstall : public TXCustomUninstallEngine {
 public:
  using TXCustomUninstallEngine::TXCustomUninstallEngine;
  std::vector<std::string> steps;
  void Record(plat::TObject*, TXUISection section, int32_t percent, const std::string& text) {
    steps.push_back(std::to_string(section) + " " + std::to_string(percent) + " " + text);
  }
};


TEST_F(InstallEngine, CommandLineValues) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    int32_t lg;
    int64_t offset;  // kept: the value before the parse
  };
  constexpr int64_t kKept = 777;
  const Case cases[] = {
      {{}, "", 9, kKept},
      {{"/lg:1031"}, "", 1031, kKept},
      {{"/LG:x"}, "", 9, kKept},
      {{"/lg:99999999999"}, "", 9, kKept},
      {{"/start:4096"}, "", 9, 4096},
      {{"/start:x"}, "", 9, 0},
      {{"/start:99999999999"}, "", 9, 0},
      {{"/start:-2147483648"}, "", 9, -2147483648LL},
      {{"/start:"}, "", 9, 0},
      {{"/file:\"/some where/pkg.xq\"", "/start:0"}, "/some where/pkg.xq", 9, 0},
      {{"/file:*"}, "*", 9, kKept},
  };
  TUninstall engine;
  plat::Finish(&engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    A::RunState().PayloadOffset = kKept;
    A::RunState().RunConditions = CondSet({cdDemo});
    A::RunState().SelectedComponents.set(5);
    CommandLine(c.args);
    engine.ParseCommandLine();
    const A::TXRunState& run = A::RunState();
    EXPECT_EQ(run.SetupFile, c.file);
    EXPECT_EQ(run.SetupLgID, c.lg);
    EXPECT_EQ(run.PayloadOffset, c.offset);
    EXPECT_EQ(run.RunConditions, 0);
    EXPECT_EQ(run.SelectedComponents, std::bitset<256>{1});
  }
}

TEST_F(InstallEngine, RollbackUndoesInReverseAndKeepsWhatDoesNotGo) {
  TUninstall engine;
  plat::Finish(&engine);
  engine.ProgressEvent = TXInstallProgressEvent::Of<&TUninstall::Record>(&engine);
  TXUIObjectList* log = engine.GetUndo()->Items();

  // What a trial run creates: a folder, a file in it, a menu shortcut.
  auto folder = plat::MakeOwned<TXUIFolderItem>();
  folder->FolderName = "<install>tools";
  plat::Owned<TXUIFileItem> file(installer_testing::MakeFileItem("<install>tools/a.txt", "a"));
  auto icon = plat::MakeOwned<TXUIIconItem>();
  icon->LinkName = "Corvane\\A.lnk";
  icon->FileName = "<install>tools/a.txt";
  for (TXUICustomItem* item : std::initializer_list<TXUICustomItem*>{folder.get(), file.get(),
                                                                     icon.get()}) {
    item->SaveUndo = true;
    item->Prepare();
    plat::Owned<TXUICustomItem> undo;
    ASSERT_TRUE(item->Execute(undo)) << item->Describe();
    ASSERT_TRUE(undo);
    log->Add(undo.release());
  }
  const std::string tools = home.Install() + "tools";
  const std::string entry = A::ShellFolderPath(2) + "Corvane/A.desktop";
  ASSERT_TRUE(fs::exists(entry));

  EXPECT_TRUE(engine.RunUninstall(false));
  ASSERT_EQ(engine.steps.size(), 3u);
  EXPECT_NE(engine.steps[0].find("A.desktop"), std::string::npos) << engine.steps[0];
  EXPECT_NE(engine.steps[1].find("a.txt"), std::string::npos) << engine.steps[1];
  EXPECT_NE(engine.steps[2].find("tools"), std::string::npos) << engine.steps[2];
  EXPECT_EQ(engine.steps[0].substr(engine.steps[0].find(' ') + 1, 3), "33 ");
  EXPECT_EQ(engine.steps[2].substr(engine.steps[2].find(' ') + 1, 4), "100 ");
  EXPECT_EQ(log->Count(), 0);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(tools));

  // Undone again: the file is already gone (success, leaves the log); the
  // folder now holds a file of the user's and stays, and so does its item.
  fs::create_directories(tools);
  WriteFile(tools + "/mine.txt", "user");
  log->Add(XInstallV::Classes::NewDelFolderItem(tools + "/", eoIgnore, nullptr));
  log->Add(XInstallV::Classes::NewDelFileItem(tools + "/gone.txt", eoIgnore, nullptr));
  EXPECT_FALSE(engine.RunUninstall(false));
  ASSERT_EQ(log->Count(), 1);
  EXPECT_TRUE(log->GetItem(0)->Is<TXUIDelFolderItem>());
  EXPECT_EQ(ReadFile(tools + "/mine.txt"), "user");
  // An empty log undoes to true.
  log->Clear();
  EXPECT_TRUE(engine.RunUninstall(false));
}

TEST_F(InstallEngine, AfterATrialTheUserChoosesInstallOrNoThanks) {
  for (int answer : {1, 2}) {
    g_boxes.clear();
    g_answers = {answer};
    A::RunState().RunConditions = CondSet({cdDemo});
    EXPECT_EQ(XInstall::AskInstallAfterDemo("Keldane"), answer == 1);
    EXPECT_EQ(A::RunState().RunConditions, 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "Keldane");
    EXPECT_EQ(g_boxes[0].icon, kXIconQuestion);
    EXPECT_EQ(g_boxes[0].row, "TXCmdInstallNoThanks");
    EXPECT_NE(g_boxes[0].text.find("Keldane"), std::string::npos);
  }
}

TEST_F(InstallEngine, AStandAloneUninstallReadsItsLogOrReportsIt) {
  const std::string log_file = home.Root() + "ui/app.xui";
  WriteFile(home.Install() + "a.txt", "a");
  {
    TXUndo undo;
    plat::Finish(&undo);
    undo.AppItems()->First()->Folder = home.Install();
    undo.Items()->Add(XInstallV::Classes::NewDelFileItem(home.Install() + "a.txt", eoIgnore, nullptr));
    ASSERT_TRUE(XInstallV::Filer::SaveLog(log_file, undo));
  }
  TUninstall engine;
  plat::Finish(&engine);
  CommandLine({"/file:" + log_file});
  engine.Start();
  EXPECT_FALSE(fs::exists(home.Install() + "a.txt"));
  EXPECT_TRUE(g_boxes.empty());

  WriteFile(log_file, "not a log");
  CommandLine({"/file:" + log_file});
  engine.Start();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "Error Starting Uninstall");
  EXPECT_NE(g_boxes[0].text.find(log_file), std::string::npos);
  EXPECT_EQ(g_boxes[0].icon, kXIconError);
}

}  // namespace
