/*
 * Builds the program's working objects in a fixed order and takes them apart again. Construct
 * makes only the application wizard; WireProgram then adds the settings and the skin, and last the
 * engine that is handed both. UnwireProgram runs the other way: work thread, settings, then
 * engine, while the skin and settings still exist.
 */
#include "wizard/keldane_module.h"

#include "core/application.h"
#include "core/language_table.h"
#include "core/services.h"
#include "online/servers.h"
#include "platform/forms.h"
#include "recovery/work_gear.h"
#include "ui/command_rows.h"
#include "ui/composable_frame.h"
#include "ui/message_dialog.h"
#include "wizard/language_data.h"
#include "wizard/share_frame.h"
#include "wizard/wizard_texts.h"

namespace wizard {

void ComposeMainWindow(IXComposer* composer) {
  if (composer)
    composer->Add(TXComposableRef(plat::New<TXComposableFrame>(TXVLMShareFrm::StaticClass())));
}

void ShowNoFilesMessage() {
  // Without an installed MessageBoxProc the message is dropped silently.
  if (MessageBoxProc)
    MessageBoxProc(XPulse::Lg::GetText(kTextNoFilesFound), "", TXMessageIcon{kXIconWarning, {}},
                   plat::mrOk, TXCmdOK::StaticClass());
}

// Returned by reference so that callers can assign it; a hook stays set for later modules until it
// is cleared.
std::function<void()>& TKeldaneModule::WireHook() {
  static std::function<void()> hook;
  return hook;
}

void TKeldaneModule::Construct() {
  TUniQ::Construct();
  AppWiz = plat::New<TXAppWizard>(this);
  AppWiz->SetName("AppWiz");
  AppWiz->AllowReadOnly = false;
  AppWiz->OnTerminate = plat::TNotifyEvent::Of<&TKeldaneModule::AppWizTerminate>(this);
}

namespace {

// Gives the first match, or null, in which case the wiring goes on without a language file. The
// language module must therefore be created before this one.
TlgData* LanguageData() {
  plat::TApplication& app = plat::Application();
  for (int i = 0; i < app.ComponentCount(); ++i)
    if (auto* data = dynamic_cast<TlgData*>(app.Components(i))) return data;
  return nullptr;
}

}  // namespace

void TKeldaneModule::WireProgram() {
  AppWiz->AppID = 7000;
  AppWiz->AppVer = 500;
  if (TlgData* lg = LanguageData()) AppWiz->AddLanguageFile(lg->lgStream()->Data()->DataStream());
  AppWiz->SelectSavedLanguage();

  Ini = plat::New<TXVLMIni>(this);
  Ini->ReloadFromRegistry(XDR::Ini::kRegistryKey);

  Skin = plat::New<TXDovaVLMSkinData>(this);
  Skin->ComposeMethods()->Add("Main", &ComposeMainWindow);

  Engine = CreateVLMWizardEngine(plat::IRef<IXDRIni>(Ini), plat::IRef<IXDRSkin>(Skin));
  Engine->NoFilesProc = &ShowNoFilesMessage;

  if (TXServiceManager* services = XPulse::App::AppServiceManager())
    services->AddOwned<TXAppVersionService>(plat::New<TXAppClientService>());

  if (WireHook()) WireHook()();
}

void TKeldaneModule::StopWork() {
  auto* worker = Engine ? dynamic_cast<TXDRWorkerGear*>(Engine->WorkerGear()) : nullptr;
  if (!worker || !worker->Thread()) return;
  // Cancel comes before the save, so the worker can wind down while the settings are written.
  if (auto* work = worker->Worker()) work->Cancel();
  // Saved before the wait: the settings must not hang on a slow device.
  SaveSettings();
  worker->StopThread();
}

void TKeldaneModule::SaveSettings() {
  if (Ini) Ini->SaveToRegistry(XDR::Ini::kRegistryKey);
}

void TKeldaneModule::UnwireProgram() {
  StopWork();
  // StopWork returns early when no thread exists, so this save covers an idle end; after running
  // work it is a second one.
  SaveSettings();
  // The engine's view gear frees the wizard's windows before the engine goes.
  plat::FreeAndNil(Engine);
  if (Skin) Skin->ComposeMethods()->Clear();
}

void TKeldaneModule::AppWizTerminate(plat::TObject*) {
  if (plat::TCustomForm* form = plat::Application().MainForm()) form->Close();
}

}  // namespace wizard
