#include "core/start_timer.h"

namespace XCore::Timers {

namespace {

// The owner of the timers RunAfterDelay makes, standing in for the platform
// application object.
plat::TComponent* g_owner = nullptr;

}  // namespace

plat::TComponent& TimerOwner() {
  if (!g_owner) g_owner = plat::New<plat::TComponent>();
  return *g_owner;
}

TXStartTimer* RunAfterDelay(uint32_t milliseconds, plat::TNotifyEvent method) {
  auto* t = plat::New<TXStartTimer>(&TimerOwner());
  t->SetEnabled(false);
  t->SetInterval(milliseconds);
  t->SetOnTimer(method);
  t->SetEnabled(true);
  return t;
}

void FinalizeUnit() { plat::FreeAndNil(g_owner); }

int PendingStartTimers() { return g_owner ? g_owner->ComponentCount() : 0; }

}  // namespace XCore::Timers

void TXStartTimer::Timer() {
  SetEnabled(false);
  plat::TTimer::Timer();
  Free();
}
