// A control as the class library has it: a component with a parent, bounds
// in logical pixels, a caption, a font and colours, laid out by Align,
// Anchors, Constraints and AutoSize, and the words every control speaks (mouse
// and key events, cursors, message handlers). Handlers are found by message
// number; a derived class's handler for a number replaces its base's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/messages.h"

class QWidget;

namespace plat {

class TControl;
class TWinControl;
class TCustomForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;
inline constexpr TAnchors kDefaultAnchors = akLeft | akTop;

// 0 = no limit.
struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
  friend bool operator==(const TSizeConstraints&, const TSizeConstraints&) = default;
};

struct TPadding {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TPadding&, const TPadding&) = default;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateBit : uint16_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
using TShiftState = uint16_t;

using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crDrag = -12;

// Whether a press starts dragging the control by itself (dmAutomatic) or
// only through BeginDrag, and whether it is dragged or docked.
enum class TDragMode { dmManual, dmAutomatic };
enum class TDragKind { dkDrag, dkDock };
// Reading order: right-to-left modes mirror the control's layout.
enum class TBiDiMode {
  bdLeftToRight,
  bdRightToLeft,
  bdRightToLeftNoAlign,
  bdRightToLeftReadingOnly
};

// Virtual key codes the controls look at.
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_F1 = 0x70;

// How a control names its help: a context number or a keyword.
enum class THelpType { htKeyword, htContext };

using TMouseEvent =
    TMethod<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = TMethod<void(TObject* sender, TShiftState shift, int x, int y)>;
// Dragging and docking: what is dropped or dragged over the control, the
// start and end of a drag or dock.
using TDragDropEvent = TMethod<void(TObject* sender, TObject* source, int x, int y)>;
using TDragOverEvent = TMethod<void(TObject* sender, TObject* source, int x, int y, bool& accept)>;
using TEndDragEvent = TMethod<void(TObject* sender, TObject* target, int x, int y)>;
using TStartDragEvent = TMethod<void(TObject* sender, TObject*& drag_object)>;
using TKeyEvent = TMethod<void(TObject* sender, WPARAM& key, TShiftState shift)>;
// A typed character (a UTF-16 unit, as WM_CHAR carries it); set to 0, it is
// swallowed.
using TKeyPressEvent = TMethod<void(TObject* sender, char16_t& key)>;

// Message handlers of a class, found by number from the most derived class up.
using TMessageHandlerFn = void (*)(TControl* self, TMessage& message);
void RegisterMessageHandler(const TClass& cls, UINT msg, TMessageHandlerFn handler);
template <auto M, class C>
void OnMessage(UINT msg) {
  RegisterMessageHandler(C::StaticClass(), msg,
                         [](TControl* self, TMessage& m) { (static_cast<C*>(self)->*M)(m); });
}

// Control state bits.
enum TControlStateBit : uint16_t {
  csLButtonDown = 1,
  csClicked = 2,
  csAligning = 4,
  csCreating = 8,
  csDestroyingHandle = 16,
  csRecreating = 32
};

// Control style bits: how the control's background is drawn.
enum TControlStyleBit : uint32_t { csOpaque = 1, csParentBackground = 2 };
using TControlStyle = uint32_t;

class TControl : public TComponent {
  PLAT_CLASS(TControl, TComponent)

 public:
  TControl() = default;
  explicit TControl(TComponent* owner) : TComponent(owner) {}
  ~TControl() override;
  void Construct() override;
  void BeforeDestruction() override;
  void Notification(TComponent* component, TOperation operation) override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  // The form the control sits on (the outermost parent that is a form).
  TCustomForm* ParentForm() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Applies the constraints, moves the window, sends WM_MOVE/WM_SIZE when the
  // position or size changed, and realigns the parent.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientSize(int width, int height);
  // The client area's top-left in screen coordinates.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  const TSizeConstraints& Constraints() const { return constraints_; }
  void SetConstraints(const TSizeConstraints& c);
  bool AutoSize() const { return auto_size_; }
  virtual void SetAutoSize(bool value);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent up to a shown form.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  // Enabled here and in every parent: what self-painted controls show.
  bool EnabledWithParents() const;

  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& text) { SetText(text); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  // Whether the control shows its hint; while ParentShowHint is on (as
  // made) it follows its parent. Setting it turns ParentShowHint off.
  bool ShowHint() const;
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parent_show_hint_; }
  void SetParentShowHint(bool v) { parent_show_hint_ = v; }
  // The help F1 asks for: the context number or the keyword, by HelpType;
  // a control without either takes its parent's.
  THelpType HelpType() const { return help_type_; }
  void SetHelpType(THelpType v) { help_type_ = v; }
  int32_t HelpContext() const { return help_context_; }
  void SetHelpContext(int32_t v);
  const std::string& HelpKeyword() const { return help_keyword_; }
  void SetHelpKeyword(const std::string& v);
  TComponent* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TComponent* menu);

  TCursor DragCursor() const { return drag_cursor_; }
  void SetDragCursor(TCursor cursor) { drag_cursor_ = cursor; }
  TDragKind DragKind() const { return drag_kind_; }
  void SetDragKind(TDragKind kind) { drag_kind_ = kind; }
  TDragMode DragMode() const { return drag_mode_; }
  void SetDragMode(TDragMode mode) { drag_mode_ = mode; }
  // The reading order; while ParentBiDiMode is on (as made) it follows the
  // parent's. Setting it turns ParentBiDiMode off; a right-to-left mode
  // mirrors the window's layout.
  TBiDiMode BiDiMode() const;
  void SetBiDiMode(TBiDiMode mode);
  bool ParentBiDiMode() const { return parent_bidi_mode_; }
  void SetParentBiDiMode(bool value);
  bool UseRightToLeftReading() const { return BiDiMode() != TBiDiMode::bdLeftToRight; }

  // Scales position, size and, unless inherited, the font by m/d.
  void ScaleBy(int m, int d);
  // ScaleBy's work, children first.
  virtual void ChangeScale(int m, int d);

  // Calls WndProc directly, as the original platform's Perform does.
  LRESULT Perform(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  // The window procedure: the mouse and key preview, then Dispatch.
  virtual void WndProc(TMessage& message);
  // Runs the handler registered for the message number, the most derived
  // class's first; DefaultHandler when none.
  void Dispatch(TMessage& message);
  // For a handler: the handler of the class above `cls`.
  void Inherited(const TClass& cls, TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  void Invalidate();
  void Repaint() {
    Invalidate();
    Update();
  }
  virtual void Update();
  void BringToFront();
  void SendToBack();
  virtual bool HandleAllocated() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TEndDragEvent OnEndDock;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDock;
  TStartDragEvent OnStartDrag;

  uint16_t ControlState() const { return control_state_; }
  TControlStyle ControlStyle() const { return control_style_; }
  void SetControlStyle(TControlStyle style) { control_style_ = style; }

  // For the platform's widget bridge.
  QWidget* WidgetOrNull() const { return widget_; }
  virtual QWidget* EnsureWidget();
  // Where the control's widget goes in its parent's widget: its bounds
  // moved by the parent's frame (a form that paints its own).
  TRect WidgetBounds() const;

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void Resize();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  // AutoSize's measure: may change the proposed size; false leaves it.
  virtual bool CanAutoSize(int& new_width, int& new_height);
  // AutoSize: sets the size CanAutoSize answers.
  virtual void AdjustSize();
  // Told when the parent's client size changed: anchors move the control.
  void AnchorToParent(int old_width, int old_height);
  void UpdateAnchorRules();
  virtual void ConstrainedResize(int& width, int& height);
  virtual void VisibleChanging() {}
  // The widget that stands for this control; a windowless control gets a
  // light child widget of its parent's.
  virtual QWidget* CreateWidget(QWidget* parent);
  // Moves the control's state onto a fresh widget.
  virtual void InitWidget();
  virtual void DestroyWidget();
  // Painting a windowless control (the widget's paint event).
  virtual void Paint() {}
  // The canvas Paint draws on: bound to the window while it paints.
  TCanvas& PaintCanvas();
  // The window manager changed the window's state (SC_MINIMIZE, SC_MAXIMIZE
  // or SC_RESTORE); a form decides, and undoes what it refuses.
  virtual void WindowStateFromSystem(WPARAM) {}
  // Whether the window takes the bounds the window manager gives it without
  // asking (a form that is maximised, or is being maximised).
  virtual bool FollowsWindowManager() const { return false; }
  void SetControlState(uint16_t bit, bool on) {
    control_state_ = on ? (control_state_ | bit) : (control_state_ & ~bit);
  }
  void RequestAlign();
  void SendShowingChanged();
  virtual void UpdateWidgetShowing();

  static void RegisterHandlers();
  void WMSize(TMessage& m);
  void CMEnabledChanged(TMessage& m);
  void CMTextChanged(TMessage& m);
  void CMFontChanged(TMessage& m);
  void CMColorChanged(TMessage& m);
  void CMParentFontChanged(TMessage& m);
  void CMParentColorChanged(TMessage& m);
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void MouseMessage(TMessage& m);
  void WMContextMenu(TMessage& m);

  QWidget* widget_ = nullptr;  // owned; deleted by DestroyWidget
  TWinControl* parent_ = nullptr;
  // The class library's control style: OnClick on mouse-up (off where the
  // widget reports clicks itself); painting through Paint.
  bool click_events_ = true;
  bool self_painted_ = false;
  Owned<TCanvas> canvas_;

 private:
  friend class TWinControl;
  friend class TControlBridge;
  void FontChanged(TObject* sender);

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  // Where the anchors measure from: the bounds and the parent's client size
  // when the control was last placed by hand.
  TRect anchor_bounds_;
  int anchor_parent_width_ = -1, anchor_parent_height_ = -1;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_ = kDefaultAnchors;
  TSizeConstraints constraints_;
  bool auto_size_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  std::string text_;
  TFont font_;
  bool parent_font_ = true;
  TColor color_ = clWindow;
  bool parent_color_ = true;
  TCursor cursor_ = crDefault;
  std::string hint_;
  bool show_hint_ = false;
  bool parent_show_hint_ = true;
  TCursor drag_cursor_ = crDrag;
  TDragKind drag_kind_ = TDragKind::dkDrag;
  TDragMode drag_mode_ = TDragMode::dmManual;
  TBiDiMode bidi_mode_ = TBiDiMode::bdLeftToRight;
  bool parent_bidi_mode_ = true;
  void ApplyBiDiMode();
  THelpType help_type_ = THelpType::htContext;
  int32_t help_context_ = 0;
  std::string help_keyword_;
  TComponent* popup_menu_ = nullptr;  // not owned; free notification
  uint16_t control_state_ = 0;
  TControlStyle control_style_ = 0;
  bool font_changing_ = false;
};

// A windowless control drawn by its parent's widget (here: a light child
// widget); Canvas is valid inside Paint.
class TGraphicControl : public TControl {
  PLAT_CLASS(TGraphicControl, TControl)

 public:
  TGraphicControl() { self_painted_ = true; }
  explicit TGraphicControl(TComponent* owner) : TControl(owner) { self_painted_ = true; }
  ~TGraphicControl() override;
  TCanvas& Canvas() { return PaintCanvas(); }
};

// The application-wide boundary for exceptions from message handlers: set by
// the application object; the default writes to the standard error.
void HandleControlException(std::exception_ptr error);

// The control behind a widget, if any.
TControl* FindControl(QWidget* widget);

// Paints on `canvas`, the canvas `child` paints with, what its parent shows
// behind it: the parent's background (WM_ERASEBKGND on a canvas of the
// parent's) and the parent's windowless controls, moved to the child's place.
void PaintParentBehind(TControl& child, TCanvas& canvas);

}  // namespace plat
