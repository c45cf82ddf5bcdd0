// The class library's timer component: OnTimer runs on the creating thread's
// loop every Interval milliseconds while Enabled.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/message_queue.h"
#include "platform/method.h"

namespace plat {

class TTimer : public TComponent {
  PLAT_CLASS(TTimer, TComponent)

 public:
  TTimer() = default;
  explicit TTimer(TComponent* owner) : TComponent(owner) {}
  void Construct() override;
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t interval);
  TNotifyEvent OnTimer() const { return on_timer_; }
  void SetOnTimer(TNotifyEvent event);

 protected:
  // Calls OnTimer.
  virtual void Timer();

 private:
  void Update();
  void WndProc(TMessage& msg);

  bool enabled_ = true;
  uint32_t interval_ = 1000;
  TNotifyEvent on_timer_;
  HWND wnd_ = 0;
};

}  // namespace plat
