/*
 * Checks group boxes, panels and scroll boxes by their geometry, their events and the pixels they
 * paint. The group box tests share a fixture that puts one 200 by 100 box on a form and measures a
 * digit's height, from which the expected caption offsets are derived. The paint tests show the
 * form, grab the control into a bitmap and read single pixels; the group box ones compare them
 * with a background pixel taken from the same grab, so no skin colour is written into them. The
 * remaining tests cover the style hooks: their registration and the colour they erase with.
 */
#include "ui/panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/colors.h"
#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/style_skins_fixture.h"
#include "ui/window_utils.h"

namespace {

using plat::TRect;

class GroupBoxes : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    form.reset(plat::New<plat::TForm>());
    form->SetBounds(0, 0, 400, 300);
    box = plat::New<TXGroupBox>(form.get());
    box->SetParent(form.get());
    box->SetBounds(10, 10, 200, 100);
    int w = 0;
    XCore::WinUtils::TextExtentInFont("0", box->Font(), w, zero);
  }
  plat::Owned<plat::TForm> form;
  // Created with the form as its owner, so the form frees it and the tests must not.
  TXGroupBox* box = nullptr;
  int zero = 0;  // the height of "0" in the box's font
};

TEST_F(GroupBoxes, StartOpaqueWithABoxFrameAtTheirDefaultSize) {
  plat::Owned<TXGroupBox> fresh(plat::New<TXGroupBox>());
  EXPECT_EQ(fresh->FrameStyle(), TXFrameStyle::xfsGroupBox);
  EXPECT_EQ(fresh->Width(), 185);
  EXPECT_EQ(fresh->Height(), 105);
  EXPECT_EQ(fresh->ControlStyle(), plat::csOpaque);
  // The whole style set is compared, so csOpaque has to go when csParentBackground comes.
  fresh->SetTransparent(true);
  EXPECT_EQ(fresh->ControlStyle(), plat::csParentBackground);
}

TEST_F(GroupBoxes, ClientAreaOfEachFrameStyle) {
  struct Case {
    TXFrameStyle style;
    bool ctl3d;
    TRect want;
  };
  // With a digit 13 pixels high, the 3D box frame leaves (2, 15, 198, 98) and the flat one (1, 14,
  // 199, 99). A divider takes room at the top only.
  const Case cases[] = {
      {TXFrameStyle::xfsNone, true, plat::Rect(0, 0, 200, 100)},
      {TXFrameStyle::xfsGroupBox, true, plat::Rect(2, zero + 2, 198, 98)},
      {TXFrameStyle::xfsGroupBox, false, plat::Rect(1, zero + 1, 199, 99)},
      {TXFrameStyle::xfsDivider, true, plat::Rect(0, zero + 1, 200, 100)},
  };
  auto* child = plat::New<plat::TPanel>(form.get());
  child->SetParent(box);
  // A client-aligned child shows that changing the style also lays the children out again, not
  // just that the rectangle is computed correctly.
  child->SetAlign(plat::TAlign::alClient);
  for (const Case& c : cases) {
    box->SetFrameStyle(c.style);
    box->SetCtl3D(c.ctl3d);
    TRect r = box->ClientRect();
    box->AdjustClientRect(r);
    EXPECT_EQ(r, c.want) << static_cast<int>(c.style) << c.ctl3d;
    EXPECT_EQ(child->BoundsRect(), c.want) << "realigned";
  }
}

TEST_F(GroupBoxes, ADividerShowsTheCaptionThenALineToTheRightEdge) {
  box->SetFrameStyle(TXFrameStyle::xfsDivider);
  box->SetCaption("Options");
  form->Show();
  plat::TBitmap grab;
  plat::testing::GrabControl(*box, grab);
  plat::TCanvas& px = grab.Canvas();
  // A divider paints nothing in the bottom right corner, so this pixel gives the background
  // colour.
  const plat::TColor face = px.Pixel(199, 99);
  const TRect caption = box->CaptionRect();
  EXPECT_EQ(caption.Left, 8);
  // A row at the caption's middle, where the line runs: a caption 13 high gives (13 - 2) / 2 = 5.
  const int y = (caption.Height() - 2) / 2;
  for (int x : {caption.Right + 8, 150, 199}) EXPECT_NE(px.Pixel(x, y), face) << x;
  // Nothing before the caption, nothing below the line, no frame.
  for (int yy = 0; yy < 100; ++yy) EXPECT_EQ(px.Pixel(2, yy), face) << yy;
  for (int x = 0; x < 200; ++x) EXPECT_EQ(px.Pixel(x, 60), face) << x;
  bool text = false;
  // One differing pixel is enough, as the glyph shapes depend on the font.
  for (int x = caption.Left; x < caption.Right; ++x)
    for (int yy = caption.Top; yy < caption.Bottom; ++yy) text |= px.Pixel(x, yy) != face;
  EXPECT_TRUE(text);
}

TEST_F(GroupBoxes, ABoxFrameRunsRoundTheEdgesBelowTheCaptionsMiddle) {
  box->SetCaption("Options");
  form->Show();
  plat::TBitmap grab;
  plat::testing::GrabControl(*box, grab);
  plat::TCanvas& px = grab.Canvas();
  // Sampled from the centre, because the corner used in the divider test lies at the frame here.
  const plat::TColor face = px.Pixel(100, 50);
  EXPECT_NE(px.Pixel(0, 50), face);
  EXPECT_NE(px.Pixel(199, 50), face);
  EXPECT_NE(px.Pixel(100, 98), face);
  // The top edge runs at half the caption's height, for a digit 13 high at row 5, and is probed 10
  // pixels past the text to miss the gap around it.
  EXPECT_NE(px.Pixel(box->CaptionRect().Right + 10, zero / 2 - 1), face);
  EXPECT_EQ(px.Pixel(100, 0), face);  // above the frame
}

TEST_F(GroupBoxes, TheCaptionsAcceleratorFocusesTheFirstChild) {
  box->SetCaption("&Options");
  auto* edit = plat::New<plat::TEdit>(form.get());
  edit->SetParent(box);
  edit->SetBounds(10, 30, 100, 21);
  form->Show();
  // A letter that is not the accelerator must be left unhandled; the lower-case 'o' then matches
  // the capital in the caption.
  EXPECT_EQ(box->Perform(plat::CM_DIALOGCHAR, 'x'), 0);
  EXPECT_EQ(box->Perform(plat::CM_DIALOGCHAR, 'o'), 1);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return edit->Focused(); }));
}

using Panels = ui::testing::TWithStyleSkins;

TEST_F(Panels, TheOuterBevelTakesTheSystemsEdgeColoursAndASpacedOneTheWindowFrame) {
  struct Case {
    plat::TBevelCut cut;
    plat::TColor left, right;
  };
  const Case cases[] = {
      {plat::TBevelCut::bvLowered, plat::clBtnShadow, plat::clBtnHighlight},
      {plat::TBevelCut::bvRaised, plat::clBtnHighlight, plat::clBtnShadow},
      {plat::TBevelCut::bvSpace, plat::clWindowFrame, plat::clWindowFrame},
  };
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  form->SetBounds(0, 0, 300, 200);
  for (const Case& c : cases) {
    auto* panel = plat::New<TXPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 120, 40);
    panel->SetBevelOuter(c.cut);
    panel->SetCaption("Panel");
    form->Show();
    plat::TBitmap grab;
    plat::testing::GrabControl(*panel, grab);
    // Row 20 is halfway down the 40-pixel panel, clear of the corners. ColorToRGB is needed
    // because the table holds system colour constants, while a pixel holds the resolved colour.
    EXPECT_EQ(grab.Canvas().Pixel(0, 20), plat::ColorToRGB(c.left)) << static_cast<int>(c.cut);
    EXPECT_EQ(grab.Canvas().Pixel(119, 20), plat::ColorToRGB(c.right)) << static_cast<int>(c.cut);
    // Freed on each turn so that the next panel, at the same place, is alone on the form.
    panel->Free();
  }
}

// The events of a scroll box, in order.
struct ScrollSeen {
  std::vector<std::string> names;
  void Scroll(plat::TObject*) { names.push_back("scroll"); }
  void Size(plat::TObject*) { names.push_back("size"); }
};

using ScrollBoxes = ui::testing::TWithStyleSkins;

TEST_F(ScrollBoxes, TellTheirScrollingAndTheirNewSize) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  auto* box = plat::New<TXScrollBox>(form.get());
  box->SetParent(form.get());
  box->SetBounds(0, 0, 100, 100);
  auto* inner = plat::New<plat::TPanel>(form.get());
  inner->SetParent(box);
  // Larger than the box, so there is something to scroll.
  inner->SetBounds(0, 0, 300, 300);
  ScrollSeen seen;
  box->OnScroll = plat::TNotifyEvent::Of<&ScrollSeen::Scroll>(&seen);
  box->OnSizeChanged = plat::TNotifyEvent::Of<&ScrollSeen::Size>(&seen);
  box->ScrollBy(0, 50);
  EXPECT_EQ(inner->Top(), -50);
  // Comparing the whole list also proves that scrolling sends no size event.
  EXPECT_EQ(seen.names, std::vector<std::string>{"scroll"});
  seen.names.clear();
  box->SetWidth(120);
  // Only the presence of "size" is checked, so other events may come with a resize.
  EXPECT_NE(std::find(seen.names.begin(), seen.names.end(), "size"), seen.names.end());
}

TEST(PanelsUnit, RegistersTheGroupBoxAndScrollBoxHooksWhileUp) {
  using Hooks = std::vector<const plat::TClass*>;
  XPulse::VCL::Panels::InitializeUnit();
  // The lists are compared whole: each class must have exactly one hook, the plain base hook for
  // the group box and a hook of its own for the scroll box.
  EXPECT_EQ(plat::TStyleManager::StyleHooks(TXCustomGroupBox::StaticClass()),
            Hooks{&plat::TStyleHook::StaticClass()});
  EXPECT_EQ(plat::TStyleManager::StyleHooks(TXScrollBox::StaticClass()),
            Hooks{&TXScrollBoxStyleHook::StaticClass()});
  XPulse::VCL::Panels::FinalizeUnit();
  EXPECT_TRUE(plat::TStyleManager::StyleHooks(TXScrollBox::StaticClass()).empty());
}

TEST_F(ScrollBoxes, TheHookErasesWithItsSkinsPanelColour) {
  plat::Owned<TXScrollBox> box(plat::New<TXScrollBox>());
  auto hook = plat::MakeOwned<TXScrollBoxStyleHook>(box.get());
  EXPECT_EQ(hook->Skin(), box->Skin());
  EXPECT_TRUE(hook->OverrideEraseBkgnd);
  EXPECT_EQ(hook->BrushColor, box->Skin()->StyleServices().GetSystemColor(plat::clBtnFace));
}

}  // namespace
