/*
 * Keeps a tree of menu items and lets the user pick from it, through a Qt menu or an installed
 * chooser. Popup runs OnPopup first, so its handler can still change the items, then builds a new
 * QMenu from the tree and clicks the chosen item once exec has returned.
 */
#include "platform/menus.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "platform/controls_qt.h"

namespace plat {

namespace {
detail::TMenuChooser& Chooser() {
  static detail::TMenuChooser chooser;
  return chooser;
}

// The recursion hands down one `chosen`, so a pick at any depth reaches the caller's variable,
// which must outlive the menu.
void Fill(QMenu& menu, TMenuItem& parent, TMenuItem*& chosen) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    const QString text = QString::fromStdString(item->Caption());
    // An item with sub-items only opens them: it gets no triggered handler and can't be chosen.
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(text);
      sub->setEnabled(item->Enabled());
      Fill(*sub, *item, chosen);
      continue;
    }
    QAction* a = menu.addAction(text);
    a->setEnabled(item->Enabled());
    // Must precede setChecked, which Qt ignores on an action that isn't checkable.
    a->setCheckable(item->Checked());
    a->setChecked(item->Checked());
    if (item->Default()) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    QObject::connect(a, &QAction::triggered, [item, &chosen] { chosen = item; });
  }
}
}  // namespace

void detail::SetMenuChooser(TMenuChooser chooser) { Chooser() = std::move(chooser); }

TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  // With parent_ null, a sub-item destroyed later doesn't call Remove on this item.
  for (TMenuItem* item : items_) item->parent_ = nullptr;
}

void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // Siblings are written directly, and only on checking; unchecking leaves a group with none
  // checked.
  if (v && radio_item_ && parent_)
    for (TMenuItem* other : parent_->items_)
      if (other != this && other->radio_item_ && other->group_index_ == group_index_)
        other->checked_ = false;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Removal comes before the clamp because it may shorten this very list: moving the first of
  // three items to index 3 clamps to 2, the new end.
  if (item->parent_) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Ends because each freed item's destructor takes it out of items_ through Remove.
void TMenuItem::Clear() {
  while (!items_.empty()) items_.back()->Free();
}

void TMenuItem::Click() {
  if (enabled_ && OnClick) OnClick(this);
}

void TPopupMenu::Construct() {
  TComponent::Construct();
  items_ = MakeOwned<TMenuItem>();
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == popup_component_)
    popup_component_ = nullptr;
}

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) OnPopup(this);
  // Stays null when the menu is dismissed, and then nothing is clicked.
  TMenuItem* chosen = nullptr;
  if (Chooser()) {
    chosen = Chooser()(*this, TPoint{x, y});
  } else {
    detail::EnsureGui();
    QMenu menu;
    Fill(menu, *items_, chosen);
    menu.exec(QPoint(x, y));  // the queue keeps being served through its waker
  }
  if (chosen) chosen->Click();
}

namespace detail {
void ShowPopupMenu(TComponent* menu, TControl* control, int x, int y) {
  auto* popup = dynamic_cast<TPopupMenu*>(menu);
  if (!popup || !popup->AutoPopup()) return;
  // Set before Popup so that an OnPopup handler can already read it.
  popup->SetPopupComponent(control);
  popup->Popup(x, y);
}
}  // namespace detail

}  // namespace plat
