/*
 * Checks window-less controls and the shared routines around them against a default style skin.
 * The control tests place a control, attach a recorder to its skin and handlers to its events,
 * then change it through the control interface and compare what was announced. The look-up,
 * property and transparency tests build small trees of owners and parents under a form, which
 * frees what it owns at the end of the test. The window parameter and divider tests do without the
 * skin fixture and look at plain bits and pixels.
 */
#include "ui/graphic_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/screen.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/buttons.h"
#include "ui/testing/notification_recorder.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using Names = std::vector<std::string>;
using ui::testing::TNotificationRecorder;

// Counts how often the two events of a control fire. The handlers are bound by address, so an
// instance has to stay alive while its control can still fire.
struct Events {
  int moved = 0, sized = 0;
  void Moved(plat::TObject*) { ++moved; }
  void Sized(plat::TObject*) { ++sized; }
};

using GraphicControl = ui::testing::TWithStyleSkins;

TEST_F(GraphicControl, SetBoundsTellsAMoveBeforeAResizeAndNothingWhenUnchanged) {
  struct Case {
    const char* what;
    plat::TRect to;
    Names want;
    int moved, sized;
  };
  // The control starts at left 10, top 20, width 30, height 40, so the cases change nothing, the
  // left edge, the height, or all four values. In the last one the order of the names matters: the
  // move has to be announced before the resize.
  const Case cases[] = {
      {"nothing", plat::Bounds(10, 20, 30, 40), {}, 0, 0},
      {"move", plat::Bounds(11, 20, 30, 40), {"TXMovedAspect"}, 1, 0},
      {"resize", plat::Bounds(10, 20, 30, 41), {"TXSizeChangedAspect"}, 0, 1},
      {"both", plat::Bounds(0, 0, 50, 50), {"TXMovedAspect", "TXSizeChangedAspect"}, 1, 1},
  };
  for (const auto& c : cases) {
    Events events;
    plat::Owned<TXGraphicControl> control(plat::New<TXGraphicControl>());
    // Placed before the recorder and the handlers are attached, so that this first move and resize
    // are not counted.
    control->SetBounds(10, 20, 30, 40);
    TNotificationRecorder seen(plat::Supports<IXObservable>(control.get()));
    control->OnMoved = plat::TNotifyEvent::Of<&Events::Moved>(&events);
    control->OnSizeChanged = plat::TNotifyEvent::Of<&Events::Sized>(&events);
    // Goes through the interface's setter rather than SetBounds, so the case also covers the way
    // from SetFrameBounds to the announcements.
    control->SetFrameBounds(c.to);
    EXPECT_EQ(seen.Names, c.want) << c.what;
    EXPECT_EQ(events.moved, c.moved) << c.what;
    EXPECT_EQ(events.sized, c.sized) << c.what;
    for (plat::TObject* sender : seen.Senders) EXPECT_EQ(sender, control.get()) << c.what;
  }
}

TEST_F(GraphicControl, ObserversSubscribeToTheControlThroughItsSkin) {
  plat::Owned<TXGraphicControl> control(plat::New<TXGraphicControl>());
  IXWinControl* intf = plat::Supports<IXWinControl>(control.get());
  ASSERT_NE(intf, nullptr);
  // The cast turns the skin pointer into its interface pointer, so that both sides of the
  // comparison have the same type.
  EXPECT_EQ(intf->GetObservable(), static_cast<IXObservable*>(control->Skin()));
  EXPECT_EQ(plat::Supports<IXObservable>(control.get()), intf->GetObservable());
  EXPECT_EQ(control->Skin()->GetOwner(), control.get());
  EXPECT_EQ(control->Skin()->StyleSkin(), XPulse::VCL::Skins::SkinEngine()->DefaultSkin());
}

TEST_F(GraphicControl, ShowInSetsTheAlignmentUnlessNoneAndShows) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  form->SetBounds(0, 0, 200, 100);
  for (plat::TAlign align : {plat::TAlign::alNone, plat::TAlign::alClient}) {
    auto* control = plat::New<TXGraphicControl>(form.get());
    // Starts from alTop, an alignment that differs from both tested values: after alNone it must
    // still be there, after alClient it must be gone. Hiding the control first makes the
    // visibility check below meaningful.
    control->SetAlign(plat::TAlign::alTop);
    control->Hide();
    control->ShowIn(form.get(), align);
    EXPECT_EQ(control->Parent(), form.get());
    EXPECT_EQ(control->Align(), align == plat::TAlign::alNone ? plat::TAlign::alTop : align);
    EXPECT_TRUE(control->GetVisible());
  }
}

TEST_F(GraphicControl, ScaleToScreenScalesByTheMeasuredResolution) {
  // At 120 pixels per inch the factor is 120 / 96 = 1.25, so (8, 16, 80, 40) becomes (10, 20, 100,
  // 50). The values are chosen to scale without rounding.
  plat::testing::TFakeScreen screen(120);
  plat::Owned<TXGraphicControl> control(plat::New<TXGraphicControl>());
  control->SetBounds(8, 16, 80, 40);
  control->ScaleToScreen();
  EXPECT_EQ(control->BoundsRect(), plat::Bounds(10, 20, 100, 50));
}

TEST_F(GraphicControl, FormsAreFoundUpTheParentAndOwnerChains) {
  using XPulse::VCL::FindOwnerForm;
  using XPulse::VCL::FindParentForm;
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  auto* panel = plat::New<plat::TButton>(form.get());
  panel->SetParent(form.get());
  // Owner and parent differ on purpose: the button owns this control while the form is its parent,
  // so the two look-ups reach the form by different chains.
  auto* graphic = plat::New<TXGraphicControl>(panel);
  graphic->SetParent(form.get());
  // Has an owner but no parent. The parent search therefore finds nothing, while the owner search
  // meets the button first and goes on to the form that is its parent.
  auto* plain = plat::New<plat::TComponent>(panel);
  EXPECT_EQ(FindParentForm(panel), form.get());
  EXPECT_EQ(FindParentForm(graphic), form.get());
  EXPECT_EQ(FindParentForm(plain), nullptr);
  EXPECT_EQ(FindOwnerForm(plain), form.get());
  EXPECT_EQ(FindOwnerForm(graphic), form.get());

  // A data module is an owner without being a windowed control, so the owner chain ends with no
  // form. A null component gives the same answer.
  plat::Owned<plat::TDataModule> module(plat::New<plat::TDataModule>());
  auto* in_module = plat::New<plat::TComponent>(module.get());
  EXPECT_EQ(FindOwnerForm(in_module), nullptr);
  EXPECT_EQ(FindOwnerForm(nullptr), nullptr);
}

TEST_F(GraphicControl, ChildControlsPropertySkipsChildrenWithoutIt) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  auto* button = plat::New<TXButton>(form.get());
  button->SetParent(form.get());
  auto* check = plat::New<TXCheckBox>(form.get());
  check->SetParent(form.get());
  auto* plain = plat::New<plat::TEdit>(form.get());  // publishes nothing
  plain->SetParent(form.get());
  XPulse::VCL::SetChildControlsProperty(form.get(), "Enabled", false);
  EXPECT_FALSE(button->Enabled());
  EXPECT_FALSE(check->Enabled());
  EXPECT_TRUE(plain->Enabled());
  XPulse::VCL::SetChildControlsProperty(form.get(), "Checked", true);
  EXPECT_TRUE(check->Checked());
  XPulse::VCL::SetChildControlsProperty(form.get(), "Enabled", true);
  EXPECT_TRUE(button->Enabled());
}

TEST_F(GraphicControl, TransparencyIsOneOfTwoBackgroundStyles) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  auto* button = plat::New<TXButton>(form.get());
  button->SetParent(form.get());
  // 0x100 stands for an unrelated style bit: it must survive both switches while the two
  // background styles replace each other.
  button->SetControlStyle(plat::csParentBackground | 0x100);
  XPulse::VCL::SetControlTransparent(button, false);
  EXPECT_EQ(button->ControlStyle(), plat::csOpaque | 0x100);
  XPulse::VCL::SetControlTransparent(button, true);
  EXPECT_EQ(button->ControlStyle(), plat::csParentBackground | 0x100);
  // This control has neither a parent nor a window, so here the style must change without a window
  // to renew.
  auto* graphic = plat::New<TXGraphicControl>(form.get());
  XPulse::VCL::SetControlTransparent(graphic, false);
  EXPECT_EQ(graphic->ControlStyle(), plat::csOpaque);
}

TEST(WindowParams, TransparentAndPopupParametersSetTheirBits) {
  using namespace plat;
  TCreateParams p;
  p.Style = 0x10;
  p.ExStyle = 0x100;
  // The bits 0x10, 0x100 and 0x4 are there to show which fields a routine replaces and which it
  // merely adds to.
  p.WindowClassStyle = CS_HREDRAW | CS_VREDRAW | 0x4;
  XPulse::VCL::ApplyTransparentParams(p, false);
  EXPECT_EQ(p.WindowClassStyle, 0x4u);
  EXPECT_EQ(p.ExStyle, 0x100u);
  XPulse::VCL::ApplyTransparentParams(p, true);
  EXPECT_EQ(p.ExStyle, 0x100u | WS_EX_TRANSPARENT);
  EXPECT_EQ(p.WindowClassStyle, 0x4u | CS_HREDRAW | CS_VREDRAW);
  // Works on the result of the calls above. Style and ExStyle are replaced, so 0x10, 0x100 and
  // WS_EX_TRANSPARENT disappear, while the class style keeps 0x4 and the redraw bits and gains two
  // more.
  XPulse::VCL::ApplyPopupParams(p);
  EXPECT_EQ(p.Style, WS_POPUP | WS_CLIPCHILDREN);
  EXPECT_EQ(p.ExStyle, WS_EX_TOOLWINDOW);
  EXPECT_EQ(p.WindowClassStyle, 0x4u | CS_HREDRAW | CS_VREDRAW | CS_DROPSHADOW | CS_SAVEBITS);
}

TEST(Dividers, ColorDividerIsEtchedAtHalfTheHeightLessTwoWhateverTheTop) {
  plat::test::EnsureGuiApplication();
  const plat::TColor base = 0x00C08040;
  // Converted to plain RGB so that the shades can be compared with the pixels read back.
  const plat::TColor shadow = plat::ColorToRGB(plat::GetShadowColor(base, -50));
  const plat::TColor light = plat::ColorToRGB(plat::GetHighLightColor(base, 19));
  // Both rectangles are 11 high. The second starts at 30, yet its line is expected in the same
  // rows, 4 and 5, because the top does not count.
  for (int top : {0, 30}) {
    plat::Owned<plat::TBitmap> bitmap(plat::New<plat::TBitmap>());
    bitmap->SetSize(20, 40);
    bitmap->Canvas().Brush.Color = plat::clWhite;
    bitmap->Canvas().FillRect(plat::Rect(0, 0, 20, 40));
    XPulse::VCL::DrawColorDivider(bitmap->Canvas(), base, plat::Rect(2, top, 18, top + 11));
    const int y = (11 - 2) / 2;  // 4, the top not added
    EXPECT_EQ(bitmap->Canvas().Pixel(5, y), shadow) << top;
    EXPECT_EQ(bitmap->Canvas().Pixel(5, y + 1), light) << top;
    // The rows just above and below, 3 and 6, must keep the white fill, which shows that the line
    // is exactly two pixels thick.
    EXPECT_EQ(bitmap->Canvas().Pixel(5, y - 1), plat::clWhite) << top;
    EXPECT_EQ(bitmap->Canvas().Pixel(5, y + 2), plat::clWhite) << top;
    EXPECT_EQ(bitmap->Canvas().Pixel(1, y), plat::clWhite) << top;  // left of the rectangle
  }
}

}  // namespace
