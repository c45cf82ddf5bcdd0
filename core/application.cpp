/*
 * Holds the application object, the service manager and the command-line parameters as singletons,
 * which the free functions at the end create, free and reach. While the application object exists
 * it receives the main thread's messages: the registered activation message becomes a notification
 * to the engine's observers, and the rest go to a chained handler. It also expands path macros for
 * the IO unit. InitializeMessages has to run before an activation message can be recognized.
 */
#include "core/application.h"

#include "core/core_app.h"
#include "core/io.h"
#include "core/notification_kinds.h"
#include "core/services.h"
#include "core/version.h"
#include "platform/file_utils.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

plat::UINT g_activate = 0;
plat::UINT g_taskbar_created = 0;
TXCVApp* g_cv_app = nullptr;
TXServiceManager* g_services = nullptr;
TXCVParams* g_params = nullptr;
std::string g_title;

// The search resumes behind the inserted value, so a value that contains the macro is not expanded
// again: with "C:/a/" for "<exe>", "<exe>x" becomes "C:/a/x" and the search goes on at 5. The
// macro must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& macro, const std::string& value) {
  for (size_t pos = 0; (pos = text.find(macro, pos)) != std::string::npos; pos += value.size())
    text.replace(pos, macro.size(), value);
}

}  // namespace

void TXCVApp::DoCreate() {
  TXInitializableObject::DoCreate();
  mutexes_.reset(plat::New<TXObjectList<plat::TNamedMutex>>());
  app_forms_.reset(plat::New<TXComponentList<>>(false));
  // Comes last, so the lists exist before a message can arrive.
  plat::SetMessageHandler(plat::TMessageHandler::Of<&TXCVApp::AppMessage>(this));
}

void TXCVApp::Initialize() {
  TXInitializableObject::Initialize();
  XCore::IO::RegisterMacroExpander(XCore::IO::TXMacroExpander::Of<&TXCVApp::ExpandPaths>(this));
  program_file_ = plat::ExecutableFileName();
  program_folder_ = XCore::IO::AddPathDelimiter(plat::ExtractFilePath(program_file_));
  // Until a folder is set, "<data>settings.xml" expands to plain "settings.xml", a relative path.
  data_folder_.clear();
}

void TXCVApp::BeforeDestruction() {
  // The handler and the expander both point at this object, so they are withdrawn before its
  // members go.
  plat::SetMessageHandler({});
  XCore::IO::UnregisterMacroExpander(XCore::IO::TXMacroExpander::Of<&TXCVApp::ExpandPaths>(this));
  mutex_.reset();
  mutexes_.reset();
  app_forms_.reset();
  TXInitializableObject::BeforeDestruction();
}

bool TXCVApp::IsFirstInstance(const std::string& name) {
  if (XCore::App::IsAppTerminated()) return false;
  try {
    bool exists = false;
    plat::Owned<plat::TNamedMutex> mutex(plat::TNamedMutex::Create("Local\\" + name, exists));
    if (!mutex) return false;
    // A second name must not let go of the first.
    if (mutex_)
      mutexes_->Add(mutex.release());
    else
      mutex_ = std::move(mutex);
    return true;
  } catch (...) {
    return false;
  }
}

void TXCVApp::AddAppForm(plat::TComponent* form) {
  if (!form || app_forms_->IndexOf(form) >= 0) return;
  app_forms_->Add(form);
  AppFormsChanged();
}

// Unlike AddAppForm, this reports a change even when the form was not listed, so an override of
// AppFormsChanged must cope with an unchanged list.
void TXCVApp::RemoveAppForm(plat::TComponent* form) {
  app_forms_->Remove(form);
  AppFormsChanged();
}

std::string TXCVApp::GetVersionText() {
  TXCVVersion* version = XCore::Version::CVVersion();
  return version ? version->GetFileVersionText(program_file_) : std::string();
}

void TXCVApp::AppMessage(plat::TMsg& msg, bool& handled) {
  // An id of 0 means not registered; without that test a message numbered 0 would be taken for an
  // activation.
  if (g_activate != 0 && msg.message == g_activate) {
    handled = false;
    TXAppEngine* engine = XCore::App::GetAppEngine();
    if (!engine) return;
    const auto value = static_cast<int32_t>(msg.lParam);
    switch (msg.wParam) {
      case 0:
        engine->NotifyObservers(TXNotification<TXAppCustomActivateAspect>::Make(
            plat::New<TXAppCustomActivateAspect>(value), this));
        break;
      case 1:
        engine->NotifyObservers(
            TXNotification<TXAppOpenAspect>::Make(plat::New<TXAppOpenAspect>(value), this));
        break;
      case 2:
        engine->NotifyObservers(
            TXNotification<TXAppTerminateAspect>::Make(plat::New<TXAppTerminateAspect>(), this));
        break;
      default: break;
    }
    // An activation message does not reach the chained handler, even when its first parameter is
    // unknown or there is no engine.
    return;
  }
  if (chained_) chained_(msg, handled);
}

// The closing bracket keeps "<exe>" from matching inside "<exen>", so the order of these two does
// not matter. Macros are matched with case.
std::string TXCVApp::ExpandPaths(const std::string& text) {
  std::string result = text;
  ReplaceAll(result, "<exe>", program_folder_);
  ReplaceAll(result, "<exen>", program_file_);
  ReplaceAll(result, "<data>", data_folder_);
  return result;
}

void TXCVParams::Initialize() {
  TXInitializableObject::Initialize();
  params_ = plat::ProcessArguments();
}

int TXCVParams::IndexOf(const std::string& key) const {
  // A colon anywhere in the key turns on prefix matching, so "/lg:9" also finds "/lg:90".
  const bool prefix = key.find(':') != std::string::npos;
  for (int i = 0; i < Count(); ++i) {
    const std::string& p = params_[static_cast<size_t>(i)];
    if (prefix ? p.size() >= key.size() && plat::SameText(p.substr(0, key.size()), key)
               : plat::SameText(p, key))
      return i;
  }
  return -1;
}

std::string TXAppVersionService::GetVersionText() { return XPulse::App::GetAppVersionText(); }

namespace XPulse::App {

plat::UINT CVMActivateApplication() { return g_activate; }
plat::UINT TaskbarCreated() { return g_taskbar_created; }

TXCVApp* CVApp() { return g_cv_app; }
TXServiceManager* AppServiceManager() { return g_services; }
TXCVParams* CVParams() { return g_params; }

bool IsFirstAppInstance(const std::string& name) {
  // Without an application object the answer is false, the same as when another copy is running.
  return g_cv_app && g_cv_app->IsFirstInstance(name);
}

std::string GetAppVersionText() { return g_cv_app ? g_cv_app->GetVersionText() : std::string(); }

std::string ApplicationTitle() {
  if (const auto& f = ApplicationHooks().Title) return f();
  return g_title;
}
void SetApplicationTitle(const std::string& title) {
  // Stored even when a hook takes the title, so ApplicationTitle still has it if the hook is later
  // removed.
  g_title = title;
  if (const auto& f = ApplicationHooks().SetTitle) f(title);
}

TXApplicationHooks& ApplicationHooks() {
  static TXApplicationHooks hooks;
  return hooks;
}

void InitializeMessages() {
  // Windows gives the same number to each program that registers the same text, which is how
  // another program can address this one.
  g_taskbar_created = plat::RegisterWindowMessage("TaskbarCreated");
  g_activate = plat::RegisterWindowMessage("CVMActivateApplication");
}

void InitializeApp() {
  if (!g_services) {
    g_services = plat::New<TXServiceManager>();
    g_services->AddOwned<TXAppVersionService>(plat::New<TXAppVersionService>());
  }
  // The pointer is set after construction, so CVApp() is still null while the object initializes
  // itself.
  if (!g_cv_app) g_cv_app = plat::New<TXCVApp>();
}

void FinalizeApp() {
  plat::FreeAndNil(g_cv_app);
  plat::FreeAndNil(g_services);
}

void InitializeParams() {
  if (!g_params) g_params = plat::New<TXCVParams>();
}

void FinalizeParams() { plat::FreeAndNil(g_params); }

}  // namespace XPulse::App
