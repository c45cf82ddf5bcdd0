/*
 * Turns the WM_TIMER messages of its own window into calls of the OnTimer handler; a changed
 * property goes through Update, which sets timer 1 anew.
 */
#include "platform/timer.h"

namespace plat {

void TTimer::Construct() {
  TComponent::Construct();
  wnd_ = AllocateHWnd(TWndMethod::Of<&TTimer::WndProc>(this));
}

TTimer::~TTimer() {
  if (wnd_) {
    KillTimer(wnd_, 1);
    DeallocateHWnd(wnd_);
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(uint32_t interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent event) {
  on_timer_ = event;
  Update();
}

void TTimer::Update() {
  if (!wnd_) return;
  // Killing first lets a change begin a full new interval; a disabled timer, an interval of 0 or a
  // missing handler leaves it stopped.
  KillTimer(wnd_, 1);
  if (enabled_ && interval_ != 0 && on_timer_) SetTimer(wnd_, 1, interval_);
}

void TTimer::Timer() {
  if (on_timer_) on_timer_(this);
}

void TTimer::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER)
    Timer();
  else
    msg.Result = DefWindowProc(wnd_, msg.Msg, msg.WParam, msg.LParam);
}

}  // namespace plat
