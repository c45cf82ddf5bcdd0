#include "core/observable_component.h"

#include "core/core_app.h"

void TXObservableComponent::Construct() {
  TXComponent::Construct();
  IXEngine* engine = plat::Supports<IXEngine>(Owner());
  if (!engine) engine = XCore::App::GetAppEngine();
  observable_.reset(plat::New<TXContainedObservable>(this, engine));
}

TXObservableComponent::~TXObservableComponent() { observable_.reset(); }

int32_t TXObservableComponent::QueryInterface(const plat::TGUID& iid, void** out) {
  if (iid == IXObservable::IID) {
    if (out) *out = static_cast<IXObservable*>(this);
    return plat::S_OK;
  }
  return core::query_interface(this, iid, out);
}

void TXObservableComponent::SubscribeNamed(const std::string& name_filter, TXAspectClass aspect,
                                           TXObserverMethod method) {
  observable_->SubscribeNamed(name_filter, aspect, method);
}

void TXObservableComponent::Subscribe(TXAspectClass aspect, TXObserverMethod method) {
  observable_->Subscribe(aspect, method);
}

void TXObservableComponent::SubscribeAll(TXObserverMethod method) {
  observable_->SubscribeAll(method);
}

void TXObservableComponent::SubscribeNamedKept(const std::string& name_filter,
                                               TXAspectClass aspect,
                                               plat::IRef<IXObserverKeeper>& keeper,
                                               TXKeeperReleaseMethod release,
                                               TXObserverMethod method) {
  observable_->SubscribeNamedKept(name_filter, aspect, keeper, release, method);
}

void TXObservableComponent::SubscribeKept(TXAspectClass aspect,
                                          plat::IRef<IXObserverKeeper>& keeper,
                                          TXKeeperReleaseMethod release, TXObserverMethod method) {
  observable_->SubscribeKept(aspect, keeper, release, method);
}

void TXObservableComponent::SubscribeAllKept(plat::IRef<IXObserverKeeper>& keeper,
                                             TXKeeperReleaseMethod release,
                                             TXObserverMethod method) {
  observable_->SubscribeAllKept(keeper, release, method);
}

void TXObservableComponent::Unsubscribe(TXAspectClass aspect, TXObserverMethod method) {
  observable_->Unsubscribe(aspect, method);
}

void TXObservableComponent::UnsubscribeCallback(TXObserverMethod method) {
  observable_->UnsubscribeCallback(method);
}

void TXObservableComponent::UnsubscribeObserver(plat::TObject* observer) {
  observable_->UnsubscribeObserver(observer);
}

void TXObservableComponent::UnsubscribeInterface(plat::IInterface* observer) {
  observable_->UnsubscribeInterface(observer);
}

void TXObservableComponent::UnsubscribeKeeper(IXObserverKeeper* keeper) {
  observable_->UnsubscribeKeeper(keeper);
}

void TXObservableComponent::NotifyObservers(const TXNotificationRef& notification) {
  observable_->NotifyObservers(notification);
}

void TXObservableComponent::Send(const TXNotificationRef& notification) {
  observable_->Send(notification);
}

void TXObservableComponent::Notify(const TXNotificationRef& notification) {
  observable_->Notify(notification);
}
