#include "recovery/announce_pacer.h"

#include <thread>
#include <utility>

TXAnnouncePacer::TXAnnouncePacer(std::function<int64_t()> behind, std::function<bool()> stopped,
                                 std::function<void(Clock::duration)> sleep)
    : behind_(std::move(behind)), stopped_(std::move(stopped)), sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](Clock::duration d) { std::this_thread::sleep_for(d); };
}

void TXAnnouncePacer::Announced() {
  if (!behind_) return;
  int64_t waiting = behind_();
  if (gave_up_) {
    if (waiting >= gave_up_at_) return;
    gave_up_ = false;  // it delivers again
  }
  if (waiting <= kAhead) return;
  // Until every file is delivered, and a step more: the main loop's timers
  // and paint come after what is posted, so it needs a moment with nothing.
  Clock::duration idle{};
  while (waiting > 0 && !(stopped_ && stopped_())) {
    sleep_(kStep);
    const int64_t now = behind_();
    if (now < waiting) {
      idle = {};
    } else if ((idle += kStep) >= kPatience) {
      gave_up_ = true;
      gave_up_at_ = now;
      return;
    }
    waiting = now;
  }
  if (!(stopped_ && stopped_())) sleep_(kStep);
}
