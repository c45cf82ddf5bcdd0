// Item panels: one panel per shown object, stacked in columns inside roll-up
// group panels, one group panel per group, all inside a scroll box. The
// panels component keeps the groups, the selection (one panel in one group
// unless MultiSelect), the column count and the events. A panel asks for its
// own removal by a message to the panels' hidden window, so that it goes
// after the click that asked for it has returned.
#pragma once

#include <vector>

#include "core/component_gears.h"
#include "ui/group_panels.h"
#include "ui/panels.h"
#include "ui/skin_panel.h"

class TXICustomPanels;
class TXIPanelList;

// A panel's hit code at a point, and where.
using TXMouseHitEvent = plat::TMethod<void(plat::TObject* sender, int hit, int x, int y)>;

// The private message that removes a panel (wParam) after the current event.
inline constexpr plat::UINT kXIRemovePanelMessage = 0x8073;

class TXIPanel : public TXSkinPanel {
  PLAT_CLASS(TXIPanel, TXSkinPanel)

 public:
  TXIPanel() = default;
  explicit TXIPanel(plat::TComponent* owner) : TXSkinPanel(owner) {}
  // Opaque, without the parent's colour.
  void Construct() override;

  bool Selected() const { return selected_; }
  void SetSelected(bool value);
  TXIPanelList* List() const { return list_; }
  TXICustomPanels* Panels() const;
  // The object the panel shows (not owned).
  plat::TObject* Data() const { return data_; }

  // Remembers both, fills the content, sizes and colours the panel.
  void Attach(TXIPanelList* list, plat::TObject* data);
  // Posts the removal of this panel to the panels' window.
  void RequestRemove();

  virtual void UpdateContent() {}
  virtual void Arrange() {}
  // The hit codes at a point; 0: nothing there.
  virtual int HitTestHot(int, int) { return 0; }
  virtual int HitTestLeft(int, int) { return 0; }
  virtual int HitTestRight(int, int) { return 0; }
  // Raises the panels' OnItemDataChanged.
  virtual void DoDataChanged();
  virtual void UpdateColor();

 protected:
  void Paint() override;
  void DblClick() override;
  void MouseMove(plat::TShiftState shift, int x, int y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;

 private:
  bool selected_ = false;
  TXIPanelList* list_ = nullptr;
  plat::TObject* data_ = nullptr;
};

// The panels of one group, in order, and the group panel they sit on. The
// panels belong to the group panel as components; the list frees the group
// panel with itself.
class TXIPanelList : public plat::TObject {
  PLAT_CLASS(TXIPanelList, plat::TObject)

 public:
  TXIPanelList(TXICustomPanels* panels, TXCustomGroupPanel* group_panel);
  ~TXIPanelList() override;
  TXIPanelList(const TXIPanelList&) = delete;
  TXIPanelList& operator=(const TXIPanelList&) = delete;

  TXICustomPanels* Panels() const { return panels_; }
  TXCustomGroupPanel* GroupPanel() const { return group_panel_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TXIPanel* Items(int index) const { return items_[index]; }
  int IndexOf(const TXIPanel* panel) const;
  int SelectedIndex() const { return selected_; }

  // Selects that panel (and, unless MultiSelect, only that one); -1 none.
  void SelectIndex(int index);
  // A new panel of the panels' panel class showing `data`, laid out and arranged.
  TXIPanel* AddPanel(plat::TObject* data);
  void RemovePanel(int index);
  void Clear();

  // With FullWidth and one column, every panel as wide as the scroll box.
  void ApplyFullWidth();
  // An open column count becomes what fits into the scroll box; then Layout.
  void ApplyColumns();
  // Places the panels from `from` on and sets the group panel's height.
  void Layout(int from);
  void UpdateGroupColors();

 private:
  friend class TXICustomPanels;
  void GroupSelected(plat::TObject* sender);
  void GroupDeselected(plat::TObject* sender);
  void GroupCheckChanged(plat::TObject* sender);
  void DeselectOthers(int keep);
  // The group panel went without the list freeing it.
  void GroupPanelGone();

  TXICustomPanels* panels_;
  TXCustomGroupPanel* group_panel_;  // owned by the panels component, freed by the list
  std::vector<TXIPanel*> items_;     // owned by the group panel
  int selected_ = -1;
};

class TXICustomPanels : public XEngine::TXMessageGear {
  PLAT_CLASS(TXICustomPanels, XEngine::TXMessageGear)

 public:
  TXICustomPanels() = default;
  explicit TXICustomPanels(plat::TComponent* owner) { PreConstruct(owner); }
  // Named "Groups".
  void Construct() override;
  void BeforeDestruction() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // The scroll box the groups are shown in (not owned).
  plat::TScrollBox* Box() const { return box_; }
  void SetBox(plat::TScrollBox* box) { box_ = box; }
  int BoxClientWidth() const;

  int Columns() const { return columns_; }
  void SetColumns(int value);
  bool FullWidth() const { return full_width_; }
  void SetFullWidth(bool value);
  bool MultiSelect = false;
  bool Themed = false;
  // The column count in use: Columns, or for 0 what fits once panels exist.
  int EffectiveColumns() const { return effective_columns_; }
  void SetEffectiveColumns(int value) { effective_columns_ = value; }

  const plat::TClass* PanelClass = &TXIPanel::StaticClass();
  const plat::TClass* GroupPanelClass = &TXIGroupPanel::StaticClass();

  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TXIPanelList* Groups(int index) const { return groups_[index].get(); }
  int IndexOfGroup(const TXIPanelList* list) const;
  int SelectedGroup() const { return selected_group_; }

  void Clear();
  // A new group at the bottom: its group panel on the scroll box.
  TXIPanelList* AddGroup();
  void RemoveGroup(int index);
  void SelectGroup(int index);
  void BeginUpdate();
  // The last one lays every group out again.
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }

  // 0x8073: the panel goes, after OnItemHide with its Data; a group left
  // without panels goes with it.
  void WndProc(plat::TMessage& msg) override;

  plat::TNotifyEvent OnItemSelected, OnItemDeselected, OnItemCheckChanged, OnItemDataChanged,
      OnItemClick, OnItemDblClick, OnItemHide;
  TXMouseHitEvent OnItemMouseHot, OnItemMouseBtnLeft, OnItemMouseBtnRight;
  // Per group: the sender is the group's list.
  plat::TNotifyEvent OnSelected, OnDeselected, OnCheckChanged;
  plat::TNotifyEvent OnClick, OnDblClick;

  plat::TColor NormalColor = plat::clBtnFace;
  plat::TColor GroupColor = plat::clBtnFace;
  plat::TColor SelectedColor = 0xF5EFE3;
  plat::TColor GroupHotColor = 0xF5EFE3;
  plat::TColor FontColor = plat::clBtnText;
  plat::TColor HotFontColor = 0;

 private:
  void FreeGroups();

  plat::TScrollBox* box_ = nullptr;
  std::vector<plat::Owned<TXIPanelList>> groups_;
  int columns_ = 0;
  int effective_columns_ = 0;
  bool full_width_ = false;
  int selected_group_ = -1;
  int update_count_ = 0;
};

// The scroll box the panels live in: its size changes rearrange them.
class TXICustomPanelsBox : public TXScrollBox {
  PLAT_CLASS(TXICustomPanelsBox, TXScrollBox)

 public:
  TXICustomPanelsBox() = default;
  explicit TXICustomPanelsBox(plat::TComponent* owner) : TXScrollBox(owner) {}
  void Loaded() override;

  virtual void Rearrange() = 0;

 protected:
  void Resize() override;
};
