#include "recovery/announce_pacer.h"

#include <gtest/gtest.h>

namespace {

using Clock = TXAnnouncePacer::Clock;

// A main thread that delivers `per_step` files each time the scan sleeps.
struct Deliveries {
  int64_t waiting = 0;
  int64_t per_step = 0;
  int sleeps = 0;
  bool stop = false;
  TXAnnouncePacer Pacer() {
    return TXAnnouncePacer([this] { return waiting; }, [this] { return stop; },
                           [this](Clock::duration) {
                             ++sleeps;
                             waiting -= std::min(waiting, per_step);
                           });
  }
};

TEST(AnnouncePacer, WaitsWhileTooManyFilesAwaitDeliveryAndNotForAMainThreadThatNeverDelivers) {
  Deliveries few{TXAnnouncePacer::kAhead, 10};
  few.Pacer().Announced();
  EXPECT_EQ(few.sleeps, 0);

  // Down to none, a step at a time, and a step more for the main loop.
  Deliveries many{100, 10};
  TXAnnouncePacer pacer = many.Pacer();
  pacer.Announced();
  EXPECT_EQ(many.waiting, 0);
  EXPECT_EQ(many.sleeps, 11);

  Deliveries none{100, 0};
  TXAnnouncePacer patient = none.Pacer();
  patient.Announced();
  EXPECT_TRUE(patient.GaveUp());
  EXPECT_EQ(none.sleeps, TXAnnouncePacer::kPatience / TXAnnouncePacer::kStep);
  ++none.waiting;
  patient.Announced();  // not waited for again
  EXPECT_EQ(none.sleeps, TXAnnouncePacer::kPatience / TXAnnouncePacer::kStep);
  // Until it delivers again.
  none.waiting -= 5;
  none.per_step = 10;
  patient.Announced();
  EXPECT_FALSE(patient.GaveUp());
  EXPECT_EQ(none.waiting, 0);

  Deliveries ending{100, 0, 0, true};
  TXAnnouncePacer stopping = ending.Pacer();
  stopping.Announced();
  EXPECT_EQ(ending.sleeps, 0);
  EXPECT_FALSE(stopping.GaveUp());
}

}  // namespace
