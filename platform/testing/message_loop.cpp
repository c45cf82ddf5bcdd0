/*
 * Runs the message loop until the condition holds or a 30-second timer sets a flag.
 */
#include "platform/testing/message_loop.h"

#include "platform/message_queue.h"

namespace plat::test {

bool RunLoopUntil(const std::function<bool()>& done) {
  bool gave_up = false;
  const uintptr_t guard = SetThreadTimer(
      30000, [&](uintptr_t) { gave_up = true; }, true);
  RunMessageLoopUntil([&] { return done() || gave_up; });
  KillTimer(0, guard);
  // Asked again, so a condition met just as time ran out still counts.
  return done();
}

}  // namespace plat::test
