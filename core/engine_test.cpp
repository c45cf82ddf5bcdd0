/*
 * Checks how messages travel through an engine's queue to observers and commands: on which thread
 * they arrive, in what order, and which are dropped. Most tests make an engine, attach observables
 * or gears, queue with Notify or PostCommand and then run the message loop by hand, so a posted
 * message waits until a loop pass or a Send drains the queue. A recorder keeps what arrived for
 * comparison. The engine is created before the observables that point to it, so locals are
 * destroyed in the order those pointers need.
 */
#include "core/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/notification_kinds.h"
#include "platform/message_queue.h"

namespace {

// An engine that counts how often its window drains.
class CountingEngine : public TXEngine {
 public:
  int drains = 0;
  void WndProc(plat::TMessage& msg) override {
    // Counted before the base class drains, and only for the drain message, so other window
    // messages do not disturb the number.
    if (msg.Msg == WM_XENGINE_DRAIN) ++drains;
    TXEngine::WndProc(msg);
  }
};

// Copies the text, since a notification is only sure to live as long as the call. Entry i of both
// vectors belongs to the same delivery. There is no lock, so tests read them on the thread that
// drains.
struct Recorder : plat::TObject {
  std::vector<std::string> seen;
  std::vector<plat::TThreadID> threads;
  void Got(IXNotification* n) {
    seen.push_back(n->GetText());
    threads.push_back(plat::CurrentThreadId());
  }
  TXObserverMethod M() { return TXObserverMethod::Of<&Recorder::Got>(this); }
};

TXNotificationRef Named(const std::string& text) {
  return TXNotification<TXChangedAspect>::Make(plat::New<TXChangedAspect>(), nullptr, text);
}

class Engine : public ::testing::Test {
 protected:
  // The loop outlives a single test, so leftovers are run off before and after each one; otherwise
  // a pending drain or quit could reach the next test.
  void SetUp() override {
    plat::ProcessMessages();
    plat::ResetLoop();
  }
  void TearDown() override {
    plat::ProcessMessages();
    plat::ResetLoop();
  }
};

TEST_F(Engine, PostsFromAWorkThreadAreDrainedOnceInOrderOnTheMainThread) {
  auto engine = plat::MakeOwned<CountingEngine>();
  auto obs = plat::MakeOwned<TXObservable>(engine.get());
  Recorder r;
  obs->SubscribeAll(r.M());
  std::thread([&] {
    for (const char* t : {"one", "two", "three"}) obs->Notify(Named(t));
  }).join();
  // The join has ended the thread, so all three posts are queued by now; an empty record shows
  // that Notify did not call the observer on the work thread.
  EXPECT_TRUE(r.seen.empty());
  plat::ProcessMessages();
  // Three posts share one drain message.
  EXPECT_EQ(engine->drains, 1);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"one", "two", "three"}));
  for (auto t : r.threads) EXPECT_EQ(t, plat::MainThreadId());
}

TEST_F(Engine, SendDeliversEarlierPostsFirst) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto obs = plat::MakeOwned<TXObservable>(engine.get());
  Recorder r;
  obs->SubscribeAll(r.M());
  obs->Notify(Named("posted 1"));
  obs->Notify(Named("posted 2"));
  obs->Send(Named("sent"));
  EXPECT_EQ(r.seen, (std::vector<std::string>{"posted 1", "posted 2", "sent"}));
  plat::ProcessMessages();  // the window's drain finds nothing left
  EXPECT_EQ(r.seen.size(), 3u);
}

// The quit is posted after the drain message, so the loop must deliver a and b before it returns
// the exit code 5.
TEST_F(Engine, AQuitBehindTheDrainMessageStillEndsTheLoop) {
  auto engine = plat::MakeOwned<CountingEngine>();
  auto obs = plat::MakeOwned<TXObservable>(engine.get());
  Recorder r;
  obs->SubscribeAll(r.M());
  obs->Notify(Named("a"));
  obs->Notify(Named("b"));
  plat::PostQuitMessage(5);
  EXPECT_EQ(plat::RunMessageLoop(), 5);
  EXPECT_EQ(engine->drains, 1);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Engine, RemoveForDropsOnlyThatTargetsMessages) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto a = plat::MakeOwned<TXObservable>(engine.get());
  auto b = plat::MakeOwned<TXObservable>(engine.get());
  Recorder r;
  a->SubscribeAll(r.M());
  b->SubscribeAll(r.M());
  a->Notify(Named("a1"));
  b->Notify(Named("b1"));
  a->Notify(Named("a2"));
  b->Notify(Named("b2"));
  // The queue holds a1, b1, a2, b2; taking out the first and third must leave b1 and b2 in their
  // order.
  engine->RemoveFor(a.get());
  plat::ProcessMessages();
  EXPECT_EQ(r.seen, (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(Engine, AnObservableThatChangesOrLosesItsEngineTakesItsQueuedMessagesAlong) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto a = plat::MakeOwned<TXObservable>(engine.get());
  auto b = plat::MakeOwned<TXObservable>(engine.get());
  Recorder r;
  a->SubscribeAll(r.M());
  a->Notify(Named("dropped"));
  b->Notify(Named("freed with b"));
  a->SetEngine(nullptr);
  // The queue keeps plain pointers to its targets, so an entry that outlived b would be dispatched
  // to a freed object. Nobody observes b, hence the check of the queue's count.
  b.reset();
  EXPECT_EQ(engine->Queue().Count(), 0);
  a->Notify(Named("at once"));
  EXPECT_EQ(r.seen, (std::vector<std::string>{"at once"}));
}

// Counts into a variable of the test, because the command may be freed once it has run. The
// pointer must be set before Execute, which does not check it.
struct Command : TXCommand {
  bool can = true;
  int* executed = nullptr;
  bool CanExecute() override { return can; }
  void Execute() override { ++*executed; }
};

TEST_F(Engine, GearsExecuteCommandsThatCanExecute) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto* gear = engine->AddGear(plat::New<TXGear>(engine.get(), "Data"));
  int executed = 0;
  auto make = [&](bool can) {
    auto* c = plat::New<Command>();
    c->can = can;
    c->executed = &executed;
    return TXCommandRef(c);
  };
  gear->SendCommand(make(true));
  EXPECT_EQ(executed, 1);
  // The refused command leaves the count at 1 and does not hold up the one behind it, which raises
  // it to 2.
  gear->PostCommand(make(false));
  gear->PostCommand(make(true));
  plat::ProcessMessages();
  EXPECT_EQ(executed, 2);
  // A command to a target that is not a gear, and a notification to one that
  // is not observable, are dropped.
  plat::TObject plain;
  // This command could execute, so an unchanged count shows that the target's type made the queue
  // drop it.
  engine->Send(&plain, plat::IRef<IXMessage>(make(true).Get()));
  engine->Send(&plain, plat::IRef<IXMessage>(Named("x").Get()));
  EXPECT_EQ(executed, 2);
}

TEST_F(Engine, GearsAreFoundByTheirExactName) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto* data = engine->AddGear(plat::New<TXGear>(engine.get(), "Data"));
  engine->AddGear(plat::New<TXGear>(engine.get(), "View"));
  EXPECT_EQ(engine->FindGear("Data"), static_cast<IXGear*>(data));
  EXPECT_EQ(engine->FindGear("data"), nullptr);
  EXPECT_EQ(engine->FindGear("Worker"), nullptr);
  plat::IInterface* intf = nullptr;
  // The gear exists, so false here does not mean that the name is unknown.
  EXPECT_FALSE(engine->FindGearInterface("Data", intf));
  EXPECT_EQ(intf, nullptr);
}

TEST_F(Engine, ActivateReachesEveryGearInOrder) {
  struct Gear : TXGear {
    std::vector<std::string>* log;
    Gear(IXEngine* e, std::string n, std::vector<std::string>* l)
        : TXGear(e, std::move(n)), log(l) {}
    void Activate() override { log->push_back("+" + GetName()); }
    void Deactivate() override { log->push_back("-" + GetName()); }
  };
  std::vector<std::string> log;
  auto engine = plat::MakeOwned<TXEngine>();
  engine->AddGear(plat::New<Gear>(engine.get(), "Data", &log));
  engine->AddGear(plat::New<Gear>(engine.get(), "View", &log));
  engine->Activate();
  engine->Deactivate();
  // Deactivation runs in the order of adding too, not in reverse.
  EXPECT_EQ(log, (std::vector<std::string>{"+Data", "+View", "-Data", "-View"}));
}

TEST_F(Engine, ANestedSendDrainsTheRestOfTheQueueFirst) {
  auto engine = plat::MakeOwned<TXEngine>();
  auto obs = plat::MakeOwned<TXObservable>(engine.get());
  Recorder r;
  struct Nester : plat::TObject {
    TXObservable* obs = nullptr;
    void Got(IXNotification* n) {
      if (n->GetText() == "first") obs->Send(Named("nested"));
    }
  } nester;
  nester.obs = obs.get();
  // Nester subscribes before the recorder and so hears "first" before it. Its nested Send drains
  // "second" and "nested" to both observers, and only then does the recorder get "first".
  obs->SubscribeAll(TXObserverMethod::Of<&Nester::Got>(&nester));
  obs->SubscribeAll(r.M());
  obs->Notify(Named("first"));
  obs->Notify(Named("second"));
  plat::ProcessMessages();
  EXPECT_EQ(r.seen, (std::vector<std::string>{"second", "nested", "first"}));
}

TEST_F(Engine, OnePassOfTheLoopDeliversOnlyWhatWasPostedBeforeIt) {
  // An observer that posts the next notification, as a steady poster does.
  struct Chain : plat::TObject {
    TXObservable* obs = nullptr;
    int got = 0;
    void Got(IXNotification*) {
      // Each delivery posts another, so a drain that ran until the queue was empty would reach
      // 1000 in one pass. The limit makes such a drain fail the test instead of hanging it.
      if (++got < 1000) obs->Notify(Named("next"));
    }
  } chain;
  auto engine = plat::MakeOwned<TXEngine>();
  auto obs = plat::MakeOwned<TXObservable>(engine.get());
  chain.obs = obs.get();
  obs->SubscribeAll(TXObserverMethod::Of<&Chain::Got>(&chain));
  obs->Notify(Named("first"));
  plat::ProcessMessages();
  EXPECT_EQ(chain.got, 1);
  plat::ProcessMessages();
  EXPECT_EQ(chain.got, 2);
}

TEST(EngineDeathTest, ASendFromAWorkThreadStopsTheTestBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in the test build only";
#else
  // The statement starts a thread, so the child process runs the test afresh instead of continuing
  // from a fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto engine = plat::MakeOwned<TXEngine>();
  auto obs = plat::MakeOwned<TXObservable>(engine.get());
  EXPECT_DEATH(std::thread([&] { obs->Send(Named("from a work thread")); }).join(),
               "Send from a work thread");
#endif
}

}  // namespace
