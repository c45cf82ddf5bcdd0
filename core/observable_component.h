// The component base that is observable through the nearest engine: its
// owner when the owner is an engine, else the application engine. Settings
// components and skins derive from it.
#pragma once

#include "core/notifications.h"

class TXObservableComponent : public TXComponent, public virtual IXObservable {
  PLAT_CLASS(TXObservableComponent, TXComponent)

 public:
  TXObservableComponent() = default;
  explicit TXObservableComponent(plat::TComponent* owner) { PreConstruct(owner); }
  void Construct() override;
  ~TXObservableComponent() override;

  TXContainedObservable& Observable() { return *observable_; }

  // The contained observable's subscriptions and deliveries.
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

  // Components are freed by their owners: not counted.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 private:
  plat::Owned<TXContainedObservable> observable_;
};
