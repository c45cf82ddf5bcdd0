// The application object of a program built on the framework: it answers the
// single-instance question, turns the activation message that other programs
// send into notifications on the application engine, expands the program's
// own path macros and keeps the forms shown on the task bar; beside it stand
// the command-line parameters and the application version service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/object_model.h"
#include "core/services.h"
#include "platform/message_queue.h"
#include "platform/named_mutex.h"

class TXCVApp : public TXInitializableObject {
  PLAT_CLASS(TXCVApp, TXInitializableObject)

 public:
  // Creates the lists and takes the main thread's message event.
  void DoCreate() override;
  // Registers the path macros and learns the program's path.
  void Initialize() override;
  // Gives the message event back, unregisters the macros, frees the mutexes.
  void BeforeDestruction() override;

  // Takes the mutex "Local\" + name and keeps it until the program ends;
  // false when another copy holds it, when it cannot be made, or when the
  // application has terminated. Never raises.
  bool IsFirstInstance(const std::string& name);

  void AddAppForm(plat::TComponent* form);
  void RemoveAppForm(plat::TComponent* form);
  // After the list of application forms changed; nothing here.
  virtual void AppFormsChanged() {}
  TXComponentList<>& AppForms() { return *app_forms_; }

  // The program file's version text.
  virtual std::string GetVersionText();

  // The program folder (with a trailing delimiter) and file.
  const std::string& ProgramFolder() const { return program_folder_; }
  // For a program that stands for another one (tests, a program run from a
  // temporary copy).
  void SetProgramFolder(const std::string& folder) { program_folder_ = folder; }
  const std::string& ProgramFile() const { return program_file_; }
  // Empty until the application wizard sets it.
  const std::string& DataFolder() const { return data_folder_; }
  void SetDataFolder(const std::string& folder) { data_folder_ = folder; }

  // Takes every message that is not the activation message; a message
  // window that takes over the platform application's events sets it.
  plat::TMessageHandler ChainedMessageHandler() const { return chained_; }
  void SetChainedMessageHandler(plat::TMessageHandler handler) { chained_ = handler; }

  // The main thread's message event: "CVMActivateApplication" with first
  // parameter 0, 1 or 2 notifies the application engine's observers at once
  // (custom activate and open carry the second parameter); the message is
  // still dispatched.
  void AppMessage(plat::TMsg& msg, bool& handled);

 private:
  std::string ExpandPaths(const std::string& text);

  plat::Owned<plat::TNamedMutex> mutex_;
  plat::Owned<TXObjectList<plat::TNamedMutex>> mutexes_;
  plat::Owned<TXComponentList<>> app_forms_;
  std::string program_folder_;
  std::string program_file_;
  std::string data_folder_;
  plat::TMessageHandler chained_;
};

// The program path (index 0) and every command-line argument, in order.
class TXCVParams : public TXInitializableObject {
  PLAT_CLASS(TXCVParams, TXInitializableObject)

 public:
  void Initialize() override;

  int Count() const { return static_cast<int>(params_.size()); }
  const std::string& Items(int index) const { return params_.at(static_cast<size_t>(index)); }
  // Replaces the parameters (tests, and programs that start themselves).
  void SetParams(std::vector<std::string> params) { params_ = std::move(params); }

  // A key with ":" finds the first parameter that begins with it ("/lg:"
  // finds "/LG:9"); any other key only a whole parameter ("/admin" does not
  // find "/administrator"); case is ignored; -1 when none.
  int IndexOf(const std::string& key) const;
  bool Contains(const std::string& key) const { return IndexOf(key) != -1; }

 private:
  std::vector<std::string> params_;
};

// The product and maker codes that the online catalogue sends with its
// requests, and the application's version text.
class TXAppVersionService : public TXInitializableObject {
  PLAT_CLASS(TXAppVersionService, TXInitializableObject)

 public:
  virtual std::string GetVersionText();

  std::string ProductCode;
  std::string MakerCode = "xx";
};

namespace XEngine {
class TXMsgWindow;
}

namespace XPulse::App {

// The activation message and "TaskbarCreated", registered at unit start-up.
plat::UINT CVMActivateApplication();
plat::UINT TaskbarCreated();

// The singletons; none before unit start-up and after shut-down.
TXCVApp* CVApp();
// The application's service manager; it owns the version service, which is
// found as TXAppVersionService (and a service derived from it that replaces
// it, under its own class too).
TXServiceManager* AppServiceManager();
TXCVParams* CVParams();

bool IsFirstAppInstance(const std::string& name);
std::string GetAppVersionText();

// What the framework needs of the platform's application object: its title
// (that of the hidden message windows) and how it is minimized, restored and
// brought to the front. The window layer installs its own; headless
// programs keep the title alone.
struct TXApplicationHooks {
  std::function<bool()> IsMinimized;
  std::function<void()> Minimize;
  std::function<void()> Restore;
  std::function<void()> BringToFront;
  // The window layer's own title, when it has one, replaces the stored one.
  std::function<std::string()> Title;
  std::function<void(const std::string&)> SetTitle;
  // Bind the application's events to a message window's relays and undo it.
  std::function<void(XEngine::TXMsgWindow&)> HookEvents;
  // The application's own handling of a new hint when nobody takes it.
  std::function<void()> HintAction;
  std::function<void(XEngine::TXMsgWindow&)> UnhookEvents;
  // Whether a component is a form, and showing one.
  std::function<bool(plat::TComponent*)> IsForm;
  std::function<void(plat::TComponent*)> ShowForm;
};
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);
TXApplicationHooks& ApplicationHooks();

// Unit start-up and shut-down of the messages, the service manager with the
// application object and its version service, and the parameters (in this order; freed in the
// reverse one).
void InitializeMessages();
void InitializeApp();
void FinalizeApp();
void InitializeParams();
void FinalizeParams();

}  // namespace XPulse::App
