/*
 * Blocks SIGTERM, SIGINT and SIGHUP and hands them to a waiting thread, which posts the first to
 * the main thread as a call and exits the process on the second.
 */
#include "platform/end_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/message_queue.h"

namespace plat {

struct TEndSignals::TState {
  std::function<void()> on_end;
  sigset_t set{};
  sigset_t old{};
  std::atomic<bool> stopping{false};
  std::thread waiter;

  void Wait() {
    for (int received = 0;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      if (stopping) return;
      // A second Ctrl+C (SIGINT, 2) exits with 130, running no destructors.
      if (++received > 1) _exit(128 + sig);
      PostCall(MainThreadId(), on_end);
    }
  }
};

TEndSignals::TEndSignals(std::function<void()> on_end) : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  s.on_end = std::move(on_end);
  sigemptyset(&s.set);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&s.set, sig);
  pthread_sigmask(SIG_BLOCK, &s.set, &s.old);
  s.waiter = std::thread([&s] { s.Wait(); });
}

TEndSignals::~TEndSignals() {
  TState& s = *state_;
  s.stopping = true;
  // This only wakes sigwait; stopping, already set, makes the waiter return.
  pthread_kill(s.waiter.native_handle(), SIGTERM);
  s.waiter.join();
  pthread_sigmask(SIG_SETMASK, &s.old, nullptr);
}

}  // namespace plat
