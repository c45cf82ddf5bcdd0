// Shows what the main thread spends while it waits for a work thread: the
// thread sleeps for a given time while a timer of the main thread is due,
// and the program prints the wait's CPU time and how often it woke.
// Usage: thread_wait [MILLISECONDS] (default 500).
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "platform/message_queue.h"
#include "platform/thread.h"

namespace {

class Sleeper : public plat::TThread {
 public:
  explicit Sleeper(int ms) : plat::TThread(true), ms_(ms) {}

 protected:
  void Execute() override { std::this_thread::sleep_for(std::chrono::milliseconds(ms_)); }

 private:
  int ms_;
};

void Measure(const char* label, int ms, bool timer_due) {
  uintptr_t timer = 0;
  if (timer_due) {
    timer = plat::SetThreadTimer(1, [](uintptr_t) {});
    while (plat::MillisecondsToNextTimer() != 0) std::this_thread::yield();
  }
  auto* t = plat::New<Sleeper>(ms);
  const uint64_t wakes = plat::WaitWakeUps();
  const std::clock_t cpu = std::clock();
  const auto wall = std::chrono::steady_clock::now();
  t->Start();
  t->WaitFor();
  const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  const double wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
  std::printf("%-22s wall %7.1f ms  cpu %7.1f ms  wake-ups %llu\n", label, wall_ms, cpu_ms,
              static_cast<unsigned long long>(plat::WaitWakeUps() - wakes));
  t->Free();
  if (timer) plat::KillTimer(0, timer);
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::stoi(argv[1]) : 500;
  Measure("WaitFor, no timer", ms, false);
  Measure("WaitFor, a timer due", ms, true);
  return 0;
}
