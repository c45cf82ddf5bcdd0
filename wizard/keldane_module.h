// The program's main module as the program runs it: the main data module
// with the rest of its start-up (the application wizard and the language
// pack, the settings, the skin with the "Main" composition, the recovery
// engine that builds the wizard, the no-files message, the catalogue's
// client service) and its end (work stopped, settings saved, engine freed).
#pragma once

#include <functional>
#include <string>

#include "core/app_wizard.h"
#include "recovery/recovery_settings.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/main_module.h"
#include "wizard/view_gear.h"

namespace wizard {

class TKeldaneModule : public TUniQ {
  PLAT_CLASS(TKeldaneModule, TUniQ)

 public:
  TKeldaneModule() = default;
  explicit TKeldaneModule(plat::TComponent* owner) : TUniQ(owner) {}
  void Construct() override;

  // Published: AllowReadOnly off, OnTerminate AppWizTerminate.
  TXAppWizard* AppWiz = nullptr;
  // Owned as components; none before the wiring and after the end.
  TXVLMIni* Ini = nullptr;
  TXDovaVLMSkinData* Skin = nullptr;
  // Owned.
  TXVLMWizardEngine* Engine = nullptr;

  // Another process asked this copy to end: the main form is closed, which
  // ends the program the normal way.
  void AppWizTerminate(plat::TObject* sender);
  // A running work thread told to stop, the settings saved, then the thread
  // waited for while the main thread's queue is served. Nothing without one.
  void StopWork();

  // For tests: runs last in the wiring; what it raises fails the start.
  static std::function<void()>& WireHook();

 protected:
  void WireProgram() override;
  void UnwireProgram() override;

 private:
  void SaveSettings();
};

// The "Main" compose method: the share frame in the main window's command row.
void ComposeMainWindow(IXComposer* composer);
// The message shown when a scan found nothing.
void ShowNoFilesMessage();

}  // namespace wizard
