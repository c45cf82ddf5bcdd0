/*
 * Checks the geometry behind skinned windows with fixed numbers: hit testing, border strips, the
 * region that a form's children cover, moving a window back onto a work area, and the values a
 * fade steps through. The plain functions run over tables of cases, while the region and monitor
 * tests first build real forms and controls. The region tests share a fixture whose form owns each
 * control they make; they change a flag on a live control and build the region again to see its
 * effect. The small classes before the fixture stand for the kinds of control that the region code
 * tells apart.
 */
#include "ui/skinned_frame.h"

#include <gtest/gtest.h>

#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/screen.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/skin_data.h"

namespace {

using plat::TRect;

TEST(SkinnedFrame, HitTestFindsCornersEdgesCaptionAndClient) {
  struct Case {
    plat::TPoint p;
    bool sizeable;
    plat::LRESULT want;
  };
  // A 200 x 100 frame, caption band down to y = 30; the sizing frame is 4 px.
  const Case cases[] = {
      {{2, 2}, true, plat::HTTOPLEFT},     {{197, 2}, true, plat::HTTOPRIGHT},
      {{2, 97}, true, plat::HTBOTTOMLEFT}, {{197, 97}, true, plat::HTBOTTOMRIGHT},
      {{2, 50}, true, plat::HTLEFT},       {{197, 50}, true, plat::HTRIGHT},
      {{100, 1}, true, plat::HTTOP},       {{100, 98}, true, plat::HTBOTTOM},
      {{100, 10}, true, plat::HTCAPTION},  {{100, 29}, true, plat::HTCAPTION},
      {{100, 30}, true, plat::HTCLIENT},   {{4, 50}, true, plat::HTCLIENT},
      {{2, 2}, false, plat::HTCLIENT},     {{100, 10}, false, plat::HTCLIENT},
  };
  // The points sit on both sides of each limit: x = 2 is in the left band and x = 4 already
  // client, y = 29 is the last caption row and y = 30 the first client row. Without sizing the
  // caption point is client too, so the flag turns off more than the edges.
  for (const auto& c : cases)
    EXPECT_EQ(XForms::FrameHitTest(c.p, 200, 100, c.sizeable, 30), c.want)
        << c.p.X << "," << c.p.Y << " sizeable " << c.sizeable;
}

TEST(SkinnedFrame, BorderRegionIsTheUnionOfTheNonEmptyStrips) {
  plat::Owned<TXBorders> b(plat::New<TXBorders>());
  // New borders are zero wide on each side, and a strip without width adds nothing to the region.
  EXPECT_TRUE(XForms::BorderRegion(*b, 200, 100).IsEmpty());
  b->SetLeft(4);
  EXPECT_EQ(XForms::BorderRegion(*b, 200, 100).Rects(),
            std::vector<TRect>{plat::Rect(0, 0, 4, 100)});
  b->SetTop(20);
  b->SetRight(3);
  b->SetBottom(2);
  const plat::TRegion all = XForms::BorderRegion(*b, 200, 100);
  // One point for each strip set since: the right one covers x 197 to 199, the bottom one y 98 and
  // 99, and y = 19 is the last row of the top one. The point (100, 50) lies in the hole they
  // leave.
  EXPECT_TRUE(plat::PtInRegion(all, 199, 50));
  EXPECT_TRUE(plat::PtInRegion(all, 100, 99));
  EXPECT_TRUE(plat::PtInRegion(all, 100, 19));
  EXPECT_FALSE(plat::PtInRegion(all, 100, 50));
  // The client area is what the strips leave: 200 - 3 = 197 on the right and 100 - 2 = 98 at the
  // bottom.
  EXPECT_EQ(b->ClientRect(200, 100), plat::Rect(4, 20, 197, 98));
}

TEST(SkinnedFrame, BordersSignalChangesAndScaleToTheScreen) {
  struct Counting : TXBorders {
    int changed = 0;
    void Changed() override { ++changed; }
  };
  plat::Owned<Counting> b(plat::New<Counting>());
  b->SetLeft(4);
  // Setting the value it already has must not signal, so the count stays at 1.
  b->SetLeft(4);
  EXPECT_EQ(b->changed, 1);
  b->SetTop(20);
  b->SetRight(1);
  {
    // At 120 pixels per inch the factor is 120 / 96 = 1.25, so 4 becomes 5 and 20 becomes 25. The
    // fake screen is gone before the checks, which read the stored, scaled widths.
    plat::testing::TFakeScreen screen(120);
    b->ScaleToScreen();
  }
  EXPECT_EQ(b->Left(), 5);
  EXPECT_EQ(b->Top(), 25);
  EXPECT_EQ(b->Right(), 1);  // 1.25 rounds to 1
  EXPECT_EQ(b->Bottom(), 0);
  plat::Owned<TXBorders> copy(plat::New<TXBorders>());
  // Copies from a derived class into a plain one; the client rectangle depends on all four widths,
  // so one comparison covers them.
  copy->Assign(b.get());
  EXPECT_EQ(copy->ClientRect(100, 100), b->ClientRect(100, 100));
}

// A command row as the region routines see it.
class TestRow : public plat::TFrame, public IXFullRegionControl {
  PLAT_CLASS(TestRow, plat::TFrame)

 public:
  bool Full = false;
  bool FullRegion() const override { return Full; }
};

class TestFrame : public plat::TFrame {
  PLAT_CLASS(TestFrame, plat::TFrame)

 public:
  bool FullRgn = false;
  // The region code can't know this test class, so it can reach the flag only through the property
  // published under this name.
  static void DescribeProperties(plat::TPropTable& t) { t.Boolean("FullRgn", &TestFrame::FullRgn); }
};

// Skin data that shapes controls as plain rectangles, or gives nothing.
class RectSkinData : public TXSkinData {
  PLAT_CLASS(RectSkinData, TXSkinData)

 public:
  bool None = false;
  // The region is in the parent's coordinates, since it comes from the bounds. An empty optional
  // means that the skin has no shape to give, which is not the same as an empty region.
  std::optional<plat::TRegion> ControlRegion(plat::TControl& c, bool) override {
    if (None) return std::nullopt;
    const TRect b = c.BoundsRect();
    return plat::CreateRectRgn(b.Left, b.Top, b.Right, b.Bottom);
  }
};

class SkinnedPanel : public plat::TPanel {
  PLAT_CLASS(SkinnedPanel, plat::TPanel)

 public:
  // Only points to the data; the test that sets it holds the object.
  RectSkinData* Data = nullptr;
  static void DescribeProperties(plat::TPropTable& t) { t.Object("SkinData", &SkinnedPanel::Data); }
};

struct ChildRegion : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    form.reset(plat::New<plat::TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
  }
  // The form owns each control whatever its parent is, so a nested child is freed with the form as
  // well. The bounds are relative to the parent.
  template <class T>
  T* Child(plat::TWinControl* parent, TRect r) {
    auto* c = plat::New<T>(form.get());
    c->SetParent(parent);
    c->SetBoundsRect(r);
    return c;
  }
  plat::Owned<plat::TForm> form;
};

TEST_F(ChildRegion, RowsCountWholeOnlyWithTheirFlag) {
  auto* row = Child<TestRow>(form.get(), plat::Bounds(0, 200, 400, 35));
  Child<plat::TButton>(row, plat::Bounds(319, 6, 75, 23));
  plat::TRegion r = XForms::BuildChildRegion(*form, true, false);
  // The row's top of 200 is added to the button's 6. The box ends at 395, 230, one past the
  // button's own 394, 229, as a rounded region does here.
  EXPECT_EQ(r.Box(), plat::Rect(319, 206, 395, 230));  // the button, moved by the row
  EXPECT_FALSE(plat::PtInRegion(r, 319, 206));         // its rounded corner
  row->Full = true;
  r = XForms::BuildChildRegion(*form, true, false);
  // The flagged row counts as a plain rectangle, without the extra pixel, and takes in its button.
  EXPECT_EQ(r.Rects(), std::vector<TRect>{plat::Bounds(0, 200, 400, 35)});
  // A hidden row gives nothing even with its flag set, and its button goes with it.
  row->Hide();
  EXPECT_TRUE(XForms::BuildChildRegion(*form, true, false).IsEmpty());
}

TEST_F(ChildRegion, FramesCountWholeWithFullRgnAndControlsByTheirSkinData) {
  auto* frame = Child<TestFrame>(form.get(), plat::Bounds(10, 10, 100, 50));
  Child<plat::TPanel>(frame, plat::Bounds(5, 5, 10, 10));
  // Without the flag only the panel inside counts: 10 + 5 = 15 for its corner and 15 + 10 + 1 = 26
  // for its end.
  EXPECT_EQ(XForms::BuildChildRegion(*form, true, false).Box(), plat::Rect(15, 15, 26, 26));
  frame->FullRgn = true;
  plat::TRegion r = XForms::BuildChildRegion(*form, true, false);
  EXPECT_EQ(r.Box(), plat::Rect(10, 10, 111, 61));
  // The whole frame has rounded corners, unlike the flagged row, which keeps its square ones.
  EXPECT_FALSE(plat::PtInRegion(r, 10, 10));

  // Hidden so that the boxes below come from the skinned panel alone.
  frame->Hide();
  plat::Owned<RectSkinData> data(plat::New<RectSkinData>(nullptr));
  auto* panel = Child<SkinnedPanel>(form.get(), plat::Bounds(200, 100, 40, 20));
  panel->Data = data.get();
  EXPECT_EQ(XForms::BuildChildRegion(*form, true, false).Rects(),
            std::vector<TRect>{plat::Bounds(200, 100, 40, 20)});
  data->None = true;  // none: the rounded bounds
  r = XForms::BuildChildRegion(*form, true, false);
  EXPECT_EQ(r.Box(), plat::Rect(200, 100, 241, 121));
  EXPECT_FALSE(plat::PtInRegion(r, 200, 100));

  form->SetBounds(30, 40, 400, 300);
  // With the last argument true the region is moved by the form's position: 200 + 30 = 230 and 100
  // + 40 = 140.
  EXPECT_EQ(XForms::BuildChildRegion(*form, true, true).Box(), plat::Rect(230, 140, 271, 161));
}

TEST(SkinnedFrame, KeepOnWorkAreaMovesBackIntoTheArea) {
  const TRect area = plat::Rect(0, 0, 1920, 1040);
  struct Case {
    TRect r;
    TRect area;
    TRect want;
  };
  // A rectangle past the right or bottom edge is moved back by the excess, its size kept: 1720 +
  // 300 = 2020 is 100 past 1920, so the left becomes 1620. One larger than the area ends at the
  // area's left and top, so it is the far side that sticks out. In the last case the area's right
  // edge is x = 0, hence -300.
  const Case cases[] = {
      {plat::Bounds(1720, 300, 300, 200), area, plat::Bounds(1620, 300, 300, 200)},  // 100 past
      {plat::Bounds(-50, 950, 300, 200), area, plat::Bounds(0, 840, 300, 200)},
      {plat::Bounds(500, 300, 2500, 1200), area, plat::Bounds(0, 0, 2500, 1200)},  // larger
      {plat::Bounds(100, 100, 300, 200), area, plat::Bounds(100, 100, 300, 200)},
      {plat::Bounds(-100, 900, 300, 200), plat::Bounds(-1280, 0, 1280, 1024),
       plat::Bounds(-300, 824, 300, 200)},  // the monitor at negative coordinates
  };
  for (const auto& c : cases) EXPECT_EQ(XForms::KeepRectOnArea(c.r, c.area), c.want);
}

TEST(SkinnedFrame, KeepFormOnWorkAreaUsesTheFormsMonitorOrTheOneGiven) {
  plat::test::EnsureGuiApplication();
  // Stands in before the form is made, so that the work areas don't depend on the machine that
  // runs the test.
  plat::testing::TFakeScreen screen;
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  form->SetBounds(1720, 300, 300, 200);
  XForms::KeepFormOnWorkArea(*form);
  EXPECT_EQ(form->BoundsRect(), plat::Bounds(1620, 300, 300, 200));
  // The monitor given wins over the one the form is on: the form moves from 1620 to -300, where
  // its right edge meets x = 0.
  XForms::KeepFormOnWorkArea(*form, plat::Screen().Monitors(1));
  EXPECT_EQ(form->BoundsRect(), plat::Bounds(-300, 300, 300, 200));
}

TEST(SkinnedFrame, FadesStepByATwentyFifthAndEndAtTheirTarget) {
  const std::vector<uint8_t> in = XForms::FadeInSteps(255);
  ASSERT_EQ(in.size(), 25u);
  EXPECT_EQ(in.front(), 10);
  // The step is 255 / 25 = 10 in whole numbers. After 240 the next value, 250, would be less than
  // a step from the target, so the list goes straight to 255 and has 25 entries, not 26.
  EXPECT_EQ(in[23], 240);
  EXPECT_EQ(in.back(), 255);
  // 10 / 25 would be 0, so the step is at least 1. The 9 is left out because the target is just
  // one step away.
  EXPECT_EQ(XForms::FadeInSteps(10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 10}));
  EXPECT_EQ(XForms::FadeInSteps(1), std::vector<uint8_t>{1});
  const std::vector<uint8_t> out = XForms::FadeOutSteps(255);
  EXPECT_EQ(out.front(), 245);
  // Fading out ends at 1, not 0, and 5 is skipped for being within a step of it.
  EXPECT_EQ(out[out.size() - 2], 15);
  EXPECT_EQ(out.back(), 1);
  EXPECT_EQ(XForms::FadeOutSteps(1), std::vector<uint8_t>{1});
}

}  // namespace
