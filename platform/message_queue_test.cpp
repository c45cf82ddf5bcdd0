#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat;

// A hidden window that records what reaches its procedure.
struct Recorder {
  std::vector<UINT> got;
  std::vector<TThreadID> threads;
  HWND wnd = 0;
  Recorder() { wnd = AllocateHWnd(TWndMethod::Of<&Recorder::Proc>(this)); }
  ~Recorder() { DeallocateHWnd(wnd); }
  void Proc(TMessage& m) {
    got.push_back(m.Msg);
    threads.push_back(CurrentThreadId());
    if (m.Msg == WM_USER + 50) throw std::runtime_error("boom");
    m.Result = static_cast<LRESULT>(m.WParam) * 2;
  }
};

class MessageQueue : public ::testing::Test {
 protected:
  void SetUp() override { Flush(); }
  void TearDown() override { Flush(); }
  static void Flush() {
    ProcessMessages();
    ResetLoop();
  }
};

TEST_F(MessageQueue, PostedMessagesAreDispatchedInOrderOnTheWindowsThread) {
  Recorder r;
  std::thread([&] {
    for (UINT i = 1; i <= 3; ++i) PostMessage(r.wnd, WM_USER + i, 0, 0);
  }).join();
  EXPECT_TRUE(r.got.empty());
  EXPECT_TRUE(ProcessMessages());
  EXPECT_EQ(r.got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  for (auto t : r.threads) EXPECT_EQ(t, MainThreadId());
}

TEST_F(MessageQueue, PeekFiltersByWindowAndRange) {
  Recorder a, b;
  PostMessage(a.wnd, WM_USER + 1, 0, 0);
  PostMessage(b.wnd, WM_USER + 2, 0, 0);
  PostMessage(a.wnd, WM_APP + 5, 0, 0);
  TMsg m;
  ASSERT_TRUE(PeekMessage(m, b.wnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_FALSE(PeekMessage(m, b.wnd, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(m, 0, WM_APP, WM_APP + 10, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_APP + 5u);
  ASSERT_TRUE(PeekMessage(m, 0, WM_APP, WM_APP + 10, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, TheQuitMessageComesAfterPostsAndWhateverTheFilter) {
  Recorder r;
  PostQuitMessage(7);
  PostMessage(r.wnd, WM_USER + 1, 0, 0);
  TMsg m;
  ASSERT_TRUE(PeekMessage(m, r.wnd, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  PostQuitMessage(9);
  EXPECT_EQ(RunMessageLoop(), 9);
  EXPECT_EQ(r.got, (std::vector<UINT>{WM_USER + 1}));
  EXPECT_TRUE(LoopEnded());
}

TEST_F(MessageQueue, MessagesOfADestroyedWindowAreDropped) {
  auto r = std::make_unique<Recorder>();
  const HWND h = r->wnd;
  PostMessage(h, WM_USER, 0, 0);
  r.reset();
  TMsg m;
  EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(MessageQueue, SendCallsTheProcedureOnItsOwnThread) {
  Recorder r;
  EXPECT_EQ(SendMessage(r.wnd, WM_USER, 21, 0), 42);
  LRESULT answer = 0;
  std::thread t([&] { EXPECT_TRUE(SendMessageTimeout(r.wnd, WM_USER, 5, 0, 60000, &answer)); });
  while (r.got.size() < 2) {
    WaitMessage(-1);
    TMsg m;
    PeekMessage(m, 0, 0, 0, PM_NOREMOVE);
  }
  t.join();
  EXPECT_EQ(answer, 10);
  EXPECT_EQ(r.threads, (std::vector<TThreadID>{MainThreadId(), MainThreadId()}));
}

TEST_F(MessageQueue, AnExceptionOfASentMessagePassesToTheSender) {
  Recorder r;
  std::atomic<bool> raised{false};
  std::thread t([&] {
    try {
      SendMessage(r.wnd, WM_USER + 50, 0, 0);
    } catch (const std::runtime_error&) {
      raised = true;
    }
  });
  while (r.got.empty()) {
    WaitMessage(-1);
    TMsg m;
    PeekMessage(m, 0, 0, 0, PM_NOREMOVE);
  }
  t.join();
  EXPECT_TRUE(raised);
}

TEST_F(MessageQueue, ASendToAThreadThatEndsIsCancelled) {
  std::atomic<HWND> wnd{0};
  std::atomic<bool> stop{false};
  std::thread owner([&] {
    Recorder r;
    wnd = r.wnd;
    while (!stop) std::this_thread::yield();  // never peeks
  });
  while (!wnd) std::this_thread::yield();
  LRESULT answer = -1;
  std::thread sender([&] { EXPECT_FALSE(SendMessageTimeout(wnd, WM_USER, 1, 0, 60000, &answer)); });
  // The window's thread ends without ever taking the call.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  owner.join();
  sender.join();
  EXPECT_EQ(answer, -1);
}

TEST_F(MessageQueue, CancellingSentCallsReleasesTheWaitingThread) {
  std::atomic<int> state{0};
  std::thread worker([&] { state = SendCall(MainThreadId(), [] {}) ? 1 : 2; });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  CancelSentCalls(MainThreadId());
  worker.join();
  EXPECT_EQ(state, 2);
  std::thread([&] { state = SendCall(MainThreadId(), [] {}) ? 1 : 3; }).join();
  EXPECT_EQ(state, 3);
  ReopenSentCalls(MainThreadId());
  std::thread again([&] { state = SendCall(MainThreadId(), [] {}) ? 1 : 2; });
  while (state != 1) {
    CheckSynchronize();
    std::this_thread::yield();
  }
  again.join();
}

TEST_F(MessageQueue, ASendTimesOutWhenTheOwnerDoesNotAnswer) {
  Recorder r;
  bool ok = true;
  std::thread([&] { ok = SendMessageTimeout(r.wnd, WM_USER, 1, 0, 1, nullptr); }).join();
  EXPECT_FALSE(ok);
  ProcessMessages();  // the abandoned call is not run
  EXPECT_TRUE(r.got.empty());
}

TEST_F(MessageQueue, OneShotAndRepeatingTimers) {
  int once = 0, repeated = 0;
  SetThreadTimer(
      1, [&](uintptr_t) { ++once; }, true);
  const uintptr_t id = SetThreadTimer(1, [&](uintptr_t) { ++repeated; });
  RunMessageLoopUntil([&] { return repeated >= 3 && once >= 1; });
  KillTimer(0, id);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(MillisecondsToNextTimer(), -1);
}

TEST_F(MessageQueue, WindowTimersArriveAsTimerMessages) {
  Recorder r;
  SetTimer(r.wnd, 5, 1, true);
  RunMessageLoopUntil([&] { return !r.got.empty(); });
  EXPECT_EQ(r.got, (std::vector<UINT>{WM_TIMER}));
  EXPECT_FALSE(KillTimer(r.wnd, 5));
}

TEST_F(MessageQueue, RegisteredMessagesAreStableAndCaseInsensitive) {
  const UINT a = RegisterWindowMessage("CVMActivateApplication");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("cvmactivateapplication"), a);
  EXPECT_NE(RegisterWindowMessage("TaskbarCreated"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  // Derived from the name alone, so every process finds the same number.
  EXPECT_EQ(a, 0xFCE4u) << std::hex << a;
}

TEST_F(MessageQueue, ANestedLoopHandsTheQuitMessageToTheOuterLoop) {
  Recorder r;
  PostQuitMessage(3);
  EXPECT_FALSE(RunMessageLoopUntil([] { return false; }));
  EXPECT_FALSE(LoopEnded());
  EXPECT_EQ(RunMessageLoop(), 3);
}

TEST_F(MessageQueue, TheQuitHandlerAndTheMessageHandlerSeeTheMainLoop) {
  struct Hooks {
    int quit = -1;
    std::vector<UINT> seen;
    void OnQuit(int code) { quit = code; }
    void OnMessage(TMsg& m, bool& handled) {
      seen.push_back(m.message);
      handled = m.message == WM_USER + 1;
    }
  } hooks;
  AddQuitHandler(TQuitHandler::Of<&Hooks::OnQuit>(&hooks));
  SetMessageHandler(TMessageHandler::Of<&Hooks::OnMessage>(&hooks));
  Recorder r;
  PostMessage(r.wnd, WM_USER + 1, 0, 0);
  PostMessage(r.wnd, WM_USER + 2, 0, 0);
  PostQuitMessage(4);
  EXPECT_FALSE(ProcessMessages());
  RemoveQuitHandler(TQuitHandler::Of<&Hooks::OnQuit>(&hooks));
  SetMessageHandler({});
  EXPECT_EQ(hooks.quit, 4);
  EXPECT_EQ(hooks.seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(r.got, (std::vector<UINT>{WM_USER + 2}));
}

TEST_F(MessageQueue, AWakerLearnsOfWorkFromOtherThreads) {
  std::atomic<int> wakes{0};
  Recorder r;
  SetQueueWaker([&] { ++wakes; });
  std::thread([&] {
    PostMessage(r.wnd, WM_USER, 0, 0);
    PostCall(MainThreadId(), [] {});
  }).join();
  SetQueueWaker({});
  EXPECT_EQ(wakes, 2);
  ProcessMessages();
  EXPECT_EQ(r.got.size(), 1u);
}

TEST_F(MessageQueue, PostedCallsRunInTheLoopNotInAFilteredPeek) {
  int ran = 0;
  PostCall(MainThreadId(), [&] { ++ran; });
  TMsg m;
  PeekMessage(m, 0, WM_APP, WM_APP, PM_REMOVE);
  EXPECT_EQ(ran, 0);
  ProcessMessages();
  EXPECT_EQ(ran, 1);
}

// A handler that queues its successor, as a steady poster does, up to
// `limit` times.
struct Chain {
  int ran = 0;
  int limit = 1000;
  HWND wnd = 0;
  Chain() { wnd = AllocateHWnd(TWndMethod::Of<&Chain::Proc>(this)); }
  ~Chain() {
    limit = 0;
    ProcessMessages();  // whatever is still queued finds the chain ended
    DeallocateHWnd(wnd);
  }
  void Proc(TMessage&) {
    if (++ran < limit) PostMessage(wnd, WM_USER, 0, 0);
  }
  void Call() {
    if (++ran < limit) PostCall(MainThreadId(), [this] { Call(); });
  }
  static void StartMessages(Chain& c) { PostMessage(c.wnd, WM_USER, 0, 0); }
  static void StartCalls(Chain& c) {
    PostCall(MainThreadId(), [&c] { c.Call(); });
  }
};

TEST_F(MessageQueue, OneCallOfTheLoopTakesOnlyWhatWasWaitingWhenItBegan) {
  struct Case {
    const char* name;
    void (*start)(Chain&);
  };
  const Case cases[] = {{"posted messages", &Chain::StartMessages},
                        {"posted calls", &Chain::StartCalls}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chain chain;
    c.start(chain);
    EXPECT_TRUE(ProcessMessages());
    EXPECT_EQ(chain.ran, 1);
    EXPECT_TRUE(ProcessMessages());
    EXPECT_EQ(chain.ran, 2);
  }
}

TEST_F(MessageQueue, TheQuitMessageIsNotHeldBackByWhatIsPostedAfterIt) {
  struct Case {
    const char* name;
    int (*loop)();
  };
  const Case cases[] = {
      {"ProcessMessages", [] { return ProcessMessages() ? -1 : LoopExitCode(); }},
      {"RunMessageLoop", &RunMessageLoop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chain chain;
    Chain::StartMessages(chain);
    PostQuitMessage(5);
    EXPECT_EQ(c.loop(), 5);
    EXPECT_EQ(chain.ran, 1);  // what was posted before the quit, not after
    ResetLoop();
  }
}

}  // namespace
