/*
 * Exercises the install, trial and uninstall engines against a temporary home folder: a package or
 * log is built in memory or saved to disk, an engine runs it, and the files, log, key store
 * entries, progress steps and message boxes left behind are compared. The fixture puts RecordBox
 * in place of MessageBoxProc, so boxes end up in g_boxes and their answers come from
 * g_box_answers. A::RunState() is shared by the engines and the tests: a test sets the install
 * folder and conditions there before a run, and TearDown resets it. TEngine and TUninstall collect
 * progress through their Record methods. The InstallEnginePeer test is the body of a second
 * process that one of the engine tests starts.
 */
#include "installer/install_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/app_wizard.h"
#include "core/application.h"
#include "core/error_registry.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "core/testing/english.h"
#include "core/testing/test_language_packs.h"
#include "installer/install_actions.h"
#include "installer/install_asker_ui.h"
#include "installer/install_filer.h"
#include "installer/installer_texts.h"
#include "installer/testing/install_fixtures.h"
#include "platform/file_utils.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "platform/message_queue.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/message_loop.h"
#include "platform/testing/peer_process.h"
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
  // Class name of the button row, so a test can tell which buttons were offered without a real
  // window.
  std::string row;
};
std::vector<TBox> g_boxes;
// Drops the folder part, so results can be compared without the temporary path in them.
std::string Name(const std::string& path) { return fs::path(path).filename().string(); }
std::deque<int> g_box_answers;

// Has to keep the signature of TXMessageBoxProc because SetUp installs it as the hook. The box is
// recorded before an answer is looked up, so even a box the script did not foresee is counted. In
// the tests an answer of 1 stands for OK and 2 for Cancel.
int RecordBox(const std::string& text, const std::string& caption, const TXMessageIcon& icon, int,
              const plat::TClass& row) {
  g_boxes.push_back({text, caption, icon.number, row.ClassName()});
  if (g_box_answers.empty()) return 1;
  const int a = g_box_answers.front();
  g_box_answers.pop_front();
  return a;
}

// Each test gets its own home folder and starts with empty box records; SetUp replaces
// process-wide hooks and parameters, and TearDown puts them back so that one test cannot influence
// the next.
class InstallEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    // Many expectations compare English texts such as "Error Starting Setup", so this language
    // must be loaded before an engine runs.
    ASSERT_TRUE(core::test::LoadEnglish());
    XInstallV::Classes::InitializeUnit();
    XCore::Errors::ClearError();
    g_boxes.clear();
    g_box_answers.clear();
    old_box_ = MessageBoxProc;
    MessageBoxProc = &RecordBox;
    // Remembers whether the parameter object already existed. TearDown finalizes it only when this
    // fixture made it; otherwise it belongs to whoever set it up earlier.
    own_params_ = XPulse::App::CVParams() == nullptr;
    if (own_params_) XPulse::App::InitializeParams();
    // The items are copied one by one because CommandLine replaces the whole list during a test.
    saved_params_.clear();
    TXCVParams* p = XPulse::App::CVParams();
    for (int i = 0; i < p->Count(); ++i) saved_params_.push_back(p->Items(i));
  }
  // Undoes SetUp. The saved parameters go back while CVParams() still exists, so FinalizeParams
  // may only come after that.
  void TearDown() override {
    MessageBoxProc = old_box_;
    XPulse::App::CVParams()->SetParams(saved_params_);
    if (own_params_) XPulse::App::FinalizeParams();
    A::ResetRunState();
    XInstallV::Classes::FinalizeUnit();
  }
  // Puts a program name in front, as in argv, so the options a test passes begin at index 1. Each
  // call replaces the earlier command line completely.
  static void CommandLine(std::vector<std::string> args) {
    args.insert(args.begin(), "cvsetup");
    XPulse::App::CVParams()->SetParams(std::move(args));
  }

  // As a fixture member it is built before SetUp runs and destroyed after TearDown, so its paths
  // are valid throughout a test.
  TempHome home;
  TXMessageBoxProc old_box_ = nullptr;
  std::vector<std::string> saved_params_;
  bool own_params_ = false;
};

// The uninstall engine as a test sees it: the command-line step is public
// through Run's pieces.
class TUninstall : public TXCustomUninstallEngine {
 public:
  using TXCustomUninstallEngine::Run;
  using TXCustomUninstallEngine::TXCustomUninstallEngine;
  std::vector<std::string> steps;
  // Turns a progress call into one string of section, percent and text separated by blanks; the
  // rollback test cuts the percent out after the first blank.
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
  // Differs from 0, so an offset that was left alone can be told from one that was parsed to 0.
  constexpr int64_t kKept = 777;
  // Language values that are not numbers or do not fit fall back to 9. A /start value that is
  // present but unusable gives 0: 99999999999 is above the 32-bit maximum 2147483647 and becomes
  // 0, while -2147483648, the smallest 32-bit value, is taken as it stands. Quotes around a file
  // name are removed, which lets it contain blanks.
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
    // Leftovers are planted before every parse. The offset has to survive unless /start is given,
    // whereas the conditions and the selected components have to be reset.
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
    // The value 1 has only bit 0 set, so component 5 chosen above is gone and just the base
    // component remains.
    EXPECT_EQ(run.SelectedComponents, std::bitset<256>{1});
  }
}

TEST_F(InstallEngine, RollbackUndoesInReverseAndKeepsWhatDoesNotGo) {
  TUninstall engine;
  plat::Finish(&engine);
  engine.ProgressEvent = TXInstallProgressEvent::Of<&TUninstall::Record>(&engine);
  // Points into the engine's own undo log, so what the test adds here is what RunUninstall works
  // through.
  TXUIObjectList* log = engine.GetUndo()->Items();

  // What a trial run creates: a folder, a file in it, a menu shortcut.
  auto folder = plat::MakeOwned<TXUIFolderItem>();
  folder->FolderName = "<install>tools";
  plat::Owned<TXUIFileItem> file(installer_testing::MakeFileItem("<install>tools/a.txt", "a"));
  auto icon = plat::MakeOwned<TXUIIconItem>();
  icon->LinkName = "Corvane\\A.lnk";
  icon->FileName = "<install>tools/a.txt";
  // The order is that of a real run, a folder before the file inside it, because the reverse order
  // of the rollback depends on it. The list type is spelled out since the three owners hold
  // different item types.
  for (TXUICustomItem* item :
       std::initializer_list<TXUICustomItem*>{folder.get(), file.get(), icon.get()}) {
    // Asks Execute for an undo item; the test relies on getting one from each of the three items.
    item->SaveUndo = true;
    item->Prepare();
    plat::Owned<TXUICustomItem> undo;
    ASSERT_TRUE(item->Execute(undo)) << item->Describe();
    ASSERT_TRUE(undo);
    // release() gives up the test's ownership, as the log keeps the item from here on.
    log->Add(undo.release());
  }
  const std::string tools = home.Install() + "tools";
  // The link name was given as "Corvane\A.lnk": the backslash becomes a folder separator and the
  // extension becomes .desktop.
  const std::string entry = A::ShellFolderPath(2) + "Corvane/A.desktop";
  ASSERT_TRUE(fs::exists(entry));

  EXPECT_TRUE(engine.RunUninstall(false));
  ASSERT_EQ(engine.steps.size(), 3u);
  // The items were logged as folder, file, shortcut, so the steps name shortcut, file, folder.
  // Taken the other way round, the folder would still hold the file when its turn came.
  EXPECT_NE(engine.steps[0].find("A.desktop"), std::string::npos) << engine.steps[0];
  EXPECT_NE(engine.steps[1].find("a.txt"), std::string::npos) << engine.steps[1];
  EXPECT_NE(engine.steps[2].find("tools"), std::string::npos) << engine.steps[2];
  // After the first blank the step continues with the percent. One of three items done is 100 / 3
  // = 33, and the third gives 100.
  EXPECT_EQ(engine.steps[0].substr(engine.steps[0].find(' ') + 1, 3), "33 ");
  EXPECT_EQ(engine.steps[2].substr(engine.steps[2].find(' ') + 1, 4), "100 ");
  // Items that were undone leave the log, so an empty log means nothing is left to undo.
  EXPECT_EQ(log->Count(), 0);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(tools));

  // Undone again: the file is already gone (success, leaves the log); the
  // folder now holds a file of the user's and stays, and so does its item.
  fs::create_directories(tools);
  WriteFile(tools + "/mine.txt", "user");
  // Logged before the file item and therefore undone after it. By then mine.txt still lies in the
  // folder, so this item cannot succeed.
  log->Add(XInstallV::Classes::NewDelFolderItem(tools + "/", eoIgnore, nullptr));
  log->Add(XInstallV::Classes::NewDelFileItem(tools + "/gone.txt", eoIgnore, nullptr));
  // False because an item stayed behind; eoIgnore keeps the failure from being shown but does not
  // turn it into success.
  EXPECT_FALSE(engine.RunUninstall(false));
  ASSERT_EQ(log->Count(), 1);
  EXPECT_TRUE(log->GetItem(0)->Is<TXUIDelFolderItem>());
  EXPECT_EQ(ReadFile(tools + "/mine.txt"), "user");
  // An empty log undoes to true.
  log->Clear();
  EXPECT_TRUE(engine.RunUninstall(false));
}

TEST_F(InstallEngine, AfterATrialTheUserChoosesInstallOrNoThanks) {
  // 1 is the install button and 2 the refusal, matching the result expected below.
  for (int answer : {1, 2}) {
    g_boxes.clear();
    g_box_answers = {answer};
    // Set before the question to show that AskInstallAfterDemo clears the trial condition
    // whichever answer is given; an installation that followed would otherwise pick the trial's
    // items.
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

// A file in the install folder and the log that removes it.
void WriteLogOfOneFile(const std::string& folder, const std::string& log_file) {
  WriteFile(folder + "a.txt", "a");
  TXUndo undo;
  plat::Finish(&undo);
  // A log carries the install folder in its first app item;
  // InstallRunsItsItemsAndWritesOneLogAcrossRuns checks the same field in a log written by the
  // engine.
  undo.AppItems()->First()->Folder = folder;
  undo.Items()->Add(XInstallV::Classes::NewDelFileItem(folder + "a.txt", eoIgnore, nullptr));
  // ASSERT_TRUE returns without a value, so this helper has to stay a void function.
  ASSERT_TRUE(XInstallV::Filer::SaveLog(log_file, undo));
}

TEST_F(InstallEngine, AStandAloneUninstallReadsItsLogOrReportsIt) {
  const std::string log_file = home.Root() + "ui/app.xui";
  WriteLogOfOneFile(home.Install(), log_file);
  TUninstall engine;
  plat::Finish(&engine);
  CommandLine({"/file:" + log_file});
  // No uninstall dialog is set, so Start reads the log named on the command line and undoes it
  // without asking anything.
  engine.Start();
  EXPECT_FALSE(fs::exists(home.Install() + "a.txt"));
  EXPECT_TRUE(g_boxes.empty());

  // Same path, but content that cannot be parsed as a log. The second Start must end in one error
  // box that names the file, with no exception reaching the test.
  WriteFile(log_file, "not a log");
  CommandLine({"/file:" + log_file});
  engine.Start();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "Error Starting Uninstall");
  EXPECT_NE(g_boxes[0].text.find(log_file), std::string::npos);
  EXPECT_EQ(g_boxes[0].icon, kXIconError);
}

// An uninstall dialog as a separate uninstaller would bring one: it leads
// the run through the engine's interface.
class TUninstallDialog : public IXUninstallDialog {
 public:
  IXUninstallEngine* GetEngine() override { return engine; }
  void SetEngine(IXUninstallEngine* e) override { engine = e; }
  // Plays the user's part. The items are counted before the run because RunUninstall removes what
  // it has undone, and the chained call shows that SetProgressEvent hands the engine back.
  bool Execute() override {
    int items = engine->GetUndo()->Items()->Count();
    undone = engine->SetProgressEvent(engine->GetProgressEvent())->RunUninstall(false);
    seen_items = items;
    return answer;
  }
  IXUninstallEngine* engine = nullptr;
  // -1 cannot be a count, so it would reveal an Execute that was never called.
  int seen_items = -1;
  bool undone = false;
  // What Execute returns, kept apart from undone so the test can see which of the two the engine
  // passes on.
  bool answer = true;
};

TEST_F(InstallEngine, AnUninstallDialogLeadsTheRunAndGivesItsResult) {
  const std::string log_file = home.Root() + "ui/app.xui";
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    // Written anew in each pass, since the run before it deleted a.txt.
    WriteLogOfOneFile(home.Install(), log_file);
    TUninstall engine;
    plat::Finish(&engine);
    TUninstallDialog dialog;
    dialog.answer = answer;
    engine.UninstallDialog = &dialog;
    CommandLine({"/file:" + log_file});
    // Run gives back the dialog's own answer. With false the items are undone all the same, as the
    // checks below show, because the dialog had already led the run.
    EXPECT_EQ(engine.Run(), answer);
    // The cast gives both sides the interface type, so the comparison is made between interface
    // pointers.
    EXPECT_EQ(dialog.engine, static_cast<IXUninstallEngine*>(&engine));
    EXPECT_EQ(dialog.seen_items, 1);
    EXPECT_TRUE(dialog.undone);
    EXPECT_FALSE(fs::exists(home.Install() + "a.txt"));
  }
}

// ---- install and trial runs
// ---- install and trial runs

// The engine with its load steps open to the tests.
class TEngine : public TXCustomInstallEngine {
 public:
  using TXCustomInstallEngine::Init;
  using TXCustomInstallEngine::LoadData;
  using TXCustomInstallEngine::TXCustomInstallEngine;
  std::vector<std::string> steps;
  // Milliseconds of every pause the engine asked for, in order.
  std::vector<uint32_t> pauses;
  bool fail_once = false;  // the next progress step raises
  std::string fail_on;     // the progress step whose text holds this raises
  // std::exchange clears fail_once before the throw, so it breaks one step only, while fail_on
  // stays in force. The throw comes before push_back, so a step that failed is missing from steps.
  void Record(plat::TObject*, TXUISection section, int32_t percent, const std::string& text) {
    if (std::exchange(fail_once, false) ||
        (!fail_on.empty() && text.find(fail_on) != std::string::npos))
      throw std::runtime_error("progress failed");
    steps.push_back(std::to_string(section) + " " + std::to_string(percent) + " " + text);
  }
  // To be called before a run. Replacing Pause keeps the tests from really waiting, and both hooks
  // hold this, so the engine has to stay where it is while they are in use.
  void Wire() {
    ProgressEvent = TXInstallProgressEvent::Of<&TEngine::Record>(this);
    Pause = [this](uint32_t ms) { pauses.push_back(ms); };
  }
};

// Sets the condition and error options that decide when an item runs and how its failure is
// treated. SaveUndo is on for all items added here, which gives an aborted run something to roll
// back with. The item is returned so a caller can adjust it further, for example its LogIdx or
// Options.
TXUICustomItem* Add(TXInstall& ins, TXUICustomItem* item, TXUIConditions when,
                    TXUIErrorOptions eo = eoIgnore) {
  item->Condition = when;
  item->ErrorOptions = eo;
  item->SaveUndo = true;
  ins.Items()->Add(item);
  return item;
}

TXUICustomItem* File(const std::string& name, const std::string& bytes) {
  return installer_testing::MakeFileItem(name, bytes);
}

TXUICustomItem* Folder(const std::string& name) {
  auto* f = plat::New<TXUIFolderItem>();
  f->FolderName = name;
  f->Section = isFolder;
  return f;
}

// An item with this set runs in an installation but not in a trial.
const TXUIConditions kAlways = CondSet({cdAlways});
// Runs in both kinds of run.
const TXUIConditions kBoth = CondSet({cdAlways, cdDemo});
// Left out of an installation and used in a trial only.
const TXUIConditions kTrial = CondSet({cdDemo});

// A program that notes where it ran, with what, and what it found there.
std::string RecorderScript(const std::string& record) {
  // The record gets one line each for the working folder, the arguments, the permissions of the
  // parent folder and every entry of the working folder. echo joins the arguments with blanks, so
  // "two words" shows up without its quotes. The record is written by absolute path, so it does
  // not appear in the listing as long as it lies elsewhere.
  return "#!/bin/sh\n{ pwd; echo \"$@\"; stat -c %a ..; ls; } > '" + record + "'\n";
}

// The shape of Keldane's package: the uninstall folder, a program for both
// runs, a file for the trial only and one for the installation only.
void FillPackage(TXInstall& ins, const std::string& record) {
  ins.Title = "Keldane";
  // In a trial this becomes the last part of the folder the program runs from; the trial test also
  // tries a value that climbs out.
  ins.DefaultFolderExt = "Keldane";
  ins.UIExt = "Keldane";
  TXUIAppItem* app = ins.AppItems()->First();
  app->Title = "Keldane";
  app->LogTitle = "Keldane";
  // Together with UIExt this leads to the path that LogFile() builds.
  app->UILog = "<ui>keldane.xui";
  app->UIExe = "<ui>cvui5";
  app->Folder = "<install>";
  app->optSaveLog = true;
  app->Launch = "<install>run.sh";
  app->LaunchParams = "-x \"two words\"";
  // The order and number of these items count: the trial test takes the data folder as item 1, and
  // the install test expects five items in all.
  Add(ins, Folder("<ui>"), kAlways);
  Add(ins, Folder("<install>data"), kBoth);
  Add(ins, File("<install>run.sh", RecorderScript(record)), kBoth);
  Add(ins, File("<install>data/trial.txt", "t"), kTrial);
  Add(ins, File("<install>full.txt", "f"), kAlways);
  // Comes after the last item. Each test that adds items afterwards calls it again before its run.
  ins.SplitItems();
}

// Where the log of FillPackage's package lands: "<ui>" stands for the folder named by UIExt inside
// the user's uninstall information.
std::string LogFile() {
  return plat::IncludeTrailingPathDelimiter(plat::DataHomeFolder()) +
         "corvane/Uninstall Information/Keldane/keldane.xui";
}

// Lists one level only. The error_code overload makes a missing folder an empty list where the
// plain one would throw, so an empty result covers both cases.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    out.push_back(e.path().filename().string());
  // Directory order is unspecified, and the tests compare whole lists.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(InstallEngine, InstallRunsItsItemsAndWritesOneLogAcrossRuns) {
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  FillPackage(*engine.GetData()->Install(), home.Root() + "record.txt");
  // The same package is installed twice over itself. The second run meets the files and the log of
  // the first, and has to end with the same folder content and no box.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    A::RunState().InstallFolder = home.Install();
    A::RunState().SelectedComponents.reset();  // an empty choice means the base component
    ASSERT_TRUE(engine.RunInstall());
    EXPECT_TRUE(g_boxes.empty());
    // trial.txt is absent because of its trial-only condition, while full.txt is here and missing
    // from a trial.
    EXPECT_EQ(Entries(home.Install()), (std::vector<std::string>{"data", "full.txt", "run.sh"}));
    // The uninstall entry's items stay out of the package.
    EXPECT_EQ(engine.GetData()->Install()->Items()->Count(), 5);
  }
  TXUndo log;
  plat::Finish(&log);
  ASSERT_TRUE(XInstallV::Filer::LoadLog(LogFile(), log));
  std::vector<std::string> files;
  for (int i = 0; i < log.Items()->Count(); ++i) {
    // Every item is compared with all those before it, so an entry that the second run had added
    // again would be found.
    TXUICustomItem* item = log.Items()->GetItem(i);
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(item->SameItemAs(log.Items()->GetItem(j))) << i << " " << j;
    // Folder and other items give a null pointer here and are passed over; only the deleted files
    // are collected, in log order.
    if (auto* f = dynamic_cast<TXUIDelFileItem*>(item)) files.push_back(Name(f->FileName));
  }
  // The log lists itself after the files it describes, and since undoing starts at the end, it is
  // dealt with before them.
  EXPECT_EQ(files, (std::vector<std::string>{"run.sh", "full.txt", "keldane.xui"}));
  EXPECT_EQ(log.AppItems()->GetItem(0)->Folder, home.Install());
  plat::TKeyStore store(plat::HKEY_CURRENT_USER);
  // The entry's key is named after the program and lies below the common uninstall key.
  EXPECT_TRUE(store.KeyExists(std::string(A::kUninstallKey) + "\\Keldane"));
}

TEST_F(InstallEngine, ALinkPlantedForAFolderIsNotWrittenThrough) {
  // The package has a folder item for this very name, so the run finds a link where it expects to
  // create or use a folder.
  fs::create_directory_symlink(home.Outside(), home.Install() + "data");
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  FillPackage(ins, home.Root() + "record.txt");
  // This file's path would lead through the link. It is the only item with eoShow, as FillPackage
  // leaves its own at eoIgnore, and so exactly one box is expected.
  Add(ins, File("<install>data/inside.txt", "i"), kAlways, eoShow);
  ins.SplitItems();
  A::RunState().InstallFolder = home.Install();
  engine.RunInstall();
  EXPECT_TRUE(Entries(home.Outside()).empty());
  EXPECT_TRUE(fs::is_symlink(home.Install() + "data"));
  EXPECT_EQ(g_boxes.size(), 1u);
}

// Whatever the wizard or the package gave as the install folder, one that
// is not the program's own stops the run before anything is written. (Below
// "/" the package names a place in the test's own folder only.)
TEST_F(InstallEngine, AnInstallFolderThatIsNotTheProgramsOwnIsRefused) {
  const std::string home_folder = home.Root() + "home/";
  // A name inside the test's home that really leads to the outside folder, used by the last case.
  fs::create_directory_symlink(home.Outside(), home.Root() + "linked");
  struct Case {
    std::string folder, file;  // the file as the package names it
  };
  // Each pair would put a.txt into a place the checks look at if the folder were accepted. For "/"
  // the leading slash of the outside path is cut off by substr(1), so "<install>" plus the rest
  // gives that path again. The home folder would get the file directly, the root through
  // "outside/", and the last case through the link.
  const Case cases[] = {
      {"/", "<install>" + home.Outside().substr(1) + "a.txt"},
      {home_folder, "<install>a.txt"},
      {home.Root(), "<install>outside/a.txt"},
      {home.Root() + "linked/", "<install>a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    g_boxes.clear();
    TEngine engine;
    plat::Finish(&engine);
    engine.Wire();
    TXInstall& ins = *engine.GetData()->Install();
    // The package is put together by hand, without FillPackage, so a.txt is the only file it could
    // write.
    ins.Title = ins.UIExt = "Keldane";
    TXUIAppItem* app = ins.AppItems()->First();
    app->LogTitle = "Keldane";
    app->UILog = "<ui>keldane.xui";
    app->optSaveLog = true;
    Add(ins, File(c.file, "a"), kAlways, eoAbort);
    ins.SplitItems();
    A::RunState().InstallFolder = c.folder;
    EXPECT_FALSE(engine.RunInstall());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "Setup");
    EXPECT_NE(g_boxes[0].text.find("Keldane cannot be installed in " + c.folder), std::string::npos)
        << g_boxes[0].text;
    // The refusal comes before the first item, so not even a progress step was reported.
    EXPECT_TRUE(engine.steps.empty());
    EXPECT_TRUE(Entries(home.Outside()).empty());
    EXPECT_FALSE(fs::exists(home_folder + "a.txt"));
    EXPECT_FALSE(fs::exists(LogFile()));
    EXPECT_FALSE(plat::TKeyStore(plat::HKEY_CURRENT_USER).KeyExists(A::kUninstallKey));
  }
}

// The package names the uninstaller's folder inside the user's uninstall
// information; a name that climbs out of it leaves the installation none.
TEST_F(InstallEngine, AnUninstallFolderNamedOutOfItsPlaceGetsNothing) {
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  FillPackage(ins, home.Root() + "record.txt");
  // Set after FillPackage to replace its harmless name; the file item added next is the one that
  // would land wherever this leads.
  ins.UIExt = "../../../../../outside";
  Add(ins, File("<ui>cvui5", "#!/bin/sh\n"), kAlways, eoShow);
  ins.SplitItems();
  A::RunState().InstallFolder = home.Install();
  // The run still counts as completed: the program itself is installed, and only the uninstaller's
  // folder, its file and the Uninstall key are left out.
  EXPECT_TRUE(engine.RunInstall());
  EXPECT_EQ(A::RunState().UIFolder, "");
  EXPECT_TRUE(Entries(home.Outside()).empty());
  EXPECT_FALSE(plat::TKeyStore(plat::HKEY_CURRENT_USER).KeyExists(A::kUninstallKey));
}

// A log that cannot be written leaves no Uninstall entry that would name
// it, nor the keys made for the entry; the warning still says so.
TEST_F(InstallEngine, ALogThatCannotBeSavedLeavesNoUninstallEntry) {
  // A folder where the log goes: no file can replace it.
  fs::create_directories(LogFile());
  // With an entry inside, the folder can neither be removed as empty nor be replaced by renaming a
  // file over it.
  WriteFile(LogFile() + "/inside", "x");
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  FillPackage(*engine.GetData()->Install(), home.Root() + "record.txt");
  A::RunState().InstallFolder = home.Install();
  // The installation stands although its log is lost, so the result is true and the user gets a
  // warning, not an error.
  EXPECT_TRUE(engine.RunInstall());
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].icon, kXIconWarning);
  EXPECT_EQ(g_boxes[0].text, XPulse::Lg::GetText(installer::kTxtSetupLogNotSaved));
  plat::TKeyStore store(plat::HKEY_CURRENT_USER);
  EXPECT_FALSE(store.KeyExists(std::string(A::kUninstallKey) + "\\Keldane"));
  EXPECT_FALSE(store.KeyExists("Software"));
}

// The folders an item makes on its way inside the installation's own
// folders or the menu, and the keys made for the Uninstall entry, are in
// the log: undoing it leaves the home and the key store as they were.
TEST_F(InstallEngine, WhatWasMadeOnTheWayIsUndoneWithTheLog) {
  const std::string menu = A::ShellFolderPath(2);
  // Must hold at the start; otherwise finding the menu folder gone at the end would say nothing
  // about folders made by the run.
  ASSERT_FALSE(fs::exists(menu));
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  FillPackage(ins, home.Root() + "record.txt");
  // Neither sub nor deep has an item of its own, so both are made on the way to x.txt and have to
  // be logged along with it.
  Add(ins, File("<install>sub\\deep\\x.txt", "x"), kAlways);
  auto* group = plat::New<TXUIGroupItem>();
  group->GroupName = "<group>";
  Add(ins, group, kAlways);
  auto* entry = plat::New<TXUIIconItem>();
  // "<group>" is replaced by the GroupName set below, so the shortcut ends up as
  // Corvane/Keldane.desktop in the menu.
  entry->LinkName = "<group>\\Keldane.lnk";
  entry->FileName = "<install>run.sh";
  Add(ins, entry, kAlways);
  ins.SplitItems();
  A::RunState().InstallFolder = home.Install();
  A::RunState().GroupName = "Corvane";
  ASSERT_TRUE(engine.RunInstall());
  ASSERT_TRUE(fs::exists(menu + "Corvane/Keldane.desktop"));
  ASSERT_TRUE(fs::exists(home.Install() + "sub/deep/x.txt"));
  // Kept from the install run, because it is put back into the run state before the undo and
  // looked at once more after it.
  const std::string ui = A::RunState().UIFolder;

  TUninstall uninstall;
  plat::Finish(&uninstall);
  // The log is read straight into the engine's undo object, so no command line is involved.
  ASSERT_TRUE(XInstallV::Filer::LoadLog(LogFile(), *uninstall.GetUndo()));
  A::RunState().InstallFolder = home.Install();
  A::RunState().UIFolder = ui;
  EXPECT_TRUE(uninstall.RunUninstall(false));
  EXPECT_EQ(uninstall.GetUndo()->Items()->Count(), 0);
  EXPECT_EQ(Entries(home.Install()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_FALSE(fs::exists(ui));
  EXPECT_FALSE(plat::TKeyStore(plat::HKEY_CURRENT_USER).KeyExists("Software"));
}

TEST_F(InstallEngine, FailingItemsAreShownByTheirOptions) {
  struct Case {
    TXUIErrorOptions eo;
    bool completed;
    size_t boxes;
  };
  // The same refused item under each option: ignored without a box, shown with the run going on,
  // or shown once and the whole run undone.
  for (const Case& c : {Case{eoIgnore, true, 0}, Case{eoShow, true, 1}, Case{eoAbort, false, 1}}) {
    SCOPED_TRACE(int(c.eo));
    g_boxes.clear();
    // All passes share one home. The files, the log folder and the key of the previous pass have
    // to go, or the checks for their presence or absence would be answered by old results.
    fs::remove_all(home.Install());
    fs::remove_all(fs::path(LogFile()).parent_path());
    fs::create_directories(home.Install());
    WriteFile(home.Install() + "kept.txt", "mine");
    plat::TKeyStore(plat::HKEY_CURRENT_USER).DeleteKey(std::string(A::kUninstallKey) + "\\Keldane");
    TEngine engine;
    plat::Finish(&engine);
    engine.Wire();
    TXInstall& ins = *engine.GetData()->Install();
    FillPackage(ins, home.Root() + "record.txt");
    // Over a file that was there: the abort must leave it.
    Add(ins, File("<install>kept.txt", "new"), kAlways);
    // A program's file whose program keeps no log: an abort takes it too.
    Add(ins, File("<install>unlogged.txt", "u"), kAlways)->LogIdx = 1;
    // Outside the folders of the installation: refused.
    Add(ins, File(home.Outside() + "evil.txt", "x"), kAlways, c.eo);
    // Placed behind the refused item, so its presence tells whether the run went on after the
    // failure.
    Add(ins, File("<install>after.txt", "a"), kAlways);
    ins.SplitItems();
    A::RunState().InstallFolder = home.Install();
    EXPECT_EQ(engine.RunInstall(), c.completed);
    EXPECT_FALSE(fs::exists(home.Outside() + "evil.txt"));
    ASSERT_EQ(g_boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(g_boxes[0].caption, "Read Error");
      EXPECT_EQ(g_boxes[0].icon, kXIconError);
      EXPECT_EQ(g_boxes[0].row, "TXCmdOK");
      EXPECT_NE(g_boxes[0].text.find("evil.txt"), std::string::npos) << g_boxes[0].text;
      // The sentence about the stop belongs in the box only when the run really ends; both sides
      // of the comparison are true for eoAbort and false for eoShow.
      EXPECT_EQ(g_boxes[0].text.find("The installation has been stopped.") != std::string::npos,
                c.eo == eoAbort)
          << g_boxes[0].text;
    }
    if (c.completed) {
      EXPECT_TRUE(fs::exists(home.Install() + "after.txt"));
      EXPECT_TRUE(fs::exists(LogFile()));
      // A completed run has replaced the old content, whereas the aborted one leaves kept.txt in
      // the folder.
      EXPECT_EQ(ReadFile(home.Install() + "kept.txt"), "new");
    } else {
      // Undone: what the run made is gone, what was there stays, no log.
      EXPECT_EQ(Entries(home.Install()), (std::vector<std::string>{"kept.txt"}));
      EXPECT_FALSE(fs::exists(LogFile()));
      EXPECT_FALSE(fs::exists(fs::path(LogFile()).parent_path()));
      plat::TKeyStore store(plat::HKEY_CURRENT_USER);
      EXPECT_FALSE(store.KeyExists(std::string(A::kUninstallKey) + "\\Keldane"));
    }
  }
}

// A run that breaks off between its items (here its progress step raises)
// is undone like an aborted one, and the failure reaches the caller.
TEST_F(InstallEngine, ARunThatBreaksOffIsUndone) {
  fs::create_directories(home.Install());
  WriteFile(home.Install() + "kept.txt", "mine");
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  FillPackage(ins, home.Root() + "record.txt");
  // Counted before two more items are added, so the check at the end expects this number plus 2.
  const int items = ins.Items()->Count();
  Add(ins, File("<install>made.txt", "m"), kAlways);
  Add(ins, File("<install>never.txt", "n"), kAlways);
  ins.SplitItems();
  A::RunState().InstallFolder = home.Install();
  // made.txt comes earlier and is already installed when this step raises, which gives the
  // rollback real work to do.
  engine.fail_on = "never.txt";
  EXPECT_THROW(engine.RunInstall(), std::runtime_error);
  EXPECT_EQ(Entries(home.Install()), (std::vector<std::string>{"kept.txt"}));
  EXPECT_FALSE(fs::exists(LogFile()));
  EXPECT_FALSE(plat::TKeyStore(plat::HKEY_CURRENT_USER)
                   .KeyExists(std::string(A::kUninstallKey) + "\\Keldane"));
  // The entry's items left the package again.
  EXPECT_EQ(ins.Items()->Count(), items + 2);
}

// An item that fails without saying why: a refused overwrite.
TEST_F(InstallEngine, AFailureWithoutACodeIsStillReported) {
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  FillPackage(ins, home.Root() + "record.txt");
  WriteFile(home.Install() + "ask.txt", "old");
  auto* ask =
      static_cast<TXUIFileItem*>(Add(ins, File("<install>ask.txt", "new"), kAlways, eoShow));
  // Makes the existing ask.txt a question for the installed asker before it may be overwritten.
  ask->Options = optfConfirmOverwrite;
  ins.SplitItems();
  installer_testing::ScriptedAsker asker;
  // One answer for the one question expected. Declining makes the item fail, though no operation
  // on the file went wrong.
  asker.FileAnswers = {A::mrNo};
  // The engine keeps using this local object until it is unset, which therefore happens right
  // after the run and before the object goes out of scope.
  A::SetInstallAsker(&asker);
  A::RunState().InstallFolder = home.Install();
  EXPECT_TRUE(engine.RunInstall());
  A::SetInstallAsker(nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].text.find("ask.txt"), std::string::npos) << g_boxes[0].text;
  EXPECT_EQ(ReadFile(home.Install() + "ask.txt"), "old");
}

TEST_F(InstallEngine, ATrialRunsFromAPrivateFolderThatGoesAfterwards) {
  // A temporary folder of our own, with a link planted in it.
  const std::string tmp = home.Root() + "tmp/";
  fs::create_directories(tmp);
  // The name begins like the trial's own folders but leads outside. The trial must neither use it
  // nor clear it away, nor anything behind it.
  fs::create_symlink(home.Outside(), tmp + "cvsetup-trial-planted");
  WriteFile(tmp + "other.txt", "other");
  const char* old_tmp = getenv("TMPDIR");
  // Copied at once, because setenv may invalidate the pointer that getenv returned. Afterwards
  // old_tmp only serves to tell whether the variable was set at all.
  const std::string saved_tmp = old_tmp ? old_tmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);

  // A folder extension that climbs out stays in the trial's own folder.
  for (const std::string ext : {"Keldane", "..\\..\\escape"}) {
    SCOPED_TRACE(ext);
    TEngine engine;
    plat::Finish(&engine);
    engine.Wire();
    const std::string record = home.Root() + "record.txt";
    // A record left by the previous pass would otherwise look like one from this trial.
    fs::remove(record);
    FillPackage(*engine.GetData()->Install(), record);
    engine.GetData()->Install()->DefaultFolderExt = ext;
    A::RunState().RunConditions = kTrial;
    // The data folder item, second in FillPackage. Pointer and name are compared after the trial
    // to see that the package was not altered.
    TXUICustomItem* data_item = engine.GetData()->Install()->Items()->GetItem(1);
    A::RunState().InstallFolder = home.Install();
    EXPECT_TRUE(engine.RunDemo());
    // An installation after the trial still goes to the folder it had.
    EXPECT_EQ(A::RunState().InstallFolder, home.Install());

    // The trial's folder is gone, and what lay beside it, the planted link included, is still
    // there.
    EXPECT_EQ(Entries(tmp), (std::vector<std::string>{"cvsetup-trial-planted", "other.txt"}));
    EXPECT_TRUE(Entries(home.Outside()).empty());
    EXPECT_TRUE(Entries(home.Install()).empty());
    EXPECT_FALSE(fs::exists(home.Root() + "escape"));
    EXPECT_FALSE(fs::exists(LogFile()));
    // The program ran in the trial's install folder with "/demo" first and
    // found only what a trial installs.
    std::string lines = ReadFile(record);
    std::vector<std::string> got;
    // Splits the record into lines. The final newline adds no empty entry, and a last line without
    // one would still be taken whole, since substr limits the count to what is left.
    for (size_t at = 0; at < lines.size();) {
      const size_t end = lines.find('\n', at);
      got.push_back(lines.substr(at, end - at));
      at = end == std::string::npos ? lines.size() : end + 1;
    }
    // For this trial the lines are the folder, the arguments, the parent's permissions and the two
    // entries data and run.sh.
    ASSERT_EQ(got.size(), 5u) << lines;
    // rfind with position 0 can match at the start only, so this asks whether the path begins with
    // the prefix.
    EXPECT_EQ(got[0].rfind(tmp + "cvsetup-trial-", 0), 0u) << got[0];
    if (ext == "Keldane") {
      // The program's folder lies directly inside the trial folder, so the parent whose
      // permissions were recorded is the trial folder itself, open to its owner alone.
      EXPECT_EQ(Name(got[0]), "Keldane");
      EXPECT_EQ(got[2], "700");
    } else {
      // The climbing extension is dropped, so the program ran in the trial folder itself, whose
      // parent is tmp. The trailing slash of tmp makes parent_path() return the same folder
      // without it.
      EXPECT_EQ(fs::path(got[0]).parent_path(), fs::path(tmp).parent_path()) << got[0];
    }
    EXPECT_EQ(got[1], "/demo -x two words");
    EXPECT_EQ(got[3], "data");
    EXPECT_EQ(got[4], "run.sh");
    // The package is as it came, its items the same objects: an installation
    // afterwards goes to its own folder.
    EXPECT_EQ(engine.GetData()->Install()->Items()->GetItem(1), data_item);
    EXPECT_EQ(static_cast<TXUIFolderItem*>(data_item)->FolderName, "<install>data");
    EXPECT_EQ(engine.GetData()->Install()->AppItems()->GetItem(0)->Launch, "<install>run.sh");
  }
  {
    // A trial that ends by an exception leaves nothing behind either.
    TEngine engine;
    plat::Finish(&engine);
    engine.Wire();
    FillPackage(*engine.GetData()->Install(), home.Root() + "record.txt");
    A::RunState().RunConditions = kTrial;
    A::RunState().InstallFolder = home.Install();
    // Already the first progress step raises, at a point where the trial has changed the install
    // folder and must restore it.
    engine.fail_once = true;
    EXPECT_ANY_THROW(engine.RunDemo());
    EXPECT_EQ(Entries(tmp), (std::vector<std::string>{"cvsetup-trial-planted", "other.txt"}));
    EXPECT_EQ(A::RunState().InstallFolder, home.Install());
  }
  if (old_tmp)
    setenv("TMPDIR", saved_tmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// ---- waiting for running copies

// The peer's part: a running program that holds its mutexes and ignores the
// request to close until it is ended.
TEST(InstallEnginePeer, HoldsItsMutexesAndStaysOpen) {
  // Empty in an ordinary test run, which skips the body. StartPeer passes the mark and a file
  // prefix joined by a bar.
  const std::string arg = plat::test::PeerArgument();
  if (arg.empty()) GTEST_SKIP() << "runs as a peer only";
  XPulse::App::InitializeMessages();
  // Splits at the first bar: for "M|/h/peer" the mark is "M" and the files begin with "/h/peer".
  const size_t bar = arg.find('|');
  const std::string mark = arg.substr(0, bar);
  const std::string files = arg.substr(bar + 1);
  struct Program {
    plat::UINT activate;
    std::string files;
    // Shared by both windows, so the first request received writes .asked1 and the second .asked2,
    // whichever window it went to.
    int asked = 0;
    // Answers the request to close by setting a result and leaving a file as evidence, but does
    // nothing to end the program. Other messages pass without effect.
    void Proc(plat::TMessage& m) {
      if (m.Msg == activate && m.WParam == 2) {
        WriteFile(files + ".asked" + std::to_string(++asked), "");
        m.Result = 1;
      }
    }
  } program{XPulse::App::CVMActivateApplication(), files};
  // Keeps the mutexes alive for the whole test; releasing them would make the programs look closed
  // to the engine.
  std::vector<plat::Owned<plat::TNamedMutex>> held;
  std::vector<plat::HWND> windows;
  for (int i = 1; i <= 2; ++i) {
    bool exists = false;
    held.emplace_back(plat::TNamedMutex::Create(mark + "-mutex" + std::to_string(i), exists));
    const plat::HWND wnd = plat::AllocateHWnd(plat::TWndMethod::Of<&Program::Proc>(&program));
    // Number and mark have to agree with the Mutex and WndTitle that the other test gives its app
    // items.
    plat::SetWindowText(wnd, "Peer window " + std::to_string(i) + " " + mark);
    windows.push_back(wnd);
  }
  // Written once both mutexes and windows exist, because the other process starts its run as soon
  // as it sees this file.
  WriteFile(files + ".ready", "");
  // A timer wakes the loop to look for the end mark.
  const uintptr_t poll = plat::SetThreadTimer(20, [](uintptr_t) {});
  plat::RunMessageLoopUntil([&] { return fs::exists(files + ".stop"); });
  plat::KillTimer(0, poll);
  for (plat::HWND w : windows) plat::DeallocateHWnd(w);
}

TEST_F(InstallEngine, RunningProgramsAreAskedToCloseAndTheUserMayStop) {
  plat::test::UsePrivateRuntimeFolder();
  XPulse::App::InitializeMessages();
  // The process id keeps the names apart from those of another test run on the same machine.
  const std::string mark = "Local\\cvsetup-engine-" + std::to_string(plat::CurrentProcessId());
  const std::string files = home.Root() + "peer";
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  FillPackage(ins, home.Root() + "record.txt");
  TXUIAppItem* second = ins.AppItems()->Add();
  for (int i = 0; i < 2; ++i) {
    TXUIAppItem* app = ins.AppItems()->GetItem(i);
    // The field holds several names, one to a line. The first does not exist, so the program has
    // to be recognized by the second.
    app->Mutex = "Local\\nothing here\n" + mark + "-mutex" + std::to_string(i + 1);
    app->MutexTitle = "Program " + std::to_string(i + 1);
    app->WndTitle = "Peer window " + std::to_string(i + 1) + " " + mark;
  }
  second->optSaveLog = false;

  // Nothing running: no waiting at all.
  EXPECT_TRUE(engine.WaitForApps());
  EXPECT_TRUE(engine.pauses.empty());
  EXPECT_TRUE(g_boxes.empty());

  const plat::TProcessID peer =
      plat::test::StartPeer("InstallEnginePeer.HoldsItsMutexesAndStaysOpen", mark + "|" + files);
  ASSERT_GT(peer, 0);
  // The ready file sends no message by itself; the timer wakes the loop every 20 ms so that the
  // condition is looked at again.
  const uintptr_t poll = plat::SetThreadTimer(20, [](uintptr_t) {});
  const bool ready = plat::test::RunLoopUntil([&] { return fs::exists(files + ".ready"); });
  plat::KillTimer(0, poll);
  ASSERT_TRUE(ready);
  // The first warning cancelled, the second answered OK and then cancelled.
  g_box_answers = {2, 1, 2};
  A::RunState().InstallFolder = home.Install();
  EXPECT_FALSE(engine.RunInstall());
  WriteFile(files + ".stop", "");
  // Waits until the peer has ended; its exit code 0 means that its own test passed.
  EXPECT_EQ(plat::WaitForProcess(peer), 0);

  EXPECT_TRUE(Entries(home.Install()).empty());
  EXPECT_EQ(engine.pauses, (std::vector<uint32_t>{6000, 6000}));
  ASSERT_EQ(engine.steps.size(), 2u);
  EXPECT_EQ(engine.steps[0], "13 1 Closing Program 1");
  EXPECT_EQ(engine.steps[1], "13 1 Closing Program 2");
  ASSERT_EQ(g_boxes.size(), 3u);
  EXPECT_EQ(g_boxes[0].row, "TXCmdOKCancel");
  EXPECT_EQ(g_boxes[0].caption, "Setup");
  EXPECT_EQ(g_boxes[0].icon, kXIconWarning);
  EXPECT_NE(g_boxes[0].text.find("Program 1 is still running. Close Program 1,"), std::string::npos)
      << g_boxes[0].text;
  EXPECT_NE(g_boxes[2].text.find("Program 2"), std::string::npos);
  // Each program got one request to close.
  EXPECT_TRUE(fs::exists(files + ".asked1"));
  EXPECT_TRUE(fs::exists(files + ".asked2"));
}

// ---- finding the package

std::string SavedPackage(const std::string& file, const std::string& folder, bool demo = false,
                         const std::string& record = {}) {
  auto data = plat::MakeOwned<TXInstallData>();
  TXInstall* ins = data->Install();
  // Without a record path the package has no items, which is enough for tests that only load it.
  if (!record.empty()) FillPackage(*ins, record);
  ins->Title = "Keldane";
  ins->DefaultFolderName = folder;
  ins->DefaultGroupName = "Corvane";
  ins->optAppDemo = demo;
  // The ids are listed as text here, and the loop below adds a language pack for each of them.
  ins->LgIDs()->Add("9");
  ins->LgIDs()->Add("1031");
  for (uint32_t lg : {9u, 1031u}) {
    TXStreamItem* pack = data->Languages()->Add();
    pack->SetLgID(lg);
    // A pack that knows its own id, as the real ones do.
    auto s = core::test::LanguagePack(lg, "Language " + std::to_string(lg));
    // Rewound so that loading reads the pack from its beginning.
    s->SetPosition(0);
    pack->Data()->LoadFromStream(".xlg", *s);
  }
  // EXPECT is used since ASSERT cannot leave a function that returns a value.
  EXPECT_TRUE(XInstallV::Filer::SavePackage(file, *data));
  return file;
}

TEST_F(InstallEngine, ThePackageIsFoundByTheCommandLineAndTheLocator) {
  const std::string r = home.Root();
  const std::string pkg = SavedPackage(r + "keldane.xq", r + "apps\\Keldane");
  // Stands in for the setup program. Its size matters at the end of the test, where it has to
  // equal the offset at which the appended package starts.
  WriteFile(r + "program", "#!/bin/false\n" + std::string(3000, 'p'));
  ASSERT_TRUE(XInstallV::Filer::AppendPackage(r + "program", pkg, r + "cvsetup"));
  WriteFile(r + "bare", "#!/bin/false\n");
  WriteFile(r + "side", "#!/bin/false\n");
  // The side file has the program's name with ".0" added, and is found when the program carries no
  // package itself.
  fs::copy_file(pkg, r + "side.0");
  WriteFile(r + "damaged.xq", ReadFile(pkg).substr(0, 200));
  // Used as an offset it points just behind the last byte, the smallest one that leaves nothing to
  // read.
  const int64_t size = static_cast<int64_t>(fs::file_size(pkg));

  struct Case {
    const char* what;
    std::string own;
    std::vector<std::string> args;
    bool loads;
    std::string named;  // the file the message names
  };
  // An explicit /start:0 wins over the locator in cvsetup, so the program's own bytes are read as
  // a package and refused. The huge offset does not fit and is parsed to 0, and as no file was
  // given the message names none. "/file:*" is accepted although no package is read.
  const Case cases[] = {
      {"own file with locator", r + "cvsetup", {}, true, ""},
      {"own file, side file", r + "side", {}, true, ""},
      {"own file, nothing", r + "bare", {}, false, ""},
      {"own file, /start:0, no side file", r + "cvsetup", {"/start:0"}, false, ""},
      {"/file: a package", r + "bare", {"/file:" + pkg}, true, ""},
      {"/file: with locator", r + "bare", {"/file:\"" + r + "cvsetup\""}, true, ""},
      {"/file:*", r + "bare", {"/file:*"}, true, ""},
      {"negative offset", r + "bare", {"/file:" + pkg, "/start:-5"}, false, pkg},
      {"offset beyond", r + "bare", {"/file:" + pkg, "/start:" + std::to_string(size)}, false, pkg},
      {"huge offset", r + "bare", {"/start:99999999999"}, false, ""},
      {"damaged", r + "bare", {"/file:" + r + "damaged.xq"}, false, r + "damaged.xq"},
      {"missing", r + "bare", {"/file:" + r + "none.xq"}, false, r + "none.xq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_boxes.clear();
    // Lets the engine take this file for the program it runs from.
    XInstall::SetOwnProgramFile(c.own);
    CommandLine(c.args);
    TEngine engine;
    plat::Finish(&engine);
    engine.ParseCommandLine();
    bool raised = false;
    try {
      engine.DoLoad();
    } catch (const EXError&) {
      raised = true;
    }
    EXPECT_EQ(raised, !c.loads);
    const bool star = !c.args.empty() && c.args[0] == "/file:*";
    if (c.loads) {
      EXPECT_TRUE(g_boxes.empty());
      // With "/file:*" the engine goes on with an empty package, hence the empty title.
      EXPECT_EQ(engine.GetData()->Install()->Title, star ? "" : "Keldane");
      if (!star) {
        // The package says "apps\Keldane" with a backslash; the run state gets slashes and a
        // closing delimiter.
        EXPECT_EQ(A::RunState().InstallFolder, r + "apps/Keldane/");
        EXPECT_EQ(A::RunState().GroupName, "Corvane");
        EXPECT_EQ(engine.GetData()->Languages()->Count(), 2);
      }
    } else {
      ASSERT_EQ(g_boxes.size(), 1u);
      EXPECT_EQ(g_boxes[0].caption, "Error Starting Setup");
      // The name is added at the end, so a failure with the program's own file leaves just the
      // blank after "corrupted".
      EXPECT_EQ(g_boxes[0].text, "Setup data file is missing or corrupted " + c.named);
      EXPECT_EQ(g_boxes[0].icon, kXIconError);
      EXPECT_EQ(g_boxes[0].row, "TXCmdOK");
    }
  }
  // Ends the override, so later tests see the real program file again.
  XInstall::SetOwnProgramFile({});
  // The package was appended right behind the program, so it starts at the program's size. A file
  // without a locator gives 0.
  EXPECT_EQ(XInstall::StartPayloadOffset(r + "cvsetup"),
            static_cast<int64_t>(fs::file_size(r + "program")));
  EXPECT_EQ(XInstall::StartPayloadOffset(r + "bare"), 0);
}

// ---- the whole run

class TFakeDemo : public IXInstallDemoDialog {
 public:
  // What the dialog returns: 1 to install, 6 to try, 2 when it was closed.
  int result = 1;
  std::string caption;
  uint32_t lg_shown = 0;  // the language the dialog opened in
  int32_t GetLgID() override { return int32_t(XPulse::Lg::CurrentLgID()); }
  void SetCaption(const std::string& c) override { caption = c; }
  int ExecuteModal() override {
    lg_shown = XPulse::Lg::CurrentLgID();
    return result;
  }
};

// Stands in for the wizard and installs nothing; it only notes the run's conditions and language
// at the moment it is shown.
class TFakeWizard : public IXInstallDialog {
 public:
  int shown = 0;
  // Starts with all of the low 16 bits set, so the value has to be overwritten by ExecuteModal
  // before the check for a missing trial condition can pass.
  TXUIConditions conditions = 0xFFFF;
  uint32_t lg = 0;
  void SetFreeForm(bool) override {}
  IXInstallEngine* GetEngine() override { return nullptr; }
  void SetEngine(IXInstallEngine*) override {}
  int ExecuteModal() override {
    ++shown;
    conditions = A::RunState().RunConditions;
    lg = XPulse::Lg::CurrentLgID();
    return 1;
  }
};

TEST_F(InstallEngine, ARunOffersTheTrialAndThenTheWizard) {
  auto wizard_owner = plat::MakeOwned<TXAppWizard>();
  wizard_owner->AppID = 7000;
  wizard_owner->AppVer = 500;
  const std::string record = home.Root() + "record.txt";
  // Marked as having a trial and filled with the recorder program, so a trial leaves the record
  // file.
  const std::string pkg = SavedPackage(home.Root() + "keldane.xq", home.Install(), true, record);
  struct Case {
    const char* what;
    std::string lg;
    int choice;      // the install-or-try dialog's result
    int after_demo;  // the answer after the trial (0: no question)
    bool result;
    int wizard_shown;
    uint32_t lg_in_run;
  };
  // In the second case 6 starts the trial, the box after it is answered 1 and the wizard follows
  // in language 9, since "x" is no language number. In the third the answer 2 ends the run with
  // false and no wizard. Where no wizard is shown its language is not compared.
  const Case cases[] = {
      {"install", "/lg:1031", 1, 0, true, 1, 1031},
      {"try, then install", "/lg:x", 6, 1, true, 1, 9},
      {"try, then no thanks", "", 6, 2, false, 0, 0},
      {"closed", "", 2, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_boxes.clear();
    g_box_answers.clear();
    // Scripted only when a question is due. The number of boxes checked below shows that the other
    // cases asked nothing.
    if (c.after_demo) g_box_answers = {c.after_demo};
    fs::remove(record);
    TFakeDemo demo;
    demo.result = c.choice;
    TFakeWizard wizard;
    TEngine engine;
    plat::Finish(&engine);
    engine.DemoDialog = &demo;
    engine.InstallDialog = &wizard;
    CommandLine({"/file:" + pkg, c.lg});
    engine.Start();
    EXPECT_EQ(engine.LastRunResult(), c.result);
    EXPECT_EQ(demo.caption, "Keldane");
    // A language named on the command line is the one the dialog opens in.
    EXPECT_EQ(demo.lg_shown, c.lg == "/lg:1031" ? 1031u : 9u);
    EXPECT_EQ(wizard.shown, c.wizard_shown);
    if (c.wizard_shown) {
      // A trial's conditions are gone before the installation.
      EXPECT_FALSE(HasCond(wizard.conditions, cdDemo));
      EXPECT_EQ(wizard.lg, c.lg_in_run);
    }
    // The wizard here never runs the installation, so the record can only come from a trial.
    EXPECT_EQ(fs::exists(record), c.choice == 6);
    EXPECT_EQ(g_boxes.size(), c.after_demo ? 1u : 0u);
    // The languages are as they were before the run.
    EXPECT_EQ(XPulse::Lg::CurrentLgID(), 9u);
  }
}

// ---- the user's answers to the file questions

TEST_F(InstallEngine, FileQuestionsReachTheUserThroughTheMessageBoxAndInputBox) {
  XInstall::TXDialogAsker asker;
  A::TXFileQuestion q;
  q.FileName = "/opt/x/keldane";
  q.OldVersion = "1.0.0.1";
  q.NewVersion = "2.0.0.1";
  q.TextId = 0x86007C39;
  q.NewTextId = 0x8600D11F;
  q.CaptionId = 0x8100B981;
  q.Buttons = &A::TXCmdRenameOverwriteCancel();
  // The number from the box is turned into a result that fits the row: 4 means overwrite here, and
  // 7 means no in the yes/no row below.
  g_box_answers = {4};
  EXPECT_EQ(asker.AskFile(q), A::mrOverwrite);
  q.Buttons = &A::TXCmdYesNo();
  g_box_answers = {7};
  EXPECT_EQ(asker.AskFile(q), A::mrNo);
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[0].row, "TXCmdRenameOverwriteCancel");
  EXPECT_EQ(g_boxes[1].row, "TXCmdYesNo");
  EXPECT_EQ(g_boxes[0].caption, "File Already Exists");
  EXPECT_EQ(g_boxes[0].icon, kXIconQuestion);
  for (const char* part : {"/opt/x/keldane", "1.0.0.1", "2.0.0.1", "\n"})
    EXPECT_NE(g_boxes[0].text.find(part), std::string::npos) << part << " in " << g_boxes[0].text;

  // The new name is typed into the input box; Cancel keeps the old one.
  plat::testing::TModalScript script;
  script
      .Then([](plat::TCustomForm& f) {
        auto* edit = dynamic_cast<plat::TEdit*>(f.FindComponent("ValueEdit"));
        ASSERT_TRUE(edit);
        // The box opens with the present name as its text, so the user edits it and need not type
        // it anew.
        EXPECT_EQ(edit->Text(), "keldane");
        edit->SetText("keldane-new");
        f.SetModalResult(plat::mrOk);
      })
      .Answer(plat::mrCancel);
  std::string name = "keldane";
  // The name is passed in and out: it is replaced on OK and left untouched when the second call is
  // cancelled.
  EXPECT_TRUE(asker.InputQuery(0x8100B3C2, 0x820099CF, name));
  EXPECT_EQ(name, "keldane-new");
  EXPECT_FALSE(asker.InputQuery(0x8100B3C2, 0x820099CF, name));
  EXPECT_EQ(name, "keldane-new");
  // Both scripted reactions were used, so each call really opened a box.
  EXPECT_TRUE(script.Done());
}

TEST_F(InstallEngine, UpgradeItemsRunAndEveryFailureIsShown) {
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  A::RunState().InstallFolder = home.Install();
  // Upgrade items are told apart by their section, and UpgFromVer limits an item to a version; the
  // empty string is the version of this run.
  auto upgrade = [&](TXUICustomItem* item, TXUIErrorOptions eo, const char* from) {
    item->Section = isUpgrade;
    item->ErrorOptions = eo;
    item->UpgFromVer = from;
    ins.Items()->Add(item);
  };
  upgrade(File("<install>up.txt", "u"), eoIgnore, "");
  upgrade(File(home.Outside() + "up.txt", "u"), eoIgnore, "");    // refused, shown anyway
  upgrade(File("<install>later.txt", "l"), eoIgnore, "1.0.0.0");  // not for the empty version
  engine.RunUpgrade();
  EXPECT_EQ(Entries(home.Install()), (std::vector<std::string>{"up.txt"}));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].text.find("up.txt"), std::string::npos);
  // One step each for up.txt and for the refused file; later.txt was passed over without a step.
  EXPECT_EQ(engine.steps.size(), 2u);
}

// An upgrade item that breaks (here its progress step raises) is a failed
// item: shown, and the run goes on.
TEST_F(InstallEngine, AnUpgradeItemThatBreaksIsShownAndTheRunGoesOn) {
  TEngine engine;
  plat::Finish(&engine);
  engine.Wire();
  TXInstall& ins = *engine.GetData()->Install();
  A::RunState().InstallFolder = home.Install();
  // The item that breaks comes first, so up.txt in the folder proves that the run went on after
  // it.
  for (const char* name : {"<install>broken.txt", "<install>up.txt"}) {
    TXUICustomItem* item = File(name, "u");
    item->Section = isUpgrade;
    ins.Items()->Add(item);
  }
  engine.fail_on = "broken.txt";
  // Unlike in RunInstall, the exception from the progress step stays inside: it becomes one box
  // naming the item, and nothing is rolled back.
  EXPECT_NO_THROW(engine.RunUpgrade());
  EXPECT_EQ(Entries(home.Install()), (std::vector<std::string>{"up.txt"}));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].text.find("broken.txt"), std::string::npos) << g_boxes[0].text;
}

}  // namespace
