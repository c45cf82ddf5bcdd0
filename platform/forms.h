// Forms and the program-wide objects of the window layer: the form with its
// border, position, state, modal loop and close protocol; frames and data
// modules; the application (message loop, main form, exception boundary) and
// the screen (monitors, work areas, pixels per inch, forms, cursors).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_events.h"
#include "platform/controls.h"
#include "platform/icon.h"
#include "platform/regions.h"

class QPainter;

namespace plat {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = uint8_t;
enum class TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum class TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;

using TCloseEvent = TMethod<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = TMethod<void(TObject* sender, bool& can_close)>;

class TMonitor;

class TCustomForm : public TWinControl {
  PLAT_CLASS(TCustomForm, TWinControl)

 public:
  TCustomForm() = default;
  explicit TCustomForm(TComponent* owner) : TWinControl(owner) {}
  ~TCustomForm() override;
  void Construct() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Notification(TComponent* component, TOperation operation) override;

  bool Showing() const override { return Visible(); }
  TPoint ClientOrigin() const override {
    return TPoint{Left() + frame_insets_.Left, Top() + frame_insets_.Top};
  }

  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons icons);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TDefaultMonitor DefaultMonitor() const { return default_monitor_; }
  void SetDefaultMonitor(TDefaultMonitor m) { default_monitor_ = m; }
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle style);
  TWindowState WindowState() const { return window_state_; }
  void SetWindowState(TWindowState state);
  TIcon& Icon() { return *icon_; }
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool v) { key_preview_ = v; }
  // The monitor the form is mostly on.
  TMonitor* Monitor() const;

  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult r) { modal_result_ = r; }
  bool Modal() const { return modal_; }
  // Shows the form and runs the loop until ModalResult is set (and the close
  // protocol allowed it) or the application terminates; the other forms are
  // disabled meanwhile. Answers ModalResult.
  virtual TModalResult ShowModal();
  // A modal form gets mrCancel; another asks CloseQuery and OnClose and then
  // hides, frees or minimises itself; the main form ends the application.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the handler that asked has returned.
  void Release();
  // The window manager's requests, without a window manager: SC_SIZE and
  // SC_MOVE (with the wanted bounds), SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE,
  // SC_CLOSE. A handler of WM_SYSCOMMAND may refuse by not passing it on.
  LRESULT SysCommand(WPARAM command, const TRect* bounds = nullptr);

  TWinControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* control);
  // A control of the form got the focus: it becomes the active control.
  void FocusChanged(TWinControl* control);
  // The bounds the form has in the normal window state: where restoring a
  // maximised form puts it back.
  TRect NormalBounds() const { return normal_bounds_; }
  void SetBounds(int left, int top, int width, int height) override;
  bool Active() const { return active_; }
  void BringToFront();

  // The window's blending with what lies behind it: AlphaBlendValue (0 clear
  // to 255 opaque) while AlphaBlend is on; the window follows at once.
  bool AlphaBlend() const { return alpha_blend_; }
  void SetAlphaBlend(bool value);
  uint8_t AlphaBlendValue() const { return alpha_value_; }
  virtual void SetAlphaBlendValue(uint8_t value);
  // The window's shape in window coordinates; none: the whole window.
  const std::optional<TRegion>& WindowRgn() const { return window_rgn_; }
  void SetWindowRgn(std::optional<TRegion> region);

  // The frame a form without the window manager's border paints itself:
  // its widths, as WM_NCCALCSIZE answered them (none for other forms).
  TRect FrameInsets() const { return frame_insets_; }
  // The frame's widths changed: WM_NCCALCSIZE is asked again, the children
  // laid out and the window repainted.
  void FrameChanged();
  // The canvas of the whole window while WM_NCPAINT runs, clipped to the
  // frame; none otherwise.
  TCanvas* FrameCanvas() const { return frame_canvas_painting_ ? frame_canvas_.get() : nullptr; }
  TRect ClientRect() const override;
  TPoint ClientOffset() const override { return TPoint{frame_insets_.Left, frame_insets_.Top}; }

  // The form's own short cuts (OnShortCut); true when it took the key.
  virtual bool IsShortCut(TWMKey& message);
  // Runs Update of every action the form owns.
  void UpdateActions();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  // For the window layer: the frame painted (WM_NCPAINT) on the window's
  // painter before the client area, and a press on the frame moving or
  // sizing the window as WM_NCHITTEST answers for the point.
  void PaintFrame(QPainter& painter);
  bool FramePress(TPoint screen_point);

 protected:
  void CreateParams(TCreateParams& params) override;
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  void UpdateWidgetShowing() override;
  void ChangeScale(int m, int d) override;
  void WindowStateFromSystem(WPARAM command) override;
  bool FollowsWindowManager() const override { return window_state_ == TWindowState::wsMaximized; }
  // A form shown without an active control gives the focus to its default
  // button, else to the first control in tab order.
  void FocusFirstControl();
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  // Places the form by Position when it is first shown.
  void ApplyPosition();

  static void RegisterHandlers();
  void WMSysCommand(TMessage& m);
  void WMClose(TMessage& m);
  void CMRelease(TMessage& m);
  void CMShowingChanged(TMessage& m);
  void CMTextChanged(TMessage& m);
  void CMDialogKey(TMessage& m);
  void CMActivate(TMessage& m);
  void CMDeactivate(TMessage& m);
  void WMNCCalcSize(TMessage& m);
  void WMNCHitTest(TMessage& m);

 private:
  friend class TScreen;
  void CloseModal();
  void ApplyWindowState();
  void ApplyAlpha();
  void ApplyRegion();

  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TBorderIcons border_icons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = TPosition::poDesigned;
  TDefaultMonitor default_monitor_ = TDefaultMonitor::dmActiveForm;
  TFormStyle form_style_ = TFormStyle::fsNormal;
  TWindowState window_state_ = TWindowState::wsNormal;
  Owned<TIcon> icon_;
  bool key_preview_ = false;
  TModalResult modal_result_ = mrNone;
  bool modal_ = false;
  bool positioned_ = false;
  bool active_ = false;
  bool released_ = false;
  bool release_after_modal_ = false;       // released while its modal loop ran
  TWinControl* active_control_ = nullptr;  // a descendant; cleared when it goes
  TRect normal_bounds_;
  // The window manager's last size or move, and the bounds before it: a
  // maximise whose new size came before its state restores to those.
  bool system_sized_ = false;
  bool in_system_request_ = false;
  TRect before_system_size_;
  bool alpha_blend_ = false;
  uint8_t alpha_value_ = 255;
  std::optional<TRegion> window_rgn_;
  TRect frame_insets_;
  Owned<TCanvas> frame_canvas_;
  bool frame_canvas_painting_ = false;
};

class TForm : public TCustomForm {
  PLAT_CLASS(TForm, TCustomForm)

 public:
  TForm() = default;
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// A frame: a reusable group of controls placed on a form.
class TCustomFrame : public TWinControl {
  PLAT_CLASS(TCustomFrame, TWinControl)

 public:
  TCustomFrame() = default;
  explicit TCustomFrame(TComponent* owner) : TWinControl(owner) {}
  void Construct() override;
};

class TFrame : public TCustomFrame {
  PLAT_CLASS(TFrame, TCustomFrame)

 public:
  TFrame() = default;
  explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
};

// A container of non-visual components with creation and destruction events.
class TDataModule : public TComponent {
  PLAT_CLASS(TDataModule, TComponent)

 public:
  TDataModule() = default;
  explicit TDataModule(TComponent* owner) : TComponent(owner) {}
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

 protected:
  virtual void DoCreate();
  virtual void DoDestroy();
};

using TExceptionEvent = TMethod<void(TObject* sender, std::exception_ptr error)>;

namespace detail {
// The toolkit's word that the program's windows gained or lost the focus.
void SetApplicationActive(bool active);
}  // namespace detail

// Before the application's Initialize: with no display at all (none named,
// no toolkit platform chosen) the windows are drawn offscreen, for a program
// that can do its work without showing them.
void UseOffscreenWithoutDisplay();

class TApplication : public TComponent {
  PLAT_CLASS(TApplication, TComponent)

 public:
  TApplication() = default;
  void Construct() override;
  void Notification(TComponent* component, TOperation operation) override;

  void Initialize();
  // Creates a form or data module owned by the application; the first form
  // becomes the main form.
  TComponent* CreateForm(const TClass& cls);
  template <class T>
  void CreateForm(T*& reference) {
    reference = static_cast<T*>(CreateForm(T::StaticClass()));
  }
  TCustomForm* MainForm() const { return main_form_; }
  // Shows the main form (when ShowMainForm) and runs the loop until the
  // application terminates.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the toolkit's pending events and the waiting messages.
  void ProcessMessages();
  // Reports an exception of a handler: OnException, else the standard error.
  void HandleException(std::exception_ptr error);
  int ModalLevel() const { return modal_level_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  bool ShowMainForm = true;
  bool MainFormOnTaskBar = false;

  // The loop ran out of messages: the hint follows the control under the
  // pointer, OnIdle runs, and unless it asks to be called again at once the
  // forms update their actions. The main thread's loops call it; answers
  // whether the loop may wait.
  bool Idle();
  // OnActionExecute and OnActionUpdate: whether a handler took the action.
  bool ExecuteAction(TBasicAction& action);
  bool UpdateAction(TBasicAction& action);

  // Whether one of the program's windows has the focus; each change raises
  // OnActivate or OnDeactivate once.
  bool Active() const { return active_; }
  // Minimises the main form (OnMinimize), or brings it back to the state it
  // had (OnRestore); nothing when it already is so.
  void Minimize();
  void Restore();

  // Help through OnHelp: a context number, a keyword or a command and its
  // data. Answers whether a handler took it.
  bool HelpContext(int32_t context);
  bool HelpKeyword(const std::string& keyword);
  bool HelpCommand(uint16_t command, intptr_t data);

  // The long hint of the control under the pointer; a change raises OnHint,
  // else executes the hint action.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  // Whether hints are shown at all (a control shows its own when its
  // ShowHint is on, too).
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value) { show_hint_ = value; }
  // The hint of `control` about to be shown at the screen point: OnShowHint
  // may change or refuse it. Answers whether it is shown, and what.
  bool ActivateHint(TControl& control, TPoint screen_point, THintInfo& info);
  // Executes a hint action with the current hint.
  void ExecuteHintAction();

  // A key down that neither the control's form took: OnShortCut, then the
  // main form's short cuts. True when one took it.
  bool IsShortCut(TWMKey& message, TCustomForm* from = nullptr);

  // The desktop's settings changed (see SPI_ in app_events.h): the screen
  // measures again and OnSettingChange is raised.
  void SettingChange(int32_t flag, const std::string& section);

  TActionEvent OnActionExecute;
  TActionEvent OnActionUpdate;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TExceptionEvent OnException;
  THelpEvent OnHelp;
  TNotifyEvent OnHint;
  TIdleEvent OnIdle;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  TShowHintEvent OnShowHint;
  TShortCutEvent OnShortCut;
  TSettingChangeEvent OnSettingChange;
  TNotifyEvent OnModalBegin;
  TNotifyEvent OnModalEnd;

  // For tests: forgets a terminate request and an ended loop.
  void ResetTerminate();

 private:
  friend class TCustomForm;
  friend void detail::SetApplicationActive(bool active);
  void QuitHandler(int code);
  void SetActive(bool active);
  // The main form's SC_MINIMIZE, SC_RESTORE or SC_MAXIMIZE.
  void MainFormCommand(WPARAM command);

  TCustomForm* main_form_ = nullptr;
  bool terminated_ = false;
  int modal_level_ = 0;
  std::string title_;
  bool active_ = false;
  std::string hint_;
  bool show_hint_ = true;
  TWindowState restore_state_ = TWindowState::wsNormal;
};

struct TMonitorInfo {
  TRect Bounds;
  TRect WorkArea;
  int PixelsPerInch = 96;
  bool Primary = false;
};

class TMonitor : public TObject {
  PLAT_CLASS(TMonitor, TObject)

 public:
  TMonitor() = default;
  int MonitorNum() const { return num_; }
  bool Primary() const { return info_.Primary; }
  int Left() const { return info_.Bounds.Left; }
  int Top() const { return info_.Bounds.Top; }
  int Width() const { return info_.Bounds.Width(); }
  int Height() const { return info_.Bounds.Height(); }
  TRect BoundsRect() const { return info_.Bounds; }
  TRect WorkareaRect() const { return info_.WorkArea; }
  int PixelsPerInch() const { return info_.PixelsPerInch; }

 private:
  friend class TScreen;
  int num_ = 0;
  TMonitorInfo info_;
};

enum class TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

class TScreen : public TComponent {
  PLAT_CLASS(TScreen, TComponent)

 public:
  TScreen() = default;
  ~TScreen() override;

  // The primary monitor's logical pixels per inch (96 offscreen).
  int PixelsPerInch() const;
  int Width() const;
  int Height() const;
  TRect DesktopRect() const;
  TRect WorkAreaRect() const;

  int MonitorCount() const;
  TMonitor* Monitors(int index) const;
  TMonitor* PrimaryMonitor() const;
  TMonitor* MonitorFromPoint(TPoint p, TMonitorDefaultTo to = TMonitorDefaultTo::mdNearest) const;
  TMonitor* MonitorFromRect(const TRect& r,
                            TMonitorDefaultTo to = TMonitorDefaultTo::mdNearest) const;
  TMonitor* MonitorFromWindow(const TCustomForm* form,
                              TMonitorDefaultTo to = TMonitorDefaultTo::mdNearest) const;

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_.at(index); }
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  int DataModuleCount() const { return static_cast<int>(data_modules_.size()); }
  TDataModule* DataModules(int index) const { return data_modules_.at(index); }

  // The names of the installed font families, sorted.
  std::vector<std::string> Fonts() const;

  // Told when the focus moves to another control, or another form becomes
  // the active one (hooks for application-wide activation).
  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

  // The cursor over every window (crDefault: each control's own).
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  // Cursors by number; the standard ones are always there.
  void SetCursors(TCursor index, int shape);
  int Cursors(TCursor index) const;

  // Replaces the monitors (tests: a fake screen); empty: the real ones again.
  void SetMonitorsForTesting(const std::vector<TMonitorInfo>& monitors);

 private:
  friend class TCustomForm;
  friend class TDataModule;
  friend class TApplication;
  void Refresh() const;
  // The monitors are measured again when next asked (the desktop changed).
  void ForgetMonitors();

  std::vector<TCustomForm*> forms_;  // not owned
  std::vector<TDataModule*> data_modules_;
  TCursor cursor_ = crDefault;
  std::vector<std::pair<TCursor, int>> cursors_;
  std::vector<TMonitorInfo> fake_;
  mutable std::vector<Owned<TMonitor>> monitors_;
};

// The part of a hint before "|" (what the hint window shows), and the part
// after it (the application's Hint); a hint without "|" is both.
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

// The program's application and screen, made on first use.
TApplication& Application();
TScreen& Screen();

namespace detail {
// Called with a form that has just been shown modally, from its loop (tests
// answer modal forms through this).
using TModalHook = std::function<void(TCustomForm& form)>;
void SetModalHook(TModalHook hook);
}  // namespace detail

// Disables every enabled, visible form but `active`; answers the list for
// EnableTaskWindows, which enables them again (those still alive).
std::vector<TCustomForm*> DisableTaskWindows(TCustomForm* active);
void EnableTaskWindows(const std::vector<TCustomForm*>& list);

}  // namespace plat
