/*
 * Tests the core application together with the services, trace, start-up table and window pumping
 * that surround it. Much of this state belongs to the whole process: the singleton, the message
 * loop, the error entry and the trace. Each test that touches it therefore brings it to a known
 * state first or puts it back afterwards. Notifications are observed by counting them, and object
 * lifetimes through flags set in destructors.
 */
#include "core/core_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/code_trek.h"
#include "core/language_table.h"
#include "core/observable_component.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/system.h"
#include "core/version.h"
#include "core/window_utils.h"
#include "platform/thread.h"

namespace {

using namespace XCore;
// Not the program's application's XPulse::App, which a batched build may also see.
namespace App = XCore::App;

class AppCore : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ProcessMessages();
    plat::ResetLoop();
    // CreateCoreApp keeps a singleton that already exists, and its terminated flag never goes back
    // to false, so a leftover one would spoil the next test.
    App::FreeCoreApp();
  }
  void TearDown() override {
    App::FreeCoreApp();
    // Messages are drained after the application has gone, so that nothing it left queued reaches
    // the next test.
    plat::ProcessMessages();
    plat::ResetLoop();
  }
};

// Counts whatever it is subscribed to, not only terminations; the tests for time changes and for
// posted notifications use it too.
struct Terminations : plat::TObject {
  int count = 0;
  void Seen(IXNotification*) { ++count; }
  TXObserverMethod M() { return TXObserverMethod::Of<&Terminations::Seen>(this); }
};

TEST_F(AppCore, TerminateTellsTheApplicationEngineOnce) {
  App::CreateCoreApp();
  Terminations t;
  App::GetAppEngine()->Subscribe(AspectClass<TXAppTerminatedAspect>(), t.M());
  EXPECT_FALSE(App::IsAppTerminated());
  App::TerminateApp();
  // The second call finds the flag already set and must not notify again, so the count stays at 1.
  App::TerminateApp();
  EXPECT_TRUE(App::IsAppTerminated());
  EXPECT_EQ(t.count, 1);
}

TEST_F(AppCore, TheEndOfTheMainLoopMarksTheApplicationTerminated) {
  App::CreateCoreApp();
  // A work thread that polls the flag stops once the loop has ended.
  struct Poller : plat::TThread {
    using plat::TThread::TThread;
    void Execute() override {
      while (!App::IsAppTerminated()) std::this_thread::yield();
    }
  };
  auto* poller = plat::New<Poller>(false);
  // Nothing here calls TerminateApp: the flag can only be set by the quit passing through the
  // message loop.
  plat::PostQuitMessage(0);
  EXPECT_EQ(plat::RunMessageLoop(), 0);
  EXPECT_TRUE(App::IsAppTerminated());
  // Returns once Execute has left its loop, so a flag that never became true would hang the test
  // here.
  poller->WaitFor();
  poller->Free();
}

TEST_F(AppCore, TheApplicationEngineTellsOfTimeChanges) {
  App::CreateCoreApp();
  Terminations t;
  // The engine sends a TXSystemTimeChangedAspect, while the subscription names TXSystemAspect, so
  // it must also match the more specific aspect.
  App::GetAppEngine()->Subscribe(AspectClass<TXSystemAspect>(), t.M());
  plat::SendMessage(App::GetAppEngine()->GetHandle(), plat::WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(t.count, 1);
}

// A core application whose tick counter the test sets.
class ClockedApp : public TXCVCoreApp {
 public:
  uint32_t ticks = 0;

 protected:
  uint32_t TickCount() override { return ticks; }
};

TEST_F(AppCore, ElapsedTicksSurvivesTheWrapOfTheCounter) {
  auto app = plat::MakeOwned<ClockedApp>();
  struct Case {
    uint32_t start, now, elapsed;
  };
  // In the second case the counter needs 0x100 ticks to wrap and runs 0x100 further, and the
  // unsigned difference gives 0x200. Equal readings give 0.
  const Case cases[] = {{1000, 1500, 500}, {0xFFFFFF00u, 0x100, 0x200}, {7, 7, 0}};
  for (const auto& c : cases) {
    app->ticks = c.start;
    uint32_t t = 0;
    app->StartTicks(t);
    app->ticks = c.now;
    app->ElapsedTicks(t);
    EXPECT_EQ(t, c.elapsed);
  }
}

TEST_F(AppCore, DatesAreDaysSince1899) {
  auto app = plat::MakeOwned<TXCVCoreApp>();
  EXPECT_GT(app->NowUTC(), 45000.0);  // later than 2023
  // A date is a whole number of days, so rounding it down must not change it.
  EXPECT_EQ(app->Date(), std::floor(app->Date()));
  EXPECT_LT(app->Time(), 1.0);
}

struct Service : TXNamedPersistent {
  PLAT_CLASS(Service, TXNamedPersistent)

 public:
  // Points at a flag of the test, which the destructor sets. The flag must outlive the service.
  bool* freed = nullptr;
  ~Service() override {
    if (freed) *freed = true;
  }
};

struct SpecialService : Service {
  PLAT_CLASS(SpecialService, Service)
};

TEST(ServiceManager, AServiceOfASubclassIsFoundBothWays) {
  auto m = plat::MakeOwned<TXServiceManager>();
  bool freed = false;
  auto* s = plat::New<SpecialService>();
  s->freed = &freed;
  // Registered under Service although the object is a SpecialService; a lookup by either class
  // must return it.
  m->AddOwned<Service>(s);
  EXPECT_EQ(m->GetObject<Service>(), s);
  EXPECT_EQ(m->GetObject<SpecialService>(), s);
  // Removing the entry for the base class also ends the lookup by subclass, and frees the object
  // because the manager owned it.
  m->Unregister<Service>();
  EXPECT_EQ(m->GetObject<Service>(), nullptr);
  EXPECT_EQ(m->GetObject<SpecialService>(), nullptr);
  EXPECT_TRUE(freed);
}

TEST(ServiceManager, RegisteringTheSameOwnedObjectAgainKeepsIt) {
  bool freed = false;
  {
    auto m = plat::MakeOwned<TXServiceManager>();
    auto* s = plat::New<Service>();
    s->freed = &freed;
    m->AddOwned<Service>(s);
    // Replacing an owned service frees the old one, so the manager has to notice that old and new
    // are the same object. The plain Register that follows must not take the ownership away
    // either.
    m->AddOwned<Service>(s);
    m->Register<Service>(s);
    EXPECT_FALSE(freed);
    EXPECT_EQ(m->GetObject<Service>(), s);
    EXPECT_TRUE(m->Owns(s));
  }
  EXPECT_TRUE(freed);  // with the manager
}

TEST(ServiceManager, ReplacingAnOwnedServiceFreesTheOldOne) {
  auto m = plat::MakeOwned<TXServiceManager>();
  bool old_freed = false;
  auto* a = plat::New<Service>();
  a->freed = &old_freed;
  m->AddOwned<Service>(a);
  // This service stays with the test and is only lent to the manager.
  auto b = plat::MakeOwned<Service>();
  m->Register<Service>(b.get());
  EXPECT_TRUE(old_freed);
  EXPECT_EQ(m->GetObject<Service>(), b.get());
  // b is destroyed before m, so it is unregistered first and the manager never holds a pointer to
  // a freed service.
  m->Unregister<Service>();
}

TEST(ServiceManager, InterfaceServicesAreFoundByTheirId) {
  auto m = plat::MakeOwned<TXServiceManager>();
  auto trek = plat::MakeOwned<TXCodeTrek>();
  plat::IRef<IXCodeTrek> hold(trek.get());
  m->AddService(IXCodeTrek::IID, hold.Get());
  EXPECT_EQ(m->GetService(IXCodeTrek::IID), static_cast<plat::IInterface*>(hold.Get()));
  EXPECT_EQ(m->GetService(IXObservable::IID), nullptr);
  // The manager goes first, while hold still keeps the object alive. Clearing hold then drops the
  // last reference and frees it, so the owning pointer must let go without freeing it again.
  m.reset();
  hold = nullptr;
  (void)trek.release();  // freed with its last reference
}

TEST_F(AppCore, AnObservableComponentPostsThroughTheNearestEngine) {
  App::CreateCoreApp();
  // A plain component has no engine of its own, so the search from its child ends at the
  // application engine.
  auto plain = plat::MakeOwned<TXComponent>();
  auto* c1 = plat::New<TXObservableComponent>(plain.get());
  EXPECT_EQ(c1->Observable().GetEngine(), static_cast<IXEngine*>(App::GetAppEngine()));
  Terminations t;
  c1->SubscribeAll(t.M());
  c1->Notify(TXNotification<TXChangedAspect>::Make(plat::New<TXChangedAspect>(), c1));
  // Notify only queues the notification; the observer is called when the messages are processed.
  EXPECT_EQ(t.count, 0);
  plat::ProcessMessages();
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(plat::Supports<IXObservable>(static_cast<plat::TObject*>(c1)),
            static_cast<IXObservable*>(c1));
}

TEST(Startup, UnitsStartInStepOrderAndEndInReverse) {
  // The lambdas capture nothing, so they reach the vector of this test through a static pointer.
  static std::vector<std::string>* log;
  std::vector<std::string> seen;
  log = &seen;
  // The units are added as steps 15, 1, 4 and 4 and must start as 1, 4, 4, 15, with the two equal
  // steps in the order they were added. As app2 has no closing routine, the shut-down leaves no
  // entry for it.
  Startup::TXUnitTable table;
  table.Add(
      15, "trek", [] { log->push_back("+trek"); }, [] { log->push_back("-trek"); });
  table.Add(
      1, "errors", [] { log->push_back("+errors"); }, [] { log->push_back("-errors"); });
  table.Add(
      4, "app", [] { log->push_back("+app"); }, [] { log->push_back("-app"); });
  table.Add(
      4, "app2", [] { log->push_back("+app2"); }, nullptr);
  table.Initialize();
  table.Initialize();  // each unit once
  EXPECT_EQ(table.InitializedNames(), (std::vector<std::string>{"errors", "app", "app2", "trek"}));
  table.Finalize();
  EXPECT_EQ(seen, (std::vector<std::string>{"+errors", "+app", "+app2", "+trek", "-trek", "-app",
                                            "-errors"}));
}

TEST(Startup, TheFrameworkUnitsComeUpAndGoDownWithWorkThreadsJoinedFirst) {
  // Start-up would keep an existing application, so any earlier one is removed first.
  App::FreeCoreApp();
  Startup::InitializeUnits();
  ASSERT_NE(App::CoreApp(), nullptr);
  ASSERT_NE(XCode::Trek::CodeTrek(), nullptr);
  // A work thread still running at shut-down uses the trace until it is
  // told to stop: it is joined before the trace goes.
  struct Tracer : plat::TThread {
    using plat::TThread::TThread;
    // Atomic because the work thread sets it while the test thread waits on it, which ensures that
    // the thread is really at work when the shut-down begins.
    std::atomic<bool> running{false};
    void Execute() override {
      while (!Terminated()) {
        running = true;
        if (TXCodeTrek* t = XCode::Trek::CodeTrek()) t->Lines();
      }
    }
  };
  auto* tracer = plat::New<Tracer>(false);
  // The thread frees itself when it ends, so the test must not touch it after FinalizeUnits.
  tracer->FreeOnTerminate = true;
  while (!tracer->running) std::this_thread::yield();
  Startup::FinalizeUnits();
  // The count shows that the thread was joined, not merely told to stop.
  EXPECT_EQ(plat::LiveThreadCount(), 0);
  EXPECT_EQ(App::CoreApp(), nullptr);
  EXPECT_EQ(XCode::Trek::CodeTrek(), nullptr);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), 3);
  // Ready for whatever runs next in this process.
  plat::ReopenSentCalls(plat::MainThreadId());
  XCore::Errors::ResetForTesting();
}

TEST(Startup, EveryCoreUnitStartsInItsPlaceAndStopsInReverse) {
  std::vector<std::string> started, stopped;
  Startup::TXUnitTable& units = Startup::Units();
  // The table is shared by the process, and the hook set on it refers to the two local vectors. It
  // is removed again before they go out of scope.
  units.OnUnit = [&](const Startup::TXUnit& u, bool starting) {
    (starting ? started : stopped).push_back(u.Name);
  };
  App::FreeCoreApp();
  Startup::InitializeUnits();
  EXPECT_NE(Version::CVVersion(), nullptr);
  EXPECT_NE(App::CoreApp(), nullptr);
  EXPECT_NE(XPlatform::System::CVSystem(), nullptr);
  EXPECT_NE(XPulse::Lg::CurrentLg(), nullptr);
  Startup::FinalizeUnits();
  units.OnUnit = nullptr;
  plat::ReopenSentCalls(plat::MainThreadId());
  XCore::Errors::ResetForTesting();

  // Each after the units it uses: the system object registers its path
  // macros with the list that the IO unit makes.
  const std::vector<std::string> order = {"XCore.Errors", "XCore.Version",  "XCore.App",
                                          "XCore.IO",     "screen metrics", "XPlatform.System",
                                          "XPulse.Lg"};
  // Other units may start in between, so only the names listed in order are kept and their
  // sequence is compared.
  std::vector<std::string> seen;
  for (const auto& name : started)
    if (std::find(order.begin(), order.end(), name) != order.end()) seen.push_back(name);
  EXPECT_EQ(seen, order);
  // Here the full lists are compared: every unit that started must stop, in exactly the opposite
  // order.
  EXPECT_EQ(stopped, std::vector<std::string>(started.rbegin(), started.rend()));
  EXPECT_EQ(Version::CVVersion(), nullptr);
  EXPECT_EQ(XPlatform::System::CVSystem(), nullptr);
  EXPECT_EQ(XPulse::Lg::CurrentLg(), nullptr);
}

TEST(CodeTrek, LinesAreAddedOnlyWhileTracingIsOn) {
  XCode::Trek::CreateCodeTrek();
  TXCodeTrek* t = XCode::Trek::CodeTrek();
  t->Clear();
  // Tracing is still off, so this line has to be dropped and not kept for later.
  XCode::Trek::Trace("Scan finished: 0");
  EXPECT_TRUE(t->Lines().empty());
  XCode::Trek::SetTracing(true);
  XCode::Trek::Trace("Scan finished: 0");
  // Tracing is switched off again because the setting belongs to the process.
  XCode::Trek::SetTracing(false);
  EXPECT_EQ(t->Lines(), (std::vector<std::string>{"Scan finished: 0"}));
  t->Clear();
  t->Clear();
  EXPECT_TRUE(t->Lines().empty());
}

struct MessageWindow {
  // Declared before the window, since members are built in order and the window procedure adds to
  // this vector.
  std::vector<plat::UINT> got;
  plat::HWND wnd = plat::AllocateHWnd(plat::TWndMethod::Of<&MessageWindow::Proc>(this));
  ~MessageWindow() { plat::DeallocateHWnd(wnd); }
  void Proc(plat::TMessage& m) { got.push_back(m.Msg); }
};

TEST(WindowUtils, PumpingOneWindowLeavesTheOthersMessagesQueued) {
  plat::ProcessMessages();
  plat::ResetLoop();
  MessageWindow form, other;
  XCore::WinUtils::PumpWindowMessages(form.wnd);  // nothing waiting: returns at once
  // Posted first, so a pump that simply took the next message in the queue would hand this one
  // over.
  plat::PostMessage(other.wnd, plat::WM_USER + 1, 0, 0);
  plat::PostMessage(form.wnd, plat::WM_USER + 2, 0, 0);
  plat::PostMessage(form.wnd, plat::WM_USER + 3, 0, 0);
  XCore::WinUtils::PumpWindowMessages(form.wnd);
  // Both messages for the form arrive, in the order they were posted, although the older one for
  // the other window is still waiting.
  EXPECT_EQ(form.got, (std::vector<plat::UINT>{plat::WM_USER + 2, plat::WM_USER + 3}));
  EXPECT_TRUE(other.got.empty());
  plat::ProcessMessages();
  EXPECT_EQ(other.got, (std::vector<plat::UINT>{plat::WM_USER + 1}));
}

TEST(WindowUtils, AQuitMetByThePumpEndsTheLoopAndIsNotPostedAgain) {
  plat::ProcessMessages();
  plat::ResetLoop();
  MessageWindow form;
  plat::PostQuitMessage(2);
  plat::TMsg m;
  // The quit belongs to no window, yet a pump limited to the form must still return it.
  EXPECT_TRUE(XCore::WinUtils::PumpWindowMessage(form.wnd, m));
  EXPECT_EQ(m.message, plat::WM_QUIT);
  // Taking the quit marks the loop as ended and keeps its exit code, 2, so an outer loop can stop
  // although the queue no longer holds the message.
  EXPECT_TRUE(plat::LoopEnded());
  EXPECT_EQ(plat::LoopExitCode(), 2);
  EXPECT_FALSE(plat::PeekMessage(m, 0, 0, 0, plat::PM_NOREMOVE));
  plat::ResetLoop();
  // Message numbers registered by name with the system start at 0xC000, above the WM_USER range
  // used elsewhere in these tests.
  EXPECT_GE(XCore::WinUtils::XMProgress(), 0xC000u);
}

}  // namespace
