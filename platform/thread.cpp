#include "platform/thread.h"

#include <pthread.h>

#include <map>
#include <vector>

#include "platform/message_queue.h"

namespace plat {

namespace {

// Started threads by serial number: the main thread's reaping finds a thread
// by number, so that a late reap of one already joined does nothing.
struct ThreadRegistry {
  std::mutex m;
  std::map<uint64_t, TThread*> live;
  uint64_t next = 1;
};

ThreadRegistry& Threads() {
  static ThreadRegistry* r = new ThreadRegistry;
  return *r;
}

TThread* Take(uint64_t serial) {
  ThreadRegistry& r = Threads();
  std::lock_guard hold(r.m);
  auto it = r.live.find(serial);
  if (it == r.live.end()) return nullptr;
  TThread* t = it->second;
  r.live.erase(it);
  return t;
}

}  // namespace

TThread::TThread(bool create_suspended) : suspended_(create_suspended) {}

TThread::~TThread() {
  // A thread freed without Free: still never left running.
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
    Join();
  }
  Take(serial_);
}

void TThread::AfterConstruction() {
  TObject::AfterConstruction();
  if (!suspended_) Start();
}

void TThread::BeforeDestruction() {
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
    Join();
  }
  TObject::BeforeDestruction();
}

void TThread::Start() {
  if (started_) return;
  started_ = true;
  {
    ThreadRegistry& r = Threads();
    std::lock_guard hold(r.m);
    serial_ = r.next++;
    r.live[serial_] = this;
  }
  thread_ = std::thread([this] { Run(); });
}

void TThread::Terminate() {
  terminated_.store(true, std::memory_order_release);
  TerminatedSet();
}

void TThread::Run() {
  thread_id_.store(CurrentThreadId(), std::memory_order_release);
  // Named for its class, so that a debugger, top or a test can tell the
  // work threads apart (the system keeps 15 characters).
  pthread_setname_np(pthread_self(), ClassName().substr(0, 15).c_str());
  try {
    if (!Terminated()) Execute();
  } catch (...) {
    fatal_ = std::current_exception();
  }
  try {
    Synchronize([this] { DoTerminate(); });
  } catch (...) {
    if (!fatal_) fatal_ = std::current_exception();
  }
  const bool free_self = FreeOnTerminate;
  const uint64_t serial = serial_;
  {
    std::lock_guard hold(m_);
    finished_.store(true, std::memory_order_release);
  }
  cv_.notify_all();
  WakeThread(MainThreadId());
  // Nothing of the object is touched after this: the main thread may free it.
  if (free_self)
    PostCall(MainThreadId(), [serial] {
      if (TThread* t = Take(serial)) {
        t->Join();
        t->Free();
      }
    });
}

int TThread::WaitFor() {
  if (!started_) return return_value_;
  if (IsMainThread()) {
    // Only the calls of work threads run here; a due timer waits for the
    // loop, and must not end every wait at once.
    while (!Finished()) {
      CheckSynchronize();
      if (!Finished()) WaitMessageIgnoringTimers(-1);
    }
  } else {
    std::unique_lock l(m_);
    cv_.wait(l, [this] { return Finished(); });
  }
  return return_value_;
}

void TThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TThread::DoTerminate() {
  if (OnTerminate) OnTerminate(this);
}

bool TThread::Synchronize(const std::function<void()>& call) {
  return SendCall(MainThreadId(), call);
}

void TThread::Queue(std::function<void()> call) { PostCall(MainThreadId(), std::move(call)); }

void JoinAllThreads() {
  // Threads waiting on the main thread are let go while they are joined;
  // the main thread takes calls again afterwards, or every later thread's
  // end (which it announces through a call) would be lost.
  CancelSentCalls(MainThreadId());
  for (;;) {
    std::vector<std::pair<uint64_t, TThread*>> all;
    {
      ThreadRegistry& r = Threads();
      std::lock_guard hold(r.m);
      all.assign(r.live.begin(), r.live.end());
    }
    if (all.empty()) {
      ReopenSentCalls(MainThreadId());
      return;
    }
    for (auto& [serial, t] : all) t->Terminate();
    for (auto& [serial, t] : all) {
      if (!Take(serial)) continue;
      t->WaitFor();
      t->Join();
      if (t->FreeOnTerminate) t->Free();
    }
  }
}

int LiveThreadCount() {
  ThreadRegistry& r = Threads();
  std::lock_guard hold(r.m);
  return static_cast<int>(r.live.size());
}

}  // namespace plat
