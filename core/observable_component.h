// The component base that is observable through the nearest engine: its
// owner when the owner is an engine, else the application engine. Settings
// components and skins derive from it.
#pragma once

#include "core/notifications.h"

// Each subscription and delivery call goes straight to one contained observable, while the
// component stays the object that is named as its owner. Construct() must have run before such a
// call, because observable_ is dereferenced without a check.
class TXObservableComponent : public TXComponent, public virtual IXObservable {
  PLAT_CLASS(TXObservableComponent, TXComponent)

 public:
  TXObservableComponent() = default;
  explicit TXObservableComponent(plat::TComponent* owner) { PreConstruct(owner); }
  void Construct() override;
  ~TXObservableComponent() override;

  // The reference is good only while the component lives: the destructor frees the contained
  // observable.
  TXContainedObservable& Observable() { return *observable_; }

  // The contained observable's subscriptions and deliveries, forwarded.
  void SubscribeNamed(const std::string& name_filter, TXAspectClass aspect,
                      TXObserverMethod method) override {
    observable_->SubscribeNamed(name_filter, aspect, method);
  }
  void Subscribe(TXAspectClass aspect, TXObserverMethod method) override {
    observable_->Subscribe(aspect, method);
  }
  void SubscribeAll(TXObserverMethod method) override { observable_->SubscribeAll(method); }
  void SubscribeNamedKept(const std::string& name_filter, TXAspectClass aspect,
                          plat::IRef<IXObserverKeeper>& keeper, TXKeeperReleaseMethod release,
                          TXObserverMethod method) override {
    observable_->SubscribeNamedKept(name_filter, aspect, keeper, release, method);
  }
  void SubscribeKept(TXAspectClass aspect, plat::IRef<IXObserverKeeper>& keeper,
                     TXKeeperReleaseMethod release, TXObserverMethod method) override {
    observable_->SubscribeKept(aspect, keeper, release, method);
  }
  void SubscribeAllKept(plat::IRef<IXObserverKeeper>& keeper, TXKeeperReleaseMethod release,
                        TXObserverMethod method) override {
    observable_->SubscribeAllKept(keeper, release, method);
  }
  void Unsubscribe(TXAspectClass aspect, TXObserverMethod method) override {
    observable_->Unsubscribe(aspect, method);
  }
  void UnsubscribeCallback(TXObserverMethod method) override {
    observable_->UnsubscribeCallback(method);
  }
  void UnsubscribeObserver(plat::TObject* observer) override {
    observable_->UnsubscribeObserver(observer);
  }
  void UnsubscribeInterface(plat::IInterface* observer) override {
    observable_->UnsubscribeInterface(observer);
  }
  void UnsubscribeKeeper(IXObserverKeeper* keeper) override {
    observable_->UnsubscribeKeeper(keeper);
  }
  void NotifyObservers(const TXNotificationRef& notification) override {
    observable_->NotifyObservers(notification);
  }
  void Send(const TXNotificationRef& notification) override { observable_->Send(notification); }
  void Notify(const TXNotificationRef& notification) override { observable_->Notify(notification); }
  // Answers the component itself, not the component that owns it; the engine looked up through
  // Owner() in Construct() plays no part here.
  plat::TObject* GetOwner() override { return this; }

  // Components are freed by their owners: not counted.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  // The constant -1 stands for no count at all. Holding an interface pointer therefore does not
  // keep the component alive, and the pointer must not be used once the owner has freed it.
  int32_t _AddRef() override { return -1; }
  // Releasing a pointer frees nothing, whatever the number of earlier calls.
  int32_t _Release() override { return -1; }

 private:
  // Null until Construct() has chosen the engine, then held until the destructor. It is built with
  // a pointer back to this component, so it must not outlive it.
  plat::Owned<TXContainedObservable> observable_;
};
