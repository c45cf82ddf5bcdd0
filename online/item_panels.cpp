/*
 * Lays out item panels under group headers and keeps the selection of items and groups in step.
 * TXICustomPanels holds the groups; each TXIPanelList pairs a group panel with item panels, which
 * are components of that group panel, so the list only points to them. A selection can start at an
 * item, a list or a group header and travels between the three until a check for unchanged state
 * ends it. Layout does nothing while an update is open; the outermost EndUpdate makes up for it.
 * Removal requests arrive in WndProc as posted messages.
 */
#include "online/item_panels.h"

#include <algorithm>

#include "platform/message_queue.h"

// TXIPanel

void TXIPanel::Construct() {
  TXSkinPanel::Construct();
  SetParentColor(false);
  SetTransparent(false);
  SetBevelOuter(plat::TBevelCut::bvNone);
  SetBevelInner(plat::TBevelCut::bvNone);
  SetCaption("");
}

TXICustomPanels* TXIPanel::Panels() const { return list_ ? list_->Panels() : nullptr; }

// The list comes first because Panels(), and through it the colours, is reached only by way of
// list_. AddPanel calls this before the panel is in the list's items, so its index is still -1
// here.
void TXIPanel::Attach(TXIPanelList* list, plat::TObject* data) {
  list_ = list;
  data_ = data;
  UpdateContent();
  Resize();
  UpdateColor();
}

void TXIPanel::SetSelected(bool value) {
  if (selected_ == value) return;
  // Set before anything else is told, so that calls coming back to this panel end at the check
  // above.
  selected_ = value;
  UpdateColor();
  TXICustomPanels* panels = Panels();
  if (!panels) return;
  if (value) {
    // The group is selected before the item: SelectGroup drops the selection of the other groups,
    // and then SelectIndex that of the other items in this list.
    if (TXCustomGroupPanel* group = list_->GroupPanel()) group->SetSelected(true);
    panels->SelectGroup(panels->IndexOfGroup(list_));
    list_->SelectIndex(list_->IndexOf(this));
  } else if (panels->OnItemDeselected) {
    panels->OnItemDeselected(this);
  }
}

// Posted, not done at once, since removal frees the panel and the request may come from one of its
// own handlers.
void TXIPanel::RequestRemove() {
  if (TXICustomPanels* panels = Panels())
    plat::PostMessage(panels->OwnWindow(), kXIRemovePanelMessage,
                      reinterpret_cast<plat::WPARAM>(this), 0);
}

void TXIPanel::DoDataChanged() {
  if (TXICustomPanels* panels = Panels(); panels && panels->OnItemDataChanged)
    panels->OnItemDataChanged(this);
}

void TXIPanel::UpdateColor() {
  TXICustomPanels* panels = Panels();
  if (!panels) return;
  // In a themed view the background stays the normal colour and Paint draws the selection, so a
  // repaint has to be asked for.
  if (panels->Themed) {
    SetColor(panels->NormalColor);
    Invalidate();
  } else {
    SetColor(selected_ ? panels->SelectedColor : panels->NormalColor);
  }
}

void TXIPanel::Paint() {
  TXSkinPanel::Paint();
  TXICustomPanels* panels = Panels();
  if (!selected_ || !panels || !panels->Themed) return;
  // The system style's selected item: a light fill inside a highlight frame.
  plat::TCanvas& canvas = Canvas();
  canvas.Brush.Style = plat::TBrushStyle::bsSolid;
  canvas.Brush.Color = panels->SelectedColor;
  canvas.FillRect(ClientRect());
  // FrameRect draws with the brush. It follows the fill because both cover the same rectangle and
  // the fill would hide the frame.
  canvas.Brush.Color = plat::clHighlight;
  canvas.FrameRect(ClientRect());
}

void TXIPanel::DblClick() {
  TXSkinPanel::DblClick();
  SetSelected(true);
  if (TXICustomPanels* panels = Panels(); panels && panels->OnItemDblClick)
    panels->OnItemDblClick(this);
}

void TXIPanel::MouseMove(plat::TShiftState shift, int x, int y) {
  TXSkinPanel::MouseMove(shift, x, y);
  TXICustomPanels* panels = Panels();
  if (!panels) return;
  // A hit of 0 means that the point is on no special spot of the panel.
  if (const int hit = HitTestHot(x, y); hit != 0 && panels->OnItemMouseHot)
    panels->OnItemMouseHot(this, hit, x, y);
}

void TXIPanel::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  TXSkinPanel::MouseUp(button, shift, x, y);
  TXICustomPanels* panels = Panels();
  if (!panels) return;
  if (button == plat::mbRight) {
    if (const int hit = HitTestRight(x, y); hit != 0 && panels->OnItemMouseBtnRight)
      panels->OnItemMouseBtnRight(this, hit, x, y);
  } else if (button == plat::mbLeft) {
    // A special spot takes the click for itself: the item is neither selected nor reported as
    // clicked.
    if (const int hit = HitTestLeft(x, y); hit != 0) {
      if (panels->OnItemMouseBtnLeft) panels->OnItemMouseBtnLeft(this, hit, x, y);
      return;
    }
    // Selected before OnItemClick, so the handler finds the selection already in place.
    SetSelected(true);
    if (panels->OnItemClick) panels->OnItemClick(this);
  }
}

// TXIPanelList

TXIPanelList::TXIPanelList(TXICustomPanels* panels, TXCustomGroupPanel* group_panel)
    : panels_(panels), group_panel_(group_panel) {
  // A list without a group panel has no events, adds no panels and lays nothing out.
  if (!group_panel_) return;
  group_panel_->OnSelect = plat::TNotifyEvent::Of<&TXIPanelList::GroupSelected>(this);
  group_panel_->OnDeselect = plat::TNotifyEvent::Of<&TXIPanelList::GroupDeselected>(this);
  group_panel_->OnCheckChanged = plat::TNotifyEvent::Of<&TXIPanelList::GroupCheckChanged>(this);
}

TXIPanelList::~TXIPanelList() {
  // Only the pointers go here; the panels are freed with the group panel that owns them.
  items_.clear();
  if (group_panel_) {
    TXCustomGroupPanel* group = group_panel_;
    // Cleared before Free, so a removal notice during it no longer matches this list.
    group_panel_ = nullptr;
    group->Free();
  }
}

// For a group panel freed from elsewhere: its item panels go with it, so only the pointers are
// dropped and nothing is freed.
void TXIPanelList::GroupPanelGone() {
  group_panel_ = nullptr;
  items_.clear();
  selected_ = -1;
}

int TXIPanelList::IndexOf(const TXIPanel* panel) const {
  const auto it = std::find(items_.begin(), items_.end(), panel);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Does nothing under MultiSelect. Otherwise -1 as the index to keep matches no item and deselects
// them all.
void TXIPanelList::DeselectOthers(int keep) {
  if (panels_->MultiSelect) return;
  for (int i = 0; i < Count(); ++i)
    if (i != keep) items_[i]->SetSelected(false);
}

// May start here or in the panel's SetSelected; each calls the other. selected_ is set before the
// panel is marked, so the call back ends at the first check and OnItemSelected is raised once. An
// index past the end leaves selected_ at -1 and, without MultiSelect, all items deselected.
void TXIPanelList::SelectIndex(int index) {
  if (index == selected_) return;
  selected_ = -1;
  if (!panels_->MultiSelect) {
    DeselectOthers(index);
    if (index < 0) return;
  }
  if (index < 0 || index >= Count()) return;
  selected_ = index;
  items_[index]->SetSelected(true);
  if (panels_->OnItemSelected) panels_->OnItemSelected(items_[index]);
}

void TXIPanelList::GroupSelected(plat::TObject*) {
  UpdateGroupColors();
  if (panels_->OnSelected) panels_->OnSelected(this);
  panels_->SelectGroup(panels_->IndexOfGroup(this));
}

void TXIPanelList::GroupDeselected(plat::TObject*) {
  selected_ = -1;
  DeselectOthers(-1);
  UpdateGroupColors();
  if (panels_->OnDeselected) panels_->OnDeselected(this);
}

void TXIPanelList::GroupCheckChanged(plat::TObject*) {
  if (panels_->OnCheckChanged) panels_->OnCheckChanged(this);
}

void TXIPanelList::UpdateGroupColors() {
  if (!group_panel_ || !group_panel_->Header()) return;
  if (group_panel_->Selected())
    group_panel_->Header()->SetColors(panels_->GroupHotColor, panels_->HotFontColor);
  else
    group_panel_->Header()->SetColors(panels_->GroupColor, panels_->FontColor);
}

TXIPanel* TXIPanelList::AddPanel(plat::TObject* data) {
  if (!group_panel_) return nullptr;
  auto* panel = static_cast<TXIPanel*>(plat::CreateComponent(*panels_->PanelClass, group_panel_));
  panel->Attach(this, data);
  items_.push_back(panel);
  // Places only the new panel, before it gets its parent; those ahead of it keep their positions.
  Layout(Count() - 1);
  panel->SetParent(group_panel_);
  panel->Arrange();
  return panel;
}

void TXIPanelList::RemovePanel(int index) {
  if (index < 0 || index >= Count()) return;
  TXIPanel* panel = items_[index];
  items_.erase(items_.begin() + index);
  // Keeps selected_ on the same panel: with 4 selected, removing 2 makes it 3.
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  panel->Free();
  // The panels behind the gap move up. When the last one went, no panel moves but the group's
  // height is still set anew.
  Layout(index);
}

void TXIPanelList::Clear() {
  std::vector<TXIPanel*> items;
  // The list is already empty while the panels are being freed, so nothing called meanwhile finds
  // a half-freed one.
  items.swap(items_);
  selected_ = -1;
  for (TXIPanel* panel : items) panel->Free();
  Layout(0);
}

void TXIPanelList::ApplyFullWidth() {
  if (panels_->Updating()) return;
  // Only a single column is stretched; in a grid each panel keeps its own width.
  if (!panels_->FullWidth() || panels_->EffectiveColumns() != 1) return;
  const int width = panels_->BoxClientWidth();
  for (TXIPanel* panel : items_) panel->SetWidth(width);
}

void TXIPanelList::ApplyColumns() {
  if (panels_->Updating() || items_.empty()) return;
  // Zero columns means as many as fit, measured by the first panel: a box 500 wide with panels 120
  // wide gives 4. Without a box, or with a panel of width 0, it is 1.
  if (panels_->EffectiveColumns() == 0) {
    int columns = 0;
    if (const int width = items_.front()->Width(); width != 0)
      columns = panels_->BoxClientWidth() / width;
    panels_->SetEffectiveColumns(std::max(columns, 1));
  }
  Layout(0);
}

void TXIPanelList::Layout(int from) {
  if (panels_->Updating() || !group_panel_) return;
  from = std::max(from, 0);
  // ApplyColumns settles the number at 1 or more and calls Layout again from the top, so the two
  // do not go round endlessly.
  if (panels_->EffectiveColumns() == 0 && !items_.empty()) {
    ApplyColumns();
    return;
  }
  const int top0 = group_panel_->HeaderHeight();
  const int columns = std::max(panels_->EffectiveColumns(), 1);
  for (int i = from; i < Count(); ++i) {
    TXIPanel* panel = items_[i];
    if (columns == 1) {
      // Each panel starts where the one before it ends, so heights may differ: a header of 20 and
      // two panels of 30 put the third at 80.
      const int top = i == 0 ? top0 : items_[i - 1]->Top() + items_[i - 1]->Height();
      const int width = panels_->FullWidth() ? panels_->BoxClientWidth() : panel->Width();
      panel->SetBounds(0, top, width, panel->Height());
    } else {
      // Uses the panel's own size, so the grid lines up only if all are equal. With 3 columns,
      // panels of 100 by 40 and a header of 20, index 4 goes to left 100, top 60.
      panel->SetBounds(panel->Width() * (i % columns), top0 + panel->Height() * (i / columns),
                       panel->Width(), panel->Height());
    }
  }
  if (items_.empty())
    group_panel_->SetContentHeight(0);
  else
    group_panel_->SetFullHeight(items_.back()->Top() + items_.back()->Height());
}

// TXICustomPanels

void TXICustomPanels::Construct() {
  XEngine::TXMessageGear::Construct();
  SetName("Groups");
}

void TXICustomPanels::BeforeDestruction() {
  // Before the base class, while this object's members, which the lists refer back to, are still
  // in use.
  FreeGroups();
  XEngine::TXMessageGear::BeforeDestruction();
}

void TXICustomPanels::Notification(plat::TComponent* component, plat::TOperation operation) {
  XEngine::TXMessageGear::Notification(component, operation);
  if (operation != plat::TOperation::opRemove) return;
  if (component == box_) box_ = nullptr;
  // Tells the list whose group panel is going, so that it keeps no pointer to it or its items.
  for (auto& group : groups_)
    if (group && group->GroupPanel() == component) group->GroupPanelGone();
}

int TXICustomPanels::BoxClientWidth() const { return box_ ? box_->ClientWidth() : 0; }

void TXICustomPanels::SetColumns(int value) {
  // columns_ keeps the wish, effective_columns_ the number in use. After a 0, the first group with
  // items works the number out and the later ones share it.
  columns_ = value;
  effective_columns_ = value;
  for (auto& group : groups_) group->ApplyColumns();
}

void TXICustomPanels::SetFullWidth(bool value) {
  full_width_ = value;
  for (auto& group : groups_) group->ApplyFullWidth();
}

int TXICustomPanels::IndexOfGroup(const TXIPanelList* list) const {
  for (int i = 0; i < GroupCount(); ++i)
    if (groups_[i].get() == list) return i;
  return -1;
}

void TXICustomPanels::Clear() {
  BeginUpdate();
  for (auto& group : groups_) group->Clear();
  FreeGroups();
  EndUpdate();
}

TXIPanelList* TXICustomPanels::AddGroup() {
  auto* group_panel =
      static_cast<TXCustomGroupPanel*>(plat::CreateComponent(*GroupPanelClass, this));
  plat::Owned<TXIPanelList> list(plat::New<TXIPanelList>(this, group_panel));
  if (box_) {
    group_panel->SetParent(box_);
    group_panel->SetColor(box_->Color());
  }
  if (group_panel->Header()) group_panel->Header()->SetAlignment(plat::TAlignment::taLeftJustify);
  if (!groups_.empty() && groups_.back()->GroupPanel()) {
    const TXCustomGroupPanel* last = groups_.back()->GroupPanel();
    // Put below the last group before it is aligned to the top, so that it comes after that group.
    group_panel->SetTop(last->Top() + last->Height());
  }
  group_panel->SetAlign(plat::TAlign::alTop);
  group_panel->SetContentHeight(0);
  group_panel->SetShowCheckBox(true);
  list->UpdateGroupColors();
  groups_.push_back(std::move(list));
  return groups_.back().get();
}

void TXICustomPanels::RemoveGroup(int index) {
  if (index < 0 || index >= GroupCount()) return;
  // Out of the list first: freeing its group panel notifies the panels.
  plat::Owned<TXIPanelList> list = std::move(groups_[index]);
  groups_.erase(groups_.begin() + index);
  list.reset();
  // Follows the removed entry in the same way as a list's selected_ when a panel goes.
  if (selected_group_ == index)
    selected_group_ = -1;
  else if (selected_group_ > index)
    --selected_group_;
}

void TXICustomPanels::FreeGroups() {
  std::vector<plat::Owned<TXIPanelList>> groups;
  // groups_ is empty before the first list goes, so Notification does not walk a vector that is
  // being cleared.
  groups.swap(groups_);
  selected_group_ = -1;
  groups.clear();
}

void TXICustomPanels::SelectGroup(int index) {
  // -1 is allowed and deselects every group. The comparison also ends the calls that come back
  // through GroupSelected.
  if (index == selected_group_ || index >= GroupCount()) return;
  for (int i = 0; i < GroupCount(); ++i) {
    if (i == index) continue;
    groups_[i]->selected_ = -1;
    if (TXCustomGroupPanel* group = groups_[i]->GroupPanel()) group->SetSelected(false);
  }
  // Set before the group is told, for the same reason.
  selected_group_ = index;
  if (index >= 0)
    if (TXCustomGroupPanel* group = groups_[index]->GroupPanel()) group->SetSelected(true);
}

void TXICustomPanels::BeginUpdate() { ++update_count_; }

void TXICustomPanels::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, and only the outermost of nested ones lays out
  // the groups.
  if (update_count_ == 0 || --update_count_ > 0) return;
  for (auto& group : groups_) {
    group->ApplyFullWidth();
    group->Layout(0);
  }
}

void TXICustomPanels::WndProc(plat::TMessage& msg) {
  if (msg.Msg != kXIRemovePanelMessage) {
    XEngine::TXMessageGear::WndProc(msg);
    return;
  }
  // The pointer is only compared: the panel may have gone since the post.
  const auto* panel = reinterpret_cast<const TXIPanel*>(msg.WParam);
  for (int g = 0; g < GroupCount(); ++g) {
    TXIPanelList* list = groups_[g].get();
    const int index = list->IndexOf(panel);
    if (index < 0) continue;
    // The handler gets the data first, because RemovePanel frees the panel that holds it.
    if (OnItemHide) OnItemHide(list->Items(index)->Data());
    list->RemovePanel(index);
    // A rebuilt view would not show the empty group either.
    if (list->Count() == 0) RemoveGroup(g);
    // Leaves the loop because RemoveGroup may have freed the list and shifted the groups.
    break;
  }
  msg.Result = 1;
}

// TXICustomPanelsBox

void TXICustomPanelsBox::Loaded() {
  TXScrollBox::Loaded();
  Rearrange();
}

// As in Loaded, the base class goes first and Rearrange follows.
void TXICustomPanelsBox::Resize() {
  TXScrollBox::Resize();
  Rearrange();
}
