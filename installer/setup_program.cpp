#include "installer/setup_program.h"

#include <cstdio>
#include <exception>
#include <string>

#include "core/application.h"
#include "core/start_timer.h"
#include "core/startup.h"
#include "installer/install_actions.h"
#include "installer/install_script.h"
#include "installer/package_builder.h"
#include "installer/setup_data.h"
#include "installer/setup_engine.h"
#include "platform/forms.h"
#include "ui/application_hooks.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "ui/message_dialog.h"
#include "ui/startup_units.h"

namespace installer {
namespace {

constexpr const char* kTitle = "Setup";

// After the window layer's units.
enum : int { stSetupLanguage = 50, stInstallClasses = 51, stInstallActions = 52 };

// The run state as the installer starts with it; the macro values and texts
// emptied again at the end.
void ResetRunState() { XInstallV::Actions::ResetRunState(); }
void StartRunState() {
  ResetRunState();
  XInstallV::Actions::RunState().PayloadOffset = 0;
}

}  // namespace

void AddSetupUnits(XCore::Startup::TXUnitTable& table) {
  ui::AddUIUnits(table);
  table.Add(stSetupLanguage, "XPulse.Lg.YData", &XPulse::Lg::YData::InitializeUnit, nullptr);
  table.Add(stInstallClasses, "XInstallV.Core.Classes", &XInstallV::Classes::InitializeUnit,
            &XInstallV::Classes::FinalizeUnit);
  table.Add(stInstallActions, "XInstallV.Core.Actions", &StartRunState, &ResetRunState);
}

TSetupProgram::TSetupProgram() = default;

TSetupProgram::~TSetupProgram() { Finish(); }

bool TSetupProgram::Start() {
  exit_code_ = 0;
  ran_ = false;
  plat::TApplication& app = plat::Application();
  // An earlier run in this process (tests run several) ended the loop.
  app.ResetTerminate();
  try {
    app.Initialize();
    units_ = std::make_unique<XCore::Startup::TXUnitTable>(XCore::Startup::CoreUnits());
    AddSetupUnits(*units_);
    units_->Initialize();
    ui::install_application_hooks();
  } catch (...) {
    ShowStartError(ExceptionText(std::current_exception(), "Setup could not start."), kTitle);
    exit_code_ = 1;
    return false;
  }
  if (!Params.empty())
    if (TXCVParams* params = XPulse::App::CVParams()) params->SetParams(Params);

  app.SetTitle(kTitle);
  // Where this program's package starts: its locator's word, else 0 (the
  // side file); "/start:" on the command line still wins.
  XInstallV::Actions::RunState().PayloadOffset =
      XInstall::StartPayloadOffset(XInstall::OwnProgramFile());
  app.ShowMainForm = false;
  try {
    engine_ = plat::New<TXInstallEngine>(&app);
    engine_->optStandalone = true;
    // The wizard's form is made now and kept between its shows.
    if (engine_->InstallDialog) engine_->InstallDialog->SetFreeForm(false);
    app.CreateForm(data_);
    TXAppWizard* wizard = data_->AppWiz();
    namespace B = XInstallV::Builder;
    wizard->AppID = B::kInstallerAppId;
    wizard->AppVer = B::kInstallerAppVer;
    wizard->AddLanguageFile(data_->lgStream()->Data()->DataStream());
    wizard->SelectLanguage(0);
    XCore::Timers::RunAfterDelay(50, plat::TNotifyEvent::Of<&TSetupProgram::StartEngine>(this));
  } catch (...) {
    const std::string text = ExceptionText(std::current_exception(), "Setup could not start.");
    FreeObjects();
    ShowStartError(text, kTitle);
    app.Terminate();
    exit_code_ = 1;
    return false;
  }
  return true;
}

void TSetupProgram::StartEngine(plat::TObject*) {
  if (!engine_) return;
  ran_ = true;
  engine_->Start();
}

int TSetupProgram::Run() {
  if (!engine_) return exit_code_;
  plat::Application().Run();
  if (!ran_ || !engine_->LastRunResult())
    exit_code_ = engine_->DemoChoiceClosed() ? 2 : 1;
  else
    exit_code_ = 0;
  return exit_code_;
}

void TSetupProgram::FreeObjects() {
  // The engine first: its dialogs and wizard form go with it; then the
  // language and the application wizard.
  plat::FreeAndNil(engine_);
  plat::FreeAndNil(data_);
  // Forms released on the way go now.
  plat::Application().ProcessMessages();
}

void TSetupProgram::Finish() {
  if (!units_) return;
  FreeObjects();
  ui::remove_application_hooks();
  units_->Finalize();
  units_.reset();
}

int SetupMain(int argc, char** argv) {
  // The command-line object reads the process's own arguments.
  (void)argc;
  (void)argv;
  TSetupProgram program;
  if (program.Start()) program.Run();
  program.Finish();
  return program.ExitCode();
}

}  // namespace installer
