// CVSetup end to end, in this process and offscreen: its own start-up in a
// private home, the package read through the locator of a copy of the built
// CVSetup, clicks on the real dialogs and wizard, and the real Keldane
// started, asked to close and tried as a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/error_registry.h"
#include "core/language_table.h"
#include "core/start_timer.h"
#include "installer/install_actions.h"
#include "installer/install_dialog.h"
#include "installer/install_engine.h"
#include "installer/install_filer.h"
#include "installer/install_windows.h"
#include "installer/setup_engine.h"
#include "installer/setup_program.h"
#include "installer/testing/install_fixtures.h"
#include "installer/testing/keldane_package.h"
#include "installer/testing/test_language_packs.h"
#include "platform/desktop_entry.h"
#include "platform/file_utils.h"
#include "platform/key_store.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/peer_process.h"
#include "ui/message_box_proc.h"

namespace {

namespace fs = std::filesystem;
namespace A = XInstallV::Actions;
using installer_testing::DesktopFileValid;
using plat::testing::PumpUntil;

constexpr const char* kMutex = "Local\\Corvane Velmora";
constexpr const char* kWindowTitle = "Corvane Velmora";
// Keldane's start and end and a package of its size under the sanitizers:
// generous deadlines, never a measure of speed.
constexpr int kLong = 120000;

#ifdef CVSETUP_PROGRAM
constexpr const char* kBuiltSetup = CVSETUP_PROGRAM;
#else
constexpr const char* kBuiltSetup = "";
#endif

std::string Slurp(const std::string& path) { return installer_testing::ReadFile(path); }

void WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every path under the folder (folders with a trailing "/"), relative to it.
std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::end(it); it.increment(ec))
    out.insert(fs::relative(it->path(), folder).string() + (it->is_directory() ? "/" : ""));
  return out;
}

bool Executable(const std::string& path) { return plat::FilePermissions(path) == 0755; }

// HOME, the XDG folders, the runtime folder, the key store and TMPDIR in a
// fresh folder while one lives; the old values come back after.
class TSetupHome {
 public:
  TSetupHome() {
    root_ = plat::CreateUniqueFolder((fs::temp_directory_path() / "cvsetup-e2e-").string()) + "/";
    const std::string home = root_ + "home";
    const std::pair<const char*, std::string> vars[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", root_ + "run"},
        {"CORVANE_REGISTRY_DIR", home + "/.config/corvane/registry"},
        {"TMPDIR", root_ + "tmp"},
    };
    for (const auto& [name, folder] : vars) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      fs::create_directories(folder);
      setenv(name, folder.c_str(), 1);
    }
    fs::create_directories(home + "/Desktop");
    fs::permissions(root_ + "run", fs::perms::owner_all);
  }
  ~TSetupHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TSetupHome(const TSetupHome&) = delete;
  TSetupHome& operator=(const TSetupHome&) = delete;
  std::string File(const std::string& name) const { return root_ + name; }

 private:
  std::string root_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// While it lives, every message box's caption and text is noted (as
// "caption: text") before the box shows.
class TMessageNotes {
 public:
  TMessageNotes() : shown_by_(MessageBoxProc) {
    notes_ = &texts_;
    next_ = shown_by_;
    MessageBoxProc = &Note;
  }
  ~TMessageNotes() {
    MessageBoxProc = shown_by_;
    notes_ = nullptr;
  }
  TMessageNotes(const TMessageNotes&) = delete;
  TMessageNotes& operator=(const TMessageNotes&) = delete;
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  static int Note(const std::string& text, const std::string& caption, const TXMessageIcon& icon,
                  int default_tag, const plat::TClass& row_class) {
    if (notes_) notes_->push_back(caption + ": " + text);
    if (AnswerOK) return plat::mrOk;
    return next_(text, caption, icon, default_tag, row_class);
  }

 public:
  // Every box answered OK at once, without showing it.
  static inline bool AnswerOK = false;

 private:
  static inline std::vector<std::string>* notes_ = nullptr;
  static inline TXMessageBoxProc next_ = nullptr;
  TXMessageBoxProc shown_by_;
  std::vector<std::string> texts_;
};

// Goes through the wizard as a user taking the defaults: the licence
// accepted, Next on every page, Finish at the end with the start box as
// given. It acts from a timer, so that it never clicks while a click (the
// installation runs inside one) is still going on.
class TWizardWalker {
 public:
  bool Launch = true;
  std::vector<TSetupPage> Visited;
  // Typed on the folder page, one for each Next there ("" keeps the text).
  std::deque<std::string> FolderTries;

  void Begin(TXInstallDlg& form) {
    form_ = &form;
    Again();
  }
  bool Finished() const { return finished_; }
  // No more steps (the form goes with the program).
  void Stop() {
    finished_ = true;
    form_ = nullptr;
  }
  // Where it is, for a report.
  std::string Where() const {
    std::string out = "pages";
    for (TSetupPage p : Visited) out += " " + std::to_string(int(p));
    if (form_) out += ", now on " + std::to_string(int(form_->CurrentPage()));
    return out;
  }

 private:
  void Again() {
    XCore::Timers::RunAfterDelay(10, plat::TNotifyEvent::Of<&TWizardWalker::Step>(this));
  }
  void Step(plat::TObject*) {
    if (finished_ || !form_) return;
    if (busy_) return Again();
    const TSetupPage page = form_->CurrentPage();
    if (Visited.empty() || Visited.back() != page) Visited.push_back(page);
    busy_ = true;
    if (page == spLicense && !form_->LicenseChk->Checked())
      plat::testing::Click(*form_->LicenseChk);
    if (page == spFinish) {
      // The last page's button is the one beside Next, captioned Finish.
      form_->LaunchChk->SetChecked(Launch);
      finished_ = true;
      plat::testing::Click(*form_->CancelBtn);
      busy_ = false;
      return;
    }
    busy_ = false;
    // Past the folder page with folders still to try: one was taken that
    // should not have been. Nothing is installed into it.
    if (page != spFolder && !FolderTries.empty() &&
        std::find(Visited.begin(), Visited.end(), spFolder) != Visited.end()) {
      ADD_FAILURE() << "the folder page took a folder it should have refused";
      Stop();
      plat::Application().Terminate();
      return;
    }
    if (page == spFolder && !FolderTries.empty()) {
      if (!FolderTries.front().empty()) form_->DestFolderEdit->SetText(FolderTries.front());
      FolderTries.pop_front();
    }
    if (page == spInstalling || page == spUpgrading || !form_->NextBtn->Enabled()) return Again();
    busy_ = true;
    plat::testing::Click(*form_->NextBtn);
    busy_ = false;
    if (!finished_) Again();
  }

  TXInstallDlg* form_ = nullptr;
  bool busy_ = false;
  bool finished_ = false;
};

// Closes the running Keldane once it has shown up, as the desktop's user would.
class TKeldaneCloser {
 public:
  // Called while it runs, before it is asked to close.
  std::function<void()> WhileRunning;
  bool Closed = false;

  void Begin() { Again(); }

 private:
  void Again() {
    XCore::Timers::RunAfterDelay(50, plat::TNotifyEvent::Of<&TKeldaneCloser::Step>(this));
  }
  void Step(plat::TObject*) {
    if (Closed) return;
    // Its message window comes up after its mutex: ask until it is reached.
    if (plat::TNamedMutex::Exists(kMutex)) {
      if (WhileRunning) {
        WhileRunning();
        WhileRunning = nullptr;
      }
      Closed = XInstallV::Windows::CloseRunningInstances(kWindowTitle);
    }
    if (!Closed) Again();
  }
};

class SetupEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::test::PeerArgument().empty()) GTEST_SKIP() << "a peer's run";
    if (std::string(kBuiltSetup).empty() || !fs::exists(kBuiltSetup))
      GTEST_SKIP() << "CVSetup with Keldane's package is not built";
    setup_ = home_.File("CVSetup");
    fs::copy_file(kBuiltSetup, setup_);
    XInstall::SetOwnProgramFile(setup_);
  }
  void TearDown() override {
    EndProgram();
    XInstall::SetOwnProgramFile({});
    // A Keldane the desktop started is no child of this one: asked to go.
    if (plat::TNamedMutex::Exists(kMutex)) XInstallV::Windows::CloseRunningInstances(kWindowTitle);
    if (keldane_ > 0) {
      plat::TerminateProcess(keldane_);
      plat::WaitForProcess(keldane_);
    }
  }

  // One run of CVSetup with these arguments, the modal forms answered by
  // the script; its exit code.
  int RunSetup(const std::vector<std::string>& args) {
    std::vector<std::string> params{setup_};
    params.insert(params.end(), args.begin(), args.end());
    program_.Params = params;
    if (!program_.Start()) return program_.ExitCode();
    // The engine's pause for a program asked to close: until it has gone,
    // not a fixed six seconds.
    program_.Engine()->Pause = [this](uint32_t) {
      for (int waited = 0; waited < pause_limit_ms_ && plat::TNamedMutex::Exists(kMutex);
           waited += 50)
        plat::testing::PumpFor(50);
    };
    notes_ = std::make_unique<TMessageNotes>();
    // A run that stops half-way fails here instead of hanging.
    XCore::Timers::RunAfterDelay(kLong, plat::TNotifyEvent::Of<&SetupEndToEnd::Overdue>(this));
    const int code = program_.Run();
    EXPECT_TRUE(script_->Done()) << "answers left over";
    messages_ = notes_->Texts();
    EndProgram();
    return code;
  }
  void Overdue(plat::TObject*) {
    ADD_FAILURE() << "the run did not end: " << walker_.Where() << "; messages "
                  << (notes_ ? notes_->Texts().size() : 0)
                  << (notes_ && !notes_->Texts().empty() ? ": " + notes_->Texts().back() : "");
    plat::Application().Terminate();
  }
  void EndProgram() {
    walker_.Stop();
    notes_.reset();
    program_.Finish();
    plat::testing::ResetApplication();
    XCore::Errors::ResetForTesting();
    // The old script lets go of the modal hook before the next one takes it.
    script_.reset();
    script_ = std::make_unique<plat::testing::TModalScript>();
  }

  plat::testing::TModalScript& Script() { return *script_; }
  // The wizard walked through with the defaults.
  void WalkWizard(bool launch = false) {
    Script().Then([this, launch](plat::TCustomForm& form) {
      walker_.Launch = launch;
      walker_.Begin(dynamic_cast<TXInstallDlg&>(form));
    });
  }

  std::string Home() const { return home_.File("home") + "/"; }
  std::string Data() const { return Home() + ".local/share/"; }
  std::string Folder() const { return Data() + "corvane/Keldane/"; }
  std::string UIFolder() const { return Data() + "corvane/Uninstall Information/Keldane/"; }
  std::string Log() const { return UIFolder() + "Keldane.xui"; }
  std::string Menu() const { return Data() + "applications/Corvane Velmora/"; }
  std::string DesktopLink() const { return Home() + "Desktop/Keldane.desktop"; }
  std::string UninstallKey() const { return std::string(A::kUninstallKey) + "\\Keldane"; }

  std::string KeyValue(const std::string& name) const {
    plat::TKeyStore store(plat::HKEY_CURRENT_USER);
    auto v = store.ReadValue(UninstallKey(), name);
    return v ? v->Text : "(none)";
  }
  bool Installed() const {
    return fs::exists(Folder() + "keldane") ||
           plat::TKeyStore(plat::HKEY_CURRENT_USER).KeyExists(UninstallKey());
  }
  // The undo items of the log, each as its class and what it names.
  std::vector<std::string> LogItems() const {
    // The program and its classes have gone; the log's classes come back for the read.
    XInstallV::Classes::InitializeUnit();
    std::vector<std::string> items;
    {
      TXUndo undo;
      plat::Finish(&undo);
      EXPECT_TRUE(XInstallV::Filer::LoadLog(Log(), undo));
      for (plat::TObject* o : *undo.Items()) {
        auto* item = static_cast<TXUICustomItem*>(o);
        std::string what = item->Describe();
        if (auto* value = dynamic_cast<TXUICustomRegValItem*>(item)) what += "|" + value->ValueName;
        items.push_back(item->ClassName() + " " + what);
      }
    }
    XInstallV::Classes::FinalizeUnit();
    return items;
  }
  // A package built here, read with "/file:": Keldane's script without its
  // programs and the given language packs ("english", "german").
  std::string SmallPackage(const std::vector<std::string>& packs, bool demo) {
    std::string lines;
    for (const auto& pack : packs) {
      const std::string file = home_.File(pack + ".xlg");
      WriteBytes(file, pack == "german" ? installer_testing::SetupGermanTestPack()
                                        : installer_testing::SetupEnglishTestPack());
      lines += "language " + file + "\n";
    }
    XInstallV::Classes::InitializeUnit();
    auto data = installer_testing::KeldanePackageWithoutFiles(lines);
    const std::string file = home_.File("small.cvs");
    if (data) {
      data->Install()->optAppDemo = demo;
      // Keldane's package offers English alone; this one its packs.
      data->Install()->LgIDs()->Clear();
      for (const auto& pack : packs) data->Install()->LgIDs()->Add(pack == "german" ? "1031" : "9");
      EXPECT_TRUE(XInstallV::Filer::SavePackage(file, *data));
    }
    data.reset();
    XInstallV::Classes::FinalizeUnit();
    return file;
  }
  bool MessageShown(const std::string& part) const {
    for (const auto& m : messages_)
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  std::string Messages() const {
    std::string all;
    for (const auto& m : messages_) all += "[" + m + "] ";
    return all;
  }

  // Waits for Keldane's mutex to come or go.
  static bool KeldaneRunning(bool running) {
    return PumpUntil([&] { return plat::TNamedMutex::Exists(kMutex) == running; }, kLong);
  }
  // Its message window comes up after its mutex: asks it to close until it is reached.
  static bool CloseKeldane() {
    return PumpUntil([] { return XInstallV::Windows::CloseRunningInstances(kWindowTitle); }, kLong);
  }
  static bool KeldaneListening() {
    return PumpUntil(
        [] { return !XInstallV::Windows::FindWindowsByClassCaption({}, kWindowTitle).empty(); },
        kLong);
  }

  TSetupHome home_;
  std::string setup_;
  installer::TSetupProgram program_;
  std::unique_ptr<plat::testing::TModalScript> script_ =
      std::make_unique<plat::testing::TModalScript>();
  std::unique_ptr<TMessageNotes> notes_;
  std::vector<std::string> messages_;
  TWizardWalker walker_;
  plat::TProcessID keldane_ = -1;
  int pause_limit_ms_ = kLong;
};

TEST_F(SetupEndToEnd, InstallsWithTheDefaultsAndStartsKeldane) {
  Script().Answer(plat::mrOk);  // Install, not a trial
  WalkWizard(/*launch=*/true);
  EXPECT_EQ(RunSetup({}), 0) << Messages();
  EXPECT_TRUE(walker_.Finished());
  EXPECT_EQ(walker_.Visited,
            (std::vector<TSetupPage>{spWelcome, spLicense, spFolder, spIcons, spStart, spFinish}));
  EXPECT_TRUE(messages_.empty()) << Messages();

  // Finish started the installed program through the desktop.
  EXPECT_TRUE(KeldaneRunning(true));
  EXPECT_TRUE(CloseKeldane());
  EXPECT_TRUE(KeldaneRunning(false));

  EXPECT_TRUE(Executable(Folder() + "keldane"));
  EXPECT_TRUE(Executable(UIFolder() + "cvui5"));
  EXPECT_TRUE(fs::exists(Folder() + "keldane.png"));
  for (const std::string& entry :
       {Menu() + "Keldane.desktop", Menu() + "Uninstall Keldane.desktop", DesktopLink()}) {
    ASSERT_TRUE(fs::exists(entry)) << entry;
    EXPECT_TRUE(DesktopFileValid(entry)) << Slurp(entry);
  }
  const std::string program_entry = Slurp(Menu() + "Keldane.desktop");
  EXPECT_EQ(plat::DesktopEntryValue(program_entry, "Icon"), Folder() + "keldane.png");
  const std::string uninstall_entry = Slurp(Menu() + "Uninstall Keldane.desktop");
  EXPECT_EQ(plat::DesktopEntryValue(uninstall_entry, "Icon"), UIFolder() + "cvui5.png");
  EXPECT_EQ(Slurp(UIFolder() + "cvui5.png").substr(1, 3), "PNG");
  // Each entry names the installation that wrote it.
  for (const std::string& text : {program_entry, uninstall_entry, Slurp(DesktopLink())})
    EXPECT_EQ(plat::DesktopEntryValue(text, A::kShortcutMarkKey),
              UIFolder().substr(0, UIFolder().size() - 1));
  std::vector<std::string> argv;
  ASSERT_TRUE(plat::ParseDesktopExec(
      plat::DesktopEntryValue(Slurp(Menu() + "Uninstall Keldane.desktop"), "Exec"), argv));
  EXPECT_EQ(argv, (std::vector<std::string>{UIFolder() + "cvui5", "/file:" + Log()}));

  EXPECT_EQ(KeyValue("DisplayName"), "Keldane");
  EXPECT_EQ(KeyValue("DisplayVersion"), "5.0");
  EXPECT_EQ(KeyValue("Publisher"), "Corvane");
  EXPECT_EQ(KeyValue("URLInfoAbout"), "https://corvane.example/");
  EXPECT_EQ(KeyValue("URLUpdateInfo"), "https://corvane.example/keldane");
  EXPECT_EQ(KeyValue("HelpLink"), "https://corvane.example/support");
  EXPECT_EQ(KeyValue("Contact"), "support@corvane.example");
  EXPECT_NE(KeyValue("Comments").find(Folder()), std::string::npos) << KeyValue("Comments");
  EXPECT_EQ(KeyValue("UninstallString"), "\"" + UIFolder() + "cvui5\" /file:\"" + Log() + "\"");

  const auto items = LogItems();
  const std::set<std::string> logged(items.begin(), items.end());
  for (const std::string& expected :
       {"TXUIDelFolderItem " + Folder(), "TXUIDelFileItem " + Folder() + "keldane",
        "TXUIDelFileItem " + Folder() + "keldane.png", "TXUIDelFolderItem " + UIFolder(),
        "TXUIDelFileItem " + UIFolder() + "cvui5", "TXUIDelFileItem " + UIFolder() + "cvui5.png",
        "TXUIDelFolderItem " + Menu().substr(0, Menu().size() - 1),
        // The menu folder was made for the group: it goes when left empty.
        "TXUIDelFolderItem " + Data() + "applications",
        "TXUIDelFileItem " + Menu() + "Keldane.desktop",
        "TXUIDelFileItem " + Menu() + "Uninstall Keldane.desktop",
        "TXUIDelFileItem " + DesktopLink(), "TXUIDelFileItem " + Log(),
        "TXUIDelRegKeyItem " + UninstallKey()})
    EXPECT_EQ(logged.count(expected), 1u) << expected;
}

TEST_F(SetupEndToEnd, InstallingAgainClosesTheRunningKeldaneAndKeepsOneLog) {
  Script().Answer(plat::mrOk);
  WalkWizard();
  ASSERT_EQ(RunSetup({}), 0) << Messages();
  const auto first = LogItems();

  keldane_ = plat::StartProcess(Folder() + "keldane", {});
  ASSERT_GT(keldane_, 0);
  ASSERT_TRUE(KeldaneRunning(true));
  ASSERT_TRUE(KeldaneListening());
  Script().Answer(plat::mrOk);
  walker_ = TWizardWalker();
  WalkWizard();
  EXPECT_EQ(RunSetup({}), 0) << Messages();
  // It was asked to close and went; the second run installed over it.
  EXPECT_FALSE(plat::TNamedMutex::Exists(kMutex));
  EXPECT_EQ(plat::WaitForProcess(keldane_), 0);
  keldane_ = -1;
  EXPECT_TRUE(messages_.empty()) << Messages();
  EXPECT_TRUE(Executable(Folder() + "keldane"));
  auto second = LogItems();
  EXPECT_EQ(std::set<std::string>(second.begin(), second.end()).size(), second.size());
  auto sorted_first = first;
  std::sort(sorted_first.begin(), sorted_first.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, sorted_first);
}

// The peer's part: it holds Keldane's mutex until it is ended.
TEST(SetupEndToEndPeer, HoldsKeldanesMutex) {
  if (plat::test::PeerArgument() != "hold") return;
  bool exists = false;
  plat::Owned<plat::TNamedMutex> mutex(plat::TNamedMutex::Create(kMutex, exists));
  ASSERT_TRUE(mutex);
  std::this_thread::sleep_for(std::chrono::seconds(kLong / 1000));
}

TEST_F(SetupEndToEnd, AProgramThatKeepsRunningIsWarnedAboutUntilCancel) {
  pause_limit_ms_ = 0;  // it will not go
  keldane_ = plat::test::StartPeer("SetupEndToEndPeer.HoldsKeldanesMutex", "hold");
  ASSERT_GT(keldane_, 0);
  ASSERT_TRUE(KeldaneRunning(true));
  Script().Answer(plat::mrOk);
  WalkWizard();
  // The warning after each OK, until Cancel.
  Script().Answer(plat::mrOk).Answer(plat::mrOk).Answer(plat::mrCancel);
  EXPECT_EQ(RunSetup({}), 1);
  ASSERT_EQ(messages_.size(), 3u) << Messages();
  for (const auto& m : messages_) EXPECT_NE(m.find("Corvane Velmora"), std::string::npos) << m;
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(fs::exists(Log()));
}

TEST_F(SetupEndToEnd, ATrialRunsKeldaneFromAPrivateFolderAndLeavesNothing) {
  const std::string tmp = home_.File("tmp") + "/";
  const auto home_before = Tree(Home());
  for (const bool install_after : {false, true}) {
    SCOPED_TRACE(install_after ? "Install after the trial" : "No thanks");
    std::string ran_from;
    TKeldaneCloser closer;
    closer.WhileRunning = [&] {
      for (const auto& entry : fs::directory_iterator(tmp))
        if (fs::exists(entry.path() / "Keldane" / "keldane")) ran_from = entry.path().string();
    };
    Script().Then([&](plat::TCustomForm& form) {
      form.SetModalResult(plat::mrYes);  // Run in DEMO mode
      closer.Begin();
    });
    if (install_after) {
      Script().Answer(plat::mrOk);  // Install
      walker_ = TWizardWalker();
      WalkWizard();
    } else {
      Script().Answer(plat::mrCancel);  // No thanks
    }
    // A trial that installs nothing after it ends the run as not completed.
    EXPECT_EQ(RunSetup({}), install_after ? 0 : 1) << Messages();
    EXPECT_TRUE(closer.Closed);
    EXPECT_FALSE(ran_from.empty()) << "Keldane did not run from the temporary folder";
    EXPECT_FALSE(ran_from.empty() ? false : fs::exists(ran_from)) << ran_from;
    EXPECT_TRUE(fs::is_empty(tmp)) << "left in the temporary folder";
    EXPECT_TRUE(KeldaneRunning(false));
    if (!install_after) {
      EXPECT_FALSE(Installed());
      // Nothing in the home but what Keldane keeps of its own settings.
      for (const auto& path : Tree(Home())) {
        if (home_before.count(path)) continue;
        EXPECT_EQ(path.rfind(".config/corvane/", 0), 0u) << path;
      }
    } else {
      EXPECT_TRUE(Executable(Folder() + "keldane"));
      EXPECT_TRUE(fs::exists(Log()));
    }
  }
}

TEST_F(SetupEndToEnd, APackageMissingOrDamagedEndsWithTheMessage) {
  int64_t offset = 0, length = 0;
  ASSERT_TRUE(XInstallV::Filer::FindPackageLocator(setup_, offset, length));
  const std::string program = Slurp(setup_);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string damaged = program;
  for (int64_t i = offset + length / 2; i < offset + length / 2 + 64; ++i)
    damaged[size_t(i)] ^= 0x5A;
  for (const Case& c :
       {Case{"no package", program.substr(0, size_t(offset))}, Case{"damaged package", damaged}}) {
    SCOPED_TRACE(c.name);
    { std::ofstream(setup_, std::ios::binary | std::ios::trunc) << c.bytes; }
    Script().Answer(plat::mrOk);
    EXPECT_EQ(RunSetup({}), 1);
    ASSERT_EQ(messages_.size(), 1u) << Messages();
    EXPECT_EQ(
        messages_[0].rfind("Error Starting Setup: Setup data file is missing or corrupted", 0), 0u)
        << messages_[0];
    EXPECT_FALSE(Installed());
  }
}

// "/file:*" has no package to read: the wizard shows an empty script.
TEST_F(SetupEndToEnd, AStarForTheFileShowsTheWizardWithAnEmptyScript) {
  int items = -1;
  Script().Then([&](plat::TCustomForm& form) {
    auto& wizard = dynamic_cast<TXInstallDlg&>(form);
    items = wizard.Engine()->GetData()->Install()->Items()->Count();
    plat::testing::Click(*wizard.CancelBtn);
  });
  Script().Answer(plat::mrCancel);  // Exit setup
  EXPECT_EQ(RunSetup({"/file:*"}), 1);
  EXPECT_EQ(items, 0);
  EXPECT_FALSE(Installed());
}

// Every entry below the folder (folders with a trailing "/"), with the
// bytes of each file, leaving out the folders named.
std::map<std::string, std::string> Snapshot(const std::string& folder,
                                            const std::set<std::string>& left_out) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::end(it);
       it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), folder).string();
    if (left_out.count(rel.substr(0, rel.find('/')))) {
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    const bool dir = it->is_directory() && !it->is_symlink();
    out[rel + (dir ? "/" : "")] = dir || it->is_symlink() ? std::string() : Slurp(it->path());
  }
  return out;
}

// A package that tries to write outside the home, and a folder page given
// "/", the home, a folder above it, a standard folder and a link: neither
// the installation nor the uninstaller it installs writes anything outside
// the private home. (The runtime folder, where the programs keep their
// locks and message windows, is the desktop session's, not a place of the
// installation.)
TEST_F(SetupEndToEnd, NothingIsWrittenOutsideTheHomeWhateverThePackageOrTheFolderPageSay) {
  const std::string root = home_.File("");
  const std::string sandbox = fs::path(root).parent_path().filename().string();
  const std::string above = fs::path(root).parent_path().parent_path().string() + "/";
  fs::create_directories(root + "outside");
  installer_testing::WriteFile(root + "outside/keep.txt", "not the program's");
  fs::create_directory_symlink(root + "outside", Home() + "linked");
  // Climbs out of the user's data folder: "/" (or above it), the test's
  // folder, the folder that holds it.
  const std::string to_root = "<appdata>..\\..\\..\\";
  const std::string to_above = to_root + "..\\";

  const auto package = [&](bool hostile_ui) {
    XInstallV::Classes::InitializeUnit();
    auto data = installer_testing::KeldanePackageWithoutFiles();
    const std::string file = home_.File(hostile_ui ? "hostile.cvs" : "benign.cvs");
    if (data) {
      TXInstall& ins = *data->Install();
      ins.optAppDemo = false;
      ins.DefaultFolderName = "<appdata>..\\..\\..\\..\\..\\..";
      ins.DefaultGroupName = "..\\..\\..\\..\\outside\\group";
      if (hostile_ui) ins.UIExt = "..\\..\\..\\..\\..\\outside";
      for (plat::TObject* o : *ins.Items()) {
        auto* file_item = dynamic_cast<TXUIFileItem*>(o);
        if (!file_item || file_item->FileName != "<ui>cvui5") continue;
        plat::TMemoryStream bytes;
        const std::string program = Slurp(CVUI5_PROGRAM);
        bytes.WriteBuffer(program.data(), int64_t(program.size()));
        bytes.SetPosition(0);
        file_item->Data()->LoadFromStream("", bytes);
      }
      auto add = [&](TXUICustomItem* item) {
        item->ErrorOptions = eoShow;
        item->SaveUndo = true;
        ins.Items()->Add(item);
      };
      add(installer_testing::MakeFileItem(to_root + "outside\\evil.txt", "evil"));
      add(installer_testing::MakeFileItem(to_above + sandbox + "-evil.txt", "evil"));
      add(installer_testing::MakeFileItem("<install>..\\..\\..\\..\\..\\outside\\up.txt", "evil"));
      add(installer_testing::MakeFileItem("<ui>..\\..\\..\\..\\..\\..\\outside\\ui.txt", "evil"));
      auto* folder = plat::New<TXUIFolderItem>();
      folder->FolderName = above + sandbox + "-evil";
      add(folder);
      auto* desk = plat::New<TXUIIconItem>();
      desk->FolderID = 16;
      desk->IsDesktop = true;
      desk->LinkName = "..\\..\\outside\\desk.lnk";
      desk->FileName = "<install>keldane";
      add(desk);
      auto* menu = plat::New<TXUIIconItem>();
      menu->LinkName = "..\\..\\..\\..\\outside\\menu.lnk";
      menu->FileName = "<install>keldane";
      add(menu);
      ins.SplitItems();
      EXPECT_TRUE(XInstallV::Filer::SavePackage(file, *data));
    }
    data.reset();
    XInstallV::Classes::FinalizeUnit();
    return file;
  };
  const std::string benign = package(false);
  const std::string hostile = package(true);
  const std::set<std::string> not_compared = {"home", "run"};
  const auto before = Snapshot(root, not_compared);
  // Shared folders, looked at by the names the package tries there.
  const std::vector<std::string> shared = {above + sandbox + "-evil.txt",
                                           above + sandbox + "-evil",
                                           "/keldane",
                                           "/keldane.png",
                                           "/cvui5",
                                           "/Keldane.xui"};
  std::vector<bool> shared_before;
  for (const auto& f : shared) shared_before.push_back(fs::exists(fs::symlink_status(f)));
  TMessageNotes::AnswerOK = true;

  struct Run {
    const char* name;
    std::string package;
    int code;
  };
  for (const Run& r : {Run{"the uninstaller's folder climbs out", hostile, 1},
                       Run{"the rest climbs out", benign, 0}}) {
    SCOPED_TRACE(r.name);
    walker_ = TWizardWalker();
    walker_.FolderTries = {"",      "/", Home(), root, Home() + "Desktop/", Home() + "linked/",
                           Folder()};
    WalkWizard();
    EXPECT_EQ(RunSetup({"/file:" + r.package}), r.code) << Messages();
    int refused = 0;
    for (const auto& m : messages_)
      if (m.find("Keldane cannot be installed in") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 6) << Messages();
    EXPECT_TRUE(walker_.FolderTries.empty()) << walker_.Where();
  }
  ASSERT_TRUE(fs::exists(Log())) << Messages();
  ASSERT_TRUE(Executable(UIFolder() + "cvui5"));

  // The installed uninstaller, as its entry runs it.
  std::vector<std::string> args = plat::SplitParameters(KeyValue("UninstallString"));
  ASSERT_FALSE(args.empty());
  const std::string uninstaller = args.front();
  args.erase(args.begin());
  args.insert(args.begin(), "/quiet");
  const plat::TProcessID pid = plat::StartProcess(uninstaller, args, Home());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(plat::WaitForProcess(pid), 0);
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(fs::exists(Log()));

  EXPECT_EQ(Snapshot(root, not_compared), before);
  for (size_t i = 0; i < shared.size(); ++i)
    EXPECT_EQ(fs::exists(fs::symlink_status(shared[i])), shared_before[i]) << shared[i];
  TMessageNotes::AnswerOK = false;
}

// The command line and the language dialogs, with small packages of
// Keldane's script.
TEST_F(SetupEndToEnd, CommandLineAndLanguageChoices) {
  // A package offering German alone: no language dialog, and the wizard
  // speaks the language of "/lg:" (9 when that is no number).
  const std::string german = SmallPackage({"german"}, /*demo=*/false);
  struct Seen {
    uint32_t language = 0;
    int32_t setup_lg = -1;
  } seen;
  auto look_and_leave = [&](plat::TCustomForm& form) {
    seen = {XPulse::Lg::CurrentLgID(), A::RunState().SetupLgID};
    plat::testing::Click(*dynamic_cast<TXInstallDlg&>(form).CancelBtn);
  };
  struct Case {
    const char* lg;
    uint32_t language;
    int32_t setup_lg;
  };
  for (const Case& c : {Case{"/lg:1031", 1031, 1031}, Case{"/lg:x", 9, 9}}) {
    SCOPED_TRACE(c.lg);
    Script().Then(look_and_leave).Answer(plat::mrCancel);  // Exit setup
    EXPECT_EQ(RunSetup({"/file:" + german, c.lg}), 1) << Messages();
    EXPECT_EQ(seen.language, c.language);
    EXPECT_EQ(seen.setup_lg, c.setup_lg);
  }

  // "/start:x" reads the package from 0: this program's own file is none.
  Script().Answer(plat::mrOk);
  EXPECT_EQ(RunSetup({"/start:x"}), 1);
  EXPECT_TRUE(MessageShown("Setup data file is missing or corrupted")) << Messages();

  // Two packs: Cancel in the language dialog ends the run with 1.
  const std::string two = SmallPackage({"english", "german"}, /*demo=*/false);
  Script().Answer(plat::mrCancel);
  EXPECT_EQ(RunSetup({"/file:" + two}), 1);
  // One pack and a trial on offer: the install-or-try window's close box gives 2.
  const std::string one = SmallPackage({"english"}, /*demo=*/true);
  Script().Then([](plat::TCustomForm& form) { plat::testing::WindowManagerClose(form); });
  EXPECT_EQ(RunSetup({"/file:" + one}), 2);
  EXPECT_FALSE(Installed());
}

}  // namespace
