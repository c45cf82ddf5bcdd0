// The platform's thread class: a work thread runs Execute; its end is
// announced on the main thread; calls into the main thread wait in a way that
// shut-down can cancel. Threads are joined, never detached: one that frees
// itself is joined and freed on the main thread, and JoinAllThreads joins
// whatever still runs before the program frees what the threads use.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/method.h"
#include "platform/object.h"
#include "platform/thread_identity.h"

namespace plat {

class TThread : public TObject {
  PLAT_CLASS(TThread, TObject)

 public:
  explicit TThread(bool create_suspended = false);
  ~TThread() override;

  // Starts the thread unless it was created suspended.
  void AfterConstruction() override;
  // Asks a running thread to end and waits for it.
  void BeforeDestruction() override;

  void Start();
  // Sets Terminated; Execute is expected to poll it.
  void Terminate();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  // The flag Terminate sets, for a wait outside the thread's own loop that
  // must end with it.
  const std::atomic<bool>& TerminatedFlag() const { return terminated_; }
  // Waits until Execute has ended and OnTerminate has run (or was cancelled);
  // on the main thread it runs the calls work threads make into it meanwhile.
  // Answers ReturnValue.
  int WaitFor();
  bool Started() const { return started_; }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  TThreadID ThreadID() const { return thread_id_.load(std::memory_order_acquire); }

  // When set before the thread ends, the main thread joins and frees the
  // object after OnTerminate.
  bool FreeOnTerminate = false;
  // Runs on the main thread after Execute.
  TNotifyEvent OnTerminate;

  int ReturnValue() const { return return_value_; }
  // What Execute raised, if anything (the thread's boundary catches it).
  std::exception_ptr FatalException() const { return fatal_; }

  // Runs `call` on the main thread and waits for it (at once when called
  // there). False when shut-down cancelled it; an exception from the call
  // passes to the caller.
  static bool Synchronize(const std::function<void()>& call);
  // Runs `call` on the main thread later, without waiting.
  static void Queue(std::function<void()> call);

 protected:
  virtual void Execute() = 0;
  // Calls OnTerminate; runs on the main thread.
  virtual void DoTerminate();
  // Runs on the thread that called Terminate.
  virtual void TerminatedSet() {}
  void SetReturnValue(int value) { return_value_ = value; }

 private:
  friend void JoinAllThreads();
  void Run();
  void Join();

  bool suspended_;
  bool started_ = false;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<TThreadID> thread_id_{0};
  int return_value_ = 0;
  std::exception_ptr fatal_;
  uint64_t serial_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;
};

// Program shut-down, on the main thread, before finalization: cancels the
// calls work threads wait for on the main thread, terminates every thread
// still alive, joins them, and frees those that free themselves.
void JoinAllThreads();
// How many thread objects are alive (started and not yet joined and freed).
int LiveThreadCount();

}  // namespace plat
