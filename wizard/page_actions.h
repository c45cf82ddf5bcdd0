// Actions of a page and the list that holds them: one command with its
// caption and handler, shared by every menu item bound to it, so that a
// command offered in two places reads and behaves the same in both. Menu
// items bound to an action take its caption, enabled and visible state and
// run it when clicked.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/menus.h"
#include "platform/method.h"

namespace wizard {

class TActionList;
class TActionMenuItem;

class TAction : public plat::TComponent {
  PLAT_CLASS(TAction, plat::TComponent)

 public:
  TAction() = default;
  explicit TAction(plat::TComponent* owner) : plat::TComponent(owner) {}
  ~TAction() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  TActionList* ActionList() const { return list_; }
  void SetActionList(TActionList* list);

  // Asks OnUpdate for the action's state; true when a handler answered.
  bool Update();
  // Runs OnExecute with the action as sender when the action is enabled
  // (after Update); true when a handler ran.
  bool Execute();

  const std::vector<TActionMenuItem*>& Clients() const { return clients_; }

  plat::TNotifyEvent OnExecute;
  plat::TNotifyEvent OnUpdate;

 private:
  friend class TActionMenuItem;
  void Refresh(TActionMenuItem* item) const;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  TActionList* list_ = nullptr;
  std::vector<TActionMenuItem*> clients_;
};

// A menu item that shows an action and runs it when clicked. Either side may
// go first: each one's going unbinds the other.
class TActionMenuItem : public plat::TMenuItem {
  PLAT_CLASS(TActionMenuItem, plat::TMenuItem)

 public:
  TActionMenuItem() = default;
  explicit TActionMenuItem(plat::TComponent* owner) : plat::TMenuItem(owner) {}
  ~TActionMenuItem() override;

  TAction* Action() const { return action_; }
  // Takes the action's caption and state; none unbinds.
  void SetAction(TAction* action);
  // The action's Execute; OnClick without an action.
  void Click() override;

 private:
  friend class TAction;
  TAction* action_ = nullptr;
};

class TActionList : public plat::TComponent {
  PLAT_CLASS(TActionList, plat::TComponent)

 public:
  TActionList() = default;
  explicit TActionList(plat::TComponent* owner) : plat::TComponent(owner) {}
  ~TActionList() override;

  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TAction* Actions(int index) const { return actions_.at(index); }
  // The action of that component name; none when absent.
  TAction* FindAction(const std::string& name) const;
  // Every action's Update.
  void UpdateActions();

 private:
  friend class TAction;
  std::vector<TAction*> actions_;
};

}  // namespace wizard
