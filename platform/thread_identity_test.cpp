/*
 * Checks that UsableCores follows the calling thread's affinity, by narrowing a helper thread to
 * one processor.
 */
#include "platform/thread_identity.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

// A thread held to one processor counts one; the others keep their own set.
TEST(ThreadIdentity, UsableCoresFollowTheAffinity) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  const unsigned all = static_cast<unsigned>(CPU_COUNT(&set));
  EXPECT_EQ(plat::UsableCores(), all);
  // Processor 0 may lie outside the set, so the first allowed one is looked up.
  int first = 0;
  while (!CPU_ISSET(first, &set)) ++first;
  bool changed = false;
  unsigned held = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    changed = ::sched_setaffinity(0, sizeof one, &one) == 0;
    if (changed) held = plat::UsableCores();
  }).join();
  // Asked after the join: the helper's narrowing must not reach this thread.
  EXPECT_EQ(plat::UsableCores(), all);
  if (!changed) GTEST_SKIP() << "this machine lets no thread change its affinity";
  EXPECT_EQ(held, 1u);
}

}  // namespace
