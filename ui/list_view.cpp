/*
 * Sorts a list view by creation order or by a column's own routine, with column and direction
 * packed into the one integer a comparison routine receives. A click on a header picks the column
 * and steps the sort state; Sort then updates the header images and hands the routine to the
 * control. CompareItems makes the same choice for comparisons requested through OnCompare. The
 * unit also replaces the style hook registered for list views, from InitializeUnit until
 * FinalizeUnit.
 */
#include "ui/list_view.h"

#include "platform/persistent.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace XPulse::VCL::Lists {

// The column takes the low 16 bits and the direction the high 16. Column 2 descending gives
// 0xFFFF0002, ascending 0x00010002. Both are narrowed first, so a negative column cannot spill
// into the direction.
intptr_t SortParameter(int column, int direction) {
  const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(direction)) << 16) |
                          static_cast<uint16_t>(column);
  return static_cast<intptr_t>(static_cast<int32_t>(packed));
}

int SortDirection(intptr_t data) {
  // The high half is read as a signed 16-bit number: 0xFFFF is -1, and anything not negative, 0
  // included, means ascending.
  return static_cast<int16_t>(static_cast<uint32_t>(data) >> 16) < 0 ? -1 : 1;
}

// The column comes back unsigned, so a packed -1 reads as 65535.
int SortColumnOf(intptr_t data) { return static_cast<uint16_t>(static_cast<uint32_t>(data)); }

namespace {

// Reduces a comparison result to -1, 0 or 1, so that multiplying it by the direction cannot
// overflow.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int CompareCreationOrder(plat::TListItem* item1, plat::TListItem* item2, intptr_t data) {
  // Equal IDs answer 0: a routine that never says "equal" breaks every sort.
  auto* c1 = static_cast<plat::TCollectionItem*>(item1->Data());
  // Data() must be null or point to a collection item, as the cast is unchecked. If either item
  // has none, the pair is compared by creation order.
  auto* c2 = static_cast<plat::TCollectionItem*>(item2->Data());
  int result;
  if (c1 && c2)
    result = (c1->ID() > c2->ID()) - (c1->ID() < c2->ID());
  else  // items without a collection item keep the order the list made them in
    result = (item1->CreationOrder() > item2->CreationOrder()) -
             (item1->CreationOrder() < item2->CreationOrder());
  return result * SortDirection(data);
}

int CompareCaptions(plat::TListItem* item1, plat::TListItem* item2, intptr_t data) {
  return Sign(plat::CompareText(item1->Caption(), item2->Caption())) * SortDirection(data);
}

int CompareSubItems(plat::TListItem* item1, plat::TListItem* item2, intptr_t data) {
  // Column 0 is the caption, so column 3 reads SubItems()[2]. For column 0 the subtraction wraps
  // to a huge value, which the check below rejects before it is used as an index.
  const size_t sub = static_cast<size_t>(SortColumnOf(data)) - 1;
  const auto& a = item1->SubItems();
  const auto& b = item2->SubItems();
  if (SortColumnOf(data) < 1 || sub >= a.size() || sub >= b.size()) return 0;
  return Sign(plat::CompareText(a[sub], b[sub])) * SortDirection(data);
}

void InitializeUnit() {
  // The stock hook is taken out first, so that the new one replaces it and does not join it.
  plat::TStyleManager::UnRegisterStyleHook(plat::TCustomListView::StaticClass(),
                                           plat::TListViewStyleHook::StaticClass());
  plat::TStyleManager::RegisterStyleHook(plat::TCustomListView::StaticClass(),
                                         TXListViewStyleHook::StaticClass());
}

void FinalizeUnit() {
  plat::TStyleManager::UnRegisterStyleHook(plat::TCustomListView::StaticClass(),
                                           TXListViewStyleHook::StaticClass());
}

}  // namespace XPulse::VCL::Lists

using namespace XPulse::VCL::Lists;

void TXCustomListView::Construct() {
  plat::TCustomListView::Construct();
  sort_items_ = plat::MakeOwned<TXListViewSortCollection>();
}

void TXCustomListView::BeforeDestruction() {
  // The sort entries are released while the list view is still whole, before the inherited
  // teardown.
  if (sort_items_) sort_items_->Clear();
  sort_items_.reset();
  plat::TCustomListView::BeforeDestruction();
}

// Either value resets sorting to column 0, state none and no header images (-1). The items are not
// sorted again and keep their present order.
void TXCustomListView::SetColumnSort(bool value) {
  column_sort_ = value;
  for (int i = 0; i < ColumnCount(); ++i) SetColumnImage(i, -1);
  sort_column_ = 0;
  sort_state_ = ssNone;
  if (value) OnCompare = plat::TLVCompareEvent::Of<&TXCustomListView::CompareItems>(this);
}

void TXCustomListView::SetSortState(uint8_t state) {
  sort_state_ = state;
  Sort();
}

void TXCustomListView::SetSortColumn(int column) {
  sort_column_ = column;
  Sort();
}

intptr_t TXCustomListView::SortParameter() const {
  // Any state but descending counts as ascending, so with no sort state the creation order runs
  // forwards.
  return XPulse::VCL::Lists::SortParameter(sort_column_, sort_state_ == ssDescending ? -1 : 1);
}

void TXCustomListView::Sort() {
  // Clears every column, because the image may still be on the column sorted before. Image 0 marks
  // ascending and 1 descending.
  for (int i = 0; i < ColumnCount(); ++i) SetColumnImage(i, -1);
  if (sort_column_ < ColumnCount())
    SetColumnImage(sort_column_, sort_state_ == ssAscending    ? 0
                                 : sort_state_ == ssDescending ? 1
                                                               : -1);
  // State none restores the order of creation and needs no sort entry. The other states use the
  // entry at the column's index, and without an entry or a routine the items stay as they are.
  plat::TLVCompare routine = &CompareCreationOrder;
  if (sort_state_ != ssNone) {
    if (sort_column_ < 0 || sort_column_ >= sort_items_->Count()) return;
    routine = sort_items_->Items(sort_column_)->SortProc;
    if (!routine) return;
  }
  CustomSort(routine, SortParameter());
}

void TXCustomListView::CompareItems(plat::TObject*, plat::TListItem* item1, plat::TListItem* item2,
                                    intptr_t, int& compare) {
  // The parameter passed in is ignored and rebuilt from the current column and state, so the
  // answer agrees with Sort. Without a routine `compare` keeps the caller's value.
  const intptr_t data = SortParameter();
  if (sort_state_ == ssNone) {
    compare = CompareCreationOrder(item1, item2, data);
    return;
  }
  if (sort_column_ >= 0 && sort_column_ < sort_items_->Count())
    if (plat::TLVCompare routine = sort_items_->Items(sort_column_)->SortProc)
      compare = routine(item1, item2, data);
}

void TXCustomListView::ColumnClick(plat::TListColumn* column) {
  if (column_sort_) {
    int index = -1;
    for (int i = 0; i < ColumnCount(); ++i)
      if (Columns(i) == column) index = i;
    if (index >= 0 && index < sort_items_->Count()) {
      // Set directly, because SetSortColumn would sort once with the old state before SetSortState
      // sorts again.
      sort_column_ = index;
      // Steps through the three states and back to 0. The state belongs to the list and not to the
      // column: a click on another column goes on from the present state.
      SetSortState(static_cast<uint8_t>((sort_state_ + 1) % 3));
    }
  }
  // Runs even when ColumnSort is off, and after the sort, so the inherited handling finds the
  // items in their new order.
  plat::TCustomListView::ColumnClick(column);
}

void TXListViewStyleHook::Construct() {
  plat::TListViewStyleHook::Construct();
  // Set after the inherited Construct, so that this value stands over the one chosen there.
  OverrideEraseBkgnd = false;
}

void TXListView::DescribeProperties(plat::TPropTable& t) {
  using plat::TCustomListView;
  t.Boolean("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes, false);
  // Goes through this class's own setter, so setting the property also resets the sort column,
  // state and header images.
  t.Boolean("ColumnSort", &TXCustomListView::ColumnSort, &TXCustomListView::SetColumnSort, false);
  t.Boolean("Enabled", &plat::TControl::Enabled, &plat::TControl::SetEnabled, true);
  t.Boolean("GroupView", &TCustomListView::GroupView, &TCustomListView::SetGroupView, false);
  t.Boolean("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect, false);
  t.Boolean("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly, false);
  t.Boolean("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect, false);
  t.Integer("TabOrder", &plat::TWinControl::TabOrder, &plat::TWinControl::SetTabOrder);
  t.Boolean("TabStop", &plat::TWinControl::TabStop, &plat::TWinControl::SetTabStop, true);
  t.Enum("ViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, &TCustomListView::ViewStyle,
         &TCustomListView::SetViewStyle, plat::TViewStyle::vsIcon);
  t.Boolean("Visible", &plat::TControl::Visible, &plat::TControl::SetVisible, true);
}
