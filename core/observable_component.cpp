/*
 * Makes a component observable: construction picks an engine and builds the contained observable
 * that the header's methods forward to, and a query for IXObservable is answered with the
 * component itself.
 */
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
