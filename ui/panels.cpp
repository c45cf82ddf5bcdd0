/*
 * Lays out and paints the panel and the group box, and reports the scroll box's layout and size
 * changes. The panel paints from the outside in, each frame narrowing the rectangle left to the
 * next step. In the group box, AdjustClientRect and Paint both measure by the height of "0", so
 * the children's area and the drawn frame agree; a change of frame or caption goes through
 * FrameChanged, which renews both. Message handlers are registered at a class's first Construct,
 * style hooks by the unit's start-up.
 */
#include "ui/panels.h"

#include <cctype>

#include "core/screen_metrics.h"
#include "platform/draw_text.h"
#include "ui/window_utils.h"

namespace {

// A control without a skin link counts as unstyled, so callers may pass null.
bool ServicesEnabled(const TXControlSkin* skin) { return skin && skin->StyleServices().Enabled(); }

// The two colours of a bevel cut: top-left, bottom-right.
void CutColors(plat::TBevelCut cut, plat::TColor light, plat::TColor dark, plat::TColor& top_left,
               plat::TColor& bottom_right) {
  // Any cut but bvLowered gets the raised order, light at the top left. When light and dark are
  // the same colour the cut makes no difference.
  const bool lowered = cut == plat::TBevelCut::bvLowered;
  top_left = lowered ? dark : light;
  bottom_right = lowered ? light : dark;
}

// The height of "0" stands for one line of text even while the caption is empty, so the layout
// does not jump when a caption comes or goes.
int ZeroHeight(const plat::TFont& font) {
  int width = 0, height = 0;
  XCore::WinUtils::TextExtentInFont("0", font, width, height);
  return height;
}

}  // namespace

// TXCustomPanel

void TXCustomPanel::Paint() {
  plat::TCanvas& canvas = Canvas();
  const bool styled = ServicesEnabled(Skin());
  // The system style defines no panel colours of its own: the panel's and
  // the system's stay, but for a spaced bevel, framed in the window frame.
  const plat::TColor fill = Color();
  plat::TColor light = plat::clBtnHighlight, dark = plat::clBtnShadow;
  if (styled && BevelOuter() == plat::TBevelCut::bvSpace) light = dark = plat::clWindowFrame;
  plat::TRect rect = ClientRect();
  plat::TColor tl, br;
  if (BevelOuter() != plat::TBevelCut::bvNone) {
    CutColors(BevelOuter(), light, dark, tl, br);
    // Frame3D also shrinks the rectangle by the width drawn: a 100 x 50 panel with a bevel of 1
    // goes on with 1, 1 to 99, 49.
    plat::Frame3D(canvas, rect, tl, br, BevelWidth());
  }
  // Where the parent's background shows through, the border is only stepped over, since painting
  // it would cover that background. The rectangle shrinks by BorderWidth either way.
  if (styled && ParentBackground()) {
    rect = plat::Rect(rect.Left + BorderWidth(), rect.Top + BorderWidth(),
                      rect.Right - BorderWidth(), rect.Bottom - BorderWidth());
  } else {
    plat::Frame3D(canvas, rect, fill, fill, BorderWidth());
  }
  if (BevelInner() != plat::TBevelCut::bvNone) {
    CutColors(BevelInner(), light, dark, tl, br);
    plat::Frame3D(canvas, rect, tl, br, BevelWidth());
  }
  // An unstyled panel is filled even with ParentBackground set; only both together leave the
  // inside unpainted.
  if (!styled || !ParentBackground()) {
    canvas.Brush.Color = fill;
    canvas.Brush.Style = plat::TBrushStyle::bsSolid;
    canvas.FillRect(rect);
  }
  if (ShowCaption()) XPulse::VCL::Panels::DrawPanelCaption(canvas, *this, rect);
}

// TXCustomGroupBox

void TXCustomGroupBox::RegisterHandlers() {
  plat::OnMessage<&TXCustomGroupBox::WMEraseBkgnd, TXCustomGroupBox>(plat::WM_ERASEBKGND);
  plat::OnMessage<&TXCustomGroupBox::CMDialogChar, TXCustomGroupBox>(plat::CM_DIALOGCHAR);
  plat::OnMessage<&TXCustomGroupBox::CMTextChanged, TXCustomGroupBox>(plat::CM_TEXTCHANGED);
  plat::OnMessage<&TXCustomGroupBox::WMSize, TXCustomGroupBox>(plat::WM_SIZE);
}

void TXCustomGroupBox::Construct() {
  // The static's initialiser runs once however many boxes are made, so the handlers are registered
  // a single time.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TXStyledButton<plat::TCustomControl>::Construct();
  SetControlStyle(0);
  SetBounds(Left(), Top(), 185, 105);
  XPulse::VCL::SetControlTransparent(this, false);
}

void TXCustomGroupBox::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  XPulse::VCL::SetControlTransparent(this, value);
}

void TXCustomGroupBox::SetFrameStyle(TXFrameStyle value) {
  // An equal value stops here, which spares a repaint and a new layout of the children.
  if (frame_style_ == value) return;
  frame_style_ = value;
  FrameChanged();
}

void TXCustomGroupBox::SetCtl3D(bool value) {
  if (ctl3d_ == value) return;
  ctl3d_ = value;
  FrameChanged();
}

// Repainting alone would leave the children where the old frame put them, because AdjustClientRect
// depends on the frame style and Ctl3D.
void TXCustomGroupBox::FrameChanged() {
  Invalidate();
  Realign();
}

void TXCustomGroupBox::CreateParams(plat::TCreateParams& params) {
  TXStyledButton<plat::TCustomControl>::CreateParams(params);
  XPulse::VCL::ApplyTransparentParams(params, transparent_);
}

void TXCustomGroupBox::AdjustClientRect(plat::TRect& rect) {
  TXStyledButton<plat::TCustomControl>::AdjustClientRect(rect);
  if (frame_style_ == TXFrameStyle::xfsGroupBox) {
    const int inset = ctl3d_ ? 2 : 1;
    // With a "0" 13 pixels high and Ctl3D set, 0, 0 to 185, 105 becomes 2, 15 to 183, 103.
    rect.Top += ZeroHeight(Font());
    rect = plat::Rect(rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset);
  } else if (frame_style_ == TXFrameStyle::xfsDivider) {
    // A divider has no sides, so only the top moves. With xfsNone the base class's rectangle
    // stands and no room is kept for a caption.
    rect.Top += ZeroHeight(Font()) + 1;
  }
}

plat::TRect TXCustomGroupBox::CaptionRect() const {
  if (Caption().empty()) return {};
  int width = 0, height = 0;
  XCore::WinUtils::TextExtentInFont(Caption(), Font(), width, height);
  return plat::Bounds(8, 0, width, height);
}

void TXCustomGroupBox::Paint() {
  if (frame_style_ == TXFrameStyle::xfsNone) return;
  plat::TCanvas& canvas = Canvas();
  const plat::TRect caption = CaptionRect();
  const int text_height = ZeroHeight(Font());
  if (frame_style_ == TXFrameStyle::xfsDivider) {
    // A caption 40 pixels wide runs from 8 to 48, so at a scale of 1 the line starts at 54.
    const int left = Caption().empty() ? 0 : caption.Right + XCore::Screen::Scaled(6);
    // As high as the caption: the line runs through the text's middle.
    const plat::TRect band =
        plat::Rect(left, 0, Width(), Caption().empty() ? text_height : caption.Bottom);
    XPulse::VCL::DrawDivider(canvas, Skin()->StyleServices(), band);
  } else {
    // The system style's group-box element: an etched frame from half the
    // caption's height down, broken where the caption stands.
    plat::TRect frame = plat::Rect(0, text_height / 2 - 1, Width(), Height());
    canvas.Brush.Style = plat::TBrushStyle::bsSolid;
    if (ctl3d_) {
      canvas.Brush.Color = plat::clBtnHighlight;
      // The light frame lies one pixel right and down of the dark one and is drawn first, so the
      // dark lines stay on top where the two cross.
      canvas.FrameRect(plat::Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom));
      canvas.Brush.Color = plat::clBtnShadow;
      canvas.FrameRect(plat::Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1));
    } else {
      canvas.Brush.Color = plat::clWindowFrame;
      canvas.FrameRect(frame);
    }
    if (!Caption().empty()) {
      // The frame was drawn unbroken, so this fill makes the gap, 2 pixels wider than the text on
      // either side. It has to come before the text is drawn.
      canvas.Brush.Color = Color();
      canvas.FillRect(plat::Rect(caption.Left - 2, caption.Top, caption.Right + 2, caption.Bottom));
    }
  }
  if (Caption().empty()) return;
  canvas.Brush.Style = plat::TBrushStyle::bsClear;
  canvas.Font.Assign(&Font());
  // The grey is set on the canvas's font, so the box's own Font keeps its colour.
  if (!EnabledWithParents()) canvas.Font.SetColor(plat::clBtnShadow);
  plat::TRect text = caption;
  plat::DrawText(canvas, Caption(), text, plat::DT_LEFT | plat::DT_SINGLELINE);
}

void TXCustomGroupBox::WMEraseBkgnd(plat::TMessage& m) {
  // With the style enabled an opaque box paints its whole background itself;
  // without it a transparent one leaves the parent's showing.
  const bool enabled = plat::StyleServices().Enabled();
  // The inequality picks two cases: enabled and opaque answers 0, disabled and transparent answers
  // 1. Where both hold or neither does, the inherited handler erases.
  if (enabled != transparent_) {
    m.Result = enabled ? 0 : 1;
    return;
  }
  Inherited(StaticClass(), m);
}

void TXCustomGroupBox::CMDialogChar(plat::TMessage& m) {
  // The accelerator is taken only if the box can have the focus, which then goes to its first
  // child; otherwise the inherited handler gets the key.
  if (plat::IsAccel(static_cast<char16_t>(m.WParam), Caption()) && CanFocus()) {
    SelectFirst();
    m.Result = 1;
    return;
  }
  Inherited(StaticClass(), m);
}

void TXCustomGroupBox::CMTextChanged(plat::TMessage& m) {
  Inherited(StaticClass(), m);
  // The text's width decides where the gap or the divider begins, so a new caption needs a new
  // frame.
  FrameChanged();
}

void TXCustomGroupBox::WMSize(plat::TMessage& m) {
  Inherited(StaticClass(), m);
  // The frame follows the right and bottom edges, so a resize must repaint the old edges too, not
  // just the newly uncovered strip.
  Invalidate();
}

void TXCustomGroupBox::DescribeProperties(plat::TPropTable& t) {
  // The last argument of each entry is the property's default and equals the field's initial value
  // in the class; change the two together.
  t.Enum("FrameStyle", {"xfsNone", "xfsGroupBox", "xfsDivider"}, &TXCustomGroupBox::FrameStyle,
         &TXCustomGroupBox::SetFrameStyle, TXFrameStyle::xfsGroupBox);
  t.Boolean("Transparent", &TXCustomGroupBox::Transparent, &TXCustomGroupBox::SetTransparent,
            false);
  t.Boolean("Ctl3D", &TXCustomGroupBox::Ctl3D, &TXCustomGroupBox::SetCtl3D, true);
}

// TXScrollBox

void TXScrollBox::RegisterHandlers() {
  plat::OnMessage<&TXScrollBox::WMSize, TXScrollBox>(plat::WM_SIZE);
}

void TXScrollBox::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TXStyledButton<plat::TScrollBox>::Construct();
}

void TXScrollBox::AdjustClientRect(plat::TRect& rect) {
  TXStyledButton<plat::TScrollBox>::AdjustClientRect(rect);
  // Comes with every adjustment of the client rectangle, so also for layouts without scrolling. A
  // handler that realigns the box would lead back here.
  if (OnScroll) OnScroll(this);
}

void TXScrollBox::WMSize(plat::TMessage& m) {
  Inherited(StaticClass(), m);
  if (OnSizeChanged) OnSizeChanged(this);
}

void TXScrollBoxStyleHook::Construct() {
  TXSkinnedStyleHook::Construct();
  OverrideEraseBkgnd = true;
  // Without a skin the brush keeps the clBtnFace it was initialised with.
  if (skin_) BrushColor = skin_->StyleServices().GetSystemColor(plat::clBtnFace);
}

namespace XPulse::VCL::Panels {

void DrawPanelCaption(plat::TCanvas& canvas, const plat::TCustomPanel& panel, plat::TRect rect) {
  if (panel.Caption().empty()) return;
  canvas.Brush.Style = plat::TBrushStyle::bsClear;
  canvas.Font.Assign(panel.Font());
  if (!panel.EnabledWithParents()) canvas.Font.SetColor(plat::clBtnShadow);
  // DT_VCENTER takes effect only together with DT_SINGLELINE. Left alignment adds no flag, as
  // DT_LEFT is zero.
  unsigned flags = plat::DT_SINGLELINE | plat::DT_EXPANDTABS | plat::DT_VCENTER;
  if (panel.Alignment() == plat::TAlignment::taCenter) flags |= plat::DT_CENTER;
  if (panel.Alignment() == plat::TAlignment::taRightJustify) flags |= plat::DT_RIGHT;
  plat::DrawText(canvas, panel.Caption(), rect, flags);
}

void InitializeUnit() {
  plat::TStyleManager::RegisterStyleHook(TXCustomGroupBox::StaticClass(),
                                         plat::TStyleHook::StaticClass());
  plat::TStyleManager::RegisterStyleHook(TXScrollBox::StaticClass(),
                                         TXScrollBoxStyleHook::StaticClass());
}

void FinalizeUnit() {
  // Removal names both the control class and the hook, so these pairs must match those registered
  // in InitializeUnit.
  plat::TStyleManager::UnRegisterStyleHook(TXCustomGroupBox::StaticClass(),
                                           plat::TStyleHook::StaticClass());
  plat::TStyleManager::UnRegisterStyleHook(TXScrollBox::StaticClass(),
                                           TXScrollBoxStyleHook::StaticClass());
}

}  // namespace XPulse::VCL::Panels
