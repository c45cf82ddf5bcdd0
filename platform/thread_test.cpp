/*
 * Follows threads from start to release: where their code and callbacks run, how exceptions and
 * self-freeing end, and how shut-down cancels calls into the main thread. Each test gives a Worker
 * a body and waits for it from the main thread, while the fixture empties the message queue around
 * every test.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_queue.h"

namespace {

using namespace plat;

// Execute runs body if there is one. Creating the thread suspended leaves time to set the fields
// before Start.
class Worker : public TThread {
 public:
  using TThread::TThread;
  std::atomic<TThreadID> ran_on{0};
  // Written by OnEnd on the main thread, so it needs no atomic.
  TThreadID terminated_on = 0;
  std::function<void(Worker&)> body;
  bool* freed = nullptr;
  ~Worker() override {
    if (freed) *freed = true;
  }
  void OnEnd(TObject*) { terminated_on = CurrentThreadId(); }
  using TThread::Terminated;

 protected:
  void Execute() override {
    ran_on = CurrentThreadId();
    if (body) body(*this);
  }
};

class Thread : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessMessages();
    ResetLoop();
  }
  void TearDown() override {
    // Joined before the queue is emptied, since a thread still running could post further calls.
    JoinAllThreads();
    ReopenSentCalls(MainThreadId());
    ProcessMessages();
    ResetLoop();
  }
};

TEST_F(Thread, ExecuteRunsOnItsOwnThreadAndOnTerminateOnTheMainThread) {
  auto* w = New<Worker>(true);
  w->OnTerminate = TNotifyEvent::Of<&Worker::OnEnd>(w);
  w->Start();
  w->WaitFor();
  EXPECT_NE(w->ran_on.load(), MainThreadId());
  EXPECT_EQ(w->terminated_on, MainThreadId());
  w->Free();
  EXPECT_EQ(LiveThreadCount(), 0);
}

TEST_F(Thread, SynchronizeRunsOnTheMainThreadAndWaits) {
  std::vector<TThreadID> where;
  auto* w = New<Worker>(true);
  w->body = [&](Worker&) {
    EXPECT_TRUE(TThread::Synchronize([&] { where.push_back(CurrentThreadId()); }));
    where.push_back(CurrentThreadId());
  };
  w->Start();
  w->WaitFor();
  // The vector needs no lock: Synchronize returns only after its call has run, so the two
  // additions never overlap.
  ASSERT_EQ(where.size(), 2u);
  EXPECT_EQ(where[0], MainThreadId());
  EXPECT_NE(where[1], MainThreadId());
  w->Free();
}

TEST_F(Thread, ExceptionsOfExecuteStopAtTheThreadsBoundary) {
  auto* w = New<Worker>(true);
  w->body = [](Worker&) { throw std::runtime_error("read failed"); };
  w->Start();
  w->WaitFor();
  EXPECT_TRUE(w->FatalException());
  w->Free();
}

TEST_F(Thread, AThreadThatFreesItselfIsJoinedAndFreedByTheMainLoop) {
  bool freed = false;
  auto* w = New<Worker>(true);
  w->freed = &freed;
  w->FreeOnTerminate = true;
  w->Start();
  // The object is freed by a call posted to this loop, so w must not be used afterwards; the flag
  // outlives it on the test's stack.
  RunMessageLoopUntil([&] { return freed; });
  EXPECT_EQ(LiveThreadCount(), 0);
}

TEST_F(Thread, FreeingARunningThreadTerminatesAndJoinsIt) {
  auto* w = New<Worker>(false);
  w->body = [](Worker& self) {
    while (!self.Terminated()) std::this_thread::yield();
  };
  while (!w->ran_on) std::this_thread::yield();
  w->Free();
  EXPECT_EQ(LiveThreadCount(), 0);
}

TEST_F(Thread, ShutdownCancelsACallIntoTheMainThreadAndJoinsEveryThread) {
  bool freed = false;
  std::atomic<int> answer{0};
  auto* w = New<Worker>(true);
  w->freed = &freed;
  w->FreeOnTerminate = true;
  // 1 means the call ran and 2 that it was cancelled; 0 remains if the body never got this far.
  w->body = [&](Worker&) { answer = TThread::Synchronize([] {}) ? 1 : 2; };
  w->Start();
  while (!w->ran_on) std::this_thread::yield();
  // The wait above matters: terminated before Execute, the thread would skip its body and leave
  // answer at 0.
  JoinAllThreads();  // the main loop never ran
  EXPECT_EQ(answer, 2);
  EXPECT_TRUE(freed);
  EXPECT_EQ(LiveThreadCount(), 0);
}

TEST_F(Thread, TheMainThreadSleepsWhileItWaitsForAThreadAndATimerIsDue) {
  // Both ways the main thread waits for work threads; the due timer is the
  // loop's business and must not turn either wait into a spin.
  struct Case {
    const char* name;
    void (*wait)(Worker* w);
  };
  const Case cases[] = {
      {"WaitFor",
       [](Worker* w) {
         w->WaitFor();
         w->Free();
       }},
      {"JoinAllThreads", [](Worker*) { JoinAllThreads(); }},
  };
  constexpr int kCalls = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The timer is let run out before the worker starts, so each wait begins with it already due.
    const uintptr_t timer = SetThreadTimer(1, [](uintptr_t) {});
    while (MillisecondsToNextTimer() != 0) std::this_thread::yield();
    auto* w = New<Worker>(true);
    // The WaitFor case frees the worker itself; freeing on termination as well would release it
    // twice.
    w->FreeOnTerminate = std::string(c.name) == "JoinAllThreads";
    w->body = [](Worker&) {
      for (int i = 0; i < kCalls; ++i) {
        // Twenty sleeps of 2 ms keep the main thread waiting long enough for a spin to show
        // against the limit of 3 * 20 + 10 = 70.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        TThread::Synchronize([] {});
      }
    };
    w->Start();
    while (!w->ran_on) std::this_thread::yield();  // past the check of Terminated
    const uint64_t before = WaitWakeUps();
    c.wait(w);
    const uint64_t wake_ups = WaitWakeUps() - before;
    KillTimer(0, timer);
    ReopenSentCalls(MainThreadId());
    // A few per call of the thread and for its end; a spin makes thousands.
    EXPECT_LE(wake_ups, uint64_t{3 * kCalls + 10});
    EXPECT_EQ(LiveThreadCount(), 0);
  }
}

}  // namespace
