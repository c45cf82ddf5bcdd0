/*
 * Checks who is called, in what order and for how long a subscription lives, using observables
 * without an engine, so that a delivery has finished when Notify returns. Watchers write to a
 * shared log as they are called, and their hook runs test code in the middle of a delivery, with
 * the list's lock held. The log, the list's entry count and its pending-sweep flag together show
 * whether entries were skipped, tombstoned or really removed.
 */
#include "core/notifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/notification_kinds.h"

namespace {

// An observer that records the aspect class names it receives.
struct Watcher : plat::TObject {
  std::string tag;
  std::vector<std::string>* log;
  // Runs inside the delivery, after the log entry, so a call that throws is still logged.
  std::function<void(IXNotification*)> also;
  Watcher(std::string t, std::vector<std::string>* l) : tag(std::move(t)), log(l) {}
  void Seen(IXNotification* n) {
    log->push_back(tag + ":" + n->GetAspect()->ClassName());
    if (also) also(n);
  }
  // A second method on the same object, so that a test can remove one subscription by method and
  // leave the other.
  void Other(IXNotification* n) { log->push_back(tag + "/other:" + n->GetAspect()->ClassName()); }
  TXObserverMethod M() { return TXObserverMethod::Of<&Watcher::Seen>(this); }
  TXObserverMethod O() { return TXObserverMethod::Of<&Watcher::Other>(this); }
};

template <class A, class... Args>
TXNotificationRef Note(std::string text = {}, Args... args) {
  return TXNotification<A>::Make(plat::New<A>(args...), nullptr, std::move(text));
}

using Log = std::vector<std::string>;

TEST(Notifications, ASubscriptionReceivesItsClassAndItsDescendants) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher changed("changed", &log), size("size", &log), action("action", &log),
      operation("op", &log), all("all", &log);
  obs->Subscribe(AspectClass<TXChangedAspect>(), changed.M());
  obs->Subscribe(AspectClass<TXSizeChangedAspect>(), size.M());
  obs->Subscribe(AspectClass<TXActionAspect>(), action.M());
  obs->Subscribe(AspectClass<TXOperationAspect>(), operation.M());
  obs->SubscribeAll(all.M());

  // Reaches three watchers: the entry for the ancestor class, the one for the class itself and the
  // catch-all, in the order they subscribed.
  obs->Notify(Note<TXSizeChangedAspect>());
  obs->Notify(Note<TXChangedAspect>());
  obs->Notify(Note<TXActionNextAspect>());
  // Only the catch-all logs this one: a request to act does not descend from TXActionAspect.
  obs->Notify(Note<TXRequestActionCancelAspect>());
  obs->Notify(Note<TXProgressChangedAspect>("", 500));
  obs->Notify(Note<TXOperationTerminatedAspect>());
  EXPECT_EQ(log, (Log{"changed:TXSizeChangedAspect", "size:TXSizeChangedAspect",
                      "all:TXSizeChangedAspect", "changed:TXChangedAspect", "all:TXChangedAspect",
                      "action:TXActionNextAspect", "all:TXActionNextAspect",
                      "all:TXRequestActionCancelAspect", "op:TXProgressChangedAspect",
                      "all:TXProgressChangedAspect", "op:TXOperationTerminatedAspect",
                      "all:TXOperationTerminatedAspect"}));
}

TEST(Notifications, ANameFilterAdmitsOnlyNotificationsOfThatText) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher w("w", &log);
  obs->SubscribeNamed("X", AspectClass<TXChangedAspect>(), w.M());
  obs->Notify(Note<TXChangedAspect>("Y"));
  obs->Notify(Note<TXChangedAspect>(""));
  // The filter compares exactly, so case matters: "x" does not pass "X".
  obs->Notify(Note<TXChangedAspect>("x"));
  obs->Notify(Note<TXChangedAspect>("X"));
  // Class and name are tested separately, so a descendant class with the right text passes.
  obs->Notify(Note<TXSizeChangedAspect>("X"));
  EXPECT_EQ(log, (Log{"w:TXChangedAspect", "w:TXSizeChangedAspect"}));
}

TEST(Notifications, DuplicateSubscriptionsCollapseButTwoClassesCallTwice) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher w("w", &log);
  obs->Subscribe(AspectClass<TXChangedAspect>(), w.M());
  obs->Subscribe(AspectClass<TXChangedAspect>(), w.M());
  // Dropped as a duplicate of the first entry together with its filter. Had the filter replaced
  // the empty one, the delivery below, with its empty text, would log one call instead of two.
  obs->SubscribeNamed("other name", AspectClass<TXChangedAspect>(), w.M());
  EXPECT_EQ(obs->Observers().Count(), 1);
  obs->Subscribe(AspectClass<TXSizeChangedAspect>(), w.M());
  // One notification matches both entries of w, by its own class and by its ancestor, and each
  // entry makes its own call.
  obs->Notify(Note<TXSizeChangedAspect>());
  EXPECT_EQ(log.size(), 2u);
}

TEST(Notifications, UnsubscribingTakesEffectWithinARunningDelivery) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher a("a", &log), b("b", &log), c("c", &log), late("late", &log);
  // a removes itself and b; c subscribes a newcomer, which this delivery skips.
  a.also = [&](IXNotification*) {
    // Removing the method that is running is allowed: its entry becomes a tombstone and the
    // delivery works on a copy of the method.
    obs->UnsubscribeCallback(a.M());
    obs->UnsubscribeObserver(&b);
    EXPECT_TRUE(obs->Observers().SweepPending());
  };
  c.also = [&](IXNotification*) { obs->Subscribe(AspectClass<TXChangedAspect>(), late.M()); };
  obs->Subscribe(AspectClass<TXChangedAspect>(), a.M());
  obs->Subscribe(AspectClass<TXChangedAspect>(), b.M());
  obs->Subscribe(AspectClass<TXChangedAspect>(), c.M());
  obs->Notify(Note<TXChangedAspect>());
  EXPECT_EQ(log, (Log{"a:TXChangedAspect", "c:TXChangedAspect"}));
  // The tombstones went when the outermost delivery ended.
  EXPECT_FALSE(obs->Observers().SweepPending());
  // The list held a, b, c and late; sweeping the two tombstones leaves c and late.
  EXPECT_EQ(obs->Observers().Count(), 2);
  log.clear();
  c.also = nullptr;
  obs->Notify(Note<TXChangedAspect>());
  EXPECT_EQ(log, (Log{"c:TXChangedAspect", "late:TXChangedAspect"}));
}

TEST(Notifications, OnlyTheOutermostDeliverySweeps) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher outer("outer", &log), victim("victim", &log), inner("inner", &log);
  outer.also = [&](IXNotification*) {
    obs->Unsubscribe(AspectClass<TXChangedAspect>(), victim.M());
    obs->Notify(Note<TXSizeChangedAspect>());  // nested delivery
    // The nested delivery has ended, but it saw a nesting of 2 and did not sweep, so the victim's
    // tombstone is still there.
    EXPECT_TRUE(obs->Observers().SweepPending());
  };
  // The filter keeps this watcher out of its own nested delivery: a size change is also a
  // TXChangedAspect, but its text is empty. Without the filter the hook would call itself
  // endlessly.
  obs->SubscribeNamed("outer", AspectClass<TXChangedAspect>(), outer.M());
  obs->Subscribe(AspectClass<TXChangedAspect>(), victim.M());
  obs->Subscribe(AspectClass<TXSizeChangedAspect>(), inner.M());
  obs->Notify(Note<TXChangedAspect>("outer"));
  EXPECT_EQ(log, (Log{"outer:TXChangedAspect", "inner:TXSizeChangedAspect"}));
  EXPECT_EQ(obs->Observers().Count(), 2);
}

TEST(Notifications, AnObserverThatRaisesEndsTheDeliveryAndLeavesTheListUsable) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher a("a", &log), b("b", &log);
  a.also = [&](IXNotification*) {
    // Comes before the throw, so the tombstone is left behind by a delivery that never gets to its
    // sweep.
    obs->UnsubscribeObserver(&a);
    throw std::runtime_error("observer failed");
  };
  obs->Subscribe(AspectClass<TXChangedAspect>(), a.M());
  obs->Subscribe(AspectClass<TXChangedAspect>(), b.M());
  EXPECT_THROW(obs->Notify(Note<TXChangedAspect>()), std::runtime_error);
  EXPECT_EQ(log, (Log{"a:TXChangedAspect"}));
  // The count must be back at 0; otherwise later removals would go on making tombstones and no
  // delivery would count as the outermost.
  EXPECT_EQ(obs->Observers().Nesting(), 0);
  // Skips the tombstone of a, calls b and then sweeps.
  obs->Notify(Note<TXChangedAspect>());
  EXPECT_EQ(log, (Log{"a:TXChangedAspect", "b:TXChangedAspect"}));
}

struct ReleaseLog : plat::TObject {
  std::vector<plat::TObject*> owners;
  void Released(plat::TObject* owner) { owners.push_back(owner); }
  TXKeeperReleaseMethod R() { return TXKeeperReleaseMethod::Of<&ReleaseLog::Released>(this); }
};

TEST(Notifications, ReleasingAKeeperEndsItsSubscription) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher w("w", &log);
  ReleaseLog rel;
  plat::IRef<IXObserverKeeper> k1, k2;
  obs->SubscribeKept(AspectClass<TXChangedAspect>(), k1, rel.R(), w.M());
  obs->SubscribeKept(AspectClass<TXChangedAspect>(), k2, rel.R(), w.M());
  EXPECT_EQ(k1, k2);  // the same subscription hands back its keeper
  EXPECT_EQ(obs->Observers().Count(), 1);
  // k2 still counts the shared keeper, so the subscription survives until that reference goes too.
  k1 = nullptr;
  EXPECT_EQ(obs->Observers().Count(), 1);
  k2 = nullptr;
  EXPECT_EQ(obs->Observers().Count(), 0);
  // Letting go of a keeper does not call the release method; that call is for an observable that
  // ends first.
  EXPECT_TRUE(rel.owners.empty());
}

TEST(Notifications, DestroyingTheObservableTellsItsKeepersFirst) {
  // A separate object, so that the check below can tell the component from the observable itself.
  auto contained_owner = plat::MakeOwned<plat::TObject>();
  Log log;
  Watcher w("w", &log);
  ReleaseLog rel;
  plat::IRef<IXObserverKeeper> kept, removed;
  {
    auto obs = plat::MakeOwned<TXContainedObservable>(contained_owner.get(), nullptr);
    obs->SubscribeAllKept(kept, rel.R(), w.M());
    // A keeper whose entry another unsubscribe removed is not told, but is
    // safe to release after the observable has gone.
    obs->SubscribeKept(AspectClass<TXChangedAspect>(), removed, rel.R(), w.O());
    obs->UnsubscribeCallback(w.O());
  }
  // One call, for kept. The entry of removed was already gone, so its keeper was merely forgotten.
  EXPECT_EQ(rel.owners, (std::vector<plat::TObject*>{contained_owner.get()}));
  // Both keepers have lost their pointer to the freed observable, so their destructors have
  // nothing to unsubscribe and tell nobody.
  kept = nullptr;
  removed = nullptr;
  EXPECT_EQ(rel.owners.size(), 1u);
}

TEST(Notifications, AnotherThreadWaitsForARunningDelivery) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher w("w", &log), late("late", &log);
  std::atomic<bool> inside{false}, other_done{false};
  std::thread other;
  w.also = [&](IXNotification*) {
    inside = true;
    // Started from inside the delivery, so the lock is certain to be held when the thread tries to
    // subscribe.
    other = std::thread([&] {
      obs->Subscribe(AspectClass<TXChangedAspect>(), late.M());
      other_done = true;
    });
    // The other thread cannot get past the list's lock while we deliver.
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    EXPECT_FALSE(other_done);
    // The same lock does not block the delivering thread, as it is re-entrant; the count of 1
    // shows that the newcomer is not in yet.
    EXPECT_EQ(obs->Observers().Count(), 1);
  };
  obs->Subscribe(AspectClass<TXChangedAspect>(), w.M());
  obs->Notify(Note<TXChangedAspect>());
  // Joining inside the hook would deadlock: the other thread waits for the lock that the delivery
  // holds until Notify returns.
  other.join();
  EXPECT_TRUE(other_done);
  EXPECT_EQ(obs->Observers().Count(), 2);
}

TEST(Notifications, FreeingANotificationFreesItsAspect) {
  struct Probe : TXChangedAspect {
    bool* freed = nullptr;
    ~Probe() override { *freed = true; }
  };
  bool freed = false;
  auto* p = plat::New<Probe>();
  // Must be set before the aspect can be freed, because the destructor writes through this
  // pointer.
  p->freed = &freed;
  {
    TXNotificationRef n = TXNotification<TXChangedAspect>::Make(p);
    auto obs = plat::MakeOwned<TXObservable>();
    obs->Notify(n);
    // The delivery is over, but n still holds the notification, and the notification owns the
    // aspect.
    EXPECT_FALSE(freed);
  }
  EXPECT_TRUE(freed);
}

TEST(Notifications, ARequestSeesTheDenialRightAfterTheDelivery) {
  auto obs = plat::MakeOwned<TXObservable>();
  Log log;
  Watcher w("w", &log);
  // AspectOf gives null for an aspect of another class; here the subscription admits just this
  // class and its descendants, so the result can be used directly.
  w.also = [](IXNotification* n) { AspectOf<TXRequestActionAspect>(n)->Deny(); };
  obs->Subscribe(AspectClass<TXRequestActionAspect>(), w.M());
  auto* req = plat::New<TXRequestActionCancelAspect>();
  // The temporary reference is the last one, so req is freed at the end of this statement and must
  // not be read afterwards.
  obs->Notify(TXNotification<TXRequestActionCancelAspect>::Make(req));
  TXRequestActionCancelAspect copy;
  auto* fresh = plat::New<TXRequestActionCancelAspect>();
  // Held in a variable so that fresh outlives the delivery and its answer can be read, which is
  // how a requester learns of a denial.
  TXNotificationRef n = TXNotification<TXRequestActionCancelAspect>::Make(fresh);
  obs->NotifyObservers(n);
  EXPECT_TRUE(fresh->Denied);
  // The denial travels with the copy, which is a separate object and does not depend on the
  // notification's life.
  EXPECT_TRUE(copy.AssignFrom(fresh));
  EXPECT_EQ(copy.Action, acCancel);
  EXPECT_TRUE(copy.Denied);
}

}  // namespace
