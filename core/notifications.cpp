/*
 * Delivers notifications to subscribed methods and ties the life of a subscription to a counted
 * keeper. Send and Notify hand a notification to the engine when there is one; otherwise it goes
 * through NotifyObservers to the list, which calls the matching entries in the order they were
 * added. The list's re-entrant lock also guards the observable's record of keepers, so looking for
 * a duplicate and appending an entry form one step. Keeper and observable point at each other
 * without counting, so whichever goes first has to clear the other's pointer.
 */
#include "core/notifications.h"

#include <algorithm>

// --- AXNotification

AXNotification::AXNotification(uint8_t mode, TXCustomAspect* aspect, plat::TObject* sender,
                               std::string text)
    : TXManagedObject(mode), text_(std::move(text)), sender_(sender), aspect_(aspect) {}

AXNotification::~AXNotification() {
  sender_ = nullptr;
  plat::FreeAndNil(aspect_);
}

// --- TXObserverDataList

int TXObserverDataList::Count() {
  plat::TMonitorLock hold(*this);
  return static_cast<int>(items_.size());
}

// Returns a copy, which stays usable after the lock is released. An index out of range throws
// std::out_of_range; a negative one becomes a huge size_t and throws as well.
TXObserverData TXObserverDataList::Items(int index) {
  plat::TMonitorLock hold(*this);
  return items_.at(static_cast<size_t>(index));
}

// A tombstone has lost its aspect class, so a method removed during a delivery is not found here
// and can be subscribed again at once.
int TXObserverDataList::IndexOf(TXAspectClass aspect, const TXObserverMethod& method) {
  plat::TMonitorLock hold(*this);
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].AspectClass == aspect && items_[i].Method == method) return static_cast<int>(i);
  return -1;
}

void TXObserverDataList::Add(const TXObserverData& entry) {
  plat::TMonitorLock hold(*this);
  items_.push_back(entry);
}

void TXObserverDataList::Notify(IXNotification* notification) {
  plat::TMonitorLock hold(*this);
  ++nesting_;
  // Lowers the count on every way out, also when an observer throws. A throw skips the sweep
  // below, so tombstones then stay until a later outermost delivery completes.
  struct Leave {
    int32_t& nesting;
    ~Leave() { --nesting; }
  } leave{nesting_};
  TXCustomAspect* aspect = notification->GetAspect();
  const std::string text = notification->GetText();
  // Entries added by the observers lie behind n and wait for the next
  // delivery; tombstones keep their places, so the indexes stay valid.
  const size_t n = items_.size();
  for (size_t i = 0; i < n; ++i) {
    const TXAspectClass cls = items_[i].AspectClass;
    // Without an aspect nobody is called, not even a SubscribeAll entry. Tombstones drop out here
    // too, since no aspect inherits from their class.
    if (!aspect || !aspect->InheritsFrom(*cls)) continue;
    if (!items_[i].NameFilter.empty() && items_[i].NameFilter != text) continue;
    // Copied because the observer may subscribe, and the push_back can move items_ while the
    // method is still running.
    const TXObserverMethod method = items_[i].Method;
    method(notification);
  }
  // The guard has not run yet, so 1 means the outermost delivery; a nested one sees 2 or more and
  // leaves the entries in place for the loops around it.
  if (sweep_pending_ && nesting_ == 1) Sweep();
}

void TXObserverDataList::Sweep() {
  // Runs from the back so that an erase shifts only entries already visited.
  for (size_t i = items_.size(); i-- > 0;)
    if (items_[i].AspectClass == &TXDeletedObserverAspect::StaticClass())
      items_.erase(items_.begin() + static_cast<ptrdiff_t>(i));
  sweep_pending_ = false;
}

// --- TXObserverKeeper

TXObserverKeeper::~TXObserverKeeper() {
  // Does nothing after Detach or Forget, which leave observable_ null. Otherwise the subscription
  // ends without a call to the release method: the holder let go by its own choice.
  if (TXObservable* o = observable_) {
    observable_ = nullptr;
    o->UnsubscribeKeeper(this);
    o->ForgetKeeper(this);
  }
}

void TXObserverKeeper::Detach() {
  TXObservable* o = observable_;
  if (!o) return;
  // Comes before the pointer is cleared, so the release method runs while the keeper still counts
  // as attached.
  if (release_) release_(o->GetOwner());
  observable_ = nullptr;
  o->ForgetKeeper(this);
}

// --- TXObservable

TXObservable::TXObservable(IXEngine* engine, uint8_t mode)
    : TXManagedObject(mode), engine_(engine), observers_(plat::New<TXObserverDataList>()) {}

TXObservable::~TXObservable() {
  // Also when freed without the destruction protocol.
  DetachKeepers();
}

// GetOwner is virtual and still reaches the derived class here, so keepers of a contained
// observable are told its component; from the base destructor they would be told the observable
// itself.
void TXObservable::BeforeDestruction() {
  TXManagedObject::BeforeDestruction();
  SetEngine(nullptr);
  DetachKeepers();
}

void TXObservable::DetachKeepers() {
  if (!observers_) return;
  plat::TMonitorLock hold(*observers_);
  // Counts down because removing entry i leaves the indexes below it unchanged.
  for (int i = observers_->Count(); i-- > 0;)
    if (TXObserverKeeper* k = observers_->Items(i).Keeper) {
      // The entry goes before Detach, so no delivery can reach it once the release method has been
      // told.
      observers_->RemoveIf([k](const TXObserverData& e) { return e.Keeper == k; });
      k->Detach();
    }
  // Detach has already taken the told keepers out of keepers_; what remains had no entry left in
  // the list.
  for (TXObserverKeeper* k : keepers_) k->Forget();
  keepers_.clear();
}

void TXObservable::ForgetKeeper(TXObserverKeeper* keeper) {
  plat::TMonitorLock hold(*observers_);
  std::erase(keepers_, keeper);
}

// Changes keepers_ without locking, so the caller must hold the list's lock, as SubscribeNamedKept
// does.
TXObserverKeeper* TXObservable::NewKeeper(TXKeeperReleaseMethod release) {
  auto* k = plat::New<TXObserverKeeper>(this, release);
  keepers_.push_back(k);
  return k;
}

void TXObservable::SetEngine(IXEngine* engine) {
  if (engine == engine_) return;
  // Must run before engine_ changes, as the messages to drop are in the old engine.
  if (engine_ && !engine_is_self_) engine_->RemoveFor(this);
  engine_is_self_ = false;
  engine_ = engine;
}

void TXObservable::SubscribeNamed(const std::string& name_filter, TXAspectClass aspect,
                                  TXObserverMethod method) {
  plat::TMonitorLock hold(*observers_);
  // The name filter is not part of the identity: subscribing the same class and method under
  // another name changes nothing, and the first filter stays.
  if (observers_->IndexOf(aspect, method) >= 0) return;
  observers_->Add(TXObserverData{aspect, method, nullptr, name_filter});
}

void TXObservable::Subscribe(TXAspectClass aspect, TXObserverMethod method) {
  SubscribeNamed({}, aspect, method);
}

void TXObservable::SubscribeAll(TXObserverMethod method) {
  Subscribe(&plat::TObject::StaticClass(), method);
}

void TXObservable::SubscribeNamedKept(const std::string& name_filter, TXAspectClass aspect,
                                      plat::IRef<IXObserverKeeper>& keeper,
                                      TXKeeperReleaseMethod release, TXObserverMethod method) {
  plat::TMonitorLock hold(*observers_);
  const int i = observers_->IndexOf(aspect, method);
  if (i >= 0) {
    TXObserverKeeper* existing = observers_->Items(i).Keeper;
    // The second caller shares the first keeper; its own release method and name filter are not
    // used.
    if (existing) {
      keeper = existing;
      return;
    }
    // A plain subscription of the same method: it becomes the kept one, so
    // that the caller never gets an empty keeper.
    auto* k = NewKeeper(release);
    // The list does not count keepers, so the caller's reference is what holds this one alive.
    keeper = k;
    observers_->RemoveIf(
        [&](const TXObserverData& e) { return e.AspectClass == aspect && e.Method == method; });
    // The entry moves to the end with the new filter. During a delivery it lies beyond that
    // delivery's range, so the method is not called again until the next one.
    observers_->Add(TXObserverData{aspect, method, k, name_filter});
    return;
  }
  auto* k = NewKeeper(release);
  keeper = k;
  observers_->Add(TXObserverData{aspect, method, k, name_filter});
}

void TXObservable::SubscribeKept(TXAspectClass aspect, plat::IRef<IXObserverKeeper>& keeper,
                                 TXKeeperReleaseMethod release, TXObserverMethod method) {
  SubscribeNamedKept({}, aspect, keeper, release, method);
}

void TXObservable::SubscribeAllKept(plat::IRef<IXObserverKeeper>& keeper,
                                    TXKeeperReleaseMethod release, TXObserverMethod method) {
  SubscribeKept(&plat::TObject::StaticClass(), keeper, release, method);
}

// The keeper of a removed entry stays attached, but its release method is not called when the
// observable goes.
void TXObservable::Unsubscribe(TXAspectClass aspect, TXObserverMethod method) {
  observers_->RemoveIf(
      [&](const TXObserverData& e) { return e.AspectClass == aspect && e.Method == method; });
}

void TXObservable::UnsubscribeCallback(TXObserverMethod method) {
  observers_->RemoveIf([&](const TXObserverData& e) { return e.Method == method; });
}

void TXObservable::UnsubscribeObserver(plat::TObject* observer) {
  if (!observer) return;
  // The cast to void* gives the address of the complete object, so the comparison does not depend
  // on which base the caller's pointer has.
  void* id = dynamic_cast<void*>(observer);
  observers_->RemoveIf([&](const TXObserverData& e) { return e.Method.Data() == id; });
}

void TXObservable::UnsubscribeInterface(plat::IInterface* observer) {
  if (!observer) return;
  void* id = dynamic_cast<void*>(observer);
  observers_->RemoveIf([&](const TXObserverData& e) { return e.Method.Data() == id; });
}

void TXObservable::UnsubscribeKeeper(IXObserverKeeper* keeper) {
  if (!keeper) return;
  auto* k = dynamic_cast<TXObserverKeeper*>(keeper);
  observers_->RemoveIf([&](const TXObserverData& e) { return e.Keeper == k; });
}

// Bypasses the engine even when one is set; an empty reference is ignored.
void TXObservable::NotifyObservers(const TXNotificationRef& notification) {
  if (notification) observers_->Notify(notification.Get());
}

void TXObservable::Send(const TXNotificationRef& notification) {
  if (engine_)
    engine_->Send(this, plat::IRef<IXMessage>(notification.Get()));
  else
    NotifyObservers(notification);
}

void TXObservable::Notify(const TXNotificationRef& notification) {
  if (engine_)
    engine_->Post(this, plat::IRef<IXMessage>(notification.Get()));
  else
    NotifyObservers(notification);
}
