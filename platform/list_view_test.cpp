/*
 * Drives a list view from two sides, by calls on the list and by actions on the Qt view and model
 * over it, and checks that a change made on one side is seen on the other. Every test starts from
 * a new form whose list has check boxes, multiple selection and two columns. The view on show is
 * looked up again after a change of view style, because another page of the stack is then current.
 * Without groups a model row equals the item's store index; with groups, header rows shift the two
 * apart, so row numbers in those tests count the headers too.
 */
#include "platform/list_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QWidget>

#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"

namespace plat {
namespace {

// The form is the only owning member. The list is a plain pointer to a control created with the
// form as owner and parent, so it must not be used once the form is reset.
class ListView : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(New<TForm>(nullptr));
    form->SetClientSize(400, 300);
    list = New<TCustomListView>(form.get());
    list->SetParent(form.get());
    list->SetCheckboxes(true);
    list->SetMultiSelect(true);
    list->AddColumn("Name", 120);
    list->AddColumn("Size", 60);
  }
  void TearDown() override {
    // The form and its controls go first, while the application state they were created under
    // still stands.
    form.reset();
    testing::ResetApplication();
  }
  // The view on show and its model, as a user reaches them.
  QAbstractItemView* View() {
    // EnsureWidget is called first so that a test may ask for the view before the form was ever
    // shown. Both casts are unchecked: they rely on the list's widget being a stack whose pages
    // are item views.
    auto* stack = static_cast<QStackedWidget*>(list->EnsureWidget());
    return static_cast<QAbstractItemView*>(stack->currentWidget());
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < list->ItemCount(); ++i) out.push_back(list->Items(i)->Caption());
    return out;
  }
  // Keeps the items in the order their events came, so one comparison checks the number of events,
  // their order and their items.
  struct Checks {
    std::vector<TListItem*> items;
    void On(TObject*, TListItem* item) { items.push_back(item); }
  };
  Owned<TForm> form;
  TCustomListView* list = nullptr;
};

TEST_F(ListView, CheckByClickAndByCodeEachFireOnce) {
  auto* a = list->AddItem("a");
  auto* b = list->AddItem("b");
  Checks checks;
  list->OnItemChecked = TLVCheckedItemEvent::Of<&Checks::On>(&checks);
  a->SetChecked(true);
  a->SetChecked(true);  // no change, no event
  QAbstractItemModel* model = View()->model();
  // Setting the check role on the model takes the view's route into the store instead of the
  // list's own. Row 1 is `b`, as there are no groups.
  ASSERT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(checks.items, (std::vector<TListItem*>{a, b}));
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(ListView, SwitchingViewsKeepsChecksSelectionOrderAndData) {
  int payload[3] = {};
  for (int i = 0; i < 3; ++i) {
    // Gives "c", "b", "a" for 0, 1, 2: falling order, so a view that sorted the items by caption
    // would be noticed.
    auto* item = list->AddItem(std::string(1, static_cast<char>('c' - i)));
    item->SubItems().push_back(std::to_string(i));
    item->SetData(&payload[i]);
  }
  list->Items(1)->SetChecked(true);
  // The selection is made in the view alone. The loop then expects it in the store as item 2, and
  // in each view shown afterwards.
  View()->selectionModel()->select(View()->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  for (TViewStyle style : {TViewStyle::vsReport, TViewStyle::vsSmallIcon, TViewStyle::vsIcon}) {
    // The list starts as vsIcon, so the round trip ends in the style in which the selection was
    // made.
    list->SetViewStyle(style);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(list->Items(1)->Checked());
    EXPECT_EQ(list->Selected(), list->Items(2));
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(View()->selectionModel()->isSelected(View()->model()->index(2, 0)));
    // Model column 1 is the first sub-item, and item 2 was given "2".
    EXPECT_EQ(View()->model()->index(2, 1).data().toString(), "2");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->Items(i)->Data(), &payload[i]);
  }
}

TEST_F(ListView, ViewsDrawPicturesFromTheImageListsByIndex) {
  TImageList large, small;
  large.SetSize(72, 72);
  large.SetBkColor(clWhite);
  small.SetSize(22, 16);
  auto red = test::MakeBitmap(72, 72, clRed);
  large.Add(*red);
  // The same 72 x 72 picture goes into a list of 22 x 16 images. The count below expects all 352
  // pixels to be red, so the picture has to fill the small image.
  small.Add(*red);
  list->SetLargeImages(&large);
  list->SetSmallImages(&small);
  list->AddItem("picture")->SetImageIndex(0);
  // Keeps image index -1, so it must add no red pixels to the count.
  list->AddItem("none");
  form->Show();
  for (TViewStyle style : {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsReport}) {
    list->SetViewStyle(style);
    const QImage shot = View()->viewport()->grab().toImage();
    int red_pixels = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) red_pixels += shot.pixel(x, y) == qRgb(255, 0, 0);
    // In the icon view the check box sits on the picture's corner.
    const int want = style == TViewStyle::vsIcon ? 72 * 72 : 22 * 16;
    // The check box may hide at most 20 x 20 pixels of the picture, so 4784 to 5184 red pixels
    // pass. The other styles need exactly 352, as nothing covers the image there.
    if (style == TViewStyle::vsIcon) {
      EXPECT_LE(red_pixels, want);
      EXPECT_GE(red_pixels, want - 20 * 20);
    } else {
      EXPECT_EQ(red_pixels, want) << static_cast<int>(style);
    }
  }
}

TEST_F(ListView, SelectionByCodeShowsInTheViewsAndSurvivesASort) {
  for (const char* c : {"b", "c", "a"}) list->AddItem(c);
  // Asks for the view and its model on every call, so it reads the state after the latest change.
  auto selected = [&](int row) {
    return View()->selectionModel()->isSelected(View()->model()->index(row, 0));
  };
  list->Items(1)->SetSelected(true);
  EXPECT_TRUE(selected(1));
  list->CustomSort(
      [](TListItem* a, TListItem* b, intptr_t) { return a->Caption().compare(b->Caption()); }, 0);
  // Sorting turns b, c, a into a, b, c. The selected "c" moves from row 1 to row 2 and the
  // selection must go with it, leaving "b", now in row 1, unselected.
  EXPECT_EQ(list->Selected()->Caption(), "c");
  EXPECT_TRUE(selected(2));
  EXPECT_FALSE(selected(1));
  list->ClearSelection();
  EXPECT_FALSE(selected(2));
  EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(ListView, GroupsShowAsHeadersThatFoldOnAClick) {
  list->SetGroupView(true);
  list->AddGroup(1, "Pictures");
  list->AddGroup(2, "Videos");
  // Even numbers go to group 1 and odd ones to group 2, so the view's order differs from the
  // store's.
  for (int i = 0; i < 5; ++i) list->AddItem("f" + std::to_string(i))->SetGroupID(i % 2 ? 2 : 1);
  list->AddItem("loose")->SetGroupID(9);  // no such group: after the groups
  for (TViewStyle style : {TViewStyle::vsReport, TViewStyle::vsIcon}) {
    list->SetViewStyle(style);
    QAbstractItemModel* model = View()->model();
    auto rows = [&] {
      std::vector<std::string> out;
      for (int r = 0; r < model->rowCount(); ++r)
        out.push_back(model->index(r, 0).data().toString().toStdString());
      return out;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"- Pictures", "f0", "f2", "f4", "- Videos", "f1",
                                                "f3", "loose"}));
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    // Row 6 is "f3": the first header is row 0, f0, f2 and f4 are rows 1 to 3, the second header
    // is row 4 and f1 is row 5. The check must therefore reach store item 3.
    ASSERT_TRUE(model->setData(model->index(6, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(list->Items(3)->Checked());
    // The signal is emitted directly, so this covers what the list does on a click and not how the
    // view finds the row under the mouse.
    emit View()->clicked(model->index(0, 0));
    EXPECT_TRUE(list->FindGroup(1)->Collapsed);
    EXPECT_EQ(rows(), (std::vector<std::string>{"+ Pictures", "- Videos", "f1", "f3", "loose"}));
    // Undoes the fold and the check, so the second style starts from the same rows.
    list->SetGroupCollapsed(1, false);
    list->Items(3)->SetChecked(false);
  }
}

TEST_F(ListView, AnUpdateBlockRefreshesTheViewsOnce) {
  // Creates the view before the count is taken, so that creating it cannot add to the difference
  // measured.
  View();
  const int before = list->Refreshes();
  list->BeginUpdate();
  for (int i = 0; i < 100; ++i) list->AddItem("x")->SetImageIndex(0);
  list->CheckAll(true);
  EXPECT_EQ(View()->model()->rowCount(), 0);  // the views still show the old store
  // A hundred added items, their image changes and the checks have gathered by now; together they
  // may cost one refresh.
  list->EndUpdate();
  EXPECT_EQ(list->Refreshes(), before + 1);
  EXPECT_EQ(View()->model()->rowCount(), 100);
}

TEST_F(ListView, CheckGroupTouchesOnlyThatGroup) {
  // The ids run 0, 1, 2, 0, 1, 2, so group 2 holds items 2 and 5. No group was added to the list:
  // CheckGroup goes by the id on the item.
  for (int i = 0; i < 6; ++i) list->AddItem("i")->SetGroupID(i % 3);
  list->CheckGroup(2, true);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list->Items(i)->Checked(), i % 3 == 2) << i;
  list->CheckAll(true);
  list->CheckGroup(2, false);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list->Items(i)->Checked(), i % 3 != 2) << i;
}

TEST_F(ListView, CustomSortKeepsTheOrderOfEqualItems) {
  constexpr int kItems = 50000;
  list->BeginUpdate();
  // The captions are all equal, so the sub-item carries the original position by which a moved
  // item can be told.
  for (int i = 0; i < kItems; ++i) list->AddItem("same")->SubItems().push_back(std::to_string(i));
  list->EndUpdate();
  list->CustomSort(
      [](TListItem* a, TListItem* b, intptr_t) { return a->Caption().compare(b->Caption()); }, 0);
  for (int i = 0; i < kItems; ++i) {
    // ASSERT ends the test at the first wrong item, where EXPECT could report tens of thousands.
    ASSERT_EQ(list->Items(i)->SubItems()[0], std::to_string(i));
    ASSERT_EQ(list->Items(i)->Index(), i);
  }
}

TEST_F(ListView, WithoutRoutineTheCompareEventSortsAndIndexesFollow) {
  for (const char* c : {"b", "c", "a"}) list->AddItem(c);
  struct ByCaption {
    void On(TObject*, TListItem* a, TListItem* b, intptr_t data, int& compare) {
      // The sort's parameter arrives as `data`, here -1, which turns the sign round: "b" against
      // "c" becomes positive, so "c" comes first.
      compare = a->Caption().compare(b->Caption()) * static_cast<int>(data);
    }
  } by;
  list->CustomSort(nullptr, -1);  // nothing bound: unchanged
  EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "c", "a"}));
  list->OnCompare = TLVCompareEvent::Of<&ByCaption::On>(&by);
  list->CustomSort(nullptr, -1);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(View()->model()->index(0, 0).data().toString(), "c");
  list->DeleteItem(0);
  // With "c" gone, "b" and "a" move up to 0 and 1 and their indexes must follow. Two items are
  // left, so index 2 is out of range.
  EXPECT_EQ(list->Items(1)->Index(), 1);
  EXPECT_THROW(list->Items(2), EListError);
}

TEST_F(ListView, AddedItemsArriveAsInsertedRowsInTheirGroups) {
  list->SetGroupView(true);
  list->AddGroup(1, "Pictures");
  list->AddGroup(2, "Videos");
  list->AddGroup(3, "Audio");
  list->SetGroupCollapsed(3, true);
  // The model is fetched once and watched throughout, so the counters cover each step up to the
  // first check of `resets`.
  QAbstractItemModel* model = View()->model();
  int resets = 0, inserts = 0;
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  auto rows = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < model->rowCount(); ++r)
      out.push_back(model->index(r, 0).data().toString().toStdString());
    return out;
  };
  list->AddItem("a")->SetGroupID(2);  // outside an update: added, then moved
  list->BeginUpdate();
  // The groups are 1, 2, 3, 4, 1, 2. So b2 starts in the folded group 3, and b3 names group 4,
  // which does not exist, and is listed after the groups.
  for (int i = 0; i < 6; ++i) list->AddItem("b" + std::to_string(i))->SetGroupID(1 + i % 4);
  list->EndUpdate();
  list->Items(0)->SetSelected(true);
  list->BeginUpdate();
  list->AddItem("c")->SetGroupID(1);  // lands before the selected item's row
  list->EndUpdate();
  // Item 3 is b2, since "a" is item 0. It must appear between b0 and b4, because rows within a
  // group follow the store's order.
  list->Items(3)->SetGroupID(1);  // a known item leaves a folded group
  list->Items(0)->SetGroupID(3);  // and the selected one, into a folded group
  list->Items(0)->SetGroupID(2);  // and back
  // Checked before SetGroupView is called again below, as that call makes the views start over.
  EXPECT_EQ(resets, 0);
  EXPECT_GT(inserts, 0);
  const auto incremental = rows();
  EXPECT_EQ(incremental, (std::vector<std::string>{"- Pictures", "b0", "b2", "b4", "c", "- Videos",
                                                   "a", "b1", "b5", "+ Audio", "b3"}));
  EXPECT_TRUE(list->Items(0)->Selected());
  // "a" was selected in row 4. The arrival of "c" and then of b2 in the first group pushes it down
  // to row 6, and its stay in the folded group must not lose the selection.
  EXPECT_TRUE(View()->selectionModel()->isSelected(model->index(6, 0)));
  EXPECT_EQ(View()->selectionModel()->selectedRows().size(), 1);
  list->SetGroupView(true);  // the views take the store anew: the same rows
  EXPECT_EQ(rows(), incremental);
  EXPECT_TRUE(View()->selectionModel()->isSelected(model->index(6, 0)));
}

TEST_F(ListView, IconViewsPlaceEveryRowWhereTheyFindItAgain) {
  list->SetGroupView(true);
  list->AddGroup(1, "Pictures");
  list->AddGroup(2, "Videos");
  // A third of the items get group 3, which was not added, so rows without a header are placed and
  // looked up as well.
  for (int i = 0; i < 40; ++i) list->AddItem("item " + std::to_string(i))->SetGroupID(1 + i % 3);
  TImageList large;
  large.SetSize(72, 72);
  list->SetLargeImages(&large);
  form->Show();
  for (TViewStyle style : {TViewStyle::vsIcon, TViewStyle::vsSmallIcon}) {
    list->SetViewStyle(style);
    QAbstractItemView* view = View();
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      const QRect cell = view->visualRect(model->index(r, 0));
      // The rectangles are in viewport coordinates; cells wholly above or below the visible part
      // are passed over.
      if (cell.bottom() < 0 || cell.top() >= view->viewport()->height()) continue;
      EXPECT_EQ(view->indexAt(cell.center()).row(), r) << static_cast<int>(style);
      if (model->index(r, 0).flags() == Qt::ItemIsEnabled) {  // a header: a band across the view
        EXPECT_EQ(cell.width(), view->viewport()->width());
      }
    }
    // The next cell of a line lies right of the first; a group starts on a new line.
    const QRect first = view->visualRect(model->index(1, 0));
    // Row 0 is the first group's header, so rows 1 and 2 are its first two items and have to share
    // a line.
    EXPECT_EQ(view->visualRect(model->index(2, 0)).top(), first.top());
    EXPECT_GT(view->visualRect(model->index(2, 0)).left(), first.left());
  }
}

TEST_F(ListView, AClickOnTheCheckBoxChecksAndARightClickSelects) {
  for (int i = 0; i < 3; ++i) list->AddItem("item " + std::to_string(i));
  TImageList large;
  large.SetSize(72, 72);
  list->SetLargeImages(&large);
  form->Show();
  Checks checks;
  list->OnItemChecked = TLVCheckedItemEvent::Of<&Checks::On>(&checks);
  // Builds the mouse event and delivers it straight to the viewport. sendEvent returns only after
  // the event was handled, so the result can be checked on the next line. A release reports no
  // button as still held, as Qt expects of a single-button click.
  auto send = [&](QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QWidget* target = View()->viewport();
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  };
  for (TViewStyle style : {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsReport}) {
    list->SetViewStyle(style);
    list->CheckAll(false);
    // Cleared after CheckAll, so that nothing reported while unchecking the previous style's item
    // is counted as part of the click.
    checks.items.clear();
    const QRect cell = View()->visualRect(View()->model()->index(1, 0));
    // The box is at the cell's left (on the picture's corner in the icon view).
    const QPoint box = style == TViewStyle::vsIcon
                           ? QPoint(cell.center().x() - 36 + 8, cell.top() + 4 + 8)
                           : QPoint(cell.left() + 9, cell.center().y());
    // For the icon view the point is reckoned from the 72-pixel picture: the cell's centre less 36
    // is its left edge, and 8 more lies inside the box.
    send(QEvent::MouseButtonPress, Qt::LeftButton, box);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, box);
    EXPECT_EQ(checks.items, (std::vector<TListItem*>{list->Items(1)})) << static_cast<int>(style);
    EXPECT_TRUE(list->Items(1)->Checked());

    // Drops whatever the left click selected, so a count of one can come only from the right
    // click.
    list->ClearSelection();
    const QRect other = View()->visualRect(View()->model()->index(2, 0));
    send(QEvent::MouseButtonPress, Qt::RightButton, other.center());
    send(QEvent::MouseButtonRelease, Qt::RightButton, other.center());
    EXPECT_EQ(list->Selected(), list->Items(2)) << static_cast<int>(style);
    EXPECT_EQ(list->SelCount(), 1);
  }
}

}  // namespace
}  // namespace plat
