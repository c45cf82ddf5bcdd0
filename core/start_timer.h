// One-shot timers: run a method once after a delay on the main thread's loop,
// then free themselves. The installer starts its engine this way.
#pragma once

#include <cstdint>

#include "platform/timer.h"

class TXStartTimer : public plat::TTimer {
  PLAT_CLASS(TXStartTimer, plat::TTimer)

 public:
  TXStartTimer() = default;
  explicit TXStartTimer(plat::TComponent* owner) : plat::TTimer(owner) {}

 protected:
  // Disables itself, runs the event once and frees itself.
  void Timer() override;
};

namespace XCore::Timers {

// A TXStartTimer with that interval and event, enabled at once. Timers that
// have not fired when the program ends are freed with the unit.
TXStartTimer* RunAfterDelay(uint32_t milliseconds, plat::TNotifyEvent method);
// The component that owns the start timers (standing in for the platform's
// application object).
plat::TComponent& TimerOwner();
// How many such timers wait.
int PendingStartTimers();
// Unit shut-down: frees the timers still waiting.
void FinalizeUnit();

}  // namespace XCore::Timers
