/*
 * Gives controls their state, message dispatch and painting, with a Qt widget attached when there
 * is one. Setters typically store a field, then Perform a message; WndProc hands it to Dispatch,
 * which looks for a handler from the object's class upwards and falls back on DefaultHandler. The
 * fields hold the truth: they can be set before a widget exists, and InitWidget copies them over
 * once EnsureWidget has made it. Geometry funnels through SetBounds, which stores it, moves the
 * widget, sends the messages and asks the parent to realign. Construct must run before messages
 * are dispatched, since it registers the handlers.
 */
#include "platform/control.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/controls_qt.h"
#include "platform/graphics_qt.h"
#include "platform/screen.h"
#include "platform/win_control.h"

namespace plat {

namespace {

// Guards the handler table during registration and lookup. It is released before a handler runs,
// so handlers can Perform further messages without locking it twice.
std::mutex handler_mutex;
std::unordered_map<const TClass*, std::unordered_map<UINT, TMessageHandlerFn>>& Handlers() {
  // Never deleted, so the table outlives static objects whose destructors may still send messages.
  static auto* table =
      new std::unordered_map<const TClass*, std::unordered_map<UINT, TMessageHandlerFn>>;
  return *table;
}

// The nearest class wins. A class that has handlers, but none for this message, passes the search
// on to its parent. A null cls gives no handler, and found is written only on success.
TMessageHandlerFn FindHandler(const TClass* cls, UINT msg, const TClass** found) {
  std::lock_guard hold(handler_mutex);
  auto& table = Handlers();
  for (; cls; cls = cls->ClassParent()) {
    auto it = table.find(cls);
    if (it == table.end()) continue;
    auto h = it->second.find(msg);
    if (h != it->second.end()) {
      *found = cls;
      return h->second;
    }
  }
  return nullptr;
}

std::function<void(std::exception_ptr)>& ExceptionHook() {
  static std::function<void(std::exception_ptr)> hook;
  return hook;
}

}  // namespace

void RegisterMessageHandler(const TClass& cls, UINT msg, TMessageHandlerFn handler) {
  std::lock_guard hold(handler_mutex);
  // Registering again for the same class and message replaces the earlier handler.
  Handlers()[&cls][msg] = handler;
}

// An installed hook takes over entirely; otherwise the error is printed to stderr and goes no
// further. The pointer must hold an exception, as rethrowing a null one is undefined.
void HandleControlException(std::exception_ptr error) {
  if (ExceptionHook()) {
    ExceptionHook()(error);
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Unhandled exception: %s\n", e.what());
  } catch (...) {
    std::fputs("Unhandled exception\n", stderr);
  }
}

namespace detail {
void SetControlExceptionHook(std::function<void(std::exception_ptr)> hook) {
  ExceptionHook() = std::move(hook);
}
}  // namespace detail

// Draws what lies behind a child into the child's own canvas: the parent's background first, then
// the windowless siblings that overlap it, in list order.
void PaintParentBehind(TControl& child, TCanvas& canvas) {
  TWinControl* parent = child.Parent();
  if (!parent) return;
  detail::WithPainter(canvas, [&](QPainter& painter) {
    // Puts the parent's origin where it belongs relative to the child: with the child at (30, 20),
    // the parent's pixel (30, 20) lands on the child's (0, 0).
    painter.translate(-child.Left(), -child.Top());
    Owned<TCanvas> behind = MakeOwned<TCanvas>();
    {
      // Bound in an inner scope, so the temporary canvas lets go of the painter before the
      // siblings use it.
      detail::TCanvasBinding binding(*behind, painter,
                                     Rect(0, 0, parent->Width(), parent->Height()));
      behind->Font.Assign(&parent->Font());
      behind->Brush.Color = parent->Color();
      parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(behind.get()));
    }
    const TRect area = child.BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (c == &child || c->Is<TWinControl>() || !c->Visible()) continue;
      const TRect b = c->BoundsRect();
      // Both rectangles are in the parent's coordinates. Touching edges do not overlap: a sibling
      // ending at 30 is skipped when the child starts at 30.
      if (b.Right <= area.Left || b.Left >= area.Right || b.Bottom <= area.Top ||
          b.Top >= area.Bottom)
        continue;
      // Without the save and restore, the offsets of successive siblings would add up.
      painter.save();
      painter.translate(c->Left(), c->Top());
      detail::Deliver(c, WM_PAINT, 0, reinterpret_cast<LPARAM>(&painter));
      painter.restore();
    }
  });
}

// --- TControl

void TControl::RegisterHandlers() {
  OnMessage<&TControl::WMSize, TControl>(WM_SIZE);
  OnMessage<&TControl::CMEnabledChanged, TControl>(CM_ENABLEDCHANGED);
  OnMessage<&TControl::CMTextChanged, TControl>(CM_TEXTCHANGED);
  OnMessage<&TControl::CMFontChanged, TControl>(CM_FONTCHANGED);
  OnMessage<&TControl::CMColorChanged, TControl>(CM_COLORCHANGED);
  OnMessage<&TControl::CMParentFontChanged, TControl>(CM_PARENTFONTCHANGED);
  OnMessage<&TControl::CMParentColorChanged, TControl>(CM_PARENTCOLORCHANGED);
  OnMessage<&TControl::CMMouseEnter, TControl>(CM_MOUSEENTER);
  OnMessage<&TControl::CMMouseLeave, TControl>(CM_MOUSELEAVE);
  OnMessage<&TControl::WMContextMenu, TControl>(WM_CONTEXTMENU);
  // One handler serves these mouse messages and tells them apart by Msg.
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                 WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEMOVE})
    OnMessage<&TControl::MouseMessage, TControl>(m);
}

TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
  if (widget_) {
    detail::DeleteWidget(widget_);
    widget_ = nullptr;
  }
}

void TControl::Construct() {
  // The static runs the registration once for the process, at the first control constructed, and
  // covers TWinControl's handlers as well.
  static const bool registered = (RegisterHandlers(), TWinControl::RegisterHandlers(), true);
  (void)registered;
  // Fonts and measures need the toolkit's application, windows or not.
  detail::EnsureGui();
  TComponent::Construct();
  font_.SetPixelsPerInch(ScreenPixelsPerInchY());
  // Hooked up after the resolution is set, so that this setup cannot reach FontChanged, which
  // would clear parent_font_.
  font_.OnChange = TNotifyEvent::Of<&TControl::FontChanged>(this);
}

// Listeners and owner are told first, then the parent lets go, and the widget goes last. After
// this the destructor finds nothing left to do for a windowless control.
void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  if (parent_) parent_->RemoveControl(this);
  // A windowed control's window goes after its children's (its own override).
  if (!Is<TWinControl>()) DestroyWidget();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == popup_menu_) popup_menu_ = nullptr;
}

// Null takes the control out of its parent. parent_ is not written here; leaving and joining go
// through RemoveControl and InsertControl.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

// The size is settled before anything is stored: automatic measuring comes first, then the
// constraints, which therefore have the last word. Unchanged bounds return early, which also stops
// layout calls from going round in circles.
void TControl::SetBounds(int left, int top, int width, int height) {
  if (auto_size_ && !(control_state_ & csCreating)) {
    int w = width, h = height;
    if (CanAutoSize(w, h)) {
      width = w;
      height = h;
    }
  }
  ConstrainedResize(width, height);
  const bool moved = left != left_ || top != top_;
  const bool sized = width != width_ || height != height_;
  if (!moved && !sized) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // While csAligning is set, the new bounds neither become the anchor baseline nor trigger another
  // Realign of the parent.
  if (!(control_state_ & csAligning)) UpdateAnchorRules();
  if (widget_) detail::ApplyGeometry(widget_, widget_->isWindow() ? BoundsRect() : WidgetBounds());
  // Sent after the fields and the widget are updated, so handlers read the new bounds. The move
  // precedes the size.
  if (moved) Perform(WM_MOVE, 0, detail::MakeLParam(left, top));
  if (sized) Perform(WM_SIZE, SIZE_RESTORED, detail::MakeLParam(width, height));
  if (parent_ && !(control_state_ & csAligning) &&
      (align_ != TAlign::alNone || parent_->AutoSize()))
    parent_->Realign();
  if (parent_ && !(control_state_ & csAligning)) parent_->ControlBoundsChanged(this);
}

// Keeps the difference between outer and client size. With width 200 and a client width of 180,
// asking for 300 gives 200 - 180 + 300 = 320.
void TControl::SetClientSize(int width, int height) {
  const TRect c = ClientRect();
  SetBounds(left_, top_, width_ - c.Width() + width, height_ - c.Height() + height);
}

// Adds up positions along the parents: a control at (10, 5) in a parent whose origin is (100, 50)
// gets (110, 55).
TPoint TControl::ClientOrigin() const {
  if (!parent_) return TPoint{left_, top_};
  const TPoint p = parent_->ClientOrigin();
  return TPoint{p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  const TPoint o = ClientOrigin();
  return TPoint{p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint o = ClientOrigin();
  return TPoint{p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  // An aligned control gives up its custom anchors; returning to alNone later does not bring them
  // back.
  if (align_ != TAlign::alNone) anchors_ = kDefaultAnchors;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
  if (anchors == anchors_) return;
  anchors_ = anchors;
  // Takes the present bounds as the new baseline; otherwise growth of the parent from before the
  // change would be applied under the new anchors.
  UpdateAnchorRules();
  RequestAlign();
}

void TControl::SetConstraints(const TSizeConstraints& c) {
  if (c == constraints_) return;
  constraints_ = c;
  // Same bounds, but SetBounds now clamps them to the new limits; a size already within them
  // changes nothing.
  SetBounds(left_, top_, width_, height_);
}

void TControl::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  if (value) AdjustSize();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Called while visible_ still has its old value. The message and the realignment follow the
  // change, and the widget is shown or hidden last.
  VisibleChanging();
  visible_ = visible;
  Perform(CM_VISIBLECHANGED, visible);
  RequestAlign();
  if (auto* w = dynamic_cast<TWinControl*>(this))
    w->UpdateShowing();
  else
    UpdateWidgetShowing();
}

bool TControl::EnabledWithParents() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

// Needs a parent: a control without one is not showing here, whatever visible_ says.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetParentFont(bool value) {
  if (value == parent_font_) return;
  parent_font_ = value;
  // Turning it on fetches the parent's font at once; turning it off keeps the font as it is.
  if (value && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  // A colour of its own ends following the parent. CMParentColorChanged writes color_ directly to
  // avoid just that.
  color_ = color;
  parent_color_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  if (value == parent_color_) return;
  parent_color_ = value;
  if (value && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  Perform(CM_CURSORCHANGED);
}

// Asked up the parent chain at each call, so a change in the parent takes effect without a
// message. Font and colour, in contrast, are copied into the child.
bool TControl::ShowHint() const {
  if (parent_show_hint_ && parent_) return parent_->ShowHint();
  return show_hint_;
}

void TControl::SetShowHint(bool v) {
  show_hint_ = v;
  parent_show_hint_ = false;
}

TBiDiMode TControl::BiDiMode() const {
  if (parent_bidi_mode_ && parent_) return parent_->BiDiMode();
  return bidi_mode_;
}

void TControl::SetBiDiMode(TBiDiMode mode) {
  bidi_mode_ = mode;
  parent_bidi_mode_ = false;
  ApplyBiDiMode();
}

void TControl::SetParentBiDiMode(bool value) {
  if (value == parent_bidi_mode_) return;
  parent_bidi_mode_ = value;
  ApplyBiDiMode();
}

void TControl::ApplyBiDiMode() {
  if (!widget_) return;
  // Right-to-left reading alone keeps the layout.
  const TBiDiMode mode = BiDiMode();
  const bool mirrored = mode == TBiDiMode::bdRightToLeft || mode == TBiDiMode::bdRightToLeftNoAlign;
  // A mirrored mode is set outright, even when inherited. Otherwise a control that follows its
  // parent clears its own setting, so that Qt passes the parent widget's direction down.
  if (mirrored)
    widget_->setLayoutDirection(Qt::RightToLeft);
  else if (parent_bidi_mode_)
    widget_->unsetLayoutDirection();
  else
    widget_->setLayoutDirection(Qt::LeftToRight);
}

void TControl::SetHelpContext(int32_t v) {
  help_context_ = v;
  help_type_ = THelpType::htContext;
}

void TControl::SetHelpKeyword(const std::string& v) {
  help_keyword_ = v;
  help_type_ = THelpType::htKeyword;
}

// The free notification lets Notification clear popup_menu_ when the menu is freed first. The old
// menu's link is dropped before the new one is made.
void TControl::SetPopupMenu(TComponent* menu) {
  if (popup_menu_) popup_menu_->RemoveFreeNotification(this);
  popup_menu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TControl::FontChanged(TObject*) {
  // font_changing_ is set while the class changes the font itself. A change from outside counts as
  // a font of the control's own and ends following the parent.
  if (!font_changing_) parent_font_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::ScaleBy(int m, int d) {
  if (m == d || d == 0) return;
  ChangeScale(m, d);
}

void TControl::ChangeScale(int m, int d) {
  // A font taken from the parent is left out, as it arrives already scaled by way of
  // CM_PARENTFONTCHANGED.
  if (!parent_font_) {
    font_changing_ = true;
    font_.SetHeight(MulDiv(font_.Height(), m, d));
    font_changing_ = false;
  }
  TSizeConstraints c = constraints_;
  for (int* v : {&c.MinWidth, &c.MinHeight, &c.MaxWidth, &c.MaxHeight}) *v = MulDiv(*v, m, d);
  // Stored directly, because SetConstraints would clamp the old size to the new limits. A limit of
  // 0 stays 0, meaning none.
  constraints_ = c;
  const int x = MulDiv(left_, m, d);
  const int y = MulDiv(top_, m, d);
  // Scales the right edge and subtracts, so that neighbours still meet. At 4/3, left 2 and width 2
  // give x = 3 and a right edge of 5, so w = 2; scaling the width alone would give 3 and overlap a
  // neighbour that moved from 4 to 5.
  const int w = MulDiv(left_ + width_, m, d) - x;
  const int h = MulDiv(top_ + height_, m, d) - y;
  SetBounds(x, y, w, h);
}

// Runs the handler before returning; the answer is 0 unless something along the way sets Result.
LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage m{msg, wparam, lparam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

void TControl::Dispatch(TMessage& message) {
  const TClass* found = nullptr;
  // Starts at the object's actual class, so a derived class's handler hides the inherited one,
  // which it can reach through Inherited.
  if (TMessageHandlerFn fn = FindHandler(&ClassType(), message.Msg, &found))
    fn(this, message);
  else
    DefaultHandler(message);
}

void TControl::Inherited(const TClass& cls, TMessage& message) {
  const TClass* found = nullptr;
  // cls has to be the class whose handler is calling, not the object's own. Starting from the
  // object's class could find the same handler again and recurse without end.
  if (TMessageHandlerFn fn = FindHandler(cls.ClassParent(), message.Msg, &found))
    fn(this, message);
  else
    DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage& message) {
  // LParam carries a QPainter already moved to this control's origin, so drawing starts at (0, 0).
  if (message.Msg == WM_PAINT && message.LParam) {
    auto& painter = *reinterpret_cast<QPainter*>(message.LParam);
    // A control that does not paint itself gets a plain fill and no call to Paint.
    if (!self_painted_) {
      painter.fillRect(QRect(0, 0, width_, height_), detail::ToQColor(color_));
      return;
    }
    // Painted through the control's canvas, bound to the window's painter
    // for the length of the event.
    TCanvas& canvas = PaintCanvas();
    detail::TCanvasBinding binding(canvas, painter, Rect(0, 0, width_, height_));
    canvas.Font.Assign(&font_);
    canvas.Brush.Color = color_;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    // A windowed control erases its background through WM_ERASEBKGND (its
    // handler may leave or paint it otherwise); a windowless one is filled.
    if (Is<TWinControl>()) {
      Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas));
      // Set again because a WM_ERASEBKGND handler may have left the brush changed; Paint then
      // starts with the control's colour.
      canvas.Brush.Color = color_;
      canvas.Brush.Style = TBrushStyle::bsSolid;
    } else if (!(control_style_ & csParentBackground)) {
      canvas.FillRect(Rect(0, 0, width_, height_));
    }
    Paint();
    return;
  }
  if (message.Msg == WM_ERASEBKGND && message.WParam) {
    // A control that shows its parent's background leaves it under itself.
    if (control_style_ & csParentBackground) return;
    auto& canvas = *reinterpret_cast<TCanvas*>(message.WParam);
    canvas.Brush.Color = color_;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(Rect(0, 0, width_, height_));
    message.Result = 1;
  }
}

TCanvas& TControl::PaintCanvas() {
  // Created at first use and kept, so the same canvas serves later paint events.
  if (!canvas_) canvas_ = MakeOwned<TCanvas>();
  return *canvas_;
}

void TControl::Invalidate() {
  // Qt queues this and may merge several requests into one paint event; Update below repaints at
  // once.
  if (widget_) widget_->update();
}

void TControl::Update() {
  if (widget_) widget_->repaint();
}

void TControl::BringToFront() {
  if (parent_) {
    // The list order is the stacking order, with the last control in front. The search must
    // succeed: a control with parent_ set has to be in that parent's list, as erasing at end() is
    // undefined.
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
  }
  if (widget_) widget_->raise();
}

void TControl::SendToBack() {
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
  }
  if (widget_) widget_->lower();
}

bool TControl::HandleAllocated() const { return widget_ != nullptr; }

QWidget* TControl::EnsureWidget() {
  // Without a parent no widget is made here, and the answer is null unless one exists already.
  if (widget_ || !parent_) return widget_;
  parent_->EnsureWidget();  // a parent's new window makes ours too
  // A parent whose window was there before we came makes ours now.
  if (!widget_ && parent_->widget_) {
    widget_ = CreateWidget(parent_->widget_);
    // Attached first, then given its geometry, state and font, and shown last, so it does not
    // appear half set up.
    detail::AttachWidget(widget_, this);
    InitWidget();
    UpdateWidgetShowing();
  }
  return widget_;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

bool TControl::CanAutoSize(int&, int&) { return false; }

void TControl::AdjustSize() {
  // csCreating holds back measuring; a false answer from CanAutoSize leaves the size alone.
  if (!auto_size_ || (control_state_ & csCreating)) return;
  int w = width_, h = height_;
  if (!CanAutoSize(w, h)) return;
  SetControlState(csCreating, true);  // no second measure inside SetBounds
  SetBounds(left_, top_, w, h);
  SetControlState(csCreating, false);
}

// Records the bounds together with the parent's client size at that moment; AnchorToParent
// measures growth from this pair.
void TControl::UpdateAnchorRules() {
  if (!parent_) return;
  anchor_bounds_ = BoundsRect();
  anchor_parent_width_ = parent_->ClientWidth();
  anchor_parent_height_ = parent_->ClientHeight();
}

void TControl::AnchorToParent(int, int) {
  // Alignment takes precedence over anchors, and a negative width means that no baseline has been
  // recorded.
  if (!parent_ || align_ != TAlign::alNone || anchor_parent_width_ < 0) return;
  if (anchors_ == kDefaultAnchors) return;
  const int dx = parent_->ClientWidth() - anchor_parent_width_;
  const int dy = parent_->ClientHeight() - anchor_parent_height_;
  TRect r = anchor_bounds_;
  int left = r.Left, width = r.Width(), top = r.Top, height = r.Height();
  // If the parent's client width grew from 400 to 500, dx is 100: both anchors add 100 to the
  // width, the right one alone moves the control by 100, and neither moves it by 50. The vertical
  // rules match.
  if ((anchors_ & akLeft) && (anchors_ & akRight))
    width += dx;
  else if (anchors_ & akRight)
    left += dx;
  else if (!(anchors_ & akLeft))
    left += dx / 2;
  if ((anchors_ & akTop) && (anchors_ & akBottom))
    height += dy;
  else if (anchors_ & akBottom)
    top += dy;
  else if (!(anchors_ & akTop))
    top += dy / 2;
  SetBounds(left, top, width, height);
}

// The minimum is applied after the maximum and wins if they conflict: with maximum 50 and minimum
// 80, a width of 60 becomes 50, then 80. A limit of 0 or less is ignored.
void TControl::ConstrainedResize(int& width, int& height) {
  const auto& c = constraints_;
  if (c.MaxWidth > 0 && width > c.MaxWidth) width = c.MaxWidth;
  if (c.MinWidth > 0 && width < c.MinWidth) width = c.MinWidth;
  if (c.MaxHeight > 0 && height > c.MaxHeight) height = c.MaxHeight;
  if (c.MinHeight > 0 && height < c.MinHeight) height = c.MinHeight;
}

QWidget* TControl::CreateWidget(QWidget* parent) { return new detail::TPaintWidget(parent); }

TRect TControl::WidgetBounds() const {
  TRect r = BoundsRect();
  if (parent_) {
    // The widget's position counts from the parent widget's corner, the control's from the client
    // area: left 10 with an offset of 2 gives 12. The size stays the same.
    const TPoint o = parent_->ClientOffset();
    r = Bounds(r.Left + o.X, r.Top + o.Y, r.Width(), r.Height());
  }
  return r;
}

void TControl::InitWidget() {
  detail::ApplyGeometry(widget_, widget_->isWindow() ? BoundsRect() : WidgetBounds());
  widget_->setEnabled(enabled_);
  widget_->setFont(detail::ToQFont(font_));
  ApplyBiDiMode();
}

void TControl::DestroyWidget() {
  if (!widget_) return;
  QWidget* w = widget_;
  // Cleared before the deletion, so calls that arrive during it find no widget to touch.
  widget_ = nullptr;
  detail::DeleteWidget(w);
}

void TControl::RequestAlign() {
  if (parent_) parent_->Realign();
}

void TControl::UpdateWidgetShowing() {
  if (widget_) widget_->setVisible(visible_);
}

void TControl::WMSize(TMessage&) { Resize(); }

void TControl::CMEnabledChanged(TMessage&) {
  if (widget_) widget_->setEnabled(enabled_);
  Invalidate();
}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) {
  if (widget_) widget_->setFont(detail::ToQFont(font_));
  if (auto* win = dynamic_cast<TWinControl*>(this)) {
    // A child that follows the parent's font assigns it, and its own OnChange then raises
    // CM_FONTCHANGED there, which carries the change further down.
    TMessage m{CM_PARENTFONTCHANGED, 0, 0, 0};
    for (TControl* c : win->controls_) c->WndProc(m);
  }
  if (auto_size_) AdjustSize();
  Invalidate();
}

void TControl::CMColorChanged(TMessage&) {
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (TControl* c : std::vector<TControl*>(win->controls_)) c->Perform(CM_PARENTCOLORCHANGED);
  Invalidate();
}

void TControl::CMParentFontChanged(TMessage&) {
  if (!parent_font_ || !parent_) return;
  // Keeps FontChanged from taking this assignment for a font of the control's own, which would
  // clear parent_font_.
  font_changing_ = true;
  font_.Assign(&parent_->Font());
  font_changing_ = false;
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!parent_color_ || !parent_) return;
  color_ = parent_->Color();
  // Passes the colour on: this control's handler tells its children in turn.
  Perform(CM_COLORCHANGED);
}

void TControl::CMMouseEnter(TMessage&) {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::WMContextMenu(TMessage& m) {
  if (!popup_menu_) {
    // The parent's menu serves its children that have none.
    if (parent_) m.Result = parent_->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
    return;
  }
  detail::ShowPopupMenu(popup_menu_, this, detail::LoWordX(m.LParam), detail::HiWordY(m.LParam));
  m.Result = 1;
}

void TControl::MouseMessage(TMessage& m) {
  const int x = detail::LoWordX(m.LParam), y = detail::HiWordY(m.LParam);
  const auto shift = static_cast<TShiftState>(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      SetControlState(csClicked, true);
      MouseDown(mbLeft, shift, x, y);
      break;
    case WM_LBUTTONDBLCLK:
      // csClicked is not set here, and the first release cleared it, so the release that ends a
      // double click does not cause a second Click.
      DblClick();
      MouseDown(mbLeft, shift | ssDouble, x, y);
      break;
    case WM_LBUTTONUP: {
      // Read and cleared before MouseUp runs. A click needs the press to have started here and the
      // release to fall inside: with width 80, x = 79 counts and x = 80 does not. OnMouseUp comes
      // before OnClick.
      const bool clicked = (control_state_ & csClicked) != 0;
      SetControlState(csClicked, false);
      MouseUp(mbLeft, shift, x, y);
      if (clicked && click_events_ && x >= 0 && y >= 0 && x < width_ && y < height_) Click();
      break;
    }
    case WM_RBUTTONDOWN: MouseDown(mbRight, shift, x, y); break;
    case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
    // The middle button is reported, never a click.
    case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    default: break;
  }
}

TGraphicControl::~TGraphicControl() = default;

}  // namespace plat
