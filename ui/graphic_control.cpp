/*
 * Tells a graphic control's skin about moves and size changes, and gives the library its helpers
 * for finding forms, switching transparency, preparing window parameters and drawing two-tone
 * lines. The form searches build on each other: the owner search climbs to a windowed owner, then
 * hands over to the parent search. The divider functions settle colours and position and leave the
 * drawing to DrawEtchedLine.
 */
#include "ui/graphic_control.h"

#include "core/object_model.h"
#include "core/screen_metrics.h"
#include "platform/colors.h"

// TXGraphicControl

void TXGraphicControl::SetBounds(int left, int top, int width, int height) {
  // Taken before the base call so that the bounds really reached, not the ones asked for, decide
  // what is told. Going from (0, 0, 50, 20) to (10, 0, 50, 20) reports a move but no size change.
  // Without a skin neither the notifications nor the events go out.
  const plat::TRect old = BoundsRect();
  plat::TGraphicControl::SetBounds(left, top, width, height);
  TXControlSkin* skin = Skin();
  if (!skin) return;
  if (Left() != old.Left || Top() != old.Top) {
    skin->NotifyNow(TXNotification<TXMovedAspect>::Make(plat::New<TXMovedAspect>(), this));
    if (OnMoved) OnMoved(this);
  }
  if (Width() != old.Width() || Height() != old.Height()) {
    skin->NotifyNow(
        TXNotification<TXSizeChangedAspect>::Make(plat::New<TXSizeChangedAspect>(), this));
    if (OnSizeChanged) OnSizeChanged(this);
  }
}

void TXGraphicControl::ShowIn(plat::TWinControl* parent, plat::TAlign align) {
  // The parent comes first so that the alignment is worked out inside it; alNone leaves the
  // present alignment alone.
  SetParent(parent);
  if (align != plat::TAlign::alNone) SetAlign(align);
  Show();
}

// Scales by the ratio of the screen's pixels per inch to 96: at 144, a width of 100 becomes 150.
void TXGraphicControl::ScaleToScreen() { ChangeScale(XCore::Screen::PixelsPerInchX(), 96); }

void TXGraphicControl::Paint() {
  if (!HasState(plat::csDesigning)) return;
  plat::TCanvas& canvas = Canvas();
  canvas.Pen.Style = plat::TPenStyle::psDash;
  // Inverts the pixels beneath, so the design-time frame shows on light and dark backgrounds
  // alike.
  canvas.Pen.Mode = plat::TPenMode::pmNot;
  canvas.Brush.Style = plat::TBrushStyle::bsClear;
  canvas.Rectangle(plat::Rect(0, 0, Width(), Height()));
}

namespace XPulse::VCL {

// Reaches direct children only; the value goes as text because the property is set by its
// published name.
void SetChildControlsProperty(plat::TWinControl* container, const std::string& name, bool value) {
  if (!container) return;
  for (int i = 0; i < container->ControlCount(); ++i)
    XCore::Types::SetPublishedPropText(container->Controls(i), name, value ? "True" : "False");
}

plat::TCustomForm* FindParentForm(plat::TComponent* component) {
  plat::TControl* control = nullptr;
  // A windowed control starts the search at itself, so a form finds itself; other controls start
  // at their parent, and a component that is no control finds nothing.
  if (component && component->Is<plat::TWinControl>())
    control = static_cast<plat::TControl*>(component);
  else if (component && component->Is<plat::TControl>())
    control = static_cast<plat::TControl*>(component)->Parent();
  for (; control; control = control->Parent())
    if (control->Is<plat::TCustomForm>()) return static_cast<plat::TCustomForm*>(control);
  return nullptr;
}

plat::TCustomForm* FindOwnerForm(plat::TComponent* component) {
  for (plat::TComponent* owner = component ? component->Owner() : nullptr; owner;
       owner = owner->Owner())
    if (owner->Is<plat::TWinControl>()) return FindParentForm(owner);
  return nullptr;
}

void SetControlTransparent(plat::TControl* control, bool transparent) {
  if (!control) return;
  // Both flags are cleared first, so exactly one of them is set afterwards.
  plat::TControlStyle style =
      control->ControlStyle() & ~(plat::csOpaque | plat::csParentBackground);
  style |= transparent ? plat::csParentBackground : plat::csOpaque;
  control->SetControlStyle(style);
  if (control->HasState(plat::csDesigning)) return;
  // An existing window is recreated so that its creation parameters are worked out anew; without
  // one a repaint is enough.
  if (control->Is<plat::TWinControl>() && control->HandleAllocated())
    static_cast<plat::TWinControl*>(control)->RecreateWnd();
  else
    control->Invalidate();
}

void ApplyTransparentParams(plat::TCreateParams& params, bool transparent) {
  if (transparent) {
    params.ExStyle |= plat::WS_EX_TRANSPARENT;
    params.WindowClassStyle |= plat::CS_HREDRAW | plat::CS_VREDRAW;
  } else {
    params.WindowClassStyle &= ~(plat::CS_HREDRAW | plat::CS_VREDRAW);
  }
}

void ApplyPopupParams(plat::TCreateParams& params) {
  // Style and ExStyle are replaced, dropping what was set before, while the class style keeps its
  // other bits.
  params.Style = plat::WS_POPUP | plat::WS_CLIPCHILDREN;
  params.ExStyle = plat::WS_EX_TOOLWINDOW;
  params.WindowClassStyle |= plat::CS_DROPSHADOW | plat::CS_SAVEBITS;
}

void DrawEtchedLine(plat::TCanvas& canvas, plat::TColor first, plat::TColor second, int x1, int y1,
                    int x2, int y2) {
  // Shifts the second line one pixel across the first: a horizontal line at y 5 gets its partner
  // at y 6, a vertical one at x 3 gets it at x 4.
  const int dx = x1 == x2 ? 1 : 0, dy = 1 - dx;
  canvas.Pen.Style = plat::TPenStyle::psSolid;
  canvas.Pen.Mode = plat::TPenMode::pmCopy;
  canvas.Pen.Color = first;
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
  canvas.Pen.Color = second;
  canvas.MoveTo(x1 + dx, y1 + dy);
  canvas.LineTo(x2 + dx, y2 + dy);
}

namespace {

void EtchedLine(plat::TCanvas& canvas, plat::TColor shadow, plat::TColor highlight, int left,
                int right, int y) {
  DrawEtchedLine(canvas, shadow, highlight, left, y, right, y);
}

}  // namespace

void DrawDivider(plat::TCanvas& canvas, const plat::TCustomStyleServices& services,
                 const plat::TRect& rect) {
  // Halves the height left over by the two one-pixel lines: 10 gives 4, and an odd 9 gives 3.
  const int y = (rect.Height() - 2) / 2;
  if (!services.IsSystemStyle()) {
    EtchedLine(canvas, services.GetSystemColor(plat::clBtnShadow),
               services.GetSystemColor(plat::clBtnHighlight), rect.Left, rect.Right, y);
    return;
  }
  // The system theme's menu separator: the same two lines, two pixels high,
  // centred in the rectangle.
  EtchedLine(canvas, plat::clBtnShadow, plat::clBtnHighlight, rect.Left, rect.Right, rect.Top + y);
}

// Takes both shades from the one base colour, so no style services are asked.
void DrawColorDivider(plat::TCanvas& canvas, plat::TColor base, const plat::TRect& rect) {
  EtchedLine(canvas, plat::GetShadowColor(base, -50), plat::GetHighLightColor(base, 19), rect.Left,
             rect.Right, (rect.Height() - 2) / 2);
}

}  // namespace XPulse::VCL
