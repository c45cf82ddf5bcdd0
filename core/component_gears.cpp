/*
 * Carries commands, hot keys, window messages and application events to virtual handlers and
 * assignable events. A command runs at once through IntCommand or later through one-shot timers
 * that free themselves; an engine box makes commands from the WM_HOTKEY messages its hidden window
 * receives. Messages pass from the most derived window procedure down to the default one.
 * Construction and teardown both run the base part first: the gear list exists before the window
 * whose procedure reads it, and the gears are detached and released while that window still
 * exists.
 */
#include "core/component_gears.h"

#include <cstring>

#include "core/application.h"
#include "platform/exceptions.h"
#include "platform/text.h"

namespace XEngine {

// ---- TXGear

void TXGear::BeforeDestruction() {
  active_ = false;
  // Detach is virtual, so a gear box passes it on to its gears here, while it still has its list.
  if (wnd_) Detach();
  plat::TComponent::BeforeDestruction();
}

void TXGear::IntCommand(plat::TObject* Sender, int32_t Monitor, TXHitType Hit,
                        const std::string& HitName, int32_t Command, const std::string& Args) {
  DoIntCommand(Sender, Monitor, Hit, HitName, Command, Args);
  if (OnIntCommand) OnIntCommand(Sender, Monitor, Hit, HitName, Command, Args);
}

void TXGear::PostIntCommand(plat::TObject* /*Sender*/, int32_t Monitor, TXHitType Hit,
                            const std::string& HitName, int32_t Command, const std::string& Args) {
  // Guarded by the gear: a dialog freed before the timers fire must not be
  // called.
  StartIntCommandTimer(20, Monitor, Hit, TXIntCommandEvent::Of<&TXGear::DoIntCommand>(this),
                       HitName, Command, Args, this);
  // The handler is taken as it stands now: reassigning OnIntCommand before the 50 ms pass does not
  // change who is called. The longer delay keeps IntCommand's order, handler first and event
  // second.
  if (OnIntCommand)
    StartIntCommandTimer(50, Monitor, Hit, OnIntCommand, HitName, Command, Args, this);
}

// ---- TXMessageGear

void TXMessageGear::Construct() {
  TXGear::Construct();
  own_wnd_ = plat::AllocateHWnd(plat::TWndMethod::Of<&TXMessageGear::WndProc>(this));
}

void TXMessageGear::BeforeDestruction() {
  TXGear::BeforeDestruction();
  plat::DeallocateHWnd(own_wnd_);
  own_wnd_ = 0;
}

void TXMessageGear::WndProc(plat::TMessage& msg) {
  msg.Result = plat::DefWindowProc(own_wnd_, msg.Msg, msg.WParam, msg.LParam);
}

// ---- TXGearBox

void TXGearBox::Construct() {
  TXGear::Construct();
  gears_.reset(plat::New<TXGearList>(true));
}

void TXGearBox::BeforeDestruction() {
  TXGear::BeforeDestruction();
  // From here on Gears() must not be called, since it dereferences the list; Detach checks for
  // this.
  gears_.reset();
}

TXGear* TXGearBox::AddGear(TXGear* gear) {
  gears_->Add(gear);
  return gear;
}

// An empty box answers true. A failure does not stop the loop: answers of true, false, true give
// false, with all three gears activated.
bool TXGearBox::Activate() {
  bool all = true;
  for (int i = 0; i < gears_->Count(); ++i)
    if (!gears_->Items(i)->Activate()) all = false;
  return all;
}

void TXGearBox::Attach(plat::HWND wnd) {
  TXGear::Attach(wnd);
  for (int i = 0; i < gears_->Count(); ++i) {
    TXGear* gear = gears_->Items(i);
    // A plain gear box inside this one takes the last branch and hands `wnd` on to its own gears,
    // while an engine box gives its gears its own window instead.
    if (auto* m = dynamic_cast<TXMessageGear*>(gear))
      m->AttachOwnWindow();
    else if (auto* e = dynamic_cast<TXEngineBox*>(gear))
      e->AttachOwnWindow();
    else
      gear->Attach(wnd);
  }
}

void TXGearBox::Detach() {
  if (!gears_) return;
  for (int i = 0; i < gears_->Count(); ++i) gears_->Items(i)->Detach();
}

void TXGearBox::BeginChange() {
  // Calls nest: Begin, Begin, End, End moves the count 1, 2, 1, 0, so Changing runs at the first
  // step and Changed at the last.
  if (changes_++ == 0) Changing();
}

void TXGearBox::EndChange() {
  // A surplus EndChange at zero does nothing, so the count cannot go negative and spoil the next
  // batch.
  if (changes_ > 0 && --changes_ == 0) Changed();
}

// ---- TXEngineBox

void TXEngineBox::Construct() {
  TXGearBox::Construct();
  own_wnd_ = plat::AllocateHWnd(plat::TWndMethod::Of<&TXEngineBox::WndProc>(this));
}

void TXEngineBox::BeforeDestruction() {
  TXGearBox::BeforeDestruction();
  plat::DeallocateHWnd(own_wnd_);
  own_wnd_ = 0;
}

bool TXEngineBox::Activate() {
  const bool result = TXGearBox::Activate();
  // Attaching follows activation and happens even when a gear answered false; it also hands the
  // hidden window to the box's plain gears.
  AttachOwnWindow();
  return result;
}

void TXEngineBox::WndProc(plat::TMessage& msg) {
  if (msg.Msg == plat::WM_HOTKEY) {
    bool answered = false;
    for (int i = 0; i < Gears().Count(); ++i) {
      TXGear* gear = Gears().Items(i);
      const int32_t command = gear->HotKeyCommand(static_cast<int32_t>(msg.WParam));
      if (command == 0) continue;
      answered = true;
      // The command is raised on the box, not on the gear, so the box's DoIntCommand and
      // OnIntCommand receive it and HitName tells which gear answered. Gears answering 0, 7 and 9
      // give two commands, 7 then 9.
      IntCommand(nullptr, 0, xhtCustom, gear->Name(), command, {});
    }
    if (answered) return;
  }
  msg.Result = plat::DefWindowProc(own_wnd_, msg.Msg, msg.WParam, msg.LParam);
}

// ---- TXCoreMsgWindow

void TXCoreMsgWindow::Construct() {
  TXEngineBox::Construct();
  if (!HasState(plat::csDesigning))
    plat::SetWindowText(OwnWindow(), XPulse::App::ApplicationTitle());
  // Without the hook, or when it says no, the owner form stays null and ShowOwnerForm does nothing
  // until SetOwnerForm is called.
  if (const auto& is_form = XPulse::App::ApplicationHooks().IsForm; is_form && is_form(Owner()))
    owner_form_ = Owner();
}

void TXCoreMsgWindow::ShowOwnerForm() {
  if (const auto& f = XPulse::App::ApplicationHooks().ShowForm; f && owner_form_) f(owner_form_);
}

void TXCoreMsgWindow::Minimize() {
  if (auto& f = XPulse::App::ApplicationHooks().Minimize) f();
}

void TXCoreMsgWindow::Restore() {
  if (auto& f = XPulse::App::ApplicationHooks().Restore) f();
}

void TXCoreMsgWindow::WndProc(plat::TMessage& msg) {
  const plat::UINT activate = XPulse::App::CVMActivateApplication();
  // Zero means there is no activation message to compare with; without the test it would match
  // message number 0. A WParam other than 2 goes on to OnXMessage.
  if (activate != 0 && msg.Msg == activate && msg.WParam == 2) {
    if (OnTerminate) OnTerminate(this);
    msg.Result = 1;
    return;
  }
  if (msg.Msg == plat::WM_COPYDATA) {
    std::string text;
    int32_t type = 0;
    if (const auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(msg.LParam)) {
      type = static_cast<int32_t>(cds->dwData);
      if (cds->lpData && cds->cbData >= 2) {
        // The length comes from cbData alone, in whole UTF-16 units: 7 bytes give 3 units and the
        // odd byte is dropped. The text is copied because the sender's data is valid only during
        // this message.
        std::u16string units(cds->cbData / 2, u'\0');
        std::memcpy(units.data(), cds->lpData, units.size() * 2);
        text = plat::Utf16ToUtf8(units);
      }
    }
    try {
      const auto& hooks = XPulse::App::ApplicationHooks();
      // Kind 1 restores only a minimised application; if it is not minimised, it is brought to the
      // front like any other kind.
      if (type == 1 && hooks.IsMinimized && hooks.IsMinimized())
        Restore();
      else if (hooks.BringToFront)
        hooks.BringToFront();
    } catch (...) {
      // Bringing the program forward is a courtesy.
    }
    // This stands outside the try block, so the event runs even if bringing the application
    // forward threw, and its own exceptions do leave the procedure.
    if (OnWMCopyData) OnWMCopyData(this, static_cast<plat::HWND>(msg.WParam), type, text);
    msg.Result = 1;
    return;
  }
  bool handled = false;
  // A handler that sets `handled` must also set msg.Result, since nothing after it will; it sees
  // WM_HOTKEY before the gears do.
  if (OnXMessage) OnXMessage(msg, handled);
  if (!handled) TXEngineBox::WndProc(msg);
}

// ---- TXMsgWindow

void TXMsgWindow::Construct() {
  TXCoreMsgWindow::Construct();
  if (!HasState(plat::csDesigning)) HookApplication();
}

void TXMsgWindow::BeforeDestruction() {
  // The relays must be unbound before the base class tears the window down, or the application
  // could still call into it.
  UnhookApplication();
  TXCoreMsgWindow::BeforeDestruction();
}

void TXMsgWindow::HookApplication() {
  plat::SetWindowText(OwnWindow(), XPulse::App::ApplicationTitle());
  if (TXCVApp* app = XPulse::App::CVApp()) {
    // This replaces whatever handler was set before; it is not kept or called from here.
    app->SetChainedMessageHandler(plat::TMessageHandler::Of<&TXMsgWindow::MessageRelay>(this));
    hooked_ = true;
  }
  if (const auto& f = XPulse::App::ApplicationHooks().HookEvents) {
    f(*this);
    hooked_ = true;
  }
}

void TXMsgWindow::UnhookApplication() {
  if (!hooked_) return;
  // Cleared first, so an explicit unhook followed by destruction does the work once.
  hooked_ = false;
  if (const auto& f = XPulse::App::ApplicationHooks().UnhookEvents) f(*this);
  TXCVApp* app = XPulse::App::CVApp();
  // Only our own relay goes; a later message window may have taken over.
  if (app &&
      app->ChainedMessageHandler() == plat::TMessageHandler::Of<&TXMsgWindow::MessageRelay>(this))
    app->SetChainedMessageHandler({});
}

void TXMsgWindow::MessageRelay(plat::TMsg& msg, bool& handled) {
  if (!handled && OnMessage) OnMessage(msg, handled);
}

void TXMsgWindow::ActionExecuteRelay(plat::TBasicAction* action, bool& handled) {
  if (OnActionExecute) OnActionExecute(action, handled);
}

void TXMsgWindow::ActionUpdateRelay(plat::TBasicAction* action, bool& handled) {
  if (OnActionUpdate) OnActionUpdate(action, handled);
}

void TXMsgWindow::ActivateRelay(plat::TObject* sender) {
  if (OnActivate) OnActivate(sender);
}

void TXMsgWindow::DeactivateRelay(plat::TObject* sender) {
  if (OnDeactivate) OnDeactivate(sender);
}

void TXMsgWindow::ExceptionRelay(plat::TObject* sender, std::exception_ptr error) {
  try {
    // Rethrowing is how the stored exception's type is tested; `error` must not be null. Anything
    // but an abort falls through to the event with the same pointer.
    std::rethrow_exception(error);
  } catch (const plat::EAbort&) {
    return;
  } catch (...) {
  }
  if (OnException) OnException(sender, error);
}

bool TXMsgWindow::HelpRelay(uint16_t command, intptr_t data, bool& call_help) {
  return OnHelp && OnHelp(command, data, call_help);
}

void TXMsgWindow::HintRelay(plat::TObject* sender) {
  if (OnHint)
    OnHint(sender);
  else if (const auto& f = XPulse::App::ApplicationHooks().HintAction)
    f();
}

void TXMsgWindow::IdleRelay(plat::TObject* sender, bool& done) {
  if (OnIdle) OnIdle(sender, done);
}

void TXMsgWindow::MinimizeRelay(plat::TObject* sender) {
  if (OnMinimize) OnMinimize(sender);
}

void TXMsgWindow::RestoreRelay(plat::TObject* sender) {
  if (OnRestore) OnRestore(sender);
}

void TXMsgWindow::ShowHintRelay(std::string& hint_str, bool& can_show, plat::THintInfo& info) {
  if (OnShowHint) OnShowHint(hint_str, can_show, info);
}

void TXMsgWindow::ShortCutRelay(plat::TWMKey& msg, bool& handled) {
  if (OnShortCut) OnShortCut(msg, handled);
}

void TXMsgWindow::SettingChangeRelay(plat::TObject* sender, int32_t flag,
                                     const std::string& section, plat::LRESULT& result) {
  if (OnSettingChange) OnSettingChange(sender, flag, section, result);
}

void TXMsgWindow::ModalBeginRelay(plat::TObject* sender) {
  if (OnModalBegin) OnModalBegin(sender);
}

void TXMsgWindow::ModalEndRelay(plat::TObject* sender) {
  if (OnModalEnd) OnModalEnd(sender);
}

// ---- Timers

void TXStartComponentTimer::Construct() {
  TXStartTimer::Construct();
  // Fired is empty: it only gives the timer an event, and the work is done in the Timer override.
  SetOnTimer(plat::TNotifyEvent::Of<&TXStartComponentTimer::Fired>(this));
}

void TXStartComponentTimer::Timer() {
  // Disabled first, so a handler that runs its own message loop cannot make the timer fire again.
  // Free comes last, as no member may be touched after it.
  SetEnabled(false);
  TimerHandler();
  Free();
}

void TXIntCommandTimer::SetGuard(plat::TComponent* guard) {
  guard_ = guard;
  // Asks the guard to report its destruction, which arrives in Notification; a null guard means
  // the call is never dropped.
  if (guard_) guard_->FreeNotification(this);
}

void TXIntCommandTimer::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove && component == guard_) {
    guard_ = nullptr;
    // The timer itself stays: it still fires, finds no method and frees itself.
    Method = {};
  }
  TXStartComponentTimer::Notification(component, operation);
}

void TXIntCommandTimer::TimerHandler() {
  TXIntCommandEvent method = Method;
  if (guard_) {
    // The guard is let go before the call because the method may destroy it, as when a command
    // closes a dialog; the running timer then needs no notice of it.
    guard_->RemoveFreeNotification(this);
    guard_ = nullptr;
  }
  if (method) method(nullptr, Monitor, Hit, HitName, Command, Args);
}

TXIntCommandTimer* StartIntCommandTimer(uint32_t milliseconds, int32_t Monitor, TXHitType Hit,
                                        TXIntCommandEvent method, const std::string& HitName,
                                        int32_t Command, const std::string& Args,
                                        plat::TComponent* guard) {
  // Owned by the common timer owner, not by the guard. The returned pointer is good only until the
  // timer has fired.
  auto* t = plat::New<TXIntCommandTimer>(&XCore::Timers::TimerOwner());
  // Kept disabled until every field, the guard and the interval are set, so it cannot fire half
  // filled.
  t->SetEnabled(false);
  t->Method = method;
  t->Monitor = Monitor;
  t->Hit = Hit;
  t->HitName = HitName;
  t->Command = Command;
  t->Args = Args;
  t->SetGuard(guard);
  t->SetInterval(milliseconds);
  t->SetEnabled(true);
  return t;
}

}  // namespace XEngine
