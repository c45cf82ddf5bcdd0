// A windowed control: it owns a widget of the GUI toolkit as its window,
// made when first needed, and a handle of the thread's message queue, so that
// Perform, SendMessage and PostMessage all reach its WndProc. It holds the
// controls on it, aligns them inside its Padding, and walks the tab order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/control.h"

namespace plat {

// Whether `ch` is the accelerator of `caption`: the letter after a single
// "&", compared without case ("&&" is a plain ampersand).
bool IsAccel(char16_t ch, const std::string& caption);

// What CreateParams hands to the window's creation.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;
// Window-class styles.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
inline constexpr uint32_t CS_SAVEBITS = 0x0800;
inline constexpr uint32_t CS_DROPSHADOW = 0x00020000;
struct TCreateParams {
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  uint32_t WindowClassStyle = 0;
  TRect Bounds;
};

class TWinControl : public TControl {
  PLAT_CLASS(TWinControl, TControl)

 public:
  TWinControl() = default;
  explicit TWinControl(TComponent* owner) : TControl(owner) {}
  ~TWinControl() override;
  void Construct() override;
  // Frees the controls still on this one, then its window, while whole.
  void BeforeDestruction() override;

  // The queue handle; makes the window when there is none.
  HWND Handle();
  bool HandleAllocated() const override { return widget_ != nullptr; }
  void HandleNeeded() { Handle(); }
  // The queue handle without making the window (0 after destruction).
  HWND QueueHandle() const { return hwnd_; }
  // A new window with the current CreateParams; caption, bounds, children,
  // visibility and focus are kept.
  void RecreateWnd();

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(index); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;
  // Sends the message to every direct child control (stops at a non-zero
  // Result).
  void Broadcast(TMessage& message);
  // The child control at p (client coordinates), or none.
  TControl* ControlAtPos(TPoint p, bool allow_disabled = false) const;

  const TPadding& Padding() const { return padding_; }
  void SetPadding(const TPadding& padding);
  // Where the client area starts within the window (a frame the window
  // paints itself lies before it).
  virtual TPoint ClientOffset() const { return TPoint{0, 0}; }
  // The area the aligned children share: the client rectangle less Padding.
  virtual void AdjustClientRect(TRect& rect);
  void Realign();
  void DisableAlign() { ++align_disabled_; }
  // Sends CM_SHOWINGCHANGED here and below where Showing changed.
  void UpdateShowing();
  void EnableAlign();

  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();
  // Whether Tab stops here; the window follows at once.
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool v);
  // The place in the parent's tab order (0 first; -1 without a parent). A
  // new place moves the siblings after it along; one past the end is the end.
  int TabOrder() const;
  void SetTabOrder(int v);
  // The windowed controls below this one in the order Tab visits them: each
  // child in tab order, followed by its own list.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The control after (or before) `current` in that list that can take the
  // focus (and is a tab stop, and a direct child, when asked); none when
  // there is none but `current`.
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool check_tab_stop,
                               bool check_parent) const;
  void SelectNext(TWinControl* current, bool forward, bool check_tab_stop);
  // The focus to the first tab stop in tab order.
  void SelectFirst();

  QWidget* EnsureWidget() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateHandle();
  virtual void DestroyHandle();
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  void DestroyWidget() override;
  virtual void AlignControls(TControl* control, TRect& rect);
  // A child moved or changed size by itself (not while being aligned).
  virtual void ControlBoundsChanged(TControl*) {}
  bool CanAutoSize(int& new_width, int& new_height) override;
  void ChangeScale(int m, int d) override;
  void UpdateWidgetShowing() override;
  // The message loop's entry: WndProc behind the exception boundary.
  void MainWndProc(TMessage& message);
  // Keys that a dialog takes (Enter, Escape) go to the form first.
  virtual void KeyDown(WPARAM& key, TShiftState shift);
  virtual void KeyUp(WPARAM& key, TShiftState shift);
  // A typed character: the form's OnKeyPress first when it previews keys.
  virtual void KeyPress(char16_t& key);
  static void RegisterHandlers();
  void WMSetFocus(TMessage& m);
  void WMKillFocus(TMessage& m);
  // Tab, Enter and Escape go to the form as CM_DIALOGKEY unless the control
  // takes them itself (WM_GETDLGCODE).
  void WMKeyDown(TMessage& m);
  void WMKeyUp(TMessage& m);
  // A character: to the form as CM_DIALOGCHAR when the control takes no
  // characters (a letter on a button can be an accelerator), else KeyPress.
  void WMChar(TMessage& m);
  // Alt and a letter: always an accelerator, never text.
  void WMSysChar(TMessage& m);
  // F1: the help of the first control up the parents that names one.
  void WMHelp(TMessage& m);
  // A key down the form or the application takes as a short cut.
  bool IsMenuKey(WPARAM key, LPARAM shift);
  // The dialog's keys and characters go round every control below.
  void CMDialogKey(TMessage& m);
  void CMDialogCharWin(TMessage& m);
  void CMRecreateWnd(TMessage& m);
  void CMShowingChanged(TMessage& m);
  void WMSize(TMessage& m);

  const TCreateParams& LastCreateParams() const { return create_params_; }
  // What WM_GETDLGCODE answers: the keys the control takes itself.
  void SetDialogCode(LRESULT code) { dialog_code_ = code; }
  void WMGetDlgCode(TMessage& m) { m.Result = dialog_code_; }

 private:
  friend class TControl;
  void ResizeChildren(int old_width, int old_height);

  HWND hwnd_ = 0;
  bool showing_ = false;
  std::vector<TControl*> controls_;  // not owned here (their owners free them)
  TPadding padding_;
  int align_disabled_ = 0;
  bool align_pending_ = false;
  bool tab_stop_ = false;
  // The place asked for before there was a parent.
  int tab_order_ = -1;
  std::vector<TWinControl*> tab_list_;  // the windowed children in tab order
  LRESULT dialog_code_ = 0;
  TCreateParams create_params_;
};

// A windowed control that paints itself through Paint and its Canvas.
class TCustomControl : public TWinControl {
  PLAT_CLASS(TCustomControl, TWinControl)

 public:
  TCustomControl() { self_painted_ = true; }
  explicit TCustomControl(TComponent* owner) : TWinControl(owner) { self_painted_ = true; }
  ~TCustomControl() override;
  TCanvas& Canvas() { return PaintCanvas(); }
};

// The control whose widget has the keyboard focus, if any.
TWinControl* FindFocusedControl();

}  // namespace plat
