// The class library's list view over one item store of our own: a found-file
// list holds tens of thousands of items, so an item is a small record and
// the views draw it from the store and the image lists by index, never from
// a toolkit item or icon of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/image_list.h"
#include "platform/themes.h"

namespace plat {

class TCustomListView;
class TListViewBridge;

class TListItem {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  std::vector<std::string>& SubItems() { return sub_items_; }
  const std::vector<std::string>& SubItems() const { return sub_items_; }
  bool Checked() const { return checked_; }
  // Fires the list's OnItemChecked when the state changes.
  void SetChecked(bool checked);
  bool Selected() const { return selected_; }
  void SetSelected(bool selected);
  void* Data() const { return data_; }
  void SetData(void* data) { data_ = data; }
  int GroupID() const { return group_id_; }
  void SetGroupID(int id);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // The place in the store; changes with sorting.
  int Index() const { return index_; }
  // Order of creation in this list, never reused.
  uint32_t CreationOrder() const { return creation_; }
  TCustomListView* Owner() const { return owner_; }

 private:
  friend class TCustomListView;
  TCustomListView* owner_ = nullptr;
  std::string caption_;
  std::vector<std::string> sub_items_;
  void* data_ = nullptr;
  int group_id_ = -1;
  int image_index_ = -1;
  uint32_t creation_ = 0;
  int index_ = 0;
  bool checked_ = false;
  bool selected_ = false;
};

struct TListColumn {
  std::string Caption;
  int Width = 50;
  int ImageIndex = -1;  // from the header image list; -1 for none
};

struct TListGroup {
  int GroupID = 0;
  std::string Header;
  bool Collapsed = false;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// Negative when item1 comes first; `data` is the sort's parameter.
using TLVCompare = int (*)(TListItem* item1, TListItem* item2, intptr_t data);
using TLVSelectItemEvent = TMethod<void(TObject* sender, TListItem* item, bool selected)>;
using TLVCheckedItemEvent = TMethod<void(TObject* sender, TListItem* item)>;
using TLVColumnClickEvent = TMethod<void(TObject* sender, TListColumn* column)>;
using TLVCompareEvent =
    TMethod<void(TObject* sender, TListItem* item1, TListItem* item2, intptr_t data, int& compare)>;

class TCustomListView : public TWinControl {
  PLAT_CLASS(TCustomListView, TWinControl)

 public:
  TCustomListView() = default;
  explicit TCustomListView(TComponent* owner) : TWinControl(owner) {}
  ~TCustomListView() override;
  void Construct() override;

  // Items.
  int ItemCount() const { return static_cast<int>(items_.size()); }
  TListItem* Items(int index) const;  // range-checked: EListError
  TListItem* AddItem(const std::string& caption = {});
  void DeleteItem(int index);
  void ClearItems();
  // Items stay in place until EndUpdate; the views repaint once at the end.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }
  // How often the views were told to take the store anew (for a repaint count).
  int Refreshes() const { return refreshes_; }

  // Stable: items that compare equal keep their order. Without a routine the
  // OnCompare event decides.
  void CustomSort(TLVCompare routine, intptr_t data);
  void CheckAll(bool checked);
  void CheckGroup(int group_id, bool checked);

  // Columns.
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TListColumn* Columns(int index) const;  // range-checked: EListError
  TListColumn* AddColumn(const std::string& caption, int width = 50);
  void SetColumnImage(int index, int image);
  // What a click on a column header does.
  void ClickColumn(int index);

  // Groups.
  bool GroupView() const { return group_view_; }
  void SetGroupView(bool on);
  TListGroup* AddGroup(int group_id, const std::string& header);
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TListGroup* Groups(int index) const;
  TListGroup* FindGroup(int group_id) const;
  void SetGroupCollapsed(int group_id, bool collapsed);

  TViewStyle ViewStyle() const { return view_style_; }
  void SetViewStyle(TViewStyle style);
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool on);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool on);
  bool RowSelect() const { return row_select_; }
  void SetRowSelect(bool on) { row_select_ = on; }
  // Captions are never edited in place here; kept for the forms that set it.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  // The first selected item, or none.
  TListItem* Selected() const;
  int SelCount() const;
  void ClearSelection();
  // Scrolls the view on show by `dx` and `dy` pixels (the report view by
  // whole lines); answers whether it moved.
  bool Scroll(int dx, int dy);

  // Not owned: the list's user keeps them.
  TImageList* LargeImages() const { return large_images_; }
  void SetLargeImages(TImageList* images);
  TImageList* SmallImages() const { return small_images_; }
  void SetSmallImages(TImageList* images);
  TImageList* ColumnImages() const { return column_images_; }
  void SetColumnImages(TImageList* images);

  TLVSelectItemEvent OnSelectItem;
  TLVCheckedItemEvent OnItemChecked;
  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;

 protected:
  virtual void ColumnClick(TListColumn* column);
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  void DestroyWidget() override;

 private:
  friend class TListItem;
  friend class TListViewBridge;
  void ItemChanged(TListItem* item);
  void ItemChecked(TListItem* item);
  void ItemSelected(TListItem* item, bool selected);
  void ItemRegrouped(TListItem* item, int old_group);
  // The store's structure changed: the views take it anew.
  void StoreChanged();
  // Outside an update: tells the views what changed since they last looked.
  void SyncViews();
  void ColumnsChanged();
  void ViewChanged();
  void Reindex(int from);

  std::vector<std::unique_ptr<TListItem>> items_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
  std::vector<std::unique_ptr<TListGroup>> groups_;
  uint32_t next_creation_ = 0;
  int update_count_ = 0;
  bool store_dirty_ = false;  // more than appended items: views start over
  bool rows_dirty_ = false;   // known items changed inside an update
  bool selection_dirty_ = false;
  int refreshes_ = 0;
  TViewStyle view_style_ = TViewStyle::vsIcon;
  bool group_view_ = false;
  bool checkboxes_ = false;
  bool multi_select_ = false;
  bool row_select_ = false;
  bool read_only_ = false;
  TImageList* large_images_ = nullptr;
  TImageList* small_images_ = nullptr;
  TImageList* column_images_ = nullptr;
  TListViewBridge* bridge_ = nullptr;  // the views' model, owned by the widget
};

// Registered for list views and inert, as every style hook here.
class TListViewStyleHook : public TStyleHook {
  PLAT_CLASS(TListViewStyleHook, TStyleHook)

 public:
  using TStyleHook::TStyleHook;
};

}  // namespace plat
