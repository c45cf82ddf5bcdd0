/*
 * Keeps the pointer to the invoking component valid through free notifications, and counts an
 * action as taken once its own event has run, whatever that event did.
 */
#include "platform/actions.h"

#include "platform/forms.h"

namespace plat {

void TBasicAction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Without this the pointer would outlive a component destroyed before the action.
  if (operation == TOperation::opRemove && component == action_component_)
    action_component_ = nullptr;
}

void TBasicAction::SetActionComponent(TComponent* component) {
  if (component == action_component_) return;
  if (action_component_) action_component_->RemoveFreeNotification(this);
  action_component_ = component;
  if (component) component->FreeNotification(this);
}

bool TBasicAction::Execute() {
  if (Application().ExecuteAction(*this)) return true;
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (Application().UpdateAction(*this)) return true;
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

}  // namespace plat
