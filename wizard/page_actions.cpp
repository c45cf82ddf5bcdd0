/*
 * Ties actions, bound menu items and the holding list together with plain pointers kept at both
 * ends of each link. An action's setters push its state to every bound item through Refresh; a
 * click goes the other way, through Execute to the handlers. SetAction and SetActionList change
 * both ends together, and the destructors undo the links that remain.
 */
#include "wizard/page_actions.h"

#include <algorithm>

#include "platform/text.h"

namespace wizard {

// TAction

TAction::~TAction() {
  SetActionList(nullptr);
  // Cleared directly, because SetAction(nullptr) would erase from clients_ during this loop.
  for (TActionMenuItem* item : clients_) item->action_ = nullptr;
}

void TAction::SetCaption(const std::string& caption) {
  caption_ = caption;
  for (TActionMenuItem* item : clients_) Refresh(item);
}

void TAction::SetEnabled(bool enabled) {
  enabled_ = enabled;
  for (TActionMenuItem* item : clients_) Refresh(item);
}

void TAction::SetVisible(bool visible) {
  visible_ = visible;
  for (TActionMenuItem* item : clients_) Refresh(item);
}

void TAction::SetActionList(TActionList* list) {
  if (list == list_) return;
  if (list_) std::erase(list_->actions_, this);
  list_ = list;
  if (list_) list_->actions_.push_back(this);
}

bool TAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

bool TAction::Execute() {
  // Runs before the check, so OnUpdate can still enable or disable this very run.
  Update();
  if (!enabled_ || !OnExecute) return false;
  OnExecute(this);
  return true;
}

void TAction::Refresh(TActionMenuItem* item) const {
  item->SetCaption(caption_);
  item->SetEnabled(enabled_);
  item->SetVisible(visible_);
}

// TActionMenuItem

TActionMenuItem::~TActionMenuItem() { SetAction(nullptr); }

void TActionMenuItem::SetAction(TAction* action) {
  if (action == action_) return;
  if (action_) std::erase(action_->clients_, this);
  action_ = action;
  if (!action_) return;
  action_->clients_.push_back(this);
  action_->Refresh(this);
}

void TActionMenuItem::Click() {
  if (!action_) {
    plat::TMenuItem::Click();
    return;
  }
  // A disabled item stops here without asking OnUpdate; UpdateActions or SetEnabled has to enable
  // it again first.
  if (Enabled()) action_->Execute();
}

// TActionList

TActionList::~TActionList() {
  // Loops over a copy, since SetActionList(nullptr) erases each action from actions_.
  for (TAction* action : std::vector<TAction*>(actions_)) action->SetActionList(nullptr);
}

TAction* TActionList::FindAction(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TAction* action : actions_)
    if (plat::SameText(action->Name(), name)) return action;
  return nullptr;
}

void TActionList::UpdateActions() {
  for (TAction* action : std::vector<TAction*>(actions_)) action->Update();
}

}  // namespace wizard
