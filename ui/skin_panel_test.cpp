/*
 * Checks the skin panel by its pixels, its erase results, its title rectangle, its share of a
 * window region and the messages its children receive. The fixture builds a new form for each
 * test, and a helper puts panels on it at given bounds. The drawing tests show the form first and
 * then grab the panel into a bitmap, so they cover erasing and painting together. Pixel positions
 * are relative to the panel, while region boxes are in the form's coordinates.
 */
#include "ui/skin_panel.h"

#include <gtest/gtest.h>

#include "platform/colors.h"
#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "ui/skin_data.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using plat::TBevelShape;
using plat::TColor;

class SkinPanels : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    // The base fixture is set up first, so the form is created with its skins already in place.
    TWithStyleSkins::SetUp();
    form.reset(plat::New<plat::TForm>());
    form->SetBounds(0, 0, 400, 300);
  }
  // The form is both owner and parent, so it frees the panel unless a test does so earlier.
  TXSkinPanel* Panel(plat::TRect bounds) {
    auto* panel = plat::New<TXSkinPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetBoundsRect(bounds);
    return panel;
  }
  plat::Owned<plat::TForm> form;
};

TEST_F(SkinPanels, LineShapesDrawOnlyTheirEtchedLineAndTheCaption) {
  const TColor base = 0x00C8D0D4;
  // Converted to plain RGB because the colours are compared with pixels read back from a bitmap.
  const TColor shadow = plat::ColorToRGB(plat::GetShadowColor(base, -50));
  const TColor highlight = plat::ColorToRGB(plat::GetHighLightColor(base, 19));
  struct Case {
    TBevelShape shape;
    plat::TPoint first, second;  // a pixel of each line, shadow first
  };
  const int w = 200, h = 40;
  const Case cases[] = {
      {TBevelShape::bsTopLine, {100, 0}, {100, 1}},
      {TBevelShape::bsBottomLine, {100, h - 2}, {100, h - 1}},
      {TBevelShape::bsLeftLine, {0, 20}, {1, 20}},
      {TBevelShape::bsRightLine, {w - 2, 20}, {w - 1, 20}},
  };
  for (const Case& c : cases) {
    TXSkinPanel* panel = Panel(plat::Bounds(10, 10, w, h));
    // With the parent's colour off, WMEraseBkgnd goes on to the inherited erase, so the panel's
    // own colour becomes the background the checks below expect.
    panel->SetParentColor(false);
    panel->SetColor(base);
    panel->SetBevelShape(c.shape);
    panel->SetCaption("Title");
    // The title area now starts at the middle of the 200 pixel width, so a caption placed without
    // regard to the border would leave marks in the left half.
    panel->TitleBorder()->SetLeft(100);
    form->Show();
    plat::TBitmap grab;
    plat::testing::GrabControl(*panel, grab);
    plat::TCanvas& px = grab.Canvas();
    // The shadow comes first because the panel keeps its default style, bvLowered.
    EXPECT_EQ(px.Pixel(c.first.X, c.first.Y), shadow) << static_cast<int>(c.shape);
    EXPECT_EQ(px.Pixel(c.second.X, c.second.Y), highlight) << static_cast<int>(c.shape);
    // No frame elsewhere: the other edges keep the panel's colour.
    int lines = 0;
    // One probe sits on the outermost row or column of each edge. A two-pixel line touches exactly
    // one: the bottom line fills rows 38 and 39, and only the probe at (100, 39) meets it.
    for (plat::TPoint p : {plat::TPoint{100, 0}, plat::TPoint{100, h - 1}, plat::TPoint{0, 20},
                           plat::TPoint{w - 1, 20}})
      if (px.Pixel(p.X, p.Y) != plat::ColorToRGB(base)) ++lines;
    EXPECT_EQ(lines, 1) << static_cast<int>(c.shape);
    // The caption starts inside the title border, the rest stays plain.
    bool text = false, before = false;
    // The scan covers rows 5 to 34 and columns 3 to 196, which keeps it clear of the etched lines,
    // so any other colour found is text.
    for (int y = 5; y < h - 5; ++y)
      for (int x = 3; x < w - 3; ++x)
        if (px.Pixel(x, y) != plat::ColorToRGB(base)) (x >= 100 ? text : before) = true;
    EXPECT_TRUE(text);
    EXPECT_FALSE(before);
    // The next case puts its panel in the same place on the same form, so this one has to go
    // first.
    panel->Free();
  }
}

// A transparent panel paints what its parent shows behind it: the parent's
// background and the parent's windowless controls, at their places.
TEST_F(SkinPanels, ATransparentPanelShowsItsParentsBackgroundAndWindowlessControls) {
  form->SetColor(plat::clNavy);
  auto* bevel = plat::New<plat::TBevel>(form.get());
  bevel->SetParent(form.get());
  bevel->SetShape(TBevelShape::bsFrame);
  bevel->SetBounds(40, 40, 60, 30);
  TXSkinPanel* panel = Panel(plat::Bounds(20, 20, 120, 80));
  // A spacer takes the default branch of Paint, where any bevel follows the panel's outer edge,
  // away from the pixels read below.
  panel->SetBevelShape(TBevelShape::bsSpacer);
  panel->SetTransparent(true);
  form->Show();
  plat::TBitmap grab;
  plat::testing::GrabControl(*panel, grab);
  plat::TCanvas& px = grab.Canvas();
  const TColor navy = plat::ColorToRGB(plat::clNavy);
  // Panel point (5, 5) is form point (25, 25), above and to the left of the bevel at (40, 40).
  EXPECT_EQ(px.Pixel(5, 5), navy);
  EXPECT_EQ(px.Pixel(60, 60), navy);  // inside the bevel's frame
  // The bevel's frame, moved by the panel's place: (40, 40) is (20, 20).
  EXPECT_NE(px.Pixel(20, 30), navy);
  // In panel coordinates the bevel starts at (20, 20) and is 60 wide, so this point is on its top
  // edge, as (20, 30) is on its left edge.
  EXPECT_NE(px.Pixel(50, 20), navy);
}

TEST_F(SkinPanels, SettersKeepTheirValuesAndTransparencyBecomesAControlStyle) {
  TXSkinPanel* panel = Panel(plat::Bounds(0, 0, 100, 50));
  EXPECT_EQ(panel->BevelStyle(), plat::TBevelCut::bvLowered);
  EXPECT_EQ(panel->BevelShape(), TBevelShape::bsBox);
  EXPECT_EQ(panel->RgnType(), TXControlRgnType::rgnControls);
  EXPECT_EQ(panel->ControlStyle() & plat::csOpaque, plat::csOpaque);
  panel->SetTransparent(true);
  // Both bits are masked so that the test shows one replacing the other, not just one being added.
  EXPECT_EQ(panel->ControlStyle() & (plat::csOpaque | plat::csParentBackground),
            plat::csParentBackground);
  EXPECT_EQ(panel->Perform(plat::WM_ERASEBKGND), 1);
  // The panel is still transparent here, so a result of 0 shows that the painting switch is tested
  // before transparency.
  panel->SetPainting(false);
  EXPECT_EQ(panel->Perform(plat::WM_ERASEBKGND), 0);
}

TEST_F(SkinPanels, TheTitleIsOneLineCentredInsideTheTitleBorder) {
  TXSkinPanel* panel = Panel(plat::Bounds(0, 0, 200, 60));
  panel->SetBevelOuter(plat::TBevelCut::bvNone);
  panel->TitleBorder()->SetLeft(20);
  panel->TitleBorder()->SetTop(10);
  panel->TitleBorder()->SetRight(5);
  const plat::TRect r = panel->TitleRect();
  EXPECT_EQ(r.Left, 20);
  // 200 less the right margin of 5.
  EXPECT_EQ(r.Right, 195);
  EXPECT_GT(r.Height(), 0);
  EXPECT_LT(r.Height(), 50);
  // An odd remainder cannot be halved: a line of 13 in 50 leaves 37, split as 18 above and 19
  // below, hence the tolerance of one pixel.
  EXPECT_LE(std::abs((r.Top - 10) - (60 - r.Bottom)), 1);  // centred in 10..60
}

TEST_F(SkinPanels, ARegionCountsASkinPanelByItsRgnType) {
  TXSkinPanel* panel = Panel(plat::Bounds(10, 10, 100, 50));
  auto* child = plat::New<plat::TPanel>(form.get());
  child->SetParent(panel);
  child->SetBounds(5, 5, 10, 10);
  struct Case {
    TXControlRgnType type;
    bool rounded;
    plat::TRect box;
    bool corner;
  };
  // The child at (5, 5) in a panel at (10, 10) starts at 15 on the form and ends at 15 + 10 + 1 =
  // 26, the extra pixel coming from the rounded bounds. The last column tells whether the top-left
  // pixel belongs to the region, which rounding cuts away.
  const Case cases[] = {
      {TXControlRgnType::rgnControls, true, plat::Rect(15, 15, 26, 26), false},  // the child
      {TXControlRgnType::rgnRect, true, plat::Rect(10, 10, 110, 60), true},
      {TXControlRgnType::rgnAlphaRect, false, plat::Rect(10, 10, 110, 60), true},
      {TXControlRgnType::rgnAlphaRect, true, plat::Rect(10, 10, 111, 61), false},  // rounded
  };
  for (const Case& c : cases) {
    panel->SetRgnType(c.type);
    const plat::TRegion r = XForms::BuildChildRegion(*form, c.rounded, false);
    EXPECT_EQ(r.Box(), c.box) << static_cast<int>(c.type) << c.rounded;
    EXPECT_EQ(plat::PtInRegion(r, c.box.Left, c.box.Top), c.corner);
  }
}

// A child that counts the skin-changed messages it is sent.
class SkinListener : public plat::TPanel {
  PLAT_CLASS(SkinListener, plat::TPanel)

 public:
  int Heard = 0;
  void WndProc(plat::TMessage& m) override {
    if (m.Msg == XM_SKINCHANGED) ++Heard;
    plat::TPanel::WndProc(m);
  }
};

TEST_F(SkinPanels, ASkinChangeReachesThePanelsChildren) {
  TXSkinPanel* panel = Panel(plat::Bounds(0, 0, 100, 50));
  auto* child = plat::New<SkinListener>(form.get());
  // The form owns the child but the panel is its parent, so the message has to travel by parentage
  // to arrive.
  child->SetParent(panel);
  panel->Perform(XM_SKINCHANGED);
  EXPECT_EQ(child->Heard, 1);
}

}  // namespace
