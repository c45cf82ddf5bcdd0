// Menus as the framework uses them: items with caption, check mark, default
// flag and OnClick, in a tree; the popup menu shows them at a point (and
// over a control when it is the control's PopupMenu and AutoPopup is on).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/graphics.h"
#include "platform/method.h"

namespace plat {

class TMenuItem : public TComponent {
  PLAT_CLASS(TMenuItem, TComponent)

 public:
  TMenuItem() = default;
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c) { caption_ = c; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  // Checking an item of a radio group unchecks the others of its group.
  bool RadioItem() const { return radio_item_; }
  void SetRadioItem(bool v) { radio_item_ = v; }
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int v) { group_index_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int v) { image_index_ = v; }
  // "-" makes a separator.
  bool IsLine() const { return caption_ == "-"; }

  // Sub-items: owned by the item's owner, listed here.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(index); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  // Frees every sub-item.
  void Clear();

  // Runs OnClick (enabled items only).
  virtual void Click();
  TNotifyEvent OnClick;

 private:
  std::string caption_;
  bool checked_ = false;
  bool radio_item_ = false;
  int group_index_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
  int image_index_ = -1;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;  // each owned by this item
};

class TPopupMenu : public TComponent {
  PLAT_CLASS(TPopupMenu, TComponent)

 public:
  TPopupMenu() = default;
  explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}
  void Construct() override;

  TMenuItem& Items() { return *items_; }
  bool AutoPopup() const { return auto_popup_; }
  void SetAutoPopup(bool v) { auto_popup_ = v; }
  // The component the menu was last shown for.
  TComponent* PopupComponent() const { return popup_component_; }
  void SetPopupComponent(TComponent* c) { popup_component_ = c; }
  void Notification(TComponent* component, TOperation operation) override;

  // Runs OnPopup, shows the menu at the screen point and waits for a choice,
  // whose OnClick then runs.
  virtual void Popup(int x, int y);
  TNotifyEvent OnPopup;

 private:
  Owned<TMenuItem> items_;
  bool auto_popup_ = true;
  TComponent* popup_component_ = nullptr;
};

namespace detail {
// Chooses instead of showing the menu (tests): answers the chosen item or none.
using TMenuChooser = std::function<TMenuItem*(TPopupMenu& menu, TPoint at)>;
void SetMenuChooser(TMenuChooser chooser);
}  // namespace detail

}  // namespace plat
