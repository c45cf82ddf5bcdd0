// Forms and the program-wide objects of the window layer: the form with its
// border, position, state, modal loop and close protocol; frames and data
// modules; the application (message loop, main form, exception boundary) and
// the screen (monitors, work areas, pixels per inch, forms, cursors).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/icon.h"

namespace plat {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = uint8_t;
enum class TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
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
  TPoint ClientOrigin() const override { return TPoint{Left(), Top()}; }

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

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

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

 private:
  friend class TScreen;
  void CloseModal();
  void ApplyWindowState();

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
  bool release_after_modal_ = false;  // released while its modal loop ran
  TWinControl* active_control_ = nullptr;  // a descendant; cleared when it goes
  TRect normal_bounds_;
  // The window manager's last size or move, and the bounds before it: a
  // maximise whose new size came before its state restores to those.
  bool system_sized_ = false;
  bool in_system_request_ = false;
  TRect before_system_size_;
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
  TExceptionEvent OnException;
  TNotifyEvent OnModalBegin;
  TNotifyEvent OnModalEnd;

  // For tests: forgets a terminate request and an ended loop.
  void ResetTerminate();

 private:
  friend class TCustomForm;
  void QuitHandler(int code);

  TCustomForm* main_form_ = nullptr;
  bool terminated_ = false;
  int modal_level_ = 0;
  std::string title_;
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
  TMonitor* MonitorFromRect(const TRect& r, TMonitorDefaultTo to = TMonitorDefaultTo::mdNearest) const;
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
  void Refresh() const;

  std::vector<TCustomForm*> forms_;  // not owned
  std::vector<TDataModule*> data_modules_;
  TCursor cursor_ = crDefault;
  std::vector<std::pair<TCursor, int>> cursors_;
  std::vector<TMonitorInfo> fake_;
  mutable std::vector<Owned<TMonitor>> monitors_;
};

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
