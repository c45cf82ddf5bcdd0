/*
 * Runs timers on the message loop and counts their events: start timers fire once and leave their
 * owner, a plain timer repeats until disabled.
 */
#include "core/start_timer.h"

#include <gtest/gtest.h>

#include "platform/message_queue.h"

namespace {

struct Counter : plat::TObject {
  int fired = 0;
  plat::TObject* sender = nullptr;
  void Fire(plat::TObject* s) {
    ++fired;
    sender = s;
  }
};

TEST(StartTimer, RunsItsMethodOnceAndFreesItself) {
  // Handles messages still waiting, so they do not mix with this test's events.
  plat::ProcessMessages();
  Counter c;
  XCore::Timers::RunAfterDelay(1, plat::TNotifyEvent::Of<&Counter::Fire>(&c));
  XCore::Timers::RunAfterDelay(2, plat::TNotifyEvent::Of<&Counter::Fire>(&c));
  EXPECT_EQ(XCore::Timers::PendingStartTimers(), 2);
  plat::RunMessageLoopUntil([&] { return c.fired == 2; });
  EXPECT_EQ(XCore::Timers::PendingStartTimers(), 0);
  EXPECT_EQ(plat::MillisecondsToNextTimer(), -1);
  // The sender is a timer that has freed itself by now, so the pointer is only compared, not
  // followed.
  EXPECT_NE(c.sender, nullptr);
}

TEST(StartTimer, APlainTimerRepeatsWhileEnabled) {
  plat::ProcessMessages();
  Counter c;
  auto t = plat::MakeOwned<plat::TTimer>();
  t->SetInterval(1);
  t->SetOnTimer(plat::TNotifyEvent::Of<&Counter::Fire>(&c));
  plat::RunMessageLoopUntil([&] { return c.fired == 3; });
  t->SetEnabled(false);
  EXPECT_EQ(plat::MillisecondsToNextTimer(), -1);
}

}  // namespace
