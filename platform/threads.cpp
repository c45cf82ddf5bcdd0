/*
 * Gives each thread its kernel thread id, cached per thread, and remembers which id belongs to the
 * main thread.
 */
#include "platform/threads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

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
  // Zero means no id is stored yet; on Linux the main thread's id equals the process id.
  return id ? id : static_cast<TThreadID>(::getpid());
}

void SetMainThreadId(TThreadID id) { g_main_thread.store(id); }

}  // namespace plat
