// The installer's controller: it reads the command line, loads the setup
// package, offers the languages and the choice between installing and
// trying, hands over to the wizard, and performs the installation, the run
// without installing and the upgrade run. The same base undoes a log, item
// by item from the last: as the rollback of one run, or as the whole of the
// uninstaller. Everything runs on the main thread; long steps keep the
// window alive by pumping messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/component_gears.h"
#include "installer/install_script.h"

// What a run reports as it goes: the item's section, the share done and the
// item's text.
using TXInstallProgressEvent = plat::TMethod<void(plat::TObject* Sender, TXUISection ASection,
                                                  int32_t PercentDone, const std::string& Msg)>;
// A step a handler may take over: setting `handled` skips the default.
using TXHandledNotifyEvent = plat::TMethod<void(plat::TObject* Sender, bool& Handled)>;

class IXInstallEngine;

// The language choice shown when the package offers several languages.
class IXInstallLgDialog {
 public:
  // The language in force (after the dialog: the one the user left it on).
  virtual int32_t GetLgID() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // True only when confirmed (Next, result 1).
  virtual bool Execute() = 0;

 protected:
  ~IXInstallLgDialog() = default;
};

// The choice between installing and running the program once.
class IXInstallDemoDialog {
 public:
  virtual int32_t GetLgID() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // 1 install, 6 run without installing, 2 the window closed.
  virtual int ExecuteModal() = 0;

 protected:
  ~IXInstallDemoDialog() = default;
};

// The installer's wizard window.
class IXInstallDialog {
 public:
  // Off: the form is made now and kept between shows.
  virtual void SetFreeForm(bool value) = 0;
  virtual IXInstallEngine* GetEngine() = 0;
  virtual void SetEngine(IXInstallEngine* engine) = 0;
  // The modal result of the wizard (1 when it reached its finish page and
  // closed there).
  virtual int ExecuteModal() = 0;

 protected:
  ~IXInstallDialog() = default;
};

// What the wizard asks of the engine.
class IXInstallEngine {
 public:
  virtual TXInstallData* GetData() = 0;
  virtual TXInstallProgressEvent GetProgressEvent() = 0;
  virtual void SetProgressEvent(TXInstallProgressEvent event) = 0;
  // True when completed.
  virtual bool RunDemo() = 0;
  virtual bool RunInstall() = 0;
  virtual void RunUpgrade() = 0;

 protected:
  ~IXInstallEngine() = default;
};

class IXUninstallEngine;

// A window that leads an uninstall run. Nothing in this system provides one:
// the uninstall engine then undoes the log as it stands.
class IXUninstallDialog {
 public:
  virtual IXUninstallEngine* GetEngine() = 0;
  virtual void SetEngine(IXUninstallEngine* engine) = 0;
  // True when the uninstall ran to its end.
  virtual bool Execute() = 0;

 protected:
  ~IXUninstallDialog() = default;
};

// What an uninstall dialog asks of the engine.
class IXUninstallEngine {
 public:
  virtual TXUndo* GetUndo() = 0;
  virtual TXInstallProgressEvent GetProgressEvent() = 0;
  // Answers the engine, so that a dialog can bind and go on in one line.
  virtual IXUninstallEngine* SetProgressEvent(TXInstallProgressEvent event) = 0;
  virtual bool RunUninstall(bool clean_up) = 0;

 protected:
  ~IXUninstallEngine() = default;
};

// The common base of the install and uninstall engines.
class TXCustomUIEngine : public XEngine::TXMsgWindow {
  PLAT_CLASS(TXCustomUIEngine, XEngine::TXMsgWindow)

 public:
  using XEngine::TXMsgWindow::TXMsgWindow;

  // With it the application terminates at the end of a run.
  bool optStandalone = false;
  plat::TNotifyEvent OnInit;
  TXHandledNotifyEvent OnLoad, OnLoaded, OnLoadLanguage;

  // Runs Run (the start-up schedules it 50 ms after start).
  void Start();
  void Progress(TXUISection kind, int32_t percent, const std::string& text);
  TXInstallProgressEvent ProgressEvent;

  // The run state reset and read anew from the command line: "/file:",
  // "/lg:" (9 when not a number), "/start:" (a signed 32-bit number, 0 when
  // not one; without it the payload offset keeps its value); then Init and
  // OnInit.
  void ParseCommandLine();
  void DoLoad();
  void DoLoadLanguage();

  const std::string& ErrorCaption() const { return error_caption_; }
  const std::string& ErrorFormat() const { return error_format_; }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  virtual void Init() {}
  virtual void LoadData() {}
  virtual void DataLoaded() {}
  virtual void LoadLanguage() {}
  // The whole run; its result.
  virtual bool Run() = 0;

  std::string error_caption_;
  std::string error_format_;
  // Whether this run's command line named the payload offset.
  bool start_given_ = false;
  // "/lg:" was on the command line.
  bool lg_given_ = false;
};

// Undoes the items of one log from the last to the first.
class TXCustomUninstallEngine : public TXCustomUIEngine, public IXUninstallEngine {
  PLAT_CLASS(TXCustomUninstallEngine, TXCustomUIEngine)

 public:
  TXCustomUninstallEngine();
  explicit TXCustomUninstallEngine(plat::TComponent* owner);
  ~TXCustomUninstallEngine() override;

  // IXUninstallEngine
  TXUndo* GetUndo() override { return undo_.get(); }
  TXInstallProgressEvent GetProgressEvent() override { return ProgressEvent; }
  IXUninstallEngine* SetProgressEvent(TXInstallProgressEvent event) override;
  // Each item undone from the last; an item undone is removed from the log,
  // one that fails stays. With `clean_up` the start-up entries naming files
  // the log removes go first. The result of the last item run (true for an
  // empty log).
  bool RunUninstall(bool clean_up) override;

  // The dialog that leads a stand-alone run (not owned); without one the
  // log is undone as it stands.
  IXUninstallDialog* UninstallDialog = nullptr;

 protected:
  void Init() override;
  // The log named by "/file:" (asked for with an open dialog when none).
  void LoadData() override;
  void LoadLanguage() override;
  bool Run() override;

 private:
  plat::Owned<TXUndo> undo_;
};

class TXCustomInstallEngine : public TXCustomUIEngine, public IXInstallEngine {
  PLAT_CLASS(TXCustomInstallEngine, TXCustomUIEngine)

 public:
  TXCustomInstallEngine();
  explicit TXCustomInstallEngine(plat::TComponent* owner);
  ~TXCustomInstallEngine() override;

  // IXInstallEngine
  TXInstallData* GetData() override { return data_.get(); }
  TXInstallProgressEvent GetProgressEvent() override { return ProgressEvent; }
  void SetProgressEvent(TXInstallProgressEvent event) override { ProgressEvent = event; }
  bool RunDemo() override;
  bool RunInstall() override;
  void RunUpgrade() override;

  // True when the installation may go on: every running program asked to
  // close, and the user kept waiting until its mutex went.
  bool WaitForApps();
  // The log merged with the one already at its path and written anew.
  bool SaveLog(TXUndo& undo);

  // The dialogs (any may be absent; not owned).
  IXInstallLgDialog* LgDialog = nullptr;
  IXInstallDemoDialog* DemoDialog = nullptr;
  IXInstallDialog* InstallDialog = nullptr;

  // The result of the last run (Run's result).
  bool LastRunResult() const { return last_result_; }

  // The pause after asking running programs to close, while the message
  // loop runs; tests put a shorter one in.
  std::function<void(uint32_t ms)> Pause;

 protected:
  void Init() override;
  // Finds and reads the package (see the run state's SetupFile and
  // PayloadOffset); a missing or damaged one is reported and raises.
  void LoadData() override;
  // The package's languages offered; the install-or-try or language dialog.
  void LoadLanguage() override;
  bool Run() override;

 private:
  plat::Owned<TXInstallData> data_;
  bool last_result_ = false;
};

namespace XInstall {

// After a run without installing: whether to install now. The run
// conditions are emptied first; true for Install.
bool AskInstallAfterDemo(const std::string& title);

// The payload offset at start-up: where the locator at the end of the
// program file puts the package, else 0.
int64_t StartPayloadOffset(const std::string& program_file);

// The installer's own program file (/proc/self/exe); tests name another.
std::string OwnProgramFile();
void SetOwnProgramFile(const std::string& file);

}  // namespace XInstall
