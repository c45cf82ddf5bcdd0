#include "wizard/keldane_program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/application.h"
#include "core/component_gears.h"
#include "core/error_registry.h"
#include "core/version.h"
#include "platform/message_queue.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/peer_process.h"
#include "recovery/recovery_settings.h"
#include "recovery/work_gear.h"
#include "ui/message_dialog.h"
#include "wizard/file_types_page.h"
#include "wizard/images_page.h"
#include "wizard/keldane_module.h"

namespace {

namespace fs = std::filesystem;

using wizard::TKeldaneModule;
using wizard::TKeldaneProgram;

constexpr const char* kMutexName = "Local\\Corvane Velmora";

// A work thread that keeps calling into the main thread until it is told to
// stop, as a scan hands its found files over.
class TBusyThread : public TXCustomDRThread {
  PLAT_CLASS(TBusyThread, TXCustomDRThread)

 public:
  TBusyThread(IXWorker* worker, TXDRData* data, std::atomic<int>& calls)
      : TXCustomDRThread(worker, data), calls_(&calls) {}
  std::string OperationText() const override { return "Scan"; }

 protected:
  void Work() override {
    while (!Stopped()) {
      plat::TThread::Synchronize([this] { ++*calls_; });
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  std::atomic<int>* calls_;
};

// A home of its own (an empty key store) and a runtime folder of its own
// (the single-instance mutex meets only this test's own programs).
class KeldaneProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::UsePrivateRuntimeFolder();
    plat::test::EnsureGuiApplication();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(var);
      saved_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", home_.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home_.File(".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.File(".local/share").c_str(), 1);
  }
  void TearDown() override {
    plat::testing::ResetApplication();
    // The program's end shuts the error registry down, as a process's end
    // does; the tests that follow in this process need it back.
    XCore::Errors::ResetForTesting();
    for (const auto& [var, value] : saved_) {
      if (value)
        ::setenv(var.c_str(), value->c_str(), 1);
      else
        ::unsetenv(var.c_str());
    }
  }

  static TKeldaneModule* Module(const TKeldaneProgram& p) {
    return dynamic_cast<TKeldaneModule*>(p.Module());
  }
  template <class T>
  static T* Frame() {
    plat::TApplication& app = plat::Application();
    for (int i = 0; i < app.ComponentCount(); ++i)
      if (auto* frame = dynamic_cast<T*>(app.Components(i))) return frame;
    return nullptr;
  }

  plat::test::TTempDir home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(KeldaneProgram, StartBuildsTheWizardOnTheWelcomePageWithTheModeBoxNotYetShown) {
  TKeldaneProgram program;
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(plat::Application().Title(), "Corvane Velmora");
  EXPECT_TRUE(plat::Application().MainFormOnTaskBar);
  ASSERT_NE(program.MainWindow(), nullptr);
  EXPECT_EQ(plat::Application().MainForm(), program.MainWindow());
  EXPECT_FALSE(program.MainWindow()->Visible());
  ASSERT_NE(program.PageGear(), nullptr);
  EXPECT_EQ(program.PageGear()->PageCount(), 11);
  ASSERT_NE(program.PageGear()->Current(), nullptr);
  EXPECT_EQ(program.PageGear()->Current()->PageID, wpWelcome);
  EXPECT_TRUE(program.MainWindow()->ModeComboBox->Visible());
  EXPECT_FALSE(program.MainWindow()->BackBtn->Visible());
  EXPECT_TRUE(program.MainWindow()->NextBtn->Visible());
  // The no-files message, the share frame and the catalogue's client are in place.
  EXPECT_TRUE(program.Engine()->NoFilesProc);
  EXPECT_GT(program.MainWindow()->ComposerPanel->ControlCount(), 0);
  TXServiceManager* services = XPulse::App::AppServiceManager();
  EXPECT_NE(services->GetObject<TXAppClientService>(), nullptr);
  EXPECT_TRUE(plat::TNamedMutex::Exists(kMutexName));

  program.Finish();
  EXPECT_EQ(program.Module(), nullptr);
  EXPECT_EQ(plat::Application().MainForm(), nullptr);
  EXPECT_EQ(plat::Application().ComponentCount(), 0);
}

// The window's buttons reach the page gear and the pages' announcements the
// window, as the engine's assembly wired them.
TEST_F(KeldaneProgram, TheButtonsMoveTheWizardAndThePagesDressTheWindow) {
  TKeldaneProgram program;
  ASSERT_TRUE(program.Start());
  TXVLMFrm& window = *program.MainWindow();
  window.Show();
  const std::string welcome_header = window.TopPanel->PageCaption();
  plat::testing::Click(*window.NextBtn);
  EXPECT_EQ(program.PageGear()->Current()->PageID, wpDisk);
  EXPECT_FALSE(window.ModeComboBox->Visible());
  EXPECT_TRUE(window.BackBtn->Visible());
  EXPECT_NE(window.TopPanel->PageCaption(), welcome_header);
  plat::testing::Click(*window.BackBtn);
  EXPECT_EQ(program.PageGear()->Current()->PageID, wpWelcome);
  EXPECT_TRUE(window.ModeComboBox->Visible());

  // Help and About reach the main module through the application engine.
  plat::testing::TModalScript script;
  script.Answer(plat::mrCancel).Answer(plat::mrCancel);
  plat::testing::Click(*window.HelpBtn);
  plat::testing::Click(*window.AboutBtn);
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"TXHelpFrm", "TXAboutFrm"}));
  EXPECT_TRUE(script.Done());

  // Exit on the welcome page ends the program.
  plat::testing::Click(*window.CancelBtn);
  EXPECT_TRUE(plat::Application().Terminated());
  EXPECT_EQ(program.Run(), 0);
  program.Finish();
}

TEST_F(KeldaneProgram, ASecondCopyEndsAtOnceWithStatusZeroAndMakesNothing) {
  bool exists = false;
  plat::Owned<plat::TNamedMutex> first(plat::TNamedMutex::Create(kMutexName, exists));
  ASSERT_TRUE(first);
  plat::testing::TModalScript script;  // any window shown fails the test
  TKeldaneProgram program;
  EXPECT_FALSE(program.Start());
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.Module(), nullptr);
  EXPECT_EQ(plat::Application().MainForm(), nullptr);
  EXPECT_TRUE(plat::Application().Terminated());
  EXPECT_EQ(program.Run(), 0);
  program.Finish();
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(KeldaneProgram, AFailureWhileWiringShowsItsMessageAndEndsWithStatusOne) {
  plat::testing::TModalScript script;
  std::string shown;
  script.Then([&](plat::TCustomForm& form) {
    if (auto* label = dynamic_cast<plat::TLabel*>(form.FindComponent("MessageLabel")))
      shown = label->Caption();
    form.SetModalResult(plat::mrOk);
  });
  TKeldaneProgram program;
  // Late, with the whole wizard built already.
  program.WireHook = [] { throw std::runtime_error("The skin could not be loaded."); };
  EXPECT_FALSE(program.Start());
  EXPECT_EQ(program.ExitCode(), 1);
  EXPECT_EQ(shown, "The skin could not be loaded.");
  // No half-wired window is left to show, and the loop does not run.
  EXPECT_EQ(program.Module(), nullptr);
  EXPECT_EQ(plat::Application().MainForm(), nullptr);
  EXPECT_EQ(program.Run(), 1);
  program.Finish();
  EXPECT_EQ(plat::Application().ComponentCount(), 0);
  EXPECT_TRUE(script.Done());
}

TEST_F(KeldaneProgram, ViewModeSortAndFileTypesAreBackAfterARestart) {
  {
    TKeldaneProgram program;
    ASSERT_TRUE(program.Start());
    auto* results = Frame<TXDRImagesFrm>();
    auto* types = Frame<TXDRFileTypesFrm>();
    ASSERT_TRUE(results && types);
    results->ShowDetailsBtn->SetChecked(true);
    results->SortComboBox->SetItemIndex(2);
    results->SortComboBox->OnChange(results->SortComboBox);
    ASSERT_NE(types->ExtensionItem(".png"), nullptr);
    types->ExtensionItem(".png")->SetChecked(false);
    types->VideoChk->SetChecked(false);
    types->WriteFilter();  // as leaving the page does
    program.Finish();
  }
  TKeldaneProgram again;
  ASSERT_TRUE(again.Start());
  TXVLMIni* ini = Module(again)->Ini;
  EXPECT_FALSE(ini->ShowThumbnails);
  EXPECT_EQ(ini->SortColumn, 1);
  EXPECT_NE(ini->Sort, 0);
  EXPECT_FALSE(ini->FileTypes()->_png);
  EXPECT_FALSE(ini->FileTypes()->Video);
  EXPECT_TRUE(ini->FileTypes()->_jpg);
  // The pages took them when the wizard was built.
  auto* results = Frame<TXDRImagesFrm>();
  EXPECT_TRUE(results->ShowDetailsBtn->Checked());
  EXPECT_EQ(results->SortComboBox->ItemIndex(), 2);
  auto* types = Frame<TXDRFileTypesFrm>();
  EXPECT_FALSE(types->ExtensionItem(".png")->Checked());
  EXPECT_TRUE(types->ExtensionItem(".jpg")->Checked());
  EXPECT_FALSE(types->VideoChk->Checked());
  // The engine's scan asks for the chosen types.
  Module(again)->Engine->DataGear()->Mode = 1;
  const std::set<std::string> run = Module(again)->Engine->DataGear()->GetRunExtensions();
  EXPECT_TRUE(run.count(".jpg"));
  EXPECT_FALSE(run.count(".png"));
  EXPECT_FALSE(run.count(".avi"));
}

// The installer's request to end: the main form is closed through the
// application wizard, the loop ends, and the settings are saved.
TEST_F(KeldaneProgram, TheTerminateRequestClosesTheMainFormAndSavesTheSettings) {
  TKeldaneProgram program;
  ASSERT_TRUE(program.Start());
  TKeldaneModule* module = Module(program);
  module->Ini->ShowThumbnails = false;
  ASSERT_TRUE(
      plat::PostMessage(module->AppWiz->OwnWindow(), XPulse::App::CVMActivateApplication(), 2, 0));
  EXPECT_EQ(program.Run(), 0);
  EXPECT_TRUE(plat::Application().Terminated());
  program.Finish();

  plat::Owned<TXVLMIni> stored(plat::New<TXVLMIni>());
  ASSERT_TRUE(stored->ReloadFromRegistry(XDR::Ini::kRegistryKey));
  EXPECT_FALSE(stored->ShowThumbnails);

  // A later run in this process starts afresh.
  TKeldaneProgram again;
  ASSERT_TRUE(again.Start());
  EXPECT_FALSE(plat::Application().Terminated());
  again.Finish();
}

// Leaving while a work thread runs: the thread is stopped and waited for
// (its calls into the main thread served meanwhile) before the engine goes,
// and the settings are saved.
TEST_F(KeldaneProgram, LeavingWhileAWorkThreadRunsStopsItBeforeTheEngineGoes) {
  TKeldaneProgram program;
  ASSERT_TRUE(program.Start());
  Module(program)->Ini->SortColumn = 3;
  auto* gear = dynamic_cast<TXDRWorkerGear*>(program.Engine()->WorkerGear());
  ASSERT_NE(gear, nullptr);
  std::atomic<int> calls{0};
  gear->StartThread(
      plat::New<TBusyThread>(static_cast<IXWorker*>(gear->Worker()), gear->Data(), calls));
  // Bounded only so that a broken thread cannot hang the run.
  for (int i = 0; i < 500 && calls < 3; ++i) plat::testing::PumpFor(10);
  ASSERT_GE(calls, 3);
  ASSERT_NE(gear->Thread(), nullptr);
  program.Finish();

  plat::Owned<TXVLMIni> stored(plat::New<TXVLMIni>());
  ASSERT_TRUE(stored->ReloadFromRegistry(XDR::Ini::kRegistryKey));
  EXPECT_EQ(stored->SortColumn, 3);
}

#ifdef KELDANE_PROGRAM
// The about box shows the version record of the program file; a program
// built without one would show 0.0.0.0.
TEST(KeldaneProgramFile, CarriesTheProductsVersionRecord) {
  plat::Owned<TXCVVersion> reader(plat::New<TXCVVersion>());
  EXPECT_EQ(reader->GetFileVersionText(KELDANE_PROGRAM), CORVANE_PROGRAM_VERSION);
}

// The real program, offscreen, as a child: the first copy runs on the
// welcome page holding the mutex; a second one ends by itself with 0.
TEST_F(KeldaneProgram, TheProgramRunsOnceAndASecondCopyEndsByItself) {
  const plat::TProcessID first = plat::StartProcess(KELDANE_PROGRAM, {});
  ASSERT_GT(first, 0);
  // Bounded only so that a broken program cannot hang the run.
  for (int i = 0; i < 3000 && !plat::TNamedMutex::Exists(kMutexName); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(plat::TNamedMutex::Exists(kMutexName));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int status = 0;
  EXPECT_FALSE(plat::ProcessEnded(first, status));

  const plat::TProcessID second = plat::StartProcess(KELDANE_PROGRAM, {});
  ASSERT_GT(second, 0);
  EXPECT_EQ(plat::WaitForProcess(second), 0);
  EXPECT_FALSE(plat::ProcessEnded(first, status));

  // Asked to end as the installer asks it: it closes and ends with 0.
  XPulse::App::InitializeMessages();
  plat::HWND wnd = 0;
  for (int i = 0; i < 500 && !wnd; ++i) {
    wnd = plat::FindWindow("TPUtilWindow", "Corvane Velmora");
    if (!wnd) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (wnd) {
    plat::SendMessageTimeout(wnd, XPulse::App::CVMActivateApplication(), 2, 0, 5000, nullptr);
    EXPECT_EQ(plat::WaitForProcess(first), 0);
  } else {
    ADD_FAILURE() << "the program's message window was not found";
    plat::TerminateProcess(first);
    plat::WaitForProcess(first);
  }
}

TEST_F(KeldaneProgram, AnEndSignalClosesTheProgramAndSavesTheSettings) {
  const fs::path settings = home_.File(".config");
  const plat::TProcessID program = plat::StartProcess(KELDANE_PROGRAM, {});
  ASSERT_GT(program, 0);
  for (int i = 0; i < 3000 && !plat::TNamedMutex::Exists(kMutexName); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(plat::TNamedMutex::Exists(kMutexName));
  ASSERT_FALSE(fs::exists(settings) && !fs::is_empty(settings));

  ::kill(program, SIGTERM);
  EXPECT_EQ(plat::WaitForProcess(program), 0);
  // The settings went to the key store on the way out.
  bool saved = false;
  if (fs::exists(settings))
    for (const auto& entry : fs::recursive_directory_iterator(settings))
      saved = saved || (entry.is_regular_file() && entry.file_size() > 0);
  EXPECT_TRUE(saved);
}
#endif

}  // namespace
