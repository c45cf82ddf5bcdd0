// The component side of the framework's command handling: gears answer
// integer and text commands through a virtual handler and an event, gear
// boxes hold gears, an engine box adds a hidden window that turns hot keys
// into commands, and the message window is the hidden window that carries
// the application's title, answers the activation message's close request
// and WM_COPYDATA from other programs, and can take over the application's
// message event. Dialogs, the application wizard and the installer's engine
// are built on them. (The engine's own gears share the name TXGear; these
// live in XEngine.)
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "core/collections.h"
#include "core/object_model.h"
#include "core/start_timer.h"
#include "platform/app_events.h"
#include "platform/message_queue.h"

namespace XEngine {

// What raised a command.
enum TXHitType : uint8_t {
  xhtNone,
  xhtClient,
  xhtCaption,
  xhtSysMenu,
  xhtSize,
  xhtMenu,
  xhtHScroll,
  xhtVScroll,
  xhtMin,
  xhtMax,
  xhtLeft,
  xhtRight,
  xhtTop,
  xhtTopLeft,
  xhtTopRight,
  xhtBottom,
  xhtBottomLeft,
  xhtBottomRight,
  xhtBorder,
  xhtObject,
  xhtClose,
  xhtHelp,
  xhtRoll,
  xhtTray,
  xhtExe,
  xhtMail,
  xhtWeb,
  xhtDownload,
  xhtCgiDownload,
  xhtKeyDownload,
  xhtCustom,
};

using TXCommandEvent = plat::TMethod<void(plat::TObject* Sender, int32_t Monitor, TXHitType Hit,
                                          const std::string& HitName, const std::string& Command,
                                          const std::string& Args)>;
using TXIntCommandEvent =
    plat::TMethod<void(plat::TObject* Sender, int32_t Monitor, TXHitType Hit,
                       const std::string& HitName, int32_t Command, const std::string& Args)>;
using TXMessageEvent = plat::TMethod<void(plat::TMessage& Msg)>;
using TXHandledMessageEvent = plat::TMethod<void(plat::TMessage& Msg, bool& Handled)>;
// The application's exception event, of the very type the window layer uses.
using TXExceptionEvent = plat::TMethod<void(plat::TObject* Sender, std::exception_ptr E)>;
using TXWMCopyDataEvent = plat::TMethod<void(plat::TObject* Sender, plat::HWND From,
                                             int32_t DataType, const std::string& Data)>;

class TXGear : public plat::TComponent {
  PLAT_CLASS(TXGear, plat::TComponent)

 public:
  TXGear() = default;
  explicit TXGear(plat::TComponent* owner) { PreConstruct(owner); }
  // Inactive, detached, and the commands it posted are dropped.
  void BeforeDestruction() override;

  bool Active() const { return active_; }
  virtual void SetActive(bool active) { active_ = active; }
  plat::HWND Window() const { return wnd_; }

  virtual void DoCommand(plat::TObject* /*Sender*/, int32_t /*Monitor*/, TXHitType /*Hit*/,
                         const std::string& /*HitName*/, const std::string& /*Command*/,
                         const std::string& /*Args*/) {}
  virtual void DoIntCommand(plat::TObject* /*Sender*/, int32_t /*Monitor*/, TXHitType /*Hit*/,
                            const std::string& /*HitName*/, int32_t /*Command*/,
                            const std::string& /*Args*/) {}
  virtual bool Activate() { return true; }
  virtual void Attach(plat::HWND wnd) { wnd_ = wnd; }
  virtual void Detach() {}
  // The command this gear gives the hot key; 0 when none.
  virtual int32_t HotKeyCommand(int32_t /*hot_key*/) { return 0; }

  // DoIntCommand, then OnIntCommand.
  void IntCommand(plat::TObject* Sender, int32_t Monitor, TXHitType Hit, const std::string& HitName,
                  int32_t Command, const std::string& Args);
  // The same later on this thread's loop, with Sender none: DoIntCommand
  // after 20 ms and, when OnIntCommand is assigned now, the event after
  // 50 ms; each once. A dialog closes with a result so after its own handler
  // has returned.
  void PostIntCommand(plat::TObject* Sender, int32_t Monitor, TXHitType Hit,
                      const std::string& HitName, int32_t Command, const std::string& Args);

  TXCommandEvent OnCommand;
  TXIntCommandEvent OnIntCommand;

 private:
  bool active_ = true;
  plat::HWND wnd_ = 0;
};

// A typed list of gears.
class TXGearList : public TXComponentList<TXGear> {
 public:
  using TXComponentList<TXGear>::TXComponentList;
};

// A gear with a hidden window of its own.
class TXMessageGear : public TXGear {
  PLAT_CLASS(TXMessageGear, TXGear)

 public:
  using TXGear::TXGear;
  void Construct() override;
  void BeforeDestruction() override;

  plat::HWND OwnWindow() const { return own_wnd_; }
  // The window's procedure; the default procedure here.
  virtual void WndProc(plat::TMessage& msg);
  virtual void AttachOwnWindow() { Attach(own_wnd_); }

 private:
  plat::HWND own_wnd_ = 0;
};

// Gears held and freed together, with a change count around batches.
class TXGearBox : public TXGear {
  PLAT_CLASS(TXGearBox, TXGear)

 public:
  using TXGear::TXGear;
  void Construct() override;
  void BeforeDestruction() override;

  TXGearList& Gears() { return *gears_; }
  // Takes the gear into the box, which frees it.
  TXGear* AddGear(TXGear* gear);

  // Every gear's Activate, all of them; true when each answered true.
  bool Activate() override;
  // The box itself to `wnd`; message gears and engine boxes to their own
  // windows, other gears to `wnd`.
  void Attach(plat::HWND wnd) override;
  void Detach() override;

  // The first BeginChange calls Changing, the last EndChange Changed.
  void BeginChange();
  void EndChange();
  virtual void Changing() {}
  virtual void Changed() {}

 private:
  plat::Owned<TXGearList> gears_;
  int changes_ = 0;
};

// A gear box with a hidden window that dispatches hot keys to its gears.
class TXEngineBox : public TXGearBox {
  PLAT_CLASS(TXEngineBox, TXGearBox)

 public:
  using TXGearBox::TXGearBox;
  void Construct() override;
  void BeforeDestruction() override;

  plat::HWND OwnWindow() const { return own_wnd_; }
  bool Activate() override;
  // WM_HOTKEY: every gear that gives the hot key a command gets it as an
  // IntCommand (hit xhtCustom, HitName the gear's name); anything else, and a
  // hot key nobody takes, goes to the default procedure.
  virtual void WndProc(plat::TMessage& msg);
  virtual void AttachOwnWindow() { Attach(own_wnd_); }

 private:
  plat::HWND own_wnd_ = 0;
};

// The hidden window that carries the application's title, so that other
// programs find it, and answers what they send: the activation message with
// 2 (close request) runs OnTerminate and answers 1; WM_COPYDATA takes the
// data as UTF-16 text, brings the application forward (kind 1 restores it),
// runs OnWMCopyData and answers 1; anything else goes to OnXMessage. It
// carries the application's events too, which a TXMsgWindow relays.
class TXCoreMsgWindow : public TXEngineBox {
  PLAT_CLASS(TXCoreMsgWindow, TXEngineBox)

 public:
  using TXEngineBox::TXEngineBox;
  void Construct() override;

  plat::TComponent* OwnerForm() const { return owner_form_; }
  void SetOwnerForm(plat::TComponent* form) { owner_form_ = form; }

  void WndProc(plat::TMessage& msg) override;
  // The application's minimise and restore.
  virtual void Minimize();
  virtual void Restore();
  // Shows the owner form when there is one; the window layer does it.
  virtual void ShowOwnerForm();

  // The application's events, of its own types.
  plat::TActionEvent OnActionExecute;
  plat::TActionEvent OnActionUpdate;
  plat::TNotifyEvent OnActivate;
  plat::TNotifyEvent OnDeactivate;
  // With the relay bound, an exception that reaches the loop is shown only
  // by OnException; a silent abort never reaches it.
  TXExceptionEvent OnException;
  plat::TIdleEvent OnIdle;
  plat::THelpEvent OnHelp;
  plat::TNotifyEvent OnHint;
  // Runs for a message of the main loop that is not handled yet.
  plat::TMessageHandler OnMessage;
  plat::TNotifyEvent OnMinimize;
  plat::TNotifyEvent OnRestore;
  plat::TShowHintEvent OnShowHint;
  plat::TShortCutEvent OnShortCut;
  plat::TSettingChangeEvent OnSettingChange;
  plat::TNotifyEvent OnModalBegin;
  plat::TNotifyEvent OnModalEnd;

  TXHandledMessageEvent OnXMessage;
  plat::TNotifyEvent OnOpen;  // for users of the class; nothing here fires it
  plat::TNotifyEvent OnTerminate;
  TXWMCopyDataEvent OnWMCopyData;

 private:
  plat::TComponent* owner_form_ = nullptr;
};

// A message window that takes over the application's events while it
// exists: the window layer binds them to the relays below, each of which
// calls the event of the same name with the same arguments.
class TXMsgWindow : public TXCoreMsgWindow {
  PLAT_CLASS(TXMsgWindow, TXCoreMsgWindow)

 public:
  using TXCoreMsgWindow::TXCoreMsgWindow;
  void Construct() override;
  void BeforeDestruction() override;

  void HookApplication();
  // Clears the application's events that still go to this window's relays.
  void UnhookApplication();

  // The relays the application's events are bound to.
  void ActionExecuteRelay(plat::TBasicAction* action, bool& handled);
  void ActionUpdateRelay(plat::TBasicAction* action, bool& handled);
  void ActivateRelay(plat::TObject* sender);
  void DeactivateRelay(plat::TObject* sender);
  // A silent abort is dropped.
  void ExceptionRelay(plat::TObject* sender, std::exception_ptr error);
  // False when OnHelp is not assigned.
  bool HelpRelay(uint16_t command, intptr_t data, bool& call_help);
  // Without OnHint, the application's hint action runs (its default).
  void HintRelay(plat::TObject* sender);
  void IdleRelay(plat::TObject* sender, bool& done);
  void MinimizeRelay(plat::TObject* sender);
  void RestoreRelay(plat::TObject* sender);
  void ShowHintRelay(std::string& hint_str, bool& can_show, plat::THintInfo& info);
  void ShortCutRelay(plat::TWMKey& msg, bool& handled);
  void SettingChangeRelay(plat::TObject* sender, int32_t flag, const std::string& section,
                          plat::LRESULT& result);
  void ModalBeginRelay(plat::TObject* sender);
  void ModalEndRelay(plat::TObject* sender);

 private:
  void MessageRelay(plat::TMsg& msg, bool& handled);
  bool hooked_ = false;
};

// A start timer whose firing runs its own handler.
class TXStartComponentTimer : public TXStartTimer {
  PLAT_CLASS(TXStartComponentTimer, TXStartTimer)

 public:
  using TXStartTimer::TXStartTimer;
  // The platform's timer runs only with an event: its own.
  void Construct() override;

 protected:
  void Timer() override;
  virtual void TimerHandler() {}

 private:
  void Fired(plat::TObject*) {}
};

// Calls a TXIntCommandEvent once with Sender none and the stored arguments.
// With a guard, the call is dropped when the guard goes first.
class TXIntCommandTimer : public TXStartComponentTimer {
  PLAT_CLASS(TXIntCommandTimer, TXStartComponentTimer)

 public:
  using TXStartComponentTimer::TXStartComponentTimer;

  void SetGuard(plat::TComponent* guard);
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  TXIntCommandEvent Method;
  int32_t Monitor = 0;
  TXHitType Hit = xhtNone;
  std::string HitName;
  int32_t Command = 0;
  std::string Args;

 protected:
  void TimerHandler() override;

 private:
  plat::TComponent* guard_ = nullptr;
};

TXIntCommandTimer* StartIntCommandTimer(uint32_t milliseconds, int32_t Monitor, TXHitType Hit,
                                        TXIntCommandEvent method, const std::string& HitName,
                                        int32_t Command, const std::string& Args,
                                        plat::TComponent* guard = nullptr);

}  // namespace XEngine
