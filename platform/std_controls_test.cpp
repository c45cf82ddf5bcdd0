/*
 * Drives buttons, edits, combo boxes, labels, panels, scroll boxes and menus on a form and checks
 * the state and events that follow. The fixture makes a new form for each of its tests; they put
 * controls on it, show it where a live widget is needed, and send simulated mouse, wheel and key
 * input. Counters bound to the events tell how often a handler ran. Two helpers compare a scroll
 * box's logical bars with the Qt bars behind them, down to the drawn thumb. Tests that set the
 * menu chooser clear it before they end.
 */
#include "platform/std_controls.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <Qt>
#include <vector>

#include "platform/ext_controls.h"
#include "platform/menus.h"
#include "platform/screen.h"
#include "platform/testing/gui_testing.h"
#include "platform/themes.h"

namespace plat {
namespace {

// The form owns what Add makes, so resetting it frees those controls, and this happens before the
// application state is reset.
class StdControls : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(New<TForm>(nullptr));
    form->SetClientSize(400, 300);
  }
  void TearDown() override {
    form.reset();
    testing::ResetApplication();
  }
  template <class T>
  T* Add() {
    auto* c = New<T>(form.get());
    c->SetParent(form.get());
    return c;
  }
  // Events keep the address of the counter, so it has to outlive the clicks it counts.
  struct Clicks {
    int n = 0;
    void On(TObject*) { ++n; }
  };
  Owned<TForm> form;
};

TEST_F(StdControls, CheckBoxAndRadioClickOnceWhetherUserOrCode) {
  auto* box = Add<TCheckBox>();
  Clicks clicks;
  box->OnClick = TNotifyEvent::Of<&Clicks::On>(&clicks);
  form->Show();
  testing::Click(*box, 6, 8);  // on the indicator
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks.n, 1);
  // A change from code counts as a click, a repeat of the same state does not, hence 2 both times.
  box->SetChecked(false);
  EXPECT_EQ(clicks.n, 2);
  box->SetChecked(false);
  EXPECT_EQ(clicks.n, 2);

  auto* a = Add<TRadioButton>();
  auto* b = Add<TRadioButton>();
  a->SetChecked(true);
  testing::Click(*b, 6, 8);
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
}

TEST_F(StdControls, EditAndComboReportChanges) {
  auto* edit = Add<TEdit>();
  Clicks changes;
  edit->OnChange = TNotifyEvent::Of<&Clicks::On>(&changes);
  form->Show();
  testing::Focus(*edit);
  testing::PressKey(*edit, Qt::Key_A);
  // The key travels through the Qt widget's textEdited to SetText and OnChange; SetText from code
  // below reaches OnChange without the widget's signal.
  EXPECT_EQ(edit->Text(), "a");
  EXPECT_EQ(changes.n, 1);
  edit->SetText("set");
  EXPECT_EQ(changes.n, 2);

  auto* combo = Add<TComboBox>();
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  combo->SetItems({"Simple", "Advanced"});
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "Advanced");
  combo->SetItemIndex(7);
  EXPECT_EQ(combo->ItemIndex(), -1);

  // Its list drops down on demand and folds away again, choosing nothing.
  EXPECT_FALSE(combo->DroppedDown());
  // The counter stands at 2 from the edit, so 2 at the end means the list opened and closed
  // without a change.
  combo->OnChange = TNotifyEvent::Of<&Clicks::On>(&changes);
  combo->SetDroppedDown(true);
  EXPECT_TRUE(combo->DroppedDown());
  combo->SetDroppedDown(false);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(changes.n, 2);
}

TEST_F(StdControls, LabelSizesToItsTextAndDrawsThroughOverridableSteps) {
  auto* label = Add<TLabel>();
  label->SetCaption("Short");
  const int short_width = label->Width();
  label->SetCaption("A much longer caption");
  EXPECT_GT(label->Width(), short_width);
  const int one_line = label->Height();
  EXPECT_GT(one_line, 0);
  label->SetCaption("&File");
  const int with_prefix = label->Width();
  label->SetShowAccelChar(false);
  EXPECT_GT(label->Width(), with_prefix);  // "&" is drawn now
  label->SetCaption("");
  EXPECT_EQ(label->Height(), one_line);  // an empty label keeps a line's height
  label->SetWordWrap(true);
  // Sizing is off while the bounds are set, so that the label takes the width of 60 as given. With
  // wrapping on, the width then stays and the height grows.
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 60, 20);
  label->SetAutoSize(true);
  label->SetCaption("words that wrap over several lines here");
  EXPECT_EQ(label->Width(), 60);
  EXPECT_GT(label->Height(), one_line * 2);
}

TEST_F(StdControls, PanelChildrenSitInsideBevelsAndBorder) {
  auto* panel = Add<TPanel>();
  panel->SetBounds(0, 0, 200, 100);
  panel->SetBorderWidth(3);
  panel->SetBevelInner(TBevelCut::bvLowered);
  auto* inner = New<TPanel>(form.get());
  inner->SetParent(panel);
  inner->SetAlign(TAlign::alClient);
  // The inset of 5 is 3 of border plus 2 for the bevels: 200 - 5 = 195 and 100 - 5 = 95.
  EXPECT_EQ(inner->BoundsRect(), Rect(5, 5, 195, 95));
}

TEST_F(StdControls, SpeedButtonsOfAGroupStayDownOneAtATime) {
  auto* a = Add<TSpeedButton>();
  auto* b = Add<TSpeedButton>();
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  form->Show();
  testing::Click(*a);
  EXPECT_TRUE(a->Down());
  testing::Click(*b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  testing::Click(*b);  // without AllowAllUp one stays down
  EXPECT_TRUE(b->Down());
  auto* plain = Add<TSpeedButton>();
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
}

TEST_F(StdControls, ProgressBarKeepsItsPositionInRangeAndWraps) {
  auto* bar = Add<TProgressBar>();
  bar->SetRange(0, 50);
  bar->SetPosition(80);
  EXPECT_EQ(bar->Position(), 50);
  bar->SetPosition(-3);
  EXPECT_EQ(bar->Position(), 0);
  bar->SetPosition(45);
  bar->StepIt();
  // A step of 10 from 45 passes the end at 50, and the 5 left over count from the start.
  EXPECT_EQ(bar->Position(), 5);
  bar->SetStyle(TProgressBarStyle::pbstMarquee);
  form->Show();
  EXPECT_EQ(bar->Style(), TProgressBarStyle::pbstMarquee);
}

TEST_F(StdControls, ImagePlacesItsPicture) {
  auto* image = Add<TImage>();
  image->SetBounds(0, 0, 100, 50);
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(40, 40);
  image->Picture().SetGraphic(std::move(bmp));
  struct Case {
    bool stretch, proportional, center;
    TRect want;
  };
  // A 40 by 40 picture in a 100 by 50 control. Centred it sits at ((100 - 40) / 2, (50 - 40) / 2)
  // = (30, 5); kept in proportion it grows by 1.25, the smaller of 100/40 and 50/40, to 50 by 50
  // and starts at (100 - 50) / 2 = 25.
  const Case cases[] = {
      {false, false, false, Bounds(0, 0, 40, 40)},
      {false, false, true, Bounds(30, 5, 40, 40)},
      {true, false, false, Bounds(0, 0, 100, 50)},
      {true, true, true, Bounds(25, 0, 50, 50)},
  };
  for (const auto& c : cases) {
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    image->SetCenter(c.center);
    EXPECT_EQ(image->DestRect(), c.want);
  }
  // Stretch, proportion and centring are still on from the last case; the control takes the
  // picture's size all the same.
  image->SetAutoSize(true);
  image->PictureChanged();
  EXPECT_EQ(image->BoundsRect(), Bounds(0, 0, 40, 40));
}

TEST_F(StdControls, ScrollBoxScrollsItsChildrenIntoView) {
  auto* box = Add<TScrollBox>();
  box->SetBounds(0, 0, 100, 100);
  auto* far = New<TButton>(form.get());
  far->SetParent(box);
  far->SetBounds(10, 250, 75, 25);
  box->ScrollInView(far);
  EXPECT_EQ(far->Top() + far->Height(), box->ClientHeight());
  // The button's bottom edge is at 250 + 25 = 275 in the content, and just enough is scrolled to
  // bring it to the lower edge. Children move by the negative of the position, so Top is back at
  // 250 once the position is 0.
  EXPECT_EQ(box->VertPosition(), 275 - box->ClientHeight());
  box->ScrollBy(0, -1000);
  EXPECT_EQ(far->Top(), 250);
}

TEST_F(StdControls, ScrollBoxShowsItsBarsOnlyWhileTheContentDoesNotFit) {
  auto* box = Add<TScrollBox>();
  box->SetBounds(0, 0, 100, 100);
  auto* tall = New<TPanel>(form.get());
  tall->SetParent(box);
  tall->SetBounds(0, 0, 50, 300);
  form->Show();
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_TRUE(box->VertScrollBar().IsScrollBarVisible());
  EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
  // The panel is 50 wide, so no horizontal bar appears and the client height stays 100; the last
  // position is 300 - 100 = 200.
  EXPECT_EQ(box->ClientWidth(), 100 - bar);
  EXPECT_EQ(box->VertScrollBar().Range(), 300);

  box->VertScrollBar().SetPosition(1000);  // held at the end
  EXPECT_EQ(box->VertScrollBar().Position(), 200);
  EXPECT_EQ(tall->Top(), -200);
  // The panel does not use the wheel: it reaches the box.
  testing::TurnWheel(*tall, 1);
  // One notch is three increments, and a positive turn goes up.
  EXPECT_EQ(box->VertScrollBar().Position(), 200 - 3 * box->VertScrollBar().Increment());
  testing::TurnWheel(*tall, -20);
  EXPECT_EQ(box->VertScrollBar().Position(), 200);

  // Wider too: both bars, each taking room from the other.
  tall->SetWidth(99);
  // 99 would fit in 100, but not beside the vertical bar, so the horizontal one comes as well.
  EXPECT_TRUE(box->HorzScrollBar().IsScrollBarVisible());
  testing::TurnWheel(*tall, -1, true);
  EXPECT_EQ(box->HorzScrollBar().Position(), 99 - box->ClientWidth());

  box->SetBounds(0, 0, 150, 350);  // everything fits again
  EXPECT_FALSE(box->VertScrollBar().IsScrollBarVisible());
  EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
  EXPECT_EQ(box->VertPosition(), 0);
  EXPECT_EQ(box->HorzPosition(), 0);
  EXPECT_EQ(tall->BoundsRect(), Bounds(0, 0, 99, 300));
  testing::TurnWheel(*tall, -1);
  EXPECT_EQ(box->VertPosition(), 0);
}

// The thumb of a Qt bar as its style draws it: where it starts and how long
// it is along the bar, and the length of the groove it runs in.
struct Thumb {
  int start, length, groove_start, groove_length;
};
// QScrollBar::initStyleOption is protected, so the option is filled from the public getters. The
// style computes both rectangles from values such as range, page step and slider position; a field
// left out could move or resize the thumb.
Thumb ThumbOf(const QScrollBar& bar) {
  QStyleOptionSlider opt;
  opt.initFrom(&bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = bar.orientation();
  opt.minimum = bar.minimum();
  opt.maximum = bar.maximum();
  opt.sliderPosition = bar.sliderPosition();
  opt.sliderValue = bar.value();
  opt.singleStep = bar.singleStep();
  opt.pageStep = bar.pageStep();
  opt.upsideDown = bar.invertedAppearance();
  const QStyle* style = bar.style();
  const QRect slider =
      style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &bar);
  const QRect groove =
      style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, &bar);
  const bool v = bar.orientation() == Qt::Vertical;
  return {v ? slider.top() : slider.left(), v ? slider.height() : slider.width(),
          v ? groove.top() : groove.left(), v ? groove.height() : groove.width()};
}

// Qt's bar reaches from 0 to the content less the visible extent, pages by
// the visible extent and stands at the position; its thumb then starts at
// the groove's start at 0, ends at the groove's end at the end, and is as
// long as the visible share of the content.
void ExpectBar(TScrollBox& box, bool vertical, int content, int position) {
  const char* name = vertical ? "vert" : "horz";
  SCOPED_TRACE(std::string(name) + " at " + std::to_string(position) + " of " +
               std::to_string(content));
  auto* qbar = box.WidgetOrNull()->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
  ASSERT_NE(qbar, nullptr);
  EXPECT_TRUE(qbar->isVisible());
  TControlScrollBar& bar = vertical ? box.VertScrollBar() : box.HorzScrollBar();
  const int visible = vertical ? box.ClientHeight() : box.ClientWidth();
  // The callers pass content longer than the view, so this is above 0 and can divide below.
  const int end = content - visible;
  EXPECT_EQ(bar.Position(), position);
  EXPECT_EQ(qbar->minimum(), 0);
  EXPECT_EQ(qbar->maximum(), end);
  EXPECT_EQ(qbar->pageStep(), visible);
  EXPECT_EQ(qbar->value(), position);
  const Thumb t = ThumbOf(*qbar);
  // With a groove of 200 and 200 of 800 visible, the thumb is 50 long; at position 300 of 600 it
  // starts (200 - 50) * 300 / 600 = 75 into the groove. The margin of 2 pixels takes up rounding.
  EXPECT_NEAR(t.length, t.groove_length * visible / content, 2);
  EXPECT_NEAR(t.start - t.groove_start, (t.groove_length - t.length) * position / end, 2);
}

TEST_F(StdControls, ScrollBoxBarsShowTheirThumbWhereAndAsLongAsTheVisibleContent) {
  auto* box = Add<TScrollBox>();
  // Large enough that the visible share is longer than the style's shortest
  // thumb.
  box->SetBounds(0, 0, 240, 200);
  auto* wide = New<TPanel>(form.get());
  wide->SetParent(box);
  wide->SetBounds(0, 0, 480, 800);
  form->Show();
  ASSERT_TRUE(box->VertScrollBar().IsScrollBarVisible());
  ASSERT_TRUE(box->HorzScrollBar().IsScrollBarVisible());
  // The client sizes are read after Show, because each bar takes room from the other's view.
  const struct {
    bool vertical;
    int content, visible;
  } bars[] = {{true, 800, box->ClientHeight()}, {false, 480, box->ClientWidth()}};
  for (const auto& b : bars) {
    const int end = b.content - b.visible;
    for (int position : {0, end / 2, end}) {
      (b.vertical ? box->VertScrollBar() : box->HorzScrollBar()).SetPosition(position);
      ExpectBar(*box, b.vertical, b.content, position);
    }
  }

  // Dragging Qt's thumb scrolls the box.
  auto* vbar = box->WidgetOrNull()->findChild<QScrollBar*>("vert", Qt::FindDirectChildrenOnly);
  vbar->setValue(100);
  EXPECT_EQ(wide->Top(), -100);
  ExpectBar(*box, true, 800, 100);
  // Content that shrinks under a bar at its end holds the bar at the new end.
  box->VertScrollBar().SetPosition(800);
  // The position was held at 800 less the client height; a content of 500 still exceeds the 200
  // high box, so the bar stays and its position drops with the content.
  wide->SetHeight(500);
  ExpectBar(*box, true, 500, 500 - box->ClientHeight());
}

TEST_F(StdControls, ScrollBoxMovesItsTopAlignedChildrenWithTheContent) {
  auto* box = Add<TScrollBox>();
  box->SetBounds(0, 0, 100, 100);
  std::vector<TPanel*> rows;
  for (int i = 0; i < 5; ++i) {
    auto* row = New<TPanel>(form.get());
    row->SetParent(box);
    row->SetBounds(0, 1000, 10, 40);  // placed after the ones before
    row->SetAlign(TAlign::alTop);
    rows.push_back(row);
  }
  form->Show();
  ASSERT_TRUE(box->VertScrollBar().IsScrollBarVisible());
  EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
  EXPECT_EQ(box->VertScrollBar().Range(), 200);
  // Rows take the client width, so they narrow when the vertical bar appears and cause no
  // horizontal one.
  EXPECT_EQ(rows[0]->Width(), box->ClientWidth());

  box->VertScrollBar().SetPosition(50);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i]->Top(), i * 40 - 50);
  testing::TurnWheel(*rows[2], 1);
  EXPECT_EQ(rows[0]->Top(), -50 + 3 * box->VertScrollBar().Increment());
  // The last row can be reached and shows whole.
  box->ScrollInView(rows[4]);
  EXPECT_EQ(rows[4]->Top() + rows[4]->Height(), box->ClientHeight());

  // All 200 pixels of rows fit in 250, so the bar and the offset go, and the rows get the bar's
  // width back.
  box->SetHeight(250);
  EXPECT_FALSE(box->VertScrollBar().IsScrollBarVisible());
  EXPECT_EQ(rows[0]->Top(), 0);
  EXPECT_EQ(rows[4]->Top(), 160);
  EXPECT_EQ(rows[0]->Width(), 100);
}

TEST_F(StdControls, APopupMenuRunsTheChosenItemFromAContextClick) {
  auto* menu = New<TPopupMenu>(form.get());
  auto* item = New<TMenuItem>(form.get());
  item->SetCaption("Open");
  menu->Items().Add(item);
  Clicks clicks;
  item->OnClick = TNotifyEvent::Of<&Clicks::On>(&clicks);
  auto* panel = Add<TPanel>();
  panel->SetPopupMenu(menu);
  // Answers in place of a user picking from the menu; it is reset below so that later tests do not
  // get it.
  detail::SetMenuChooser([](TPopupMenu& m, TPoint) { return m.Items().Items(0); });
  form->Show();
  testing::RightClick(*panel);
  detail::SetMenuChooser(nullptr);
  EXPECT_EQ(clicks.n, 1);
  EXPECT_EQ(menu->PopupComponent(), panel);
  menu->Free();
  EXPECT_EQ(panel->PopupMenu(), nullptr);
}

TEST_F(StdControls, ASplitButtonsArrowDropsItsMenuAndTheRestClicks) {
  auto* button = Add<TButton>();
  button->SetBounds(20, 30, 120, 25);
  auto* menu = New<TPopupMenu>(form.get());
  auto* item = New<TMenuItem>(form.get());
  menu->Items().Add(item);
  Clicks clicks, drops, chosen;
  button->OnClick = TNotifyEvent::Of<&Clicks::On>(&clicks);
  button->OnDropDownClick = TNotifyEvent::Of<&Clicks::On>(&drops);
  item->OnClick = TNotifyEvent::Of<&Clicks::On>(&chosen);
  TPoint shown_at{-1, -1};
  // Captures locals by reference, so the chooser has to be taken out before the test returns.
  detail::SetMenuChooser([&](TPopupMenu& m, TPoint at) {
    shown_at = at;
    return m.Items().Items(0);
  });
  form->Show();
  // x = 115 lies in what becomes the arrow part, which covers 102 to 119 of the 120 pixels.
  testing::Click(*button, 115, 12);  // not yet a split button: a click
  EXPECT_EQ(clicks.n, 1);
  button->SetStyle(TButtonStyle::bsSplitButton);
  testing::Click(*button, 115, 12);  // without a menu: only the event
  EXPECT_EQ(drops.n, 1);
  button->SetDropDownMenu(menu);
  testing::Click(*button, 115, 12);
  EXPECT_EQ(drops.n, 2);
  EXPECT_EQ(chosen.n, 1);
  // The menu opens at the button's lower left corner; 25 is its height.
  EXPECT_EQ(shown_at, button->ClientToScreen(TPoint{0, 25}));
  EXPECT_EQ(menu->PopupComponent(), button);
  testing::Click(*button, 40, 12);  // the main part
  EXPECT_EQ(clicks.n, 2);
  EXPECT_EQ(chosen.n, 1);
  detail::SetMenuChooser(nullptr);
  menu->Free();
  EXPECT_EQ(button->DropDownMenu(), nullptr);
}

TEST(StyleServices, OnlyTheSystemStyleAndAHookTable) {
  EXPECT_EQ(StyleServices().Name(), "Windows");
  EXPECT_TRUE(StyleServices().IsSystemStyle());
  EXPECT_TRUE(StyleServices().Enabled());
  TStyleManager::RegisterStyleHook(TButton::StaticClass(), TPanel::StaticClass());
  // Registered twice, listed once, so one removal empties the table for this class.
  TStyleManager::RegisterStyleHook(TButton::StaticClass(), TPanel::StaticClass());
  EXPECT_EQ(TStyleManager::StyleHooks(TButton::StaticClass()).size(), 1u);
  TStyleManager::UnRegisterStyleHook(TButton::StaticClass(), TPanel::StaticClass());
  EXPECT_TRUE(TStyleManager::StyleHooks(TButton::StaticClass()).empty());
}

}  // namespace
}  // namespace plat
