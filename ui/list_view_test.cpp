/*
 * Drives the list view through simulated header clicks and direct calls, and compares the row
 * order, header images, sort state and check marks with expected values. Most tests share a
 * fixture with three rows and three columns, of which the first two have a compare routine, so a
 * click on the third shows what happens without one. Rows carry collection items as data, and
 * their creation IDs bring back the first order. The last tests build their own list or none, for
 * stability with many rows, published properties and the style hook.
 */
#include "ui/list_view.h"

#include <gtest/gtest.h>

#include "platform/properties.h"
#include "platform/themes.h"

namespace {

using namespace XPulse::VCL::Lists;

class XListView : public ::testing::Test {
 protected:
  // Builds a fresh list for each test; the rows stand in creation order, "bCa", until a click.
  void SetUp() override {
    list.reset(plat::New<TXListView>(nullptr));
    list->AddColumn("Name");
    list->AddColumn("Type");
    list->AddColumn("Size");
    // The order of these calls assigns the columns: the first routine serves column 0, the second
    // column 1. Column 2 is left without a sort item.
    list->SortItems()->AddSortProc(&CompareCaptions);
    list->SortItems()->AddSortProc(&CompareSubItems);
    list->SetColumnSort(true);
    list->OnColumnClick = plat::TLVColumnClickEvent::Of<&XListView::Clicked>(this);
    // Made in this order: b, C, a; the type sorts the other way.
    for (auto [caption, type] : {std::pair{"b", "y"}, {"C", "z"}, {"a", "x"}}) {
      plat::TListItem* item = list->AddItem(caption);
      item->SubItems().push_back(type);
      // The creation order is read from this data. Rows without it would compare equal, and the
      // third click could not bring back "bCa".
      item->SetData(static_cast<plat::TCollectionItem*>(files.Add()));
    }
  }
  void Clicked(plat::TObject*, plat::TListColumn* column) { clicked.push_back(column); }
  // The captions joined in the present row order, so one short string shows the whole sort result.
  std::string Order() const {
    std::string out;
    for (int i = 0; i < list->ItemCount(); ++i) out += list->Items(i)->Caption();
    return out;
  }
  // One number per header: 0 while its column ascends, 1 while it descends, -1 when it shows no
  // image.
  std::vector<int> Images() const {
    std::vector<int> out;
    for (int i = 0; i < list->ColumnCount(); ++i) out.push_back(list->Columns(i)->ImageIndex);
    return out;
  }

  // Declared before the list and so destroyed after it, because the rows hold plain pointers to
  // these items.
  TXCollection<TXCollectionItem> files;
  plat::Owned<TXListView> list;
  std::vector<plat::TListColumn*> clicked;
};

TEST_F(XListView, ClicksOnAColumnCycleAscendingDescendingAndCreationOrder) {
  struct Step {
    int column;
    std::string order;
    std::vector<int> images;
  };
  // The steps run on one list, each from the state the last one left. After column 1 has gone
  // descending, the click on column 0 moves the state on to none, which gives "bCa" and not an
  // ascending sort by caption.
  const Step steps[] = {
      {0, "abC", {0, -1, -1}},  {0, "Cba", {1, -1, -1}},
      {0, "bCa", {-1, -1, -1}}, {1, "abC", {-1, 0, -1}},  // the cycle goes on from the state it had
      {1, "Cba", {-1, 1, -1}},  {0, "bCa", {-1, -1, -1}},
      {2, "bCa", {-1, -1, -1}},  // beyond the sort items: nothing changes
  };
  for (const auto& s : steps) {
    list->ClickColumn(s.column);
    EXPECT_EQ(Order(), s.order) << s.column;
    EXPECT_EQ(Images(), s.images) << s.column;
  }
  // The event comes with every click, even the last one, which sorts nothing.
  ASSERT_EQ(clicked.size(), std::size(steps));
  EXPECT_EQ(clicked.back(), list->Columns(2));
  EXPECT_EQ(list->SortState(), ssNone);
  // The click on column 2 left the sort column where the click before it had put it.
  EXPECT_EQ(list->SortColumn(), 0);
}

TEST_F(XListView, WithoutColumnSortAClickOnlyFiresTheEvent) {
  list->SetColumnSort(false);
  list->ClickColumn(0);
  EXPECT_EQ(Order(), "bCa");
  EXPECT_EQ(list->SortState(), ssNone);
  EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(XListView, AColumnWithoutRoutineDoesNotSort) {
  // An empty routine still makes a sort item for column 2. The click therefore advances the state
  // and sets the header image, and only the order stays.
  list->SortItems()->AddSortProc(nullptr);
  list->ClickColumn(2);
  EXPECT_EQ(Order(), "bCa");
  EXPECT_EQ(list->SortState(), ssAscending);
  EXPECT_EQ(Images(), (std::vector<int>{-1, -1, 0}));
}

TEST(XListViewSort, TheParameterPacksColumnAndDirection) {
  struct Case {
    int column, direction;
    intptr_t want;
  };
  // For column 2 and direction -1 the sum is -65536 + 2 = -65534, in 32 bits 0xFFFF0002. The cast
  // to int32_t keeps the sign where intptr_t is wider.
  const Case cases[] = {
      {0, 1, 0x00010000}, {3, 1, 0x00010003}, {2, -1, static_cast<int32_t>(0xFFFF0002u)}};
  for (const auto& c : cases) {
    const intptr_t p = SortParameter(c.column, c.direction);
    EXPECT_EQ(p, c.want);
    EXPECT_EQ(SortColumnOf(p), c.column);
    EXPECT_EQ(SortDirection(p), c.direction);
  }
}

TEST_F(XListView, RoutinesCompareCaseIgnoredAndShortRowsAsEqual) {
  plat::TListItem* bare = list->AddItem("B");  // no sub-items
  plat::TListItem* b = list->Items(0);
  plat::TListItem* c = list->Items(1);
  // "b" and "B" differ only in case, so the result is 0.
  EXPECT_EQ(CompareCaptions(b, bare, SortParameter(0, 1)), 0);
  EXPECT_LT(CompareCaptions(b, c, SortParameter(0, 1)), 0);
  EXPECT_GT(CompareCaptions(b, c, SortParameter(0, -1)), 0);
  EXPECT_EQ(CompareSubItems(b, bare, SortParameter(1, 1)), 0);
  // Column 5 asks for the sub-item at index 4, but each row has just one, so the rows count as
  // equal.
  EXPECT_EQ(CompareSubItems(b, c, SortParameter(5, 1)), 0);
  EXPECT_LT(CompareSubItems(b, c, SortParameter(1, 1)), 0);
}

TEST_F(XListView, EqualCreationIdsCompareEqual) {
  plat::TListItem* b = list->Items(0);
  plat::TListItem* c = list->Items(1);
  // An item against itself is the simplest case of equal IDs. Below, b was made before C, so it
  // comes first until direction -1 turns the sign.
  EXPECT_EQ(CompareCreationOrder(b, b, SortParameter(0, 1)), 0);
  EXPECT_LT(CompareCreationOrder(b, c, SortParameter(0, 1)), 0);
  EXPECT_GT(CompareCreationOrder(b, c, SortParameter(0, -1)), 0);
}

TEST_F(XListView, CheckRoutinesCoverAllOrOneGroup) {
  // Row 1 goes to group 2, rows 0 and 2 to group 1. Checking group 2, or checking all and then
  // clearing group 1, must both leave just the middle row checked.
  for (int i = 0; i < list->ItemCount(); ++i) list->Items(i)->SetGroupID(i == 1 ? 2 : 1);
  list->CheckGroup(2);
  EXPECT_EQ(std::vector<bool>(
                {list->Items(0)->Checked(), list->Items(1)->Checked(), list->Items(2)->Checked()}),
            std::vector<bool>({false, true, false}));
  list->CheckAll();
  list->UncheckGroup(1);
  EXPECT_EQ(std::vector<bool>(
                {list->Items(0)->Checked(), list->Items(1)->Checked(), list->Items(2)->Checked()}),
            std::vector<bool>({false, true, false}));
  list->UncheckAll();
  EXPECT_FALSE(list->Items(1)->Checked());
}

TEST(XListViewSort, FiftyThousandEqualCaptionsKeepTheirOrder) {
  plat::Owned<TXListView> list(plat::New<TXListView>(nullptr));
  list->AddColumn("Name");
  list->SortItems()->AddSortProc(&CompareCaptions);
  list->SetColumnSort(true);
  constexpr int kItems = 50000;
  list->BeginUpdate();
  // Captions differ only in case, so they all compare equal; the group ID records where each row
  // was made and shows whether a row has moved.
  for (int i = 0; i < kItems; ++i) list->AddItem(i % 2 ? "SAME" : "same")->SetGroupID(i);
  list->EndUpdate();
  // Three clicks pass through ascending, descending and none. These rows have no data, so the
  // creation order finds them equal as well.
  for (int click = 0; click < 3; ++click) {
    list->ClickColumn(0);
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(list->Items(i)->GroupID(), i) << click;
  }
}

TEST(XListViewProperties, WhatThePagesSetIsPublishedByName) {
  plat::Owned<TXListView> list(plat::New<TXListView>(nullptr));
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {{"Checkboxes", "True"},       {"ColumnSort", "True"}, {"GroupView", "True"},
                        {"MultiSelect", "True"},      {"ReadOnly", "True"},   {"RowSelect", "True"},
                        {"ViewStyle", "vsSmallIcon"}, {"Visible", "False"},   {"TabStop", "False"}};
  // Each value goes in and comes out as text by property name; the getters below confirm that it
  // reached the list itself.
  for (const auto& c : cases) {
    plat::SetPropText(*list, c.name, c.value);
    EXPECT_EQ(plat::GetPropText(*list, c.name), c.value) << c.name;
  }
  EXPECT_TRUE(list->Checkboxes());
  EXPECT_TRUE(list->ColumnSort());
  EXPECT_EQ(list->ViewStyle(), plat::TViewStyle::vsSmallIcon);
}

TEST(XListViewStyleHook, TheUnitRegistersItsHookForListViews) {
  XPulse::VCL::Lists::InitializeUnit();
  const auto hooks = plat::TStyleManager::StyleHooks(plat::TCustomListView::StaticClass());
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), &TXListViewStyleHook::StaticClass()),
            hooks.end());
  XPulse::VCL::Lists::FinalizeUnit();
  // Expects no hook at all to be left for the class, so each InitializeUnit needs its
  // FinalizeUnit.
  EXPECT_TRUE(plat::TStyleManager::StyleHooks(plat::TCustomListView::StaticClass()).empty());
}

}  // namespace
