#include "installer/setup_program.h"

#include <cstdio>
#include <exception>
#include <string>

#include "core/startup.h"
#include "installer/install_script.h"
#include "platform/forms.h"
#include "ui/application_hooks.h"
#include "ui/startup_units.h"

namespace installer {
namespace {

constexpr const char* kTitle = "Setup";

// After the window layer's units.
enum : int { stInstaller = 50 };

}  // namespace

TSetupProgram::TSetupProgram() = default;

TSetupProgram::~TSetupProgram() { Finish(); }

bool TSetupProgram::Start() {
  exit_code_ = 0;
  plat::TApplication& app = plat::Application();
  app.ResetTerminate();
  try {
    app.Initialize();
    units_ = std::make_unique<XCore::Startup::TXUnitTable>(XCore::Startup::CoreUnits());
    ui::AddUIUnits(*units_);
    units_->Add(stInstaller, "XInstallV.Classes", &XInstallV::Classes::InitializeUnit,
                &XInstallV::Classes::FinalizeUnit);
    units_->Initialize();
    ui::install_application_hooks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    exit_code_ = 1;
    return false;
  }
  app.SetTitle(kTitle);
  return true;
}

int TSetupProgram::Run() { return exit_code_; }

void TSetupProgram::Finish() {
  if (!units_) return;
  ui::remove_application_hooks();
  units_->Finalize();
  units_.reset();
}

int SetupMain(int /*argc*/, char** /*argv*/) {
  TSetupProgram program;
  if (program.Start()) program.Run();
  program.Finish();
  return program.ExitCode();
}

}  // namespace installer
