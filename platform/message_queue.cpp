#include "platform/message_queue.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/window_sharing.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// A call that one thread asks another to run: a sent window message, or a
// sent or posted closure.
struct SentItem {
  enum State { kPending, kRunning, kDone, kCancelled };
  std::function<void()> call;
  State state = kPending;
  std::exception_ptr error;
  TThreadID sender = 0;  // 0: nobody waits (a posted call)
  uint64_t stamp = 0;    // when it arrived (Queue::next_stamp)
};
using SentPtr = std::shared_ptr<SentItem>;

struct Timer {
  HWND wnd = 0;
  uintptr_t id = 0;
  uint32_t interval = 0;
  Clock::time_point due;
  bool one_shot = false;
  bool fired = false;  // a one-shot thread timer handed out, not dispatched yet
  TTimerProc proc;
};

// A posted message and when it arrived.
struct Posted {
  TMsg msg;
  uint64_t stamp = 0;
};

// Stamps order everything that arrives in one queue, so that a call of the
// loop can take what was there when it began and leave the rest for later.
inline constexpr uint64_t kAnyStamp = UINT64_MAX;

struct Queue {
  TThreadID tid = 0;
  std::condition_variable cv;
  uint64_t changes = 0;  // bumped by everything that arrives
  uint64_t seen = 0;     // `changes` at the last WaitMessage
  uint64_t wake_ups = 0;
  uint64_t next_stamp = 1;
  std::deque<Posted> posted;
  std::deque<SentPtr> sends;  // window messages: run by any peek
  std::deque<SentPtr> calls;  // closures: run by the loop
  std::vector<Timer> timers;
  uintptr_t next_thread_timer = 1;
  bool quit = false;
  int quit_code = 0;
  uint64_t quit_stamp = 0;  // the quit comes after what was posted before it
  bool refuse_calls = false;
  std::function<void()> waker;
  // Owner-thread state of its loop.
  bool loop_ended = false;
  int loop_code = 0;
};

struct Window {
  TThreadID tid = 0;
  TWndMethod proc;
  std::string class_name;
  std::string text;
};

struct State {
  std::mutex m;
  std::map<HWND, Window> windows;
  std::map<TThreadID, Queue*> queues;
  HWND next_handle = 0x10000;
  std::map<std::string, UINT> registered;  // by lower-case name
  std::set<UINT> used_ids;
  TMessageHandler handler;
  std::vector<TQuitHandler> quit_handlers;
  TLoopExceptionHandler exception_handler;
  std::function<bool(int32_t)> loop_wait;  // the main thread's GUI wait
  std::function<bool()> idle;              // the main thread's idle moment
};

// Whether the main thread handled anything since its last idle moment; only
// the main thread touches it.
bool main_busy = false;

// Never freed: threads may post while static objects are being destroyed.
State& S() {
  static State* s = new State;
  return *s;
}

void Bump(Queue& q) {
  ++q.changes;
  q.cv.notify_all();
  if (q.waker) q.waker();
}

// Under the lock.
void SetQuit(Queue& q, int code) {
  if (!q.quit) q.quit_stamp = q.next_stamp++;
  q.quit = true;
  q.quit_code = code;
}

void AddPosted(Queue& q, const TMsg& msg) { q.posted.push_back(Posted{msg, q.next_stamp++}); }

void NotifySender(State& s, const SentItem& item) {
  if (item.sender == 0) return;
  auto it = s.queues.find(item.sender);
  if (it != s.queues.end()) Bump(*it->second);
}

void CancelAll(State& s, std::deque<SentPtr>& items) {
  for (auto& item : items)
    if (item->state == SentItem::kPending) {
      item->state = SentItem::kCancelled;
      NotifySender(s, *item);
    }
  items.clear();
}

// Under the lock: the queue of `tid`, made on demand for the calling thread
// and for the main thread (which may be asked before it first looks).
Queue* FindQueue(State& s, TThreadID tid, bool create) {
  auto it = s.queues.find(tid);
  if (it != s.queues.end()) return it->second;
  if (!create) return nullptr;
  auto* q = new Queue;
  q->tid = tid;
  s.queues[tid] = q;
  return q;
}

void CloseQueue(TThreadID tid) {
  State& s = S();
  std::lock_guard hold(s.m);
  auto it = s.queues.find(tid);
  if (it == s.queues.end()) return;
  Queue* q = it->second;
  s.queues.erase(it);
  for (auto w = s.windows.begin(); w != s.windows.end();)
    w = w->second.tid == tid ? s.windows.erase(w) : std::next(w);
  CancelAll(s, q->sends);
  CancelAll(s, q->calls);
  delete q;
}

// Closes the thread's queue when the thread ends, cancelling what others
// still wait for.
struct QueueHolder {
  TThreadID tid = 0;
  ~QueueHolder() {
    if (tid) CloseQueue(tid);
  }
};
thread_local QueueHolder t_holder;

// Under the lock.
Queue& MyQueueLocked(State& s) {
  const TThreadID me = CurrentThreadId();
  Queue* q = FindQueue(s, me, true);
  t_holder.tid = me;
  return *q;
}

Queue& MyQueue() {
  State& s = S();
  std::lock_guard hold(s.m);
  return MyQueueLocked(s);
}

bool Matches(const TMsg& m, HWND wnd, UINT min, UINT max) {
  if (wnd != 0 && m.hwnd != wnd) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

// Runs one item taken from a queue, outside the lock.
void RunItem(State& s, std::unique_lock<std::mutex>& l, const SentPtr& item) {
  item->state = SentItem::kRunning;
  l.unlock();
  std::exception_ptr error;
  try {
    item->call();
  } catch (...) {
    error = std::current_exception();
  }
  l.lock();
  item->error = error;
  item->state = SentItem::kDone;
  NotifySender(s, *item);
  if (error && item->sender == 0) {
    // A posted call has nobody to report to: the loop's boundary takes it.
    auto handler = s.exception_handler;
    l.unlock();
    if (handler)
      handler(error);
    else
      std::fputs("Unhandled exception in a posted call\n", stderr);
    l.lock();
  }
}

// Runs what other threads sent to the calling thread (and the calls, when
// asked) that arrived before `before`; answers whether any ran.
bool RunIncoming(bool calls_too, uint64_t before = kAnyStamp) {
  State& s = S();
  std::unique_lock l(s.m);
  bool ran = false;
  auto ready = [before](const std::deque<SentPtr>& d) {
    return !d.empty() && d.front()->stamp < before;
  };
  for (;;) {
    Queue& q = MyQueueLocked(s);
    std::deque<SentPtr>* from = ready(q.sends)                  ? &q.sends
                                : (calls_too && ready(q.calls)) ? &q.calls
                                                                : nullptr;
    if (!from) return ran;
    SentPtr item = from->front();
    from->pop_front();
    if (item->state != SentItem::kPending) continue;
    RunItem(s, l, item);
    ran = true;
  }
}

// Queues `item` for `target` and waits for it, running what is sent to the
// waiting thread meanwhile. False on cancel or time-out.
bool SendAndWait(TThreadID target, const SentPtr& item, bool is_call, int64_t timeout_ms) {
  State& s = S();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  std::unique_lock l(s.m);
  Queue* tq = FindQueue(s, target, target == MainThreadId());
  if (!tq || tq->refuse_calls) return false;
  item->sender = CurrentThreadId();
  item->stamp = tq->next_stamp++;
  (is_call ? tq->calls : tq->sends).push_back(item);
  Bump(*tq);
  for (;;) {
    if (item->state == SentItem::kDone) break;
    if (item->state == SentItem::kCancelled) return false;
    Queue& me = MyQueueLocked(s);
    if (!me.sends.empty() || !me.calls.empty()) {
      l.unlock();
      RunIncoming(true);
      l.lock();
      continue;
    }
    const uint64_t seen = me.changes;
    auto changed = [&] { return me.changes != seen; };
    if (timeout_ms < 0) {
      me.cv.wait(l, changed);
    } else if (!me.cv.wait_until(l, deadline, changed)) {
      if (item->state == SentItem::kPending) item->state = SentItem::kCancelled;
      if (item->state != SentItem::kDone) return false;
    }
  }
  if (item->error) {
    auto error = item->error;
    l.unlock();
    std::rethrow_exception(error);
  }
  return true;
}

bool TimerMatches(const Timer& t, HWND wnd, UINT min, UINT max) {
  TMsg m;
  m.hwnd = t.wnd;
  m.message = WM_TIMER;
  return !t.fired && Matches(m, wnd, min, max);
}

void EndLoop(Queue& q, int code) {
  q.loop_ended = true;
  q.loop_code = code;
  if (IsMainThread()) {
    std::vector<TQuitHandler> handlers;
    {
      State& s = S();
      std::lock_guard hold(s.m);
      handlers = s.quit_handlers;
    }
    for (const auto& h : handlers) h(code);
  }
}

void ReportLoopException(std::exception_ptr error) {
  TLoopExceptionHandler handler;
  {
    State& s = S();
    std::lock_guard hold(s.m);
    handler = s.exception_handler;
  }
  if (handler) {
    handler(error);
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    fmt::print(stderr, "Unhandled exception: {}\n", e.what());
  } catch (...) {
    fmt::print(stderr, "Unhandled exception\n");
  }
}

// One message of the loop: the application's handler, then the window.
void Handle(TMsg& m) {
  try {
    bool handled = false;
    if (IsMainThread()) {
      main_busy = true;
      TMessageHandler handler;
      {
        State& s = S();
        std::lock_guard hold(s.m);
        handler = s.handler;
      }
      if (handler) handler(m, handled);
    }
    if (!handled) DispatchMessage(m);
  } catch (...) {
    ReportLoopException(std::current_exception());
  }
}

}  // namespace

// --- Hidden windows

HWND AllocateHWnd(TWndMethod proc, const std::string& class_name) {
  State& s = S();
  std::lock_guard hold(s.m);
  MyQueueLocked(s);
  const HWND h = s.next_handle++;
  s.windows[h] = Window{CurrentThreadId(), proc, class_name, {}};
  return h;
}

void DeallocateHWnd(HWND wnd) {
  State& s = S();
  std::lock_guard hold(s.m);
  auto it = s.windows.find(wnd);
  if (it == s.windows.end()) return;
  if (Queue* q = FindQueue(s, it->second.tid, false)) {
    std::erase_if(q->posted, [&](const Posted& p) { return p.msg.hwnd == wnd; });
    std::erase_if(q->timers, [&](const Timer& t) { return t.wnd == wnd; });
  }
  s.windows.erase(it);
}

bool IsWindow(HWND wnd) {
  State& s = S();
  std::lock_guard hold(s.m);
  return s.windows.count(wnd) != 0;
}

TThreadID GetWindowThreadId(HWND wnd) {
  State& s = S();
  std::lock_guard hold(s.m);
  auto it = s.windows.find(wnd);
  return it == s.windows.end() ? 0 : it->second.tid;
}

void SetWindowText(HWND wnd, const std::string& text) {
  State& s = S();
  std::lock_guard hold(s.m);
  auto it = s.windows.find(wnd);
  if (it == s.windows.end()) return;
  it->second.text = text;
  if (!text.empty()) window_sharing::Publish();
}

std::string GetWindowText(HWND wnd) {
  State& s = S();
  std::lock_guard hold(s.m);
  auto it = s.windows.find(wnd);
  return it == s.windows.end() ? std::string() : it->second.text;
}

HWND window_sharing::FindLocalWindow(const std::string& class_name, const std::string& title) {
  State& s = S();
  std::lock_guard hold(s.m);
  for (const auto& [h, w] : s.windows)
    if ((class_name.empty() || w.class_name == class_name) && (title.empty() || w.text == title))
      return h;
  return 0;
}

HWND FindWindow(const std::string& class_name, const std::string& title) {
  if (HWND h = window_sharing::FindLocalWindow(class_name, title)) return h;
  return window_sharing::FindRemote(class_name, title);
}

std::vector<HWND> FindWindowsOfOthers(const std::string& class_name, const std::string& title) {
  return window_sharing::FindRemoteAll(class_name, title);
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// --- Posting and sending

bool PostMessage(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (window_sharing::IsRemote(wnd)) return window_sharing::PostRemote(wnd, msg, wparam, lparam);
  State& s = S();
  std::lock_guard hold(s.m);
  auto it = s.windows.find(wnd);
  if (it == s.windows.end()) return false;
  Queue* q = FindQueue(s, it->second.tid, false);
  if (!q) return false;
  if (msg == WM_QUIT)
    SetQuit(*q, static_cast<int>(wparam));
  else
    AddPosted(*q, TMsg{wnd, msg, wparam, lparam});
  Bump(*q);
  return true;
}

bool PostThreadMessage(TThreadID thread, UINT msg, WPARAM wparam, LPARAM lparam) {
  State& s = S();
  std::lock_guard hold(s.m);
  Queue* q = FindQueue(s, thread, thread == MainThreadId());
  if (!q) return false;
  if (msg == WM_QUIT)
    SetQuit(*q, static_cast<int>(wparam));
  else
    AddPosted(*q, TMsg{0, msg, wparam, lparam});
  Bump(*q);
  return true;
}

void PostQuitMessage(int exit_code) {
  State& s = S();
  std::lock_guard hold(s.m);
  Queue& q = MyQueueLocked(s);
  SetQuit(q, exit_code);
  Bump(q);
}

namespace {

// The window's procedure run on its own thread; 0 when the window is gone.
LRESULT CallWindow(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  TWndMethod proc;
  {
    State& s = S();
    std::lock_guard hold(s.m);
    auto it = s.windows.find(wnd);
    if (it == s.windows.end() || it->second.tid != CurrentThreadId()) return 0;
    proc = it->second.proc;
  }
  TMessage m{msg, wparam, lparam, 0};
  if (proc) proc(m);
  return m.Result;
}

bool SendTo(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, int64_t timeout_ms, LRESULT* result) {
  if (window_sharing::IsRemote(wnd))
    return window_sharing::SendRemote(wnd, msg, wparam, lparam, timeout_ms, result);
  const TThreadID owner = GetWindowThreadId(wnd);
  if (owner == 0) return false;
  if (owner == CurrentThreadId()) {
    const LRESULT r = CallWindow(wnd, msg, wparam, lparam);
    if (result) *result = r;
    return true;
  }
  auto item = std::make_shared<SentItem>();
  // The answer lives beside the call, so that a sender that gave up after a
  // time-out leaves nothing dangling.
  auto answer = std::make_shared<LRESULT>(0);
  item->call = [wnd, msg, wparam, lparam, answer] {
    *answer = CallWindow(wnd, msg, wparam, lparam);
  };
  if (!SendAndWait(owner, item, false, timeout_ms)) return false;
  if (result) *result = *answer;
  return true;
}

}  // namespace

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT r = 0;
  SendTo(wnd, msg, wparam, lparam, -1, &r);
  return r;
}

bool SendMessageTimeout(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, uint32_t timeout_ms,
                        LRESULT* result) {
  return SendTo(wnd, msg, wparam, lparam, timeout_ms, result);
}

bool SendCall(TThreadID thread, const std::function<void()>& call) {
  if (thread == CurrentThreadId()) {
    call();
    return true;
  }
  auto item = std::make_shared<SentItem>();
  item->call = call;
  return SendAndWait(thread, item, true, -1);
}

bool PostCall(TThreadID thread, std::function<void()> call) {
  State& s = S();
  std::lock_guard hold(s.m);
  Queue* q = FindQueue(s, thread, thread == MainThreadId() || thread == CurrentThreadId());
  if (!q) return false;
  auto item = std::make_shared<SentItem>();
  item->call = std::move(call);
  item->stamp = q->next_stamp++;
  q->calls.push_back(std::move(item));
  Bump(*q);
  return true;
}

bool CheckSynchronize() { return RunIncoming(true); }

void WakeThread(TThreadID thread) {
  State& s = S();
  std::lock_guard hold(s.m);
  if (Queue* q = FindQueue(s, thread, false)) Bump(*q);
}

void CancelSentCalls(TThreadID thread) {
  State& s = S();
  std::lock_guard hold(s.m);
  Queue* q = FindQueue(s, thread, true);
  q->refuse_calls = true;
  CancelAll(s, q->sends);
  // Posted calls stay: nobody waits for them.
  std::deque<SentPtr> keep;
  for (auto& item : q->calls)
    if (item->sender == 0) keep.push_back(item);
  std::deque<SentPtr> waited;
  for (auto& item : q->calls)
    if (item->sender != 0) waited.push_back(item);
  CancelAll(s, waited);
  q->calls = std::move(keep);
}

void ReopenSentCalls(TThreadID thread) {
  State& s = S();
  std::lock_guard hold(s.m);
  if (Queue* q = FindQueue(s, thread, false)) q->refuse_calls = false;
}

// --- Taking messages

namespace {

// PeekMessage, taking only what arrived before `before`: a posted message
// that came later holds back the quit that came after it, but not the timers.
bool TakeMessage(TMsg& msg, HWND wnd, UINT min, UINT max, UINT remove, uint64_t before,
                 bool timers = true) {
  RunIncoming(false, before);
  State& s = S();
  std::lock_guard hold(s.m);
  Queue& q = MyQueueLocked(s);
  bool quit_held = false;
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (q.quit && it->stamp > q.quit_stamp) break;
    if (!Matches(it->msg, wnd, min, max)) continue;
    if (it->stamp >= before) {
      quit_held = true;
      break;
    }
    msg = it->msg;
    if (remove & PM_REMOVE) q.posted.erase(it);
    return true;
  }
  if (q.quit && !quit_held) {
    msg = TMsg{0, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0};
    if (remove & PM_REMOVE) q.quit = false;
    return true;
  }
  if (!timers) return false;
  const auto now = Clock::now();
  Timer* due = nullptr;
  for (auto& t : q.timers)
    if (t.due <= now && TimerMatches(t, wnd, min, max) && (!due || t.due < due->due)) due = &t;
  if (due) {
    msg = TMsg{due->wnd, WM_TIMER, due->id, 0};
    if (remove & PM_REMOVE) {
      if (!due->one_shot) {
        due->due = now + std::chrono::milliseconds(due->interval);
      } else if (due->wnd == 0) {
        due->fired = true;  // its procedure is still needed by DispatchMessage
      } else {
        const uintptr_t id = due->id;
        const HWND w = due->wnd;
        std::erase_if(q.timers, [&](const Timer& t) { return t.wnd == w && t.id == id; });
      }
    }
    return true;
  }
  return false;
}

}  // namespace

bool PeekMessage(TMsg& msg, HWND wnd, UINT min, UINT max, UINT remove) {
  return TakeMessage(msg, wnd, min, max, remove, kAnyStamp);
}

namespace {

// The loop's wait: the GUI's own event loop on the main thread when joined,
// else the queue's.
void LoopWait() {
  std::function<bool(int32_t)> hook;
  if (IsMainThread()) {
    std::function<bool()> idle;
    {
      State& s = S();
      std::lock_guard hold(s.m);
      idle = s.idle;
    }
    if (main_busy && idle) {
      main_busy = false;
      bool may_wait = true;
      try {
        may_wait = idle();
      } catch (...) {
        ReportLoopException(std::current_exception());
      }
      if (!may_wait) {
        main_busy = true;
        return;
      }
    }
    State& s = S();
    std::lock_guard hold(s.m);
    Queue& q = MyQueueLocked(s);
    if (s.loop_wait) {
      if (q.changes != q.seen) {
        q.seen = q.changes;
        return;
      }
      hook = s.loop_wait;
    }
  }
  if (!hook) {
    WaitMessage(-1);
    return;
  }
  if (hook(MillisecondsToNextTimer())) main_busy = true;
}

// A loop's next message. A due timer comes after the window system's own
// input and paint, as it does on the original platform: on the joined main
// thread the GUI's pending events run first, so a loop that timers keep
// busy still repaints and answers the mouse.
bool TakeForLoop(TMsg& msg, HWND wnd, UINT min, UINT max) {
  if (TakeMessage(msg, wnd, min, max, PM_REMOVE, kAnyStamp, false)) return true;
  if (IsMainThread() && MillisecondsToNextTimer() == 0) {
    std::function<bool(int32_t)> hook;
    {
      State& s = S();
      std::lock_guard hold(s.m);
      hook = s.loop_wait;
    }
    if (hook && hook(0)) main_busy = true;
  }
  return TakeMessage(msg, wnd, min, max, PM_REMOVE, kAnyStamp);
}

}  // namespace

bool GetMessage(TMsg& msg, HWND wnd, UINT min, UINT max) {
  for (;;) {
    CheckSynchronize();
    if (TakeForLoop(msg, wnd, min, max)) return msg.message != WM_QUIT;
    LoopWait();
  }
}

LRESULT DispatchMessage(const TMsg& msg) {
  if (msg.hwnd == 0 && msg.message == WM_TIMER) {
    TTimerProc proc;
    {
      State& s = S();
      std::lock_guard hold(s.m);
      Queue& q = MyQueueLocked(s);
      for (auto it = q.timers.begin(); it != q.timers.end(); ++it)
        if (it->wnd == 0 && it->id == msg.wParam) {
          proc = it->proc;
          if (it->fired) q.timers.erase(it);
          break;
        }
    }
    if (proc) proc(msg.wParam);
    return 0;
  }
  if (msg.hwnd == 0) return 0;
  return CallWindow(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

namespace {

bool Wait(int32_t timeout_ms, bool timers) {
  State& s = S();
  std::unique_lock l(s.m);
  Queue& q = MyQueueLocked(s);
  auto deadline = timeout_ms < 0 ? Clock::time_point::max()
                                 : Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timer_due = false;
  if (timers)
    for (const auto& t : q.timers)
      if (!t.fired && t.due < deadline) {
        deadline = t.due;
        timer_due = true;
      }
  auto changed = [&] { return q.changes != q.seen; };
  bool got;
  if (deadline == Clock::time_point::max()) {
    q.cv.wait(l, changed);
    got = true;
  } else {
    got = q.cv.wait_until(l, deadline, changed) || timer_due;
  }
  q.seen = q.changes;
  ++q.wake_ups;
  return got;
}

// The stamp that the calling thread's next arrival will get.
uint64_t NextStamp() {
  State& s = S();
  std::lock_guard hold(s.m);
  return MyQueueLocked(s).next_stamp;
}

}  // namespace

bool WaitMessage(int32_t timeout_ms) { return Wait(timeout_ms, true); }

bool WaitMessageIgnoringTimers(int32_t timeout_ms) { return Wait(timeout_ms, false); }

uint64_t WaitWakeUps() {
  State& s = S();
  std::lock_guard hold(s.m);
  return MyQueueLocked(s).wake_ups;
}

// --- Timers

uintptr_t SetTimer(HWND wnd, uintptr_t id, uint32_t interval_ms, bool one_shot) {
  State& s = S();
  std::lock_guard hold(s.m);
  Queue& q = MyQueueLocked(s);
  std::erase_if(q.timers, [&](const Timer& t) { return t.wnd == wnd && t.id == id; });
  Timer t;
  t.wnd = wnd;
  t.id = id;
  t.interval = std::max<uint32_t>(interval_ms, 1);
  t.due = Clock::now() + std::chrono::milliseconds(t.interval);
  t.one_shot = one_shot;
  q.timers.push_back(std::move(t));
  Bump(q);
  return id;
}

uintptr_t SetThreadTimer(uint32_t interval_ms, TTimerProc proc, bool one_shot) {
  uintptr_t id;
  {
    State& s = S();
    std::lock_guard hold(s.m);
    id = MyQueueLocked(s).next_thread_timer++;
  }
  SetTimer(0, id, interval_ms, one_shot);
  State& s = S();
  std::lock_guard hold(s.m);
  for (auto& t : MyQueueLocked(s).timers)
    if (t.wnd == 0 && t.id == id) t.proc = std::move(proc);
  return id;
}

bool KillTimer(HWND wnd, uintptr_t id) {
  State& s = S();
  std::lock_guard hold(s.m);
  return std::erase_if(MyQueueLocked(s).timers,
                       [&](const Timer& t) { return t.wnd == wnd && t.id == id; }) != 0;
}

int32_t MillisecondsToNextTimer() {
  State& s = S();
  std::lock_guard hold(s.m);
  Queue& q = MyQueueLocked(s);
  const auto now = Clock::now();
  int64_t best = -1;
  for (const auto& t : q.timers) {
    if (t.fired) continue;
    const int64_t ms =
        std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(t.due - now).count());
    if (best < 0 || ms < best) best = ms;
  }
  return static_cast<int32_t>(std::min<int64_t>(best, INT32_MAX));
}

// --- Registered messages

UINT RegisterWindowMessage(const std::string& name) {
  if (name.empty()) return 0;
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  State& s = S();
  {
    std::lock_guard hold(s.m);
    auto it = s.registered.find(key);
    if (it != s.registered.end()) return it->second;
  }
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : key) {
    h ^= c;
    h *= 16777619u;
  }
  const UINT first = 0xC000 + h % 0x4000;
  const UINT shared = window_sharing::SharedMessageId(key, first);
  std::lock_guard hold(s.m);
  auto it = s.registered.find(key);
  if (it != s.registered.end()) return it->second;  // another thread was first
  UINT id = shared;
  if (id == 0) {
    id = first;
    while (s.used_ids.count(id)) id = 0xC000 + (id - 0xC000 + 1) % 0x4000;
  }
  s.used_ids.insert(id);
  s.registered[key] = id;
  return id;
}

// --- The loop

void SetMessageHandler(TMessageHandler handler) {
  State& s = S();
  std::lock_guard hold(s.m);
  s.handler = handler;
}

void AddQuitHandler(TQuitHandler handler) {
  State& s = S();
  std::lock_guard hold(s.m);
  if (std::find(s.quit_handlers.begin(), s.quit_handlers.end(), handler) == s.quit_handlers.end())
    s.quit_handlers.push_back(handler);
}

void RemoveQuitHandler(TQuitHandler handler) {
  State& s = S();
  std::lock_guard hold(s.m);
  std::erase(s.quit_handlers, handler);
}

void SetLoopExceptionHandler(TLoopExceptionHandler handler) {
  State& s = S();
  std::lock_guard hold(s.m);
  s.exception_handler = std::move(handler);
}

bool ProcessMessages() {
  Queue& q = MyQueue();
  // What arrives meanwhile waits for the next call, so that a steady poster
  // (or a handler that posts its successor) cannot keep one call going.
  const uint64_t began = NextStamp();
  // A timer whose handler outlasts its interval would be due again at once:
  // each timer runs at most once per call.
  std::set<std::pair<HWND, uintptr_t>> timers_run;
  for (;;) {
    RunIncoming(true, began);
    TMsg m;
    if (!TakeMessage(m, 0, 0, 0, PM_REMOVE, began)) return true;
    if (m.message == WM_QUIT) {
      EndLoop(q, static_cast<int>(m.wParam));
      return false;
    }
    const bool again = m.message == WM_TIMER && !timers_run.insert({m.hwnd, m.wParam}).second;
    Handle(m);
    if (again) return true;
  }
}

bool HandleMessage() {
  Queue& q = MyQueue();
  TMsg m;
  if (!GetMessage(m, 0, 0, 0)) {
    EndLoop(q, static_cast<int>(m.wParam));
    return false;
  }
  Handle(m);
  return true;
}

int RunMessageLoop() {
  Queue& q = MyQueue();
  while (!q.loop_ended && HandleMessage()) {
  }
  return q.loop_code;
}

bool RunMessageLoopUntil(const std::function<bool()>& done) {
  while (!done()) {
    CheckSynchronize();
    TMsg m;
    if (!TakeForLoop(m, 0, 0, 0)) {
      if (!done()) LoopWait();
      continue;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    Handle(m);
  }
  return true;
}

void EndMessageLoop(int exit_code) { EndLoop(MyQueue(), exit_code); }

bool LoopEnded() { return MyQueue().loop_ended; }
int LoopExitCode() { return MyQueue().loop_code; }

void ResetLoop() {
  Queue& q = MyQueue();
  q.loop_ended = false;
  q.loop_code = 0;
}

void SetQueueWaker(std::function<void()> wake) {
  State& s = S();
  std::lock_guard hold(s.m);
  MyQueueLocked(s).waker = std::move(wake);
}

void SetLoopWaitHook(std::function<bool(int32_t timeout_ms)> wait) {
  State& s = S();
  std::lock_guard hold(s.m);
  s.loop_wait = std::move(wait);
}

void SetIdleHook(std::function<bool()> idle) {
  State& s = S();
  std::lock_guard hold(s.m);
  s.idle = std::move(idle);
}

uint32_t GetTickCount() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
          .count();
  return static_cast<uint32_t>(ms);
}

}  // namespace plat
