#include "wizard/keldane_program.h"

#include <cstdio>
#include <exception>
#include <string>

#include "core/application.h"
#include "core/startup.h"
#include "platform/end_signals.h"
#include "platform/forms.h"
#include "platform/message_queue.h"
#include "ui/application_hooks.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "ui/message_dialog.h"
#include "ui/startup_units.h"
#include "wizard/dr_frames.h"
#include "wizard/keldane_module.h"
#include "wizard/language_data.h"

namespace wizard {
namespace {

constexpr const char* kTitle = "Corvane Velmora";

// After the window layer's units.
enum : int { stWizard = 50 };

template <class T>
T* find_module() {
  plat::TApplication& app = plat::Application();
  for (int i = 0; i < app.ComponentCount(); ++i)
    if (auto* m = dynamic_cast<T*>(app.Components(i))) return m;
  return nullptr;
}

}  // namespace

void AddWizardUnits(XCore::Startup::TXUnitTable& table) {
  ui::AddUIUnits(table);
  table.Add(stWizard, "XDR.Frames", &XDR::Frames::InitializeUnit, &XDR::Frames::FinalizeUnit);
  table.Add(stWizard, "XDR.Dlgs.VLM", &XDR::Dlgs::VLM::InitializeUnit,
            &XDR::Dlgs::VLM::FinalizeUnit);
}

TKeldaneProgram::TKeldaneProgram() = default;

TKeldaneProgram::~TKeldaneProgram() { Finish(); }

bool TKeldaneProgram::Start() {
  exit_code_ = 0;
  plat::TApplication& app = plat::Application();
  // An earlier run in this process (tests run several) ended the loop.
  app.ResetTerminate();
  try {
    // The toolkit first: the screen's metrics are read as the units start.
    app.Initialize();
    units_ = std::make_unique<XCore::Startup::TXUnitTable>(XCore::Startup::CoreUnits());
    AddWizardUnits(*units_);
    units_->Initialize();
    ui::install_application_hooks();
  } catch (...) {
    ShowStartError(ExceptionText(std::current_exception(), "The program could not start."), kTitle);
    exit_code_ = 1;
    return false;
  }

  app.SetTitle(kTitle);
  app.MainFormOnTaskBar = true;
  if (!XPulse::App::IsFirstAppInstance(kTitle)) {
    // Another copy runs: nothing is made and nothing shown.
    app.Terminate();
    return false;
  }
  app.ShowMainForm = true;

  try {
    TlgData* language = nullptr;
    app.CreateForm(language);
    TKeldaneModule::WireHook() = WireHook;
    TKeldaneModule* module = nullptr;
    app.CreateForm(module);
    TKeldaneModule::WireHook() = nullptr;
  } catch (...) {
    TKeldaneModule::WireHook() = nullptr;
    // A module that failed is freed already, with what it had made; no
    // half-wired window is left to show.
    const std::string text =
        ExceptionText(std::current_exception(), "The program could not start.");
    FreeModules();
    ShowStartError(text, kTitle);
    app.Terminate();
    exit_code_ = 1;
    return false;
  }
  return true;
}

int TKeldaneProgram::Run() {
  if (!Module()) return exit_code_;
  plat::Application().Run();
  return exit_code_;
}

void TKeldaneProgram::FreeModules() {
  // The main module first: it stops the work, saves the settings and frees
  // the engine with the wizard's windows; the language pack after it.
  if (auto* module = find_module<TUniQ>()) module->Free();
  if (auto* language = find_module<TlgData>()) language->Free();
  // Forms released on the way go now, while the engines they name live.
  plat::Application().ProcessMessages();
}

void TKeldaneProgram::Finish() {
  if (!units_) return;
  FreeModules();
  ui::remove_application_hooks();
  units_->Finalize();
  units_.reset();
}

TUniQ* TKeldaneProgram::Module() const { return units_ ? find_module<TUniQ>() : nullptr; }

TXVLMEngine* TKeldaneProgram::Engine() const {
  auto* module = dynamic_cast<TKeldaneModule*>(Module());
  return module ? module->Engine : nullptr;
}

TXVLMWizardPageGear* TKeldaneProgram::PageGear() const {
  auto* engine = dynamic_cast<TXVLMWizardEngine*>(Engine());
  return engine ? engine->WizardViewGear()->PageGear.get() : nullptr;
}

TXVLMFrm* TKeldaneProgram::MainWindow() const {
  auto* engine = dynamic_cast<TXVLMWizardEngine*>(Engine());
  return engine ? engine->WizardViewGear()->Form : nullptr;
}

int KeldaneMain(int /*argc*/, char** /*argv*/) {
  // A request to end from outside closes the main window as the installer's
  // close request does, so the settings are saved and a running work thread
  // is stopped.
  plat::TEndSignals end_signals([] {
    if (plat::TCustomForm* form = plat::Application().MainForm())
      form->Close();
    else
      plat::Application().Terminate();
  });
  TKeldaneProgram program;
  if (program.Start()) program.Run();
  program.Finish();
  return program.ExitCode();
}

}  // namespace wizard
