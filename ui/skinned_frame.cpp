/*
 * Computes the geometry and fade values of a skinned frame. Most of the functions work on plain
 * numbers or rectangles; the region builder instead walks the tree of child controls, calling
 * itself for containers that count by their children. Each level moves its result by its own
 * position, so nested parts end up in the coordinates of the control the walk began with. The
 * border object holds the four widths and signals a change when a setter really alters one.
 */
#include "ui/skinned_frame.h"

#include <algorithm>

#include "core/object_model.h"
#include "core/screen_metrics.h"
#include "platform/screen.h"
#include "ui/skin_data.h"
#include "ui/skin_panel.h"

// --- TXBorders

void TXBorders::DescribeProperties(plat::TPropTable& t) {
  t.Integer("Left", &TXBorders::Left, &TXBorders::SetLeft, 0);
  t.Integer("Top", &TXBorders::Top, &TXBorders::SetTop, 0);
  t.Integer("Right", &TXBorders::Right, &TXBorders::SetRight, 0);
  t.Integer("Bottom", &TXBorders::Bottom, &TXBorders::SetBottom, 0);
}

void TXBorders::Set(uint16_t& field, uint16_t value) {
  if (field == value) return;
  field = value;
  Changed();
}

bool TXBorders::AssignFrom(plat::TPersistent* source) {
  auto* s = dynamic_cast<TXBorders*>(source);
  // A null source or one of another type fails the cast and is left to the base class. A match is
  // copied straight into the fields, so the setters do not signal for each one.
  if (!s) return TXChangeablePersistent::AssignFrom(source);
  left_ = s->left_;
  top_ = s->top_;
  right_ = s->right_;
  bottom_ = s->bottom_;
  return true;
}

plat::TRect TXBorders::ClientRect(int width, int height) const {
  // Nothing is clamped: 200 x 60 with left 20, top 10 and right 5 gives (20, 10, 195, 60), but a
  // right border of 15 in a width of 10 gives a right edge of -5.
  return plat::Rect(left_, top_, width - right_, height - bottom_);
}

void TXBorders::ScaleToScreen() {
  auto scaled = [](uint16_t v) { return static_cast<uint16_t>(XCore::Screen::ScaleByDPI(v)); };
  // The update bracket holds the four setter calls together as one change. Scaling starts from the
  // current widths, so a second call scales them again.
  BeginUpdate();
  SetLeft(scaled(left_));
  SetTop(scaled(top_));
  SetRight(scaled(right_));
  SetBottom(scaled(bottom_));
  EndUpdate();
}

namespace XForms {

plat::LRESULT FrameHitTest(plat::TPoint p, int width, int height, bool sizeable,
                           int caption_bottom) {
  if (!sizeable) return plat::HTCLIENT;
  const int fx = plat::GetSystemMetrics(plat::SM_CXFRAME);
  const int fy = plat::GetSystemMetrics(plat::SM_CYFRAME);
  // Top is tested before bottom below, so it wins in a frame too low to hold both edges.
  const bool top = p.Y < fy, bottom = p.Y >= height - fy;
  // With sizing frames of 4 in a 200 x 100 window, (2, 2) is the top-left corner, (2, 50) the left
  // edge and (100, 2) the top edge. Points left of the window count as left too.
  if (p.X < fx) return top ? plat::HTTOPLEFT : bottom ? plat::HTBOTTOMLEFT : plat::HTLEFT;
  if (p.X >= width - fx)
    return top ? plat::HTTOPRIGHT : bottom ? plat::HTBOTTOMRIGHT : plat::HTRIGHT;
  if (top) return plat::HTTOP;
  if (bottom) return plat::HTBOTTOM;
  // The edges are already ruled out, so caption_bottom is measured from the outer top: with 30 and
  // a frame of 4, the caption covers rows 4 to 29.
  if (p.Y < caption_bottom) return plat::HTCAPTION;
  return plat::HTCLIENT;
}

namespace {
void Unite(plat::TRegion& into, const plat::TRegion& part) {
  // The target is also the first source, so parts pile up in place, starting from an empty region.
  plat::CombineRgn(into, into, part, plat::RGN_OR);
}
}  // namespace

plat::TRegion BorderRegion(const TXBorders& b, int width, int height) {
  plat::TRegion r;
  if (b.Left() > 0) Unite(r, plat::CreateRectRgn(0, 0, b.Left(), height));
  if (b.Top() > 0) Unite(r, plat::CreateRectRgn(0, 0, width, b.Top()));
  if (b.Right() > 0) Unite(r, plat::CreateRectRgn(width - b.Right(), 0, width, height));
  if (b.Bottom() > 0) Unite(r, plat::CreateRectRgn(0, height - b.Bottom(), width, height));
  return r;
}

plat::TRegion RoundedBoundsRegion(const plat::TRect& r) {
  const int corner = XCore::Screen::Scaled(3);
  // The extra 1 makes (10, 10, 110, 60) yield a box of (10, 10, 111, 61).
  return plat::CreateRoundRectRgn(r.Left, r.Top, r.Right + 1, r.Bottom + 1, corner, corner);
}

namespace {
// Looks the data up by property name, so controls need no common base class. A missing property,
// one that is not an object, or a value of another class gives null, and the control is then
// treated as a plain one.
TXSkinData* PublishedSkinData(plat::TControl& control) {
  const plat::TPropInfo* prop = plat::FindProp(control, "SkinData");
  if (!prop || prop->Kind != plat::TTypeKind::tkClass || !prop->GetObj) return nullptr;
  plat::TObject* value = prop->GetObj(control);
  return value && value->Is<TXSkinData>() ? static_cast<TXSkinData*>(value) : nullptr;
}

plat::TRegion ChildrenOrBounds(plat::TControl& c, bool rounded, bool as_bounds,
                               const plat::TRegion& bounds) {
  if (as_bounds) return bounds;
  // The nested call passes true for offset, which places the children's region in the coordinates
  // of this control's parent. A control without a window has no children to count and adds
  // nothing.
  if (auto* w = dynamic_cast<plat::TWinControl*>(&c)) return BuildChildRegion(*w, rounded, true);
  return {};
}
}  // namespace

// The first matching branch decides, so the order of the tests matters: a skin panel that also
// published skin data would still be counted by its RgnType.
plat::TRegion BuildChildRegion(plat::TWinControl& control, bool rounded, bool offset) {
  plat::TRegion result;
  for (int i = 0; i < control.ControlCount(); ++i) {
    plat::TControl& c = *control.Controls(i);
    if (!c.Visible()) continue;
    const plat::TRect b = c.BoundsRect();
    if (auto* row = dynamic_cast<IXFullRegionControl*>(&c)) {
      Unite(result, ChildrenOrBounds(c, rounded, row->FullRegion(),
                                     plat::CreateRectRgn(b.Left, b.Top, b.Right, b.Bottom)));
    } else if (c.Is<plat::TCustomFrame>()) {
      // Stays false when the property cannot be read, so such a frame is counted by its children.
      bool full = false;
      XCore::Types::GetPublishedPropBool(&c, "FullRgn", full);
      Unite(result, ChildrenOrBounds(c, rounded, full, RoundedBoundsRegion(b)));
    } else if (auto* panel = dynamic_cast<TXSkinPanel*>(&c)) {
      const TXControlRgnType type = panel->RgnType();
      Unite(result, ChildrenOrBounds(c, rounded, type != TXControlRgnType::rgnControls,
                                     type == TXControlRgnType::rgnAlphaRect && rounded
                                         ? RoundedBoundsRegion(b)
                                         : plat::CreateRectRgn(b.Left, b.Top, b.Right, b.Bottom)));
    } else if (TXSkinData* data = PublishedSkinData(c)) {
      Unite(result, data->ControlRegion(c, rounded).value_or(RoundedBoundsRegion(b)));
    } else {
      Unite(result, RoundedBoundsRegion(b));
    }
  }
  if (offset) plat::OffsetRgn(result, control.Left(), control.Top());
  return result;
}

plat::TRect KeepRectOnArea(plat::TRect r, const plat::TRect& area) {
  const int w = r.Width(), h = r.Height();
  int left = r.Left, top = r.Top;
  // A rectangle 100 wide at 150 in an area ending at 200 moves to 100. One 300 wide in 0 to 200
  // first goes to -100, and the next line brings it back to 0.
  if (left + w > area.Right) left = area.Right - w;
  if (left < area.Left) left = area.Left;
  if (top + h > area.Bottom) top = area.Bottom - h;
  if (top < area.Top) top = area.Top;
  return plat::Bounds(left, top, w, h);
}

void KeepFormOnWorkArea(plat::TCustomForm& form, plat::TMonitor* monitor) {
  if (!monitor) monitor = form.Monitor();
  if (!monitor) return;
  const plat::TRect r = KeepRectOnArea(form.BoundsRect(), monitor->WorkareaRect());
  // Bounds are set only when they differ, so a form already in place is left alone.
  if (r != form.BoundsRect()) form.SetBoundsRect(r);
}

std::vector<uint8_t> FadeInSteps(uint8_t target) {
  // For 255 the step is 10: the values run 10, 20 and so on to 240, then 255, 25 in all. The
  // minimum of 1 keeps the loop moving for targets below 25, and a target of 0 gives just 0.
  const int step = std::max(target / 25, 1);
  std::vector<uint8_t> values;
  for (int a = step; a < target - step; a += step) values.push_back(static_cast<uint8_t>(a));
  values.push_back(target);
  return values;
}

std::vector<uint8_t> FadeOutSteps(uint8_t alpha) {
  const int step = std::max(alpha / 25, 1);
  std::vector<uint8_t> values;
  // From 255 this yields 245 down to 15, and the closing 1 follows. The counter is an int, so it
  // can drop below zero without wrapping round; an alpha of 1 or 2 skips the loop and gives only
  // the 1.
  for (int a = alpha - step; a > step; a -= step) values.push_back(static_cast<uint8_t>(a));
  values.push_back(1);
  return values;
}

}  // namespace XForms
