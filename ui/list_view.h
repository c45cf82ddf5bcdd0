// The framework's list view: columns that sort on a click (ascending,
// descending, then back to the order the items were made in) and check
// routines for all items or one group. The results page shows its found
// files in one; each item's data is the collection item it shows.
#pragma once

#include <cstdint>

#include "core/collections.h"
#include "platform/list_view.h"

// One column's compare routine; none when created.
class TXListViewSortItem : public TXCollectionItem {
  PLAT_CLASS(TXListViewSortItem, TXCollectionItem)

 public:
  plat::TLVCompare SortProc = nullptr;
};

// Item i holds the compare routine of column i.
class TXListViewSortCollection : public TXCollection<TXListViewSortItem> {
  PLAT_CLASS(TXListViewSortCollection, TXCollection<TXListViewSortItem>)

 public:
  // A sort item for the next column.
  void AddSortProc(plat::TLVCompare routine) { Add()->SortProc = routine; }
};

enum : uint8_t { ssNone = 0, ssAscending = 1, ssDescending = 2 };

class TXCustomListView : public plat::TCustomListView {
  PLAT_CLASS(TXCustomListView, plat::TCustomListView)

 public:
  TXCustomListView() = default;
  explicit TXCustomListView(plat::TComponent* owner) : plat::TCustomListView(owner) {}
  void Construct() override;
  void BeforeDestruction() override;

  TXListViewSortCollection* SortItems() const { return sort_items_.get(); }
  plat::TListItem* AddItem(const std::string& caption) {
    return plat::TCustomListView::AddItem(caption);
  }

  bool ColumnSort() const { return column_sort_; }
  // Every header image cleared, column 0, state none; when on, the list
  // compares through CompareItems.
  void SetColumnSort(bool value);
  uint8_t SortState() const { return sort_state_; }
  void SetSortState(uint8_t state);
  int SortColumn() const { return sort_column_; }
  void SetSortColumn(int column);
  // Sorts by the state and column; a column without routine leaves the order.
  void Sort();
  // The compare event bound while ColumnSort is on.
  void CompareItems(plat::TObject* sender, plat::TListItem* item1, plat::TListItem* item2,
                    intptr_t data, int& compare);

  void CheckAll() { plat::TCustomListView::CheckAll(true); }
  void UncheckAll() { plat::TCustomListView::CheckAll(false); }
  void CheckGroup(int group_id) { plat::TCustomListView::CheckGroup(group_id, true); }
  void UncheckGroup(int group_id) { plat::TCustomListView::CheckGroup(group_id, false); }

 protected:
  void ColumnClick(plat::TListColumn* column) override;

 private:
  intptr_t SortParameter() const;
  bool column_sort_ = false;
  uint8_t sort_state_ = ssNone;
  int32_t sort_column_ = 0;
  plat::Owned<TXListViewSortCollection> sort_items_;
};

// Publishes what the pages set on their lists, and ColumnSort.
class TXListView : public TXCustomListView {
  PLAT_CLASS(TXListView, TXCustomListView)

 public:
  using TXCustomListView::TXCustomListView;
  static void DescribeProperties(plat::TPropTable& t);
};

class TXListViewStyleHook : public plat::TListViewStyleHook {
  PLAT_CLASS(TXListViewStyleHook, plat::TListViewStyleHook)

 public:
  using plat::TListViewStyleHook::TListViewStyleHook;
  void Construct() override;
};

namespace XPulse::VCL::Lists {

// The sort parameter: column in the low 16 bits, direction (+1, -1) above.
intptr_t SortParameter(int column, int direction);
int SortDirection(intptr_t data);
int SortColumnOf(intptr_t data);

// Each answers its comparison times the parameter's direction.
// By the creation IDs of the collection items in the items' data; equal
// IDs (or no data) compare equal.
int CompareCreationOrder(plat::TListItem* item1, plat::TListItem* item2, intptr_t data);
// Captions, ASCII case ignored.
int CompareCaptions(plat::TListItem* item1, plat::TListItem* item2, intptr_t data);
// The sub-items of the parameter's column (less one), case ignored; a row
// without that sub-item compares equal.
int CompareSubItems(plat::TListItem* item1, plat::TListItem* item2, intptr_t data);

void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::VCL::Lists
