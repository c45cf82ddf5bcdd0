/*
 * Tells which thread is running, which is the main one and how many processors the caller may use,
 * by asking the kernel.
 */
#include "platform/thread_identity.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace plat {

namespace {
std::atomic<TThreadID> g_main_thread{0};

// Static initialization runs on the main thread.
const bool g_main_thread_set = [] {
  g_main_thread.store(CurrentThreadId());
  return true;
}();
}  // namespace

TThreadID CurrentThreadId() {
  thread_local const TThreadID id = static_cast<TThreadID>(::syscall(SYS_gettid));
  return id;
}

TThreadID MainThreadId() {
  TThreadID id = g_main_thread.load(std::memory_order_relaxed);
  // Zero until static initialization has stored the id; on Linux the main thread's id equals the
  // process id.
  return id ? id : static_cast<TThreadID>(::getpid());
}

void SetMainThreadId(TThreadID id) { g_main_thread.store(id); }

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 means the calling thread, not the whole process.
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace plat
