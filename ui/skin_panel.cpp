/*
 * Paints a bevelled panel whose background is either its own or its parent's. An erase message
 * comes first and settles the background, then Paint draws the bevel and puts the caption on top;
 * painting_ switches both off. The bevel setters store a value and ask for a repaint, while the
 * transparency setter changes the control style that goes with its flag. A skin change is handed
 * on to whatever the panel contains.
 */
#include "ui/skin_panel.h"

#include "platform/colors.h"
#include "ui/base_forms.h"
#include "ui/skin_data.h"
#include "ui/window_utils.h"

void TXSkinPanel::RegisterHandlers() {
  plat::OnMessage<&TXSkinPanel::WMEraseBkgnd, TXSkinPanel>(plat::WM_ERASEBKGND);
  plat::OnMessage<&TXSkinPanel::XMSkinChanged, TXSkinPanel>(XM_SKINCHANGED);
}

void TXSkinPanel::Construct() {
  // The local static runs the registration once, when the first panel is constructed, however many
  // follow.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  // TitleRect uses the border without a null test, so the border is made before the base
  // construction runs.
  title_border_.reset(plat::New<TXBorders>());
  TXPanel::Construct();
  // Sets the opaque style to match transparent_ = false. SetTransparent(false) could not do this,
  // as it returns early when the value is unchanged.
  XPulse::VCL::SetControlTransparent(this, false);
}

TXSkinPanel::~TXSkinPanel() = default;

void TXSkinPanel::SetBevelStyle(plat::TBevelCut value) {
  if (bevel_style_ == value) return;
  bevel_style_ = value;
  Invalidate();
}

void TXSkinPanel::SetBevelShape(plat::TBevelShape value) {
  if (bevel_shape_ == value) return;
  bevel_shape_ = value;
  Invalidate();
}

void TXSkinPanel::SetTransparent(bool value) {
  if (transparent_ == value || HasState(plat::csDestroying)) return;
  transparent_ = value;
  XPulse::VCL::SetControlTransparent(this, value);
}

void TXSkinPanel::CreateParams(plat::TCreateParams& params) {
  TXPanel::CreateParams(params);
  if (transparent_) XPulse::VCL::ApplyTransparentParams(params, true);
}

plat::TRect TXSkinPanel::TitleRect() const {
  plat::TRect r = title_border_->ClientRect(ClientWidth(), ClientHeight());
  int width = 0, line = 0;
  // Only the line height is used; the width of "W" is dropped.
  XCore::WinUtils::TextExtentInFont("W", Font(), width, line);
  // With a border area from 10 to 60 and a line of 13, (50 - 13) / 2 = 18 gives a top of 28 and a
  // bottom of 41. A line taller than the area gives a negative offset, so the title sticks out
  // above and below.
  r.Top += (r.Height() - line) / 2;
  r.Bottom = r.Top + line;
  return r;
}

void TXSkinPanel::Paint() {
  if (!painting_) return;
  plat::TCanvas& canvas = Canvas();
  // The background: the parent's colour or the panel's, already laid down
  // by the window layer for an opaque panel; nothing for a transparent one.
  const plat::TColor shadow = plat::GetShadowColor(Color(), -50);
  const plat::TColor highlight = plat::GetHighLightColor(Color(), 19);
  // Lowered puts the dark line first and the light one second; every other style, bvNone included,
  // gives the reverse. This affects the line shapes only.
  const bool lowered = bevel_style_ == plat::TBevelCut::bvLowered;
  const plat::TColor first = lowered ? shadow : highlight;
  const plat::TColor second = lowered ? highlight : shadow;
  const int w = Width(), h = Height();
  using plat::TBevelShape;
  switch (bevel_shape_) {
    case TBevelShape::bsTopLine:
      XPulse::VCL::DrawEtchedLine(canvas, first, second, 0, 0, w, 0);
      break;
    case TBevelShape::bsBottomLine:
      // An etched line is two pixels thick, so it starts two short of the far edge: for h = 40 it
      // fills rows 38 and 39.
      XPulse::VCL::DrawEtchedLine(canvas, first, second, 0, h - 2, w, h - 2);
      break;
    case TBevelShape::bsLeftLine:
      XPulse::VCL::DrawEtchedLine(canvas, first, second, 0, 0, 0, h);
      break;
    case TBevelShape::bsRightLine:
      XPulse::VCL::DrawEtchedLine(canvas, first, second, w - 2, 0, w - 2, h);
      break;
    // Boxes, frames and spacers end here and are drawn from BevelOuter and BevelInner, not from
    // bevel_style_.
    default: {
      plat::TRect rect = ClientRect();
      // The lambda shares rect by reference, and Frame3D shrinks it as it draws. The order outer
      // bevel, border, inner bevel therefore nests each ring inside the one before.
      auto frame = [&](plat::TBevelCut cut) {
        if (cut == plat::TBevelCut::bvNone) return;
        const bool sunk = cut == plat::TBevelCut::bvLowered;
        plat::Frame3D(canvas, rect, sunk ? shadow : highlight, sunk ? highlight : shadow,
                      BevelWidth());
      };
      frame(BevelOuter());
      plat::Frame3D(canvas, rect, Color(), Color(), BorderWidth());
      frame(BevelInner());
      break;
    }
  }
  XPulse::VCL::Panels::DrawPanelCaption(canvas, *this, TitleRect());
}

void TXSkinPanel::WMEraseBkgnd(plat::TMessage& m) {
  if (!painting_) {
    m.Result = 0;
    return;
  }
  // A transparent panel shows its parent's background and the parent's
  // windowless controls behind it.
  if (transparent_) {
    XForms::PaintParentBackground(*this, m);
    return;
  }
  // With styles on and the parent's colour in use, nothing is filled here and 0 reports the
  // background as not erased.
  if (plat::StyleServices().Enabled() && ParentColor()) {
    m.Result = 0;
    return;
  }
  Inherited(StaticClass(), m);
}

void TXSkinPanel::XMSkinChanged(plat::TMessage&) { XSkin::BroadcastSkinChanged(*this); }

// The defaults given here repeat the initial values of the fields in the class. Change both
// together, or a property left at its default may come back with another value.
void TXSkinPanel::DescribeProperties(plat::TPropTable& t) {
  t.Enum("RgnType", {"rgnControls", "rgnRect", "rgnAlphaRect"}, &TXSkinPanel::RgnType,
         &TXSkinPanel::SetRgnType, TXControlRgnType::rgnControls);
  t.Enum("BevelStyle", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, &TXSkinPanel::BevelStyle,
         &TXSkinPanel::SetBevelStyle, plat::TBevelCut::bvLowered);
  t.Enum("BevelShape",
         {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
         &TXSkinPanel::BevelShape, &TXSkinPanel::SetBevelShape, plat::TBevelShape::bsBox);
  t.Boolean("Transparent", &TXSkinPanel::Transparent, &TXSkinPanel::SetTransparent, false);
  t.Object("TitleBorder", &TXSkinPanel::TitleBorder);
}
