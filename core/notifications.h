// Notifications and observables. Behaviour is wired by notifications rather
// than by direct calls: a watcher subscribes one of its methods for an aspect
// class (the kind of event); a notification carries one aspect object (kind
// and payload), its sender and a text, and reaches every subscription whose
// class is the aspect's class or one of its ancestors.
//
//   obs->Subscribe(AspectClass<TXChangedAspect>(),
//                  TXObserverMethod::Of<&Page::Changed>(page));
//   obs->Notify(TXNotification<TXSizeChangedAspect>::Make(
//       plat::New<TXSizeChangedAspect>(), sender));
#pragma once

#include <string>
#include <vector>

#include "core/engine_interfaces.h"
#include "core/object_model.h"
#include "platform/thread_identity.h"

// The base of every notification kind; an aspect object is the kind and the
// payload of one notification.
class TXCustomAspect : public TXObject {
  PLAT_CLASS(TXCustomAspect, TXObject)
};

// The notification that carries an aspect object (owned), its sender (not
// owned) and a text.
class AXNotification : public TXManagedObject, public virtual IXNotification {
  PLAT_CLASS(AXNotification, TXManagedObject)

 public:
  AXNotification() = default;
  AXNotification(uint8_t mode, TXCustomAspect* aspect, plat::TObject* sender, std::string text);
  ~AXNotification() override;

  std::string GetText() override { return text_; }
  plat::TObject* GetSender() override { return sender_; }
  TXCustomAspect* GetAspect() override { return aspect_; }

  // The mode for a notification made on the calling thread: plain on the
  // main thread, interlocked on a work thread (its last reference may go on
  // another thread).
  static uint8_t DefaultMode() {
    return plat::IsMainThread() ? core::rcCounted : core::rcInterlocked;
  }

 private:
  std::string text_;
  plat::TObject* sender_ = nullptr;
  TXCustomAspect* aspect_ = nullptr;
};

// The notification of one aspect class.
template <class T>
class TXNotification : public AXNotification {
  PLAT_CLASS(TXNotification, AXNotification)

 public:
  TXNotification() = default;
  TXNotification(uint8_t mode, T* aspect, plat::TObject* sender, std::string text)
      : AXNotification(mode, aspect, sender, std::move(text)) {}

  T* Aspect() { return static_cast<T*>(GetAspect()); }

  // A new notification owning `aspect`, counted by the returned reference.
  static TXNotificationRef Make(T* aspect, plat::TObject* sender = nullptr, std::string text = {},
                                uint8_t mode = DefaultMode()) {
    return TXNotificationRef(plat::New<TXNotification>(mode, aspect, sender, std::move(text)));
  }
};

// The aspect of a notification as T, or none when it is of another class.
template <class T>
T* AspectOf(IXNotification* notification) {
  if (!notification) return nullptr;
  TXCustomAspect* a = notification->GetAspect();
  return a && a->template Is<T>() ? static_cast<T*>(a) : nullptr;
}

// The tombstone class of removed subscriptions; no aspect descends from it.
class TXDeletedObserverAspect : public plat::TObject {
  PLAT_CLASS(TXDeletedObserverAspect, plat::TObject)
};

class TXObserverKeeper;
class TXObservable;

struct TXObserverData {
  TXAspectClass AspectClass = nullptr;
  TXObserverMethod Method;
  TXObserverKeeper* Keeper = nullptr;  // not counted
  std::string NameFilter;              // empty: none
  friend bool operator==(const TXObserverData&, const TXObserverData&) = default;
};

// The subscriptions of an observable. Every operation holds the list's own
// re-entrant lock, delivery included, so observers may subscribe, unsubscribe
// and deliver again on the same thread: entries removed during a delivery
// become tombstones, swept when the outermost delivery ends.
class TXObserverDataList : public TXObject {
  PLAT_CLASS(TXObserverDataList, TXObject)

 public:
  int Count();
  TXObserverData Items(int index);
  // The index of the entry with that class and method, -1 when none.
  int IndexOf(TXAspectClass aspect, const TXObserverMethod& method);
  void Add(const TXObserverData& entry);
  // Removes (or, during a delivery, tombstones) the entries `match` selects.
  template <class F>
  void RemoveIf(F&& match);
  // Calls every matching entry that exists when the delivery starts.
  void Notify(IXNotification* notification);
  int Nesting() const { return nesting_; }
  bool SweepPending() const { return sweep_pending_; }

 private:
  void Sweep();

  std::vector<TXObserverData> items_;
  int32_t nesting_ = 0;
  bool sweep_pending_ = false;
};

// A kept subscription: releasing the last reference while still attached
// unsubscribes it.
class TXObserverKeeper : public TXManagedObject, public virtual IXObserverKeeper {
  PLAT_CLASS(TXObserverKeeper, TXManagedObject)

 public:
  TXObserverKeeper() : TXManagedObject(core::rcInterlocked) {}
  TXObserverKeeper(TXObservable* observable, TXKeeperReleaseMethod release)
      : TXManagedObject(core::rcInterlocked), observable_(observable), release_(release) {}
  ~TXObserverKeeper() override;

  // Tells the release method (with the observable's owner) and forgets the
  // observable.
  void Detach() override;
  bool Attached() const { return observable_ != nullptr; }
  // Forgets the observable without telling anyone (it is going away).
  void Forget() { observable_ = nullptr; }

 private:
  TXObservable* observable_ = nullptr;  // not counted
  TXKeeperReleaseMethod release_;
};

// An object that others observe. With an engine, Send and Notify go through
// the engine's queue; without one they deliver at once.
class TXObservable : public TXManagedObject, public virtual IXObservable {
  PLAT_CLASS(TXObservable, TXManagedObject)

 public:
  explicit TXObservable(IXEngine* engine = nullptr, uint8_t mode = core::rcNotCounted);
  ~TXObservable() override;
  void BeforeDestruction() override;

  // Drops the messages still queued for this observable in the old engine.
  virtual void SetEngine(IXEngine* engine);
  IXEngine* GetEngine() const { return engine_; }
  TXObserverDataList& Observers() { return *observers_; }

  void SubscribeNamed(const std::string& name_filter, TXAspectClass aspect,
                      TXObserverMethod method) override;
  void Subscribe(TXAspectClass aspect, TXObserverMethod method) override;
  void SubscribeAll(TXObserverMethod method) override;
  void SubscribeNamedKept(const std::string& name_filter, TXAspectClass aspect,
                          plat::IRef<IXObserverKeeper>& keeper, TXKeeperReleaseMethod release,
                          TXObserverMethod method) override;
  void SubscribeKept(TXAspectClass aspect, plat::IRef<IXObserverKeeper>& keeper,
                     TXKeeperReleaseMethod release, TXObserverMethod method) override;
  void SubscribeAllKept(plat::IRef<IXObserverKeeper>& keeper, TXKeeperReleaseMethod release,
                        TXObserverMethod method) override;
  void Unsubscribe(TXAspectClass aspect, TXObserverMethod method) override;
  void UnsubscribeCallback(TXObserverMethod method) override;
  void UnsubscribeObserver(plat::TObject* observer) override;
  void UnsubscribeInterface(plat::IInterface* observer) override;
  void UnsubscribeKeeper(IXObserverKeeper* keeper) override;
  void NotifyObservers(const TXNotificationRef& notification) override;
  void Send(const TXNotificationRef& notification) override;
  void Notify(const TXNotificationRef& notification) override;
  plat::TObject* GetOwner() override { return this; }

 protected:
  // An engine is its own engine; dropping it then removes nothing.
  void BecomeOwnEngine(IXEngine* self) {
    engine_ = self;
    engine_is_self_ = true;
  }

 private:
  friend class TXObserverKeeper;
  void DetachKeepers();
  void ForgetKeeper(TXObserverKeeper* keeper);

  TXObserverKeeper* NewKeeper(TXKeeperReleaseMethod release);

  IXEngine* engine_ = nullptr;  // not counted
  bool engine_is_self_ = false;
  plat::Owned<TXObserverDataList> observers_;
  // Every keeper made here that is still attached, also those whose entry
  // another unsubscribe removed: they are forgotten when the observable goes,
  // so that releasing them later touches nothing freed.
  std::vector<TXObserverKeeper*> keepers_;
};

// The observable that an observable component owns; its owner is the
// component.
class TXContainedObservable : public TXObservable {
  PLAT_CLASS(TXContainedObservable, TXObservable)

 public:
  TXContainedObservable() = default;
  TXContainedObservable(plat::TObject* owner, IXEngine* engine)
      : TXObservable(engine), owner_(owner) {}
  plat::TObject* GetOwner() override { return owner_ ? owner_ : this; }

 private:
  plat::TObject* owner_ = nullptr;  // not owned
};

template <class F>
void TXObserverDataList::RemoveIf(F&& match) {
  plat::TMonitorLock hold(*this);
  if (nesting_ > 0) {
    for (auto& e : items_)
      if (e.AspectClass != &TXDeletedObserverAspect::StaticClass() && match(e)) {
        e.AspectClass = &TXDeletedObserverAspect::StaticClass();
        sweep_pending_ = true;
      }
    return;
  }
  std::erase_if(items_, [&](const TXObserverData& e) {
    return e.AspectClass != &TXDeletedObserverAspect::StaticClass() && match(e);
  });
}
