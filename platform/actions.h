// Actions as the class library has them: a component that runs a command
// (Execute) and brings its state up to date (Update). Both go to the
// application first, whose OnActionExecute and OnActionUpdate may take the
// action, and then to the action's own events. The forms update the actions
// they own each time the loop runs out of messages.
#pragma once

#include <string>

#include "platform/component.h"

namespace plat {

class TBasicAction : public TComponent {
  PLAT_CLASS(TBasicAction, TComponent)

 public:
  TBasicAction() = default;
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
  void Notification(TComponent* component, TOperation operation) override;

  // True when the application or OnExecute took the action.
  virtual bool Execute();
  // True when the application or OnUpdate took the update.
  virtual bool Update();

  // The component that invoked the action (a button, a menu item); kept
  // with a free notification.
  TComponent* ActionComponent() const { return action_component_; }
  void SetActionComponent(TComponent* component);

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

 private:
  TComponent* action_component_ = nullptr;
};

// What the application executes with its new hint when nobody handles its
// OnHint; a status bar that shows hints takes it.
class THintAction : public TBasicAction {
  PLAT_CLASS(THintAction, TBasicAction)

 public:
  THintAction() = default;
  explicit THintAction(TComponent* owner) : TBasicAction(owner) {}

  std::string Hint;
};

}  // namespace plat
