/*
 * Exercises gear commands and the engine's message windows against a real message loop. Commands
 * posted to a gear run only once the loop turns, and a box spreads one hot key over its gears. The
 * window tests then cover both ways a message arrives: sent from a second process that finds the
 * window by title, and posted to the main thread's queue. The peer test is one half of a pair: the
 * parent starts it by name, pumps the loop to answer it, and checks its exit code.
 */
#include "core/component_gears.h"

#include <gtest/gtest.h>

#include "core/application.h"
#include "core/core_app.h"
#include "platform/process.h"
#include "platform/testing/message_loop.h"
#include "platform/testing/peer_process.h"
#include "platform/text.h"

namespace XEngine {
namespace {

using plat::test::RunLoopUntil;

struct Log {
  std::vector<std::string> calls;
};

// Handler and event write to the same log, so one list shows both what ran and in which order. The
// log pointer is used unchecked and must be set before any command runs.
class LoggingGear : public TXGear {
 public:
  Log* log = nullptr;
  int32_t hot_key = 0;
  int32_t hot_command = 0;
  void DoIntCommand(plat::TObject* sender, int32_t monitor, TXHitType hit,
                    const std::string& hit_name, int32_t command,
                    const std::string& args) override {
    log->calls.push_back(fmt(sender, "do", monitor, hit, hit_name, command, args));
  }
  void Event(plat::TObject* sender, int32_t monitor, TXHitType hit, const std::string& hit_name,
             int32_t command, const std::string& args) {
    log->calls.push_back(fmt(sender, "event", monitor, hit, hit_name, command, args));
  }
  // 0 means the key is not taken. With hot_key 5 and hot_command 40, id 5 answers 40 and id 6
  // answers 0.
  int32_t HotKeyCommand(int32_t id) override { return id == hot_key ? hot_command : 0; }
  // A non-null sender adds the word "sender" to the line, so the expected "do 3 20 Close 2 a" also
  // asserts that the sender arrives null.
  static std::string fmt(plat::TObject* sender, const char* what, int32_t monitor, TXHitType hit,
                         const std::string& hit_name, int32_t command, const std::string& args) {
    return std::string(what) + (sender ? " sender " : " ") + std::to_string(monitor) + " " +
           std::to_string(hit) + " " + hit_name + " " + std::to_string(command) + " " + args;
  }
};

TEST(ComponentGear, PostIntCommandRunsTheHandlerThenTheEventOnceEachAndLeavesNoTimers) {
  Log log;
  plat::Owned<LoggingGear> gear(plat::New<LoggingGear>());
  gear->log = &log;
  gear->OnIntCommand = TXIntCommandEvent::Of<&LoggingGear::Event>(gear.get());
  gear->PostIntCommand(gear.get(), 3, xhtClose, "Close", 2, "a");
  EXPECT_TRUE(log.calls.empty());  // later, not now
  RunLoopUntil([&] { return log.calls.size() >= 2; });
  // Any further firing would come within the loop's next rounds.
  plat::ProcessMessages();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"do 3 20 Close 2 a", "event 3 20 Close 2 a"}));
  EXPECT_EQ(XCore::Timers::PendingStartTimers(), 0);
}

TEST(ComponentGear, CommandsPostedByAGearThatIsFreedAreDropped) {
  Log log;
  auto* gear = plat::New<LoggingGear>();
  gear->log = &log;
  gear->OnIntCommand = TXIntCommandEvent::Of<&LoggingGear::Event>(gear);
  gear->PostIntCommand(nullptr, 0, xhtNone, "", 1, "");
  // Freed before the loop has turned, so the posted command is still waiting when its gear goes
  // away.
  gear->Free();
  // No log entry is expected, so the wait is on the timer count; waiting on the log would never
  // end.
  RunLoopUntil([] { return XCore::Timers::PendingStartTimers() == 0; });
  EXPECT_TRUE(log.calls.empty());
}

TEST(ComponentGear, AnEngineBoxTurnsAHotKeyIntoCommandsOfTheGearsThatTakeIt) {
  Log log;
  plat::Owned<TXEngineBox> box(plat::New<TXEngineBox>());
  struct Sink {
    Log* log;
    void On(plat::TObject*, int32_t monitor, TXHitType hit, const std::string& name,
            int32_t command, const std::string&) {
      log->calls.push_back(name + " " + std::to_string(command) + " " + std::to_string(hit) + " " +
                           std::to_string(monitor));
    }
  } sink{&log};
  box->OnIntCommand = TXIntCommandEvent::Of<&Sink::On>(&sink);
  // First and Third share key 5 while Second has 6, which shows that one key reaches several gears
  // and skips the rest.
  for (auto [name, key, command] :
       {std::tuple{"First", 5, 40}, {"Second", 6, 41}, {"Third", 5, 42}}) {
    auto* gear = plat::New<LoggingGear>();
    gear->SetName(name);
    gear->log = &log;
    gear->hot_key = key;
    gear->hot_command = command;
    box->AddGear(gear);
  }
  EXPECT_TRUE(box->Activate());
  // SendMessage returns after the window has handled the message, so the log can be checked
  // without running the loop.
  plat::SendMessage(box->OwnWindow(), plat::WM_HOTKEY, 5, 0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"First 40 30 0", "Third 42 30 0"}));
  for (int i = 0; i < box->Gears().Count(); ++i)
    EXPECT_EQ(box->Gears().Items(i)->Window(), box->OwnWindow());
}

// The peer's part: find the message window by its title, ask it to close
// and copy text to it, as the installer does.
TEST(MsgWindowPeer, AsksTheWindowWithTheTitleToClose) {
  // The argument is there only when the parent test starts this process; an ordinary run of the
  // suite skips here.
  const std::string title = plat::test::PeerArgument();
  if (title.empty()) GTEST_SKIP() << "runs as a peer only";
  XPulse::App::InitializeMessages();
  const plat::HWND wnd = plat::FindWindow("TPUtilWindow", title);
  ASSERT_NE(wnd, 0u);
  plat::LRESULT result = 0;
  // The five-second timeout turns a parent that stops answering into a failure instead of a hang.
  ASSERT_TRUE(
      plat::SendMessageTimeout(wnd, XPulse::App::CVMActivateApplication(), 2, 0, 5000, &result));
  EXPECT_EQ(result, 1);
  const std::u16string text = plat::Utf8ToUtf16("Pfad: C:\\Bilder \xc3\xa9t\xc3\xa9");
  plat::COPYDATASTRUCT cds;
  cds.dwData = 0;
  // The size is in bytes and leaves out a terminator: 19 UTF-16 units give 38.
  cds.cbData = uint32_t(text.size() * 2);
  cds.lpData = text.data();
  ASSERT_TRUE(plat::SendMessageTimeout(wnd, plat::WM_COPYDATA, 0,
                                       reinterpret_cast<plat::LPARAM>(&cds), 5000, &result));
  EXPECT_EQ(result, 1);
  // Sent last, after both calls above have been answered, so the parent can take it as the end of
  // the exchange.
  EXPECT_TRUE(plat::PostMessage(wnd, plat::WM_USER + 9, 0, 0));
}

TEST(MsgWindow, AnotherProgramFindsItByTitleClosesItAndCopiesText) {
  plat::test::UsePrivateRuntimeFolder();
  XPulse::App::InitializeMessages();
  // The process id keeps test runs going on at the same time from finding each other's window.
  const std::string title = "Corvane Velmora " + std::to_string(plat::CurrentProcessId());
  XPulse::App::SetApplicationTitle(title);
  plat::Owned<TXCoreMsgWindow> window(plat::New<TXCoreMsgWindow>());
  // Clearing the title after the window exists shows that the window keeps the one it was created
  // with.
  XPulse::App::SetApplicationTitle({});
  EXPECT_EQ(plat::GetWindowText(window->OwnWindow()), title);
  struct Target {
    int terminated = 0;
    bool done = false;
    std::string copied;
    void Terminate(plat::TObject*) { ++terminated; }
    void Copy(plat::TObject*, plat::HWND, int32_t, const std::string& text) { copied = text; }
    void Other(plat::TMessage& m, bool& handled) {
      if (m.Msg == plat::WM_USER + 9) done = handled = true;
    }
  } target;
  window->OnTerminate = plat::TNotifyEvent::Of<&Target::Terminate>(&target);
  window->OnWMCopyData = TXWMCopyDataEvent::Of<&Target::Copy>(&target);
  window->OnXMessage = TXHandledMessageEvent::Of<&Target::Other>(&target);

  const plat::TProcessID peer =
      plat::test::StartPeer("MsgWindowPeer.AsksTheWindowWithTheTitleToClose", title);
  ASSERT_GT(peer, 0);
  // The peer blocks in its sends until this thread handles them, so the loop has to run before
  // waiting for the process to exit.
  RunLoopUntil([&] { return target.done; });
  EXPECT_EQ(plat::WaitForProcess(peer), 0);
  EXPECT_EQ(target.terminated, 1);
  EXPECT_EQ(target.copied, "Pfad: C:\\Bilder \xc3\xa9t\xc3\xa9");
}

TEST(MsgWindow, TakesTheMessagesOfTheLoopThatTheApplicationDoesNotHandle) {
  XCore::App::CreateCoreApp();
  XPulse::App::InitializeMessages();
  XPulse::App::InitializeApp();
  std::vector<plat::UINT> seen;
  struct Sink {
    std::vector<plat::UINT>* seen;
    void On(plat::TMsg& m, bool& handled) {
      seen->push_back(m.message);
      handled = true;
    }
  } sink{&seen};
  {
    // The inner scope destroys the window before the second post, while the application objects
    // still exist.
    plat::Owned<TXMsgWindow> window(plat::New<TXMsgWindow>());
    window->OnMessage = plat::TMessageHandler::Of<&Sink::On>(&sink);
    plat::PostThreadMessage(plat::MainThreadId(), plat::WM_USER + 3, 0, 0);
    // Expected to be missing from the seen list: the application takes this one before the
    // window's handler is asked.
    plat::PostThreadMessage(plat::MainThreadId(), XPulse::App::CVMActivateApplication(), 5, 0);
    plat::ProcessMessages();
  }
  plat::PostThreadMessage(plat::MainThreadId(), plat::WM_USER + 4, 0, 0);
  plat::ProcessMessages();  // unhooked with the window
  EXPECT_EQ(seen, (std::vector<plat::UINT>{plat::WM_USER + 3}));
  XPulse::App::FinalizeApp();
  XCore::App::FreeCoreApp();
  plat::ResetLoop();
}

}  // namespace
}  // namespace XEngine
