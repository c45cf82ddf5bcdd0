/*
 * Paints and sizes simple controls on a canvas, and scrolls the children of a container. Setters
 * store a value and then ask for a repaint, a new layout or a widget update; painting reads the
 * stored values later. The label measures and draws through the same DoDrawText, so that its size
 * and its picture agree. In the scroll box, bar widgets, wheel and code all end in ScrollTo, and
 * updating_bars_ keeps the box's own updates from coming back as scroll requests. The progress bar
 * pushes its values into a Qt widget, which paints through the style hook when there is one.
 */
#include "platform/ext_controls.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "platform/controls_qt.h"
#include "platform/draw_text.h"
#include "platform/graphics_qt.h"
#include "platform/screen.h"
#include "platform/themes.h"

namespace plat {

namespace {

// The two colours of a bevel cut: top-left, bottom-right.
void CutColors(TBevelCut cut, TColor& top_left, TColor& bottom_right) {
  // Raised and bvSpace share the light top-left edge. Callers leave out bvNone before they ask for
  // colours.
  top_left = cut == TBevelCut::bvLowered ? clBtnShadow : clBtnHighlight;
  bottom_right = cut == TBevelCut::bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

// --- Label

void TCustomLabel::RegisterHandlers() {
  OnMessage<&TCustomLabel::CMTextChanged, TCustomLabel>(CM_TEXTCHANGED);
  OnMessage<&TCustomLabel::CMFontChanged, TCustomLabel>(CM_FONTCHANGED);
  OnMessage<&TCustomLabel::CMDialogChar, TCustomLabel>(CM_DIALOGCHAR);
}

void TCustomLabel::CMDialogChar(TMessage& m) {
  // The character counts as handled only when the focus control can take the focus; otherwise
  // Result stays as it came, so that another control may still claim the accelerator.
  if (focus_control_ && Enabled() && show_accel_char_ &&
      IsAccel(static_cast<char16_t>(m.WParam), Caption()) && focus_control_->CanFocus()) {
    focus_control_->SetFocus();
    m.Result = 1;
  }
}

void TCustomLabel::Construct() {
  // The static initialiser registers the message handlers once, with the first label constructed,
  // however many labels follow.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TGraphicControl::Construct();
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  // A repaint is enough: alignment shifts the lines within the bounds but does not change the
  // measured size.
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout l) {
  if (l == layout_) return;
  layout_ = l;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (v == word_wrap_) return;
  word_wrap_ = v;
  // Wrapping changes the measured height, so the bounds follow before the repaint.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  if (QWidget* w = WidgetOrNull()) w->setAttribute(Qt::WA_TranslucentBackground, v);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (v == show_accel_char_) return;
  show_accel_char_ = v;
  // Whether "&" is a prefix or a drawn character changes the text's width, hence the new
  // measurement.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
  // The free notification belongs to the control pointed at: it is withdrawn from the old one
  // before the pointer moves on, and asked of the new one so that Notification can clear the
  // pointer when that control goes.
  if (focus_control_) focus_control_->RemoveFreeNotification(this);
  focus_control_ = control;
  if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // Without this the label would keep a dangling pointer, and its accelerator would use a
  // destroyed control.
  if (operation == TOperation::opRemove && component == focus_control_) focus_control_ = nullptr;
}

// Left alignment and the top layout have no flag here: left is what DrawText does by default, and
// Paint handles the layout by moving the rectangle.
unsigned TCustomLabel::DrawTextFlags() const {
  unsigned flags = DT_EXPANDTABS;
  if (word_wrap_) flags |= DT_WORDBREAK;
  if (!show_accel_char_) flags |= DT_NOPREFIX;
  if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
  if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
  return flags;
}

void TCustomLabel::DoDrawText(TCanvas& canvas, TRect& rect, unsigned flags) {
  std::string text = GetLabelText();
  // An empty line still has a height when measured.
  if ((flags & DT_CALCRECT) && (text.empty() || (show_accel_char_ && text == "&"))) text += " ";
  canvas.Font.Assign(&Font());
  canvas.Brush.Style = TBrushStyle::bsClear;
  // The grey of a disabled label matters only for drawing; measuring skips it. A disabled parent
  // greys the label too.
  if (!EnabledWithParents() && !(flags & DT_CALCRECT)) canvas.Font.SetColor(clBtnShadow);
  DrawText(canvas, text, rect, flags);
}

void TCustomLabel::Paint() {
  TCanvas& canvas = Canvas();
  if (!transparent_) {
    canvas.Brush.Color = Color();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(ClientRect());
  }
  TRect rect = ClientRect();
  const unsigned flags = DrawTextFlags();
  if (layout_ != TTextLayout::tlTop) {
    // Measured in a copy, because DT_CALCRECT overwrites the rectangle. With a client height of 40
    // and text 17 high the offset is 23: bottom layout starts at 23, centre at 11.
    TRect calc = rect;
    DoDrawText(canvas, calc, flags | DT_CALCRECT);
    const int offset = rect.Height() - calc.Height();
    rect.Top += layout_ == TTextLayout::tlBottom ? offset : offset / 2;
  }
  DoDrawText(canvas, rect, flags);
}

// Fits the bounds to the text when AutoSize is on. While loading it does nothing, since the
// properties it measures by may not all be set yet.
void TCustomLabel::AdjustBounds() {
  if (!AutoSize() || HasState(csLoading)) return;
  // A canvas of its own, made at first need, lets the label measure outside of painting.
  if (!measure_) measure_ = MakeOwned<TCanvas>();
  TRect rect = ClientRect();
  // Without wrapping the width is practically unlimited, so that lines break only where the text
  // itself breaks. With wrapping the present client width is the limit.
  if (!word_wrap_) rect.Right = rect.Left + 0x7FFF;
  DoDrawText(*measure_, rect, DrawTextFlags() | DT_CALCRECT);
  int left = Left();
  const int width = rect.Width();
  // Right-aligned text keeps its right edge, centred its middle.
  if (alignment_ == TAlignment::taRightJustify) left += Width() - width;
  // A label at left 10 and 65 wide whose text now takes 45 moves to 30 when right-aligned, keeping
  // its right edge at 75, and to 20 when centred.
  if (alignment_ == TAlignment::taCenter) left += (Width() - width) / 2;
  SetControlState(csCreating, true);
  // A wrapped label keeps its left and width and changes only in height: a width shrunk to the
  // text would become the wrapping limit of the next measurement.
  SetBounds(word_wrap_ ? Left() : left, Top(), word_wrap_ ? Width() : width, rect.Height());
  SetControlState(csCreating, false);
}

void TCustomLabel::CMTextChanged(TMessage&) {
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& m) {
  // The inherited handler comes first, so that the base class has dealt with the new font before
  // the text is measured with it.
  Inherited(TCustomLabel::StaticClass(), m);
  AdjustBounds();
}

// --- Panel

void TCustomPanel::Construct() {
  TCustomControl::Construct();
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
  bevel_outer_ = v;
  // Bevels and border set the inset of AdjustClientRect, so aligned children must be placed again;
  // the same holds for the three setters below.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
  bevel_inner_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
  bevel_width_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int v) {
  border_width_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment a) {
  // The caption takes no room from the children, so no realignment is needed.
  alignment_ = a;
  Invalidate();
}

void TCustomPanel::SetShowCaption(bool v) {
  show_caption_ = v;
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
  TCustomControl::AdjustClientRect(rect);
  // The inset equals what Paint draws around the middle: with a border of 3, a bevel width of 2
  // and both bevels on, children start 7 pixels in. bvSpace takes room like a visible bevel.
  int inset = border_width_;
  if (bevel_outer_ != TBevelCut::bvNone) inset += bevel_width_;
  if (bevel_inner_ != TBevelCut::bvNone) inset += bevel_width_;
  rect.Left += inset;
  rect.Top += inset;
  rect.Right -= inset;
  rect.Bottom -= inset;
}

// Works from the outside in: outer bevel, border, inner bevel, face, caption. This order must
// match the inset in AdjustClientRect, or children would cover the bevels.
void TCustomPanel::Paint() {
  TCanvas& canvas = Canvas();
  TRect rect = ClientRect();
  TColor tl, br;
  if (bevel_outer_ != TBevelCut::bvNone) {
    CutColors(bevel_outer_, tl, br);
    Frame3D(canvas, rect, tl, br, bevel_width_);
  }
  canvas.Brush.Color = Color();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FrameRect(rect);
  // The outermost ring is drawn above, so the loop starts at 1: a border of 3 gives rings at 0, 1
  // and 2. With no border the face or the inner bevel covers that first ring.
  for (int i = 1; i < border_width_; ++i) {
    TRect inner = Rect(rect.Left + i, rect.Top + i, rect.Right - i, rect.Bottom - i);
    canvas.FrameRect(inner);
  }
  rect = Rect(rect.Left + border_width_, rect.Top + border_width_, rect.Right - border_width_,
              rect.Bottom - border_width_);
  if (bevel_inner_ != TBevelCut::bvNone) {
    CutColors(bevel_inner_, tl, br);
    Frame3D(canvas, rect, tl, br, bevel_width_);
  }
  canvas.FillRect(rect);
  if (show_caption_ && !Caption().empty()) {
    canvas.Font.Assign(&Font());
    if (!EnabledWithParents()) canvas.Font.SetColor(clBtnShadow);
    // A clear brush keeps the text from painting a box of its own over the face.
    canvas.Brush.Style = TBrushStyle::bsClear;
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
    if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
    DrawText(canvas, Caption(), rect, flags);
  }
}

// --- Bevel

void TBevel::Construct() {
  TGraphicControl::Construct();
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape s) {
  shape_ = s;
  Invalidate();
}

void TBevel::SetStyle(TBevelCut s) {
  style_ = s;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
  // A spacer and a bevel without style take up room but show nothing except the background.
  if (shape_ == TBevelShape::bsSpacer || style_ == TBevelCut::bvNone) return;
  TColor c1, c2;
  CutColors(style_, c1, c2);
  const int w = Width(), h = Height();
  auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
    canvas.Pen.Color = c;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  switch (shape_) {
    case TBevelShape::bsBox: {
      TRect r = ClientRect();
      Frame3D(canvas, r, c1, c2, 1);
      break;
    }
    // Two one-colour frames, offset by a pixel, make a groove or a ridge: at 50 by 50 the first
    // spans 0 to 49 and the second 1 to 50, the highlight lying beside the shadow.
    case TBevelShape::bsFrame: {
      TRect r = Rect(0, 0, w - 1, h - 1);
      Frame3D(canvas, r, c1, c1, 1);
      r = Rect(1, 1, w, h);
      Frame3D(canvas, r, c2, c2, 1);
      break;
    }
    case TBevelShape::bsTopLine:
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    // The pair of lines lies wholly inside the control: at a height of 50 they are at 48 and 49.
    case TBevelShape::bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case TBevelShape::bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case TBevelShape::bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    default: break;
  }
}

// --- Speed button

void TSpeedButton::RegisterHandlers() {
  OnMessage<&TSpeedButton::CMMouseEnter2, TSpeedButton>(CM_MOUSEENTER);
  OnMessage<&TSpeedButton::CMMouseLeave2, TSpeedButton>(CM_MOUSELEAVE);
}

void TSpeedButton::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  glyph_ = MakeOwned<TBitmap>();
  TGraphicControl::Construct();
  SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetDown(bool v) {
  // A button outside any group cannot stay down.
  if (group_index_ == 0) v = false;
  if (v == down_) return;
  // A group that must keep one button down refuses to release it here; it comes up when another
  // button of the group goes down.
  if (down_ && !v && !allow_all_up_) return;
  down_ = v;
  if (v && Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other && other != this && other->group_index_ == group_index_ && other->down_) {
        // The field is set directly, because SetDown(false) would refuse when the sibling's
        // AllowAllUp is off.
        other->down_ = false;
        other->Invalidate();
      }
    }
  Invalidate();
}

void TSpeedButton::SetFlat(bool v) {
  flat_ = v;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout l) {
  layout_ = l;
  Invalidate();
}

void TSpeedButton::Click() {
  // With AllowAllUp a click toggles the button; otherwise it can only press it. The state changes
  // before the inherited Click, so that whatever that runs sees the new one.
  if (group_index_ != 0) SetDown(allow_all_up_ ? !down_ : true);
  TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && Enabled()) {
    pressed_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  pressed_ = false;
  Invalidate();
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::CMMouseEnter2(TMessage& m) {
  hot_ = true;
  Invalidate();
  Inherited(TSpeedButton::StaticClass(), m);
}

void TSpeedButton::CMMouseLeave2(TMessage& m) {
  hot_ = false;
  Invalidate();
  Inherited(TSpeedButton::StaticClass(), m);
}

void TSpeedButton::Paint() {
  TCanvas& canvas = Canvas();
  TRect r = ClientRect();
  canvas.Brush.Color = Color();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(r);
  // A held mouse button and a group's down state look alike. A flat button has an edge only when
  // sunk or under the mouse.
  const bool sunk = down_ || pressed_;
  if (!flat_ || hot_ || sunk)
    Frame3D(canvas, r, sunk ? clBtnShadow : clBtnHighlight, sunk ? clBtnHighlight : clBtnShadow, 1);
  int gx = 0, gy = 0;
  const int gw = glyph_->Empty() ? 0 : glyph_->Width(), gh = glyph_->Empty() ? 0 : glyph_->Height();
  // The text gets what the glyph leaves. With r.Left at 1 and a glyph 16 wide on the left, the
  // glyph starts at 5 and the text area at 25.
  TRect text = r;
  if (gw > 0) {
    switch (layout_) {
      case TButtonLayout::blGlyphLeft:
        gx = r.Left + 4;
        gy = (Height() - gh) / 2;
        text.Left = gx + gw + 4;
        break;
      case TButtonLayout::blGlyphRight:
        gx = r.Right - 4 - gw;
        gy = (Height() - gh) / 2;
        text.Right = gx - 4;
        break;
      case TButtonLayout::blGlyphTop:
        gx = (Width() - gw) / 2;
        gy = r.Top + 2;
        text.Top = gy + gh;
        break;
      case TButtonLayout::blGlyphBottom:
        gx = (Width() - gw) / 2;
        gy = r.Bottom - 2 - gh;
        text.Bottom = gy;
        break;
    }
    // Without a caption the layout no longer matters: a 16 by 16 glyph in a 23 by 22 button goes
    // to 3, 3.
    if (Caption().empty()) {
      gx = (Width() - gw) / 2;
      gy = (Height() - gh) / 2;
    }
    canvas.Draw(gx + (sunk ? 1 : 0), gy + (sunk ? 1 : 0), *glyph_);
  }
  if (!Caption().empty()) {
    canvas.Font.Assign(&Font());
    if (!EnabledWithParents()) canvas.Font.SetColor(clBtnShadow);
    canvas.Brush.Style = TBrushStyle::bsClear;
    DrawText(canvas, Caption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

// --- Scroll box

namespace {

constexpr int kWheelDelta = 120;
constexpr int kLinesPerNotch = 3;

// Finds a bar by the object name CreateWidget gave it. Looking at direct children only keeps it
// from picking up a bar of a scroll box nested inside.
QScrollBar* BarWidget(QWidget* box, bool vertical) {
  return box ? box->findChild<QScrollBar*>(vertical ? "vert" : "horz", Qt::FindDirectChildrenOnly)
             : nullptr;
}

}  // namespace

// ScrollTo takes both axes, so the other one is passed as it stands. The value needs no check
// here, since ScrollTo clamps it.
void TControlScrollBar::SetPosition(int value) {
  if (vertical_)
    box_.ScrollTo(box_.horz_.position_, value);
  else
    box_.ScrollTo(value, box_.vert_.position_);
}

void TScrollBox::Construct() {
  TWinControl::Construct();
  SetBounds(0, 0, 185, 41);
  SetTabStop(false);
}

QWidget* TScrollBox::CreateWidget(QWidget* parent) {
  auto* widget = new detail::TPaintWidget(parent);
  for (bool vertical : {true, false}) {
    auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, widget);
    bar->setObjectName(vertical ? "vert" : "horz");
    bar->hide();
    QObject::connect(bar, &QScrollBar::valueChanged, widget, [this, vertical](int value) {
      // SyncBarWidgets sets ranges and values itself, which also emits valueChanged; only changes
      // made outside such an update may scroll.
      if (updating_bars_) return;
      (vertical ? vert_ : horz_).SetPosition(value);
    });
  }
  return widget;
}

void TScrollBox::CreateHandle() {
  TWinControl::CreateHandle();
  // Until now there were no widgets to adjust, though positions and ranges may already have
  // changed.
  SyncBarWidgets();
}

TRect TScrollBox::ClientRect() const {
  const int sb_w = vert_.shown_ ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int sb_h = horz_.shown_ ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  return Rect(0, 0, std::max(0, Width() - sb_w), std::max(0, Height() - sb_h));
}

// Children stand at scrolled coordinates, so the position is added back: a child laid out at 200,
// 50 wide, stands at 170 after scrolling by 30, and 170 + 50 + 30 gives 250 again. Hidden children
// do not count.
TRect TScrollBox::ContentBounds() const {
  TRect r;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (!c->Visible()) continue;
    const TAlign a = c->Align();
    if (a == TAlign::alNone || a == TAlign::alLeft)
      r.Right = std::max(r.Right, c->Left() + c->Width() + horz_.position_);
    if (a == TAlign::alNone || a == TAlign::alTop)
      r.Bottom = std::max(r.Bottom, c->Top() + c->Height() + vert_.position_);
  }
  return r;
}

void TScrollBox::AdjustClientRect(TRect& rect) {
  TWinControl::AdjustClientRect(rect);
  // Moves the rectangle without resizing it: scrolled by 30, aligned children start at -30.
  rect.Left -= horz_.position_;
  rect.Right -= horz_.position_;
  rect.Top -= vert_.position_;
  rect.Bottom -= vert_.position_;
}

void TScrollBox::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  // The extent is known only once the children have been placed.
  UpdateScrollBars();
}

void TScrollBox::ControlBoundsChanged(TControl*) {
  // During an alignment the children move one by one; AlignControls updates the bars once at its
  // end.
  if (!(ControlState() & csAligning)) UpdateScrollBars();
}

void TScrollBox::UpdateScrollBars() {
  if (updating_bars_ || HasState(csDestroying)) return;
  updating_bars_ = true;
  const TRect content = ContentBounds();
  horz_.range_ = content.Right;
  vert_.range_ = content.Bottom;
  // The bars take room from each other: one may need the other.
  TRect full = Rect(0, 0, Width(), Height());
  TWinControl::AdjustClientRect(full);
  const int sb_w = GetSystemMetrics(SM_CXVSCROLL), sb_h = GetSystemMetrics(SM_CYHSCROLL);
  // In a 100 by 100 area with bars of 17, content of 120 by 90 needs the horizontal bar; that
  // leaves 83 in height, less than 90, so the vertical one comes too.
  bool v = content.Bottom > full.Height();
  bool h = content.Right > full.Width() - (v ? sb_w : 0);
  if (h && !v) v = content.Bottom > full.Height() - sb_h;
  const bool changed = v != vert_.shown_ || h != horz_.shown_;
  vert_.shown_ = v;
  horz_.shown_ = h;
  // Cleared before ScrollTo, which otherwise would not bring the bar widgets up to date. The shown
  // flags must be set by then, as ClientRect reads them for the clamping.
  updating_bars_ = false;
  ScrollTo(horz_.position_, vert_.position_);  // held within the new reach
  // Needed besides ScrollTo, which returns early when the position stays, while range or
  // visibility may have changed.
  SyncBarWidgets();
  if (!changed) return;
  // The aligned children follow the new client area, and the box hears of
  // its new client size as the original platform tells it: by WM_SIZE. A
  // content whose height follows its width could swing the bars to and fro:
  // the nested changes are bounded.
  Realign();
  if (size_notices_ >= 2) return;
  ++size_notices_;
  const TRect client = ClientRect();
  Perform(WM_SIZE, SIZE_RESTORED, detail::MakeLParam(client.Width(), client.Height()));
  --size_notices_;
}

void TScrollBox::SyncBarWidgets() {
  QWidget* widget = WidgetOrNull();
  if (!widget) return;
  updating_bars_ = true;
  const TRect client = ClientRect();
  for (TControlScrollBar* b : {&vert_, &horz_}) {
    QScrollBar* bar = BarWidget(widget, b->vertical_);
    if (!bar) continue;
    const int page = b->vertical_ ? client.Height() : client.Width();
    // The range is set before the value, because Qt clamps the value to it. Content of 300 in a
    // client of 100 gives 0 to 200, the furthest scroll position.
    bar->setRange(0, std::max(0, b->range_ - page));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(b->increment_);
    bar->setValue(b->position_);
    if (b->vertical_)
      bar->setGeometry(client.Right, 0, Width() - client.Right, client.Bottom);
    else
      bar->setGeometry(0, client.Bottom, client.Right, Height() - client.Bottom);
    bar->setVisible(b->shown_);
    // Keeps the bar above child widgets created after it.
    bar->raise();
  }
  updating_bars_ = false;
}

// Holds the target within the content, then moves the children by the difference. If the content
// shrinks from 300 to 200 in a client of 150, a position of 120 becomes 50.
void TScrollBox::ScrollTo(int h, int v) {
  const TRect content = ContentBounds();
  const TRect client = ClientRect();
  h = std::clamp(h, 0, std::max(0, content.Right - client.Width()));
  v = std::clamp(v, 0, std::max(0, content.Bottom - client.Height()));
  const int dx = h - horz_.position_;
  const int dy = v - vert_.position_;
  if (dx == 0 && dy == 0) return;
  horz_.position_ = h;
  vert_.position_ = v;
  const bool was_updating = updating_bars_;
  // Keeps ControlBoundsChanged from measuring while some children have moved and others have not.
  // The old value is restored rather than cleared, since a caller may be updating already.
  updating_bars_ = true;
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Hidden children move as well, so that they are in place when shown. Aligned ones wait for
    // Realign, which puts them in the shifted rectangle.
    if (c->Align() == TAlign::alNone)
      c->SetBounds(c->Left() - dx, c->Top() - dy, c->Width(), c->Height());
  }
  updating_bars_ = was_updating;
  // Laid out again after every scroll, as the original platform does: the
  // aligned children move with the client area, and a scroll box's
  // descendants hear of it through AdjustClientRect.
  EnableAlign();
  Realign();
  if (!updating_bars_) SyncBarWidgets();
}

void TScrollBox::ScrollBy(int dx, int dy) { ScrollTo(horz_.position_ + dx, vert_.position_ + dy); }

// Scrolls just far enough to show a direct child; others are ignored. In a client 100 wide, a
// child at 80 and 50 wide scrolls by 30. One 150 wide scrolls by 80, not 130, so that its near
// edge stays in sight.
void TScrollBox::ScrollInView(TControl* control) {
  if (!control || control->Parent() != this) return;
  const TRect client = ClientRect();
  int dx = 0, dy = 0;
  if (control->Left() < 0)
    dx = control->Left();
  else if (control->Left() + control->Width() > client.Width())
    dx = std::min(control->Left(), control->Left() + control->Width() - client.Width());
  if (control->Top() < 0)
    dy = control->Top();
  else if (control->Top() + control->Height() > client.Height())
    dy = std::min(control->Top(), control->Top() + control->Height() - client.Height());
  ScrollBy(dx, dy);
}

void TScrollBox::WndProc(TMessage& message) {
  if (message.Msg == WM_MOUSEWHEEL || message.Msg == WM_MOUSEHWHEEL) {
    // The high word is signed: the cast turns a turn towards the user into a negative number.
    const int delta = static_cast<int16_t>((message.WParam >> 16) & 0xFFFF);
    const bool sideways =
        message.Msg == WM_MOUSEHWHEEL || (message.WParam & ssShift) != 0 || !vert_.shown_;
    TControlScrollBar& bar = sideways ? horz_ : vert_;
    // A box with nothing to scroll in this direction leaves the wheel to the inherited handling.
    if (!bar.shown_ || delta == 0) return TWinControl::WndProc(message);
    // A notch back (positive) shows what lies above.
    const int step = -delta * kLinesPerNotch * bar.increment_ / kWheelDelta;
    // With the default increment of 8, a notch of 120 gives a step of -24, upwards. The horizontal
    // wheel counts the other way, positive to the right, hence the reversed sign.
    bar.SetPosition(bar.position_ + (message.Msg == WM_MOUSEHWHEEL ? -step : step));
    message.Result = 1;
    return;
  }
  TWinControl::WndProc(message);
}

// --- Image

void TImage::Construct() {
  picture_ = MakeOwned<TPicture>();
  TGraphicControl::Construct();
  SetBounds(0, 0, 105, 105);
}

void TImage::SetStretch(bool v) {
  stretch_ = v;
  Invalidate();
}

void TImage::SetCenter(bool v) {
  center_ = v;
  Invalidate();
}

void TImage::SetProportional(bool v) {
  proportional_ = v;
  Invalidate();
}

void TImage::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

void TImage::PictureChanged() {
  // Resizes first, so that the repaint covers the new bounds.
  AdjustSize();
  Invalidate();
}

bool TImage::CanAutoSize(int& new_width, int& new_height) {
  // An empty picture gives no size, and the control keeps the one it has.
  if (picture_->Width() <= 0 || picture_->Height() <= 0) return false;
  new_width = picture_->Width();
  new_height = picture_->Height();
  return true;
}

TRect TImage::DestRect() const {
  int w = picture_->Width(), h = picture_->Height();
  const int cw = Width(), ch = Height();
  if (w <= 0 || h <= 0) return Rect(0, 0, 0, 0);
  // Proportional alone only shrinks a picture that is too large; together with Stretch it enlarges
  // a small one as well. With neither, the picture keeps its own size.
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_) {
      // The larger side fits; the other keeps the picture's proportion.
      if (static_cast<int64_t>(w) * ch > static_cast<int64_t>(h) * cw) {
        // A 200 by 100 picture in a 105 by 105 control is limited by its width: it becomes 105 by
        // 52, and Center then puts it at y 26. The products are 64-bit so that large pictures do
        // not overflow.
        h = static_cast<int>(static_cast<int64_t>(h) * cw / w);
        w = cw;
      } else {
        w = static_cast<int>(static_cast<int64_t>(w) * ch / h);
        h = ch;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  int x = 0, y = 0;
  if (center_) {
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return Bounds(x, y, w, h);
}

void TImage::Paint() {
  TCanvas& canvas = Canvas();
  if (!transparent_) {
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
  }
  if (TGraphic* g = picture_->Graphic()) canvas.StretchDraw(DestRect(), *g);
}

// --- Progress bar

void TProgressBar::Construct() {
  TWinControl::Construct();
  SetBounds(0, 0, 150, 17);
}

void TProgressBar::SetRange(int min, int max) {
  // Setting a minimum of 150 on a bar of 0 to 100 makes both ends 150. The clamp below needs this
  // order of the limits.
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  position_ = std::clamp(position_, min_, max_);
  UpdateWidget();
}

void TProgressBar::SetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  UpdateWidget();
}

void TProgressBar::StepIt() { StepBy(step_); }

void TProgressBar::StepBy(int delta) {
  // Past the end the bar starts again, as the system's does.
  int v = position_ + delta;
  // From 95 in 0 to 100, a step of 10 gives 105 and wraps to 5, while landing on 100 exactly stays
  // there. The divisor is at least 1 for an empty range. Steps below the minimum are held by
  // SetPosition.
  if (v > max_) v = min_ + (v - max_) % std::max(1, max_ - min_);
  SetPosition(v);
}

void TProgressBar::SetStyle(TProgressBarStyle style) {
  if (style == style_) return;
  style_ = style;
  UpdateWidget();
  // Sent through the message path, so that the style hook hears of the marquee too.
  Perform(PBM_SETMARQUEE, style == TProgressBarStyle::pbstMarquee ? 1 : 0);
}

namespace {
// The toolkit's bar, unless the bar's hook paints it.
class TProgressWidget : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent* event) override {
    auto* bar = dynamic_cast<TProgressBar*>(FindControl(this));
    // The hook is looked up at each paint, so the widget falls back to Qt's drawing once the hook
    // is gone.
    if (!bar || !bar->StyleHook()) return QProgressBar::paintEvent(event);
    QPainter painter(this);
    bar->PaintHooked(painter);
  }
};
}  // namespace

QWidget* TProgressBar::CreateWidget(QWidget* parent) {
  auto* bar = new TProgressWidget(parent);
  bar->setTextVisible(false);
  return bar;
}

void TProgressBar::InitWidget() {
  TWinControl::InitWidget();
  // A hook that exists already is kept when the widget is initialised again.
  if (!hook_) hook_.reset(TStyleManager::CreateStyleHook(*this));
  UpdateWidget();
}

void TProgressBar::BeforeDestruction() {
  // The hook was made for this bar, so it goes first, while the bar is still whole; later messages
  // then pass it by.
  hook_.reset();
  TWinControl::BeforeDestruction();
}

void TProgressBar::WndProc(TMessage& message) {
  if (hook_ && hook_->HandleMessage(message)) return;
  TWinControl::WndProc(message);
}

// Needs a hook, which the widget checks before calling.
void TProgressBar::PaintHooked(QPainter& painter) {
  TCanvas& canvas = PaintCanvas();
  detail::TCanvasBinding binding(canvas, painter, Rect(0, 0, Width(), Height()));
  try {
    hook_->PaintControl(canvas);
  } catch (...) {
    // An exception must not travel up through Qt's event handling, so it ends here.
    HandleControlException(std::current_exception());
  }
}

// Copies the state to the widget. Without a widget it does nothing, and InitWidget calls it again
// once there is one. A hooked marquee keeps its real range, since the hook does the drawing.
void TProgressBar::UpdateWidget() {
  auto* bar = qobject_cast<QProgressBar*>(WidgetOrNull());
  if (!bar) return;
  if (style_ == TProgressBarStyle::pbstMarquee && !hook_) {
    bar->setRange(0, 0);  // the toolkit's busy indicator
  } else {
    bar->setRange(min_, max_);
    bar->setValue(position_);
  }
  bar->update();
}

}  // namespace plat
