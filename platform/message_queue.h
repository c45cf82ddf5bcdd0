// The message queue of each thread, as the framework expects of its platform:
// hidden windows with window procedures, post from any thread, send (a direct
// call on the window's own thread, queued and waited for from another), peek
// with window and range filters, timers, registered messages, and the loop
// that headless programs and tests run. A GUI program joins the main thread's
// queue to its own event loop through SetQueueWaker and ProcessMessages.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/method.h"
#include "platform/thread_identity.h"

namespace plat {

using HWND = uintptr_t;  // a hidden window; 0 = none
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_TIMECHANGE = 0x001E;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// A message as the queue hands it out.
struct TMsg {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A message as a window procedure receives it; the procedure sets Result.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TWndMethod = TMethod<void(TMessage&)>;

// The data of WM_COPYDATA, whose lParam holds the record's address; the data
// reaches a window of another process as a copy.
struct COPYDATASTRUCT {
  uintptr_t dwData = 0;
  uint32_t cbData = 0;
  const void* lpData = nullptr;
};

// --- Hidden windows

// A hidden window of the calling thread whose messages go to `proc`.
HWND AllocateHWnd(TWndMethod proc, const std::string& class_name = "TPUtilWindow");
// Destroys the window; messages still queued for it are dropped. Nothing for
// an unknown handle.
void DeallocateHWnd(HWND wnd);
// A window of this process (windows of other processes are only found and
// sent to).
bool IsWindow(HWND wnd);
// The thread that owns the window; 0 when there is no such window.
TThreadID GetWindowThreadId(HWND wnd);
void SetWindowText(HWND wnd, const std::string& text);
std::string GetWindowText(HWND wnd);
// The first window with that class and title (empty texts match anything):
// one of this process, else one that another program of the user shares
// (a window shares itself once it has a title); 0 when none. Send and post
// reach such windows too.
HWND FindWindow(const std::string& class_name, const std::string& title);
// The first window with that class and title in each other program of the
// user (an installer's question to the programs it replaces).
std::vector<HWND> FindWindowsOfOthers(const std::string& class_name, const std::string& title);

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);

// --- Posting and sending

// Appends to the queue of the window's thread; false when there is no such
// window. Any thread.
bool PostMessage(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
// A message without window; false when the thread has no queue.
bool PostThreadMessage(TThreadID thread, UINT msg, WPARAM wparam, LPARAM lparam);
// Asks the calling thread's loop to end with this code. The quit message
// comes out after the messages already posted and whatever the filter.
void PostQuitMessage(int exit_code);

// On the window's own thread a direct call of its procedure; from another
// thread the call is queued for the window's thread (which runs it at its next
// peek) and waited for, running calls sent to the waiting thread meanwhile.
// An exception from the procedure passes to the sender. 0 when the window is
// gone or the call was cancelled (the owning thread ended or shut down).
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
// As SendMessage, giving up after `timeout_ms`; false on time-out, a missing
// window or a cancelled call.
bool SendMessageTimeout(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, uint32_t timeout_ms,
                        LRESULT* result);

// Runs `call` on `thread` at its next peek and waits, as a cross-thread
// SendMessage does; the same thread runs it at once. False when the call was
// cancelled; an exception from the call passes to the caller.
bool SendCall(TThreadID thread, const std::function<void()>& call);
// Queues `call` for `thread` without waiting; false when it has no queue.
bool PostCall(TThreadID thread, std::function<void()> call);
// Runs the calls sent or posted to the calling thread (the loop does this
// before every message; PeekMessage alone runs only sent window messages).
// Answers whether any ran.
bool CheckSynchronize();
// Wakes the thread if it is blocked in WaitMessage, without a message.
void WakeThread(TThreadID thread);

// Ends accepting sent calls for `thread`'s queue and cancels those waiting,
// so that no worker stays blocked on a thread that will not answer (program
// shut-down). Posts are still taken.
void CancelSentCalls(TThreadID thread);
// Accepts sent calls again (tests).
void ReopenSentCalls(TThreadID thread);

// --- Taking messages

// Runs the calls sent to the calling thread, then hands out the first posted
// message of window `wnd` (0 = any) within [min, max] (both 0 = any) that came
// before the quit message; else the quit message; else a due timer. False
// when none.
bool PeekMessage(TMsg& msg, HWND wnd, UINT min, UINT max, UINT remove);
// Waits for a message as PeekMessage finds it; false for the quit message.
bool GetMessage(TMsg& msg, HWND wnd, UINT min, UINT max);
// Calls the window procedure (or a thread timer's procedure).
LRESULT DispatchMessage(const TMsg& msg);
// Blocks until the calling thread's queue gets anything new or a timer is
// due, at most `timeout_ms` (-1: no limit). False on time-out.
bool WaitMessage(int32_t timeout_ms = -1);
// As WaitMessage, but a due timer does not end the wait: for waits that run
// only the calls sent to them (a thread's WaitFor), which a due timer they
// never take would otherwise end at once, again and again.
bool WaitMessageIgnoringTimers(int32_t timeout_ms = -1);
// How often the calling thread's waits have returned: tests and benchmarks
// see by it whether a wait sleeps or spins.
uint64_t WaitWakeUps();

// --- Timers

using TTimerProc = std::function<void(uintptr_t id)>;

// A timer of window `wnd` that queues WM_TIMER (wParam = id) every
// `interval_ms`, or once. Setting an existing id restarts it. Answers the id.
uintptr_t SetTimer(HWND wnd, uintptr_t id, uint32_t interval_ms, bool one_shot = false);
// A timer of the calling thread that runs `proc` when its WM_TIMER is
// dispatched; answers the new id.
uintptr_t SetThreadTimer(uint32_t interval_ms, TTimerProc proc, bool one_shot = false);
bool KillTimer(HWND wnd, uintptr_t id);
// Milliseconds until the calling thread's next timer is due; -1 when none.
int32_t MillisecondsToNextTimer();

// --- Registered messages

// An id in 0xC000..0xFFFF for the name (case-insensitive), the same in every
// process of the user: the first process to register a name enters it in a
// table they share (a hash of the name, probed on past the ids of other
// names), so the order in which programs register does not matter. Without
// the shared table the probing stays within the process. 0 for an empty name.
UINT RegisterWindowMessage(const std::string& name);

// --- The loop

// Hands every message of the main thread's loop to a handler before dispatch
// (the application's message event); handled messages are not dispatched.
using TMessageHandler = TMethod<void(TMsg& msg, bool& handled)>;
void SetMessageHandler(TMessageHandler handler);
// Called on the main thread, in the order added, when its loop takes the quit
// message (from RunMessageLoop, HandleMessage or ProcessMessages) or ends
// through EndMessageLoop, with the exit code. The core application marks
// itself terminated so; a GUI event loop ends itself so.
using TQuitHandler = TMethod<void(int exit_code)>;
void AddQuitHandler(TQuitHandler handler);
void RemoveQuitHandler(TQuitHandler handler);
// What becomes of an exception that a dispatched message raises in the loop
// (a user-action boundary); the default writes it to the standard error.
using TLoopExceptionHandler = std::function<void(std::exception_ptr)>;
void SetLoopExceptionHandler(TLoopExceptionHandler handler);

// Handles the messages and calls that were waiting when it was called, and
// each due timer once; what arrives meanwhile waits for the next call (its
// arrival wakes the thread or calls the waker as usual). False when it took
// the quit message (the loop is then marked as ended).
bool ProcessMessages();
// Waits for one message and handles it; false when it was the quit message.
bool HandleMessage();
// The loop: handles messages until the quit message; answers its exit code.
// A nested call is a modal loop.
int RunMessageLoop();
// A modal loop that runs until `done` answers true (asked after every
// message; another thread that makes it true wakes the loop with WakeThread);
// when the quit message comes first it is posted again for the outer loop
// and false is answered.
bool RunMessageLoopUntil(const std::function<bool()>& done);
// Marks the calling thread's loop as ended, as taking a quit message does
// (for code that takes the quit message itself).
void EndMessageLoop(int exit_code);
// Whether the calling thread's loop has taken a quit message, and its code.
bool LoopEnded();
int LoopExitCode();
// Forgets an ended loop (tests, and programs that loop again).
void ResetLoop();

// A GUI event loop that owns the thread joins its queue through this: `wake`
// is called, from any thread and under the queue's lock (it must not call
// back), whenever the queue gets a message or a call; the event loop then
// runs ProcessMessages on the owning thread, and MillisecondsToNextTimer
// tells it when timers want it.
void SetQueueWaker(std::function<void()> wake);
// When set, the main thread's loops (GetMessage, HandleMessage, RunMessageLoop,
// RunMessageLoopUntil) wait through `wait` instead of blocking: the GUI event
// loop runs its own events and returns once the waker fired or `timeout_ms`
// passed (-1: no limit). Other waits (WaitMessage, thread joins, sends) never
// run user input.
// `wait` answers whether anything came before the time ran out.
void SetLoopWaitHook(std::function<bool(int32_t timeout_ms)> wait);
// Called by the main thread's loops (GetMessage, HandleMessage,
// RunMessageLoop, RunMessageLoopUntil) when they run out of messages after
// having handled something (a message, or the GUI's own events), before they
// wait: the application's idle moment. Answers whether the loop may wait;
// false calls it again once the queue is looked at.
void SetIdleHook(std::function<bool()> idle);

// The system's tick count: milliseconds from an arbitrary start, wrapping
// after 2^32.
uint32_t GetTickCount();

}  // namespace plat
