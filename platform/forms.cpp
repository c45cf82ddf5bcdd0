/*
 * Implements forms, data modules, the application object and the screen on top of Qt widgets.
 * Window commands travel as messages: a system command reaches WMSysCommand, which changes the
 * form's state or bounds and passes the result on to the widget, if there is one. Forms enter
 * Screen().forms_ when constructed and leave it when destroyed; idle updates, the search for the
 * active form and the disabling of windows around a modal form work from that list. ShowModal runs
 * a nested message loop that ends once modal_result_ holds an accepted answer. The application
 * hooks itself into the loop for idle time, quitting and exceptions, and the screen builds its
 * monitor list on first use and keeps it until told to forget it.
 */
#include "platform/forms.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/actions.h"
#include "platform/controls_qt.h"
#include "platform/screen.h"
#include "platform/std_controls.h"
#include "platform/system_metrics.h"
#include "platform/text.h"

namespace plat {

namespace detail {
void SetControlExceptionHook(std::function<void(std::exception_ptr)> hook);
}

// Climbs to the topmost ancestor and tests just that one. A form without a parent returns itself,
// a form placed inside another returns the outer one, and a control whose root is no form gives
// null.
TCustomForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->Parent()) c = c->Parent();
  return c->Is<TCustomForm>() ? static_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

// --- TCustomForm

namespace {
// The hook lives in a function so that it is constructed on first use, whatever the order in which
// other static objects are initialised.
detail::TModalHook& ModalHook() {
  static detail::TModalHook hook;
  return hook;
}

// Hands what the window layer asked of the X server to it now, not at the
// next turn of the loop (a fade's steps happen between two turns).
void FlushWindowSystem() {
#if QT_CONFIG(xcb)
  // Only on the X server's own platform: others may answer the X11
  // interface without a connection of theirs.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
    if (xcb_connection_t* c = x11->connection()) xcb_flush(c);
#endif
}
}  // namespace

void detail::SetModalHook(TModalHook hook) { ModalHook() = std::move(hook); }

void TCustomForm::RegisterHandlers() {
  OnMessage<&TCustomForm::WMSysCommand, TCustomForm>(WM_SYSCOMMAND);
  OnMessage<&TCustomForm::WMClose, TCustomForm>(WM_CLOSE);
  OnMessage<&TCustomForm::CMRelease, TCustomForm>(CM_RELEASE);
  OnMessage<&TCustomForm::CMShowingChanged, TCustomForm>(CM_SHOWINGCHANGED);
  OnMessage<&TCustomForm::CMTextChanged, TCustomForm>(CM_TEXTCHANGED);
  OnMessage<&TCustomForm::CMDialogKey, TCustomForm>(CM_DIALOGKEY);
  OnMessage<&TCustomForm::CMActivate, TCustomForm>(CM_ACTIVATE);
  OnMessage<&TCustomForm::CMDeactivate, TCustomForm>(CM_DEACTIVATE);
  OnMessage<&TCustomForm::WMNCCalcSize, TCustomForm>(WM_NCCALCSIZE);
  OnMessage<&TCustomForm::WMNCHitTest, TCustomForm>(WM_NCHITTEST);
}

// BeforeDestruction normally has taken the form off the list already. Erasing again does nothing
// then, and covers a form destroyed without that step, which would otherwise leave a dangling
// pointer in the list.
TCustomForm::~TCustomForm() {
  auto& forms = Screen().forms_;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void TCustomForm::Construct() {
  // The initialiser of a static local runs once, so the first form constructed registers the
  // message handlers for the class and later ones skip it.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  icon_ = MakeOwned<TIcon>();
  TWinControl::Construct();
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  Screen().forms_.push_back(this);
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  if (modal_) modal_result_ = mrCancel;
  DoDestroy();
  // OnDestroy has run by now, while the form was still listed and its base part still intact. A
  // handler may therefore use the form and its components as usual.
  TWinControl::BeforeDestruction();
  auto& forms = Screen().forms_;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // This relies on the FreeNotification calls in SetActiveControl and FocusChanged: through them
  // the form hears of the control's removal and drops the pointer before it dangles.
  if (operation == TOperation::opRemove && component == active_control_) active_control_ = nullptr;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == border_style_) return;
  border_style_ = style;
  // Border style, border icons and form style become window flags in CreateParams and
  // CreateWidget, so a change takes effect by making the window anew.
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == border_icons_) return;
  border_icons_ = icons;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  if (style == form_style_) return;
  form_style_ = style;
  RecreateWnd();
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  // The size of a window the window manager has maximised (and not yet told
  // us) is no normal size either.
  if (window_state_ != TWindowState::wsNormal ||
      (widget_ && (widget_->windowState() &
                   (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))))
    return;
  normal_bounds_ = BoundsRect();
  // Remembers whether this normal size came from an SC_SIZE or SC_MOVE request with bounds.
  // WindowStateFromSystem uses it to tell a size imposed just before maximising from one the
  // program chose.
  system_sized_ = in_system_request_;
}

void TCustomForm::SetWindowState(TWindowState state) {
  if (state == window_state_) return;
  const TWindowState old = window_state_;
  // The new state has to be stored first: ApplyWindowState reads it, and SetBounds records
  // normal_bounds_ only while it is wsNormal.
  window_state_ = state;
  ApplyWindowState();
  // Restored, the form takes its normal bounds again, whatever size the
  // window manager had given it meanwhile.
  if (old == TWindowState::wsMaximized && state == TWindowState::wsNormal &&
      normal_bounds_.Width() > 0)
    SetBounds(normal_bounds_.Left, normal_bounds_.Top, normal_bounds_.Width(),
              normal_bounds_.Height());
  const WPARAM kind = state == TWindowState::wsMinimized   ? SIZE_MINIMIZED
                      : state == TWindowState::wsMaximized ? SIZE_MAXIMIZED
                                                           : SIZE_RESTORED;
  // Sent last, so that a handler of WM_SIZE sees the restored width and height rather than those
  // of the maximised window.
  Perform(WM_SIZE, kind, detail::MakeLParam(Width(), Height()));
}

// Pushes the form's own state to the widget. Without a widget nothing happens, and InitWidget
// calls this again once there is one.
void TCustomForm::ApplyWindowState() {
  if (!widget_) return;
  Qt::WindowStates st = Qt::WindowNoState;
  if (window_state_ == TWindowState::wsMinimized) st = Qt::WindowMinimized;
  if (window_state_ == TWindowState::wsMaximized) st = Qt::WindowMaximized;
  if (widget_->windowState() != st) widget_->setWindowState(st);
}

// Takes over a state change that came from the window system. It goes through WM_SYSCOMMAND like a
// request of the program, so a form's handler may refuse it; whether it did shows in window_state_
// afterwards.
void TCustomForm::WindowStateFromSystem(WPARAM command) {
  const TWindowState want = command == SC_MINIMIZE   ? TWindowState::wsMinimized
                            : command == SC_MAXIMIZE ? TWindowState::wsMaximized
                                                     : TWindowState::wsNormal;
  if (want == window_state_) return;
  // Window managers may size a window to the work area before they say it is
  // maximised: that size is no normal size to restore to.
  const TRect work = Monitor() ? Monitor()->WorkareaRect() : Screen().WorkAreaRect();
  constexpr int kFrame = 64;  // room for a window manager's frame
  const bool filled = Width() >= work.Width() - kFrame && Height() >= work.Height() - kFrame;
  // With a work area of 1920 by 1040, a form of 1920 by 1010 counts as filling it, since 1010 >=
  // 1040 - 64. If that size came from a system request, the bounds saved before the request are
  // the ones to restore to; otherwise normal_bounds_ stands. The choice is made before the command
  // runs, as its handlers may move the form.
  const TRect restore = system_sized_ && filled ? before_system_size_ : normal_bounds_;
  Perform(WM_SYSCOMMAND, command);
  // Refused: the window goes back at once.
  if (window_state_ != want) {
    ApplyWindowState();
    if (widget_ && window_state_ == TWindowState::wsNormal) {
      const TRect r = BoundsRect();
      widget_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    }
  } else if (want == TWindowState::wsMaximized) {
    normal_bounds_ = restore;
  }
}

TMonitor* TCustomForm::Monitor() const { return Screen().MonitorFromWindow(this); }

// Shows the form and returns when it has an answer, running a message loop of its own meanwhile.
// The form must be hidden, enabled and not already modal. Other visible, enabled forms are
// disabled before this one appears, and both the normal and the exception path enable them again
// and lower modal_level_.
TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || modal_)
    throw EInvalidOperation("Cannot make a visible window modal");
  TApplication& app = Application();
  modal_result_ = mrNone;
  modal_ = true;
  ++app.modal_level_;
  if (app.OnModalBegin) app.OnModalBegin(&app);
  std::vector<TCustomForm*> disabled = DisableTaskWindows(this);
  try {
    Show();
    if (widget_) widget_->activateWindow();
    if (ModalHook()) {
      // Run from the loop, so that the answer arrives as input would.
      const HWND me = QueueHandle();
      PostCall(CurrentThreadId(), [me, this] {
        // The call may arrive after the form is gone, so the window handle is checked first; the
        // members behind this are read only if it is still valid.
        if (IsWindow(me) && modal_ && ModalHook()) ModalHook()(*this);
      });
    }
    bool closed = false;  // the loop may ask again after the last answer
    // Asked repeatedly by the loop. While the result is mrNone it goes on. With a result set,
    // CloseModal lets the handlers decide: if OnCloseQuery refuses an mrOk, the result falls back
    // to mrNone and the form stays open. Once closed is true the handlers are not asked a second
    // time.
    RunMessageLoopUntil([this, &app, &closed] {
      if (closed || app.Terminated() || !modal_) return true;
      if (modal_result_ == mrNone) return false;
      CloseModal();
      closed = modal_result_ != mrNone;
      return closed;
    });
  } catch (...) {
    modal_ = false;
    EnableTaskWindows(disabled);
    --app.modal_level_;
    if (release_after_modal_) PostMessage(QueueHandle(), CM_RELEASE, 0, 0);
    throw;
  }
  // Copied before Hide and OnModalEnd, whose handlers could change the member.
  const TModalResult result = modal_result_;
  modal_ = false;
  // The other forms are enabled before this one hides, so that an enabled window of the program is
  // there to take the activation.
  EnableTaskWindows(disabled);
  Hide();
  --app.modal_level_;
  if (app.OnModalEnd) app.OnModalEnd(&app);
  // A CM_RELEASE that arrived during the loop was only noted by CMRelease. It is posted again now
  // that modal_ is false and the form can be freed.
  if (release_after_modal_) PostMessage(QueueHandle(), CM_RELEASE, 0, 0);
  return result;
}

// Puts a pending modal result to the handlers. Either OnCloseQuery or an OnClose that sets caNone
// can refuse, which resets the result to mrNone. The other actions make no difference here,
// because ShowModal hides the form whichever was chosen.
void TCustomForm::CloseModal() {
  TCloseAction action = TCloseAction::caNone;
  if (!CloseQuery()) {
    modal_result_ = mrNone;
    return;
  }
  action = TCloseAction::caHide;
  DoClose(action);
  if (action == TCloseAction::caNone) modal_result_ = mrNone;
  // caFree: freed by the caller of ShowModal, as the class library leaves it.
}

// Closes in one of two ways. A modal form just gets mrCancel and a wake-up for its loop, and
// CloseModal then asks the handlers, so they are not asked here. Any other form asks them at once;
// unless refused, closing the main form ends the application whatever the action says.
void TCustomForm::Close() {
  if (modal_) {
    modal_result_ = mrCancel;
    WakeThread(CurrentThreadId());
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  if (action == TCloseAction::caNone) return;
  if (Application().MainForm() == this) {
    Application().Terminate();
  } else if (action == TCloseAction::caHide) {
    Hide();
  } else if (action == TCloseAction::caMinimize) {
    SetWindowState(TWindowState::wsMinimized);
  } else {
    Release();
  }
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

// Freeing is posted rather than done here, so a form may release itself from one of its own event
// handlers. The flag keeps a second call from posting another message, which would arrive for a
// form already freed.
void TCustomForm::Release() {
  if (released_) return;
  released_ = true;
  PostMessage(QueueHandle(), CM_RELEASE, 0, 0);
}

LRESULT TCustomForm::SysCommand(WPARAM command, const TRect* bounds) {
  // The handler gets a pointer to this local, which is good only because Perform returns after the
  // message has been handled. Without bounds the current ones are sent, so a move or resize
  // requested this way does not start a drag with the pointer.
  TRect r = bounds ? *bounds : BoundsRect();
  return Perform(WM_SYSCOMMAND, command, reinterpret_cast<LPARAM>(&r));
}

void TCustomForm::WMSysCommand(TMessage& m) {
  const TRect* r = reinterpret_cast<const TRect*>(m.LParam);
  // Windows uses the low bits of a system command for details of its own, so they are masked off
  // before comparing.
  const WPARAM command = m.WParam & SC_COMMAND_MASK;
  // The main form's minimise and restore are the application's.
  if (Application().MainForm() == this &&
      (command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE)) {
    // MainFormCommand sets the window state directly instead of sending another WM_SYSCOMMAND, so
    // the command does not come back here.
    Application().MainFormCommand(command);
    return;
  }
  switch (command) {
    case SC_MINIMIZE: SetWindowState(TWindowState::wsMinimized); break;
    case SC_MAXIMIZE: SetWindowState(TWindowState::wsMaximized); break;
    case SC_RESTORE: SetWindowState(TWindowState::wsNormal); break;
    case SC_CLOSE: Close(); break;
    case SC_SIZE:
    case SC_MOVE:
      if (!r) {
        // Without bounds: the pointer drags the window (a caption of the
        // form's own), through the window manager.
        if (QWindow* w = widget_ ? widget_->windowHandle() : nullptr) {
          if (command == SC_MOVE)
            w->startSystemMove();
          else
            w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        }
      } else {
        // The old bounds are saved before SetBounds overwrites them, and the flag tells SetBounds
        // that the system asked. Together they let WindowStateFromSystem undo a resize that turns
        // out to be the start of maximising.
        before_system_size_ = BoundsRect();
        in_system_request_ = true;
        if ((m.WParam & SC_COMMAND_MASK) == SC_SIZE)
          SetBounds(r->Left, r->Top, r->Width(), r->Height());
        else
          SetBounds(r->Left, r->Top, Width(), Height());
        in_system_request_ = false;
      }
      break;
    default: break;
  }
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::CMRelease(TMessage&) {
  // Not under its own modal loop: freed once that has ended.
  if (modal_) {
    release_after_modal_ = true;
    return;
  }
  Free();
}

// The order matters when showing. The handle exists before anything is placed, the position is
// worked out on the first showing only, and OnShow runs before the widget becomes visible, so its
// changes are in place when the user first sees the window. Focus comes last, since it needs a
// visible window; a form with WS_EX_NOACTIVATE gets none unless its active control can take it.
void TCustomForm::CMShowingChanged(TMessage&) {
  if (Visible()) {
    HandleNeeded();
    if (!positioned_) ApplyPosition();
    DoShow();
    UpdateWidgetShowing();
    if (active_control_ && active_control_->CanFocus())
      active_control_->SetFocus();
    else if (!(LastCreateParams().ExStyle & WS_EX_NOACTIVATE))
      FocusFirstControl();
  } else {
    DoHide();
    UpdateWidgetShowing();
  }
}

void TCustomForm::CMTextChanged(TMessage& m) {
  if (widget_) widget_->setWindowTitle(QString::fromStdString(Caption()));
  Inherited(TCustomForm::StaticClass(), m);
}

// A default button that can take the focus wins over controls earlier in the tab order. Failing
// that, the choice is left to SelectFirst.
void TCustomForm::FocusFirstControl() {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  for (TWinControl* c : list)
    if (auto* b = dynamic_cast<TButton*>(c); b && b->Default() && b->CanFocus()) {
      b->SetFocus();
      return;
    }
  SelectFirst();
}

// Records a focus that has already moved, hence no SetFocus here, unlike SetActiveControl. The
// free notification moves along with the pointer, so that Notification can clear it when the
// control goes.
void TCustomForm::FocusChanged(TWinControl* control) {
  if (control == active_control_) return;
  if (active_control_) active_control_->RemoveFreeNotification(this);
  active_control_ = control;
  if (control) control->FreeNotification(this);
  if (Screen().OnActiveControlChange) Screen().OnActiveControlChange(&Screen());
}

void TCustomForm::CMDialogKey(TMessage& m) {
  const auto shift = static_cast<TShiftState>(m.LParam);
  if (m.WParam == VK_TAB && !(shift & (ssAlt | ssCtrl))) {
    TWinControl* current = FindFocusedControl();
    // If the focus is nowhere or in another form, Tab continues from this form's last active
    // control. Shift turns the direction round, while Tab with Alt or Ctrl is left to the
    // inherited handler.
    if (!current || current->ParentForm() != this) current = active_control_;
    SelectNext(current, !(shift & ssShift), true);
    m.Result = 1;
    return;
  }
  Inherited(TCustomForm::StaticClass(), m);
}

void TCustomForm::CMActivate(TMessage&) {
  // Set before the events run, because Screen().ActiveForm() looks at this flag when no control
  // has the focus.
  active_ = true;
  Activate();
  if (Screen().OnActiveFormChange) Screen().OnActiveFormChange(&Screen());
}

void TCustomForm::CMDeactivate(TMessage&) {
  active_ = false;
  Deactivate();
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == active_control_) return;
  if (active_control_) active_control_->RemoveFreeNotification(this);
  active_control_ = control;
  if (control) {
    control->FreeNotification(this);
    // On a hidden form the control is just remembered, and CMShowingChanged gives it the focus
    // when the form appears.
    if (Visible() && control->CanFocus() && !control->Focused()) control->SetFocus();
  }
}

void TCustomForm::BringToFront() {
  if (widget_) {
    widget_->raise();
    widget_->activateWindow();
  }
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  if (form_style_ == TFormStyle::fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  if (border_style_ == TFormBorderStyle::bsToolWindow ||
      border_style_ == TFormBorderStyle::bsSizeToolWin)
    params.ExStyle |= WS_EX_TOOLWINDOW;
}

// The parent passed in is ignored, as a form's widget is a window of its own. Order counts: Tool
// and Dialog replace the window type, with Dialog winning over Tool, so they come before the hints
// are added.
QWidget* TCustomForm::CreateWidget(QWidget*) {
  auto* w = new detail::TPaintWidget(nullptr);
  Qt::WindowFlags flags = Qt::Window;
  const TCreateParams& p = LastCreateParams();
  if (p.ExStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool;
  if (border_style_ == TFormBorderStyle::bsDialog) flags = Qt::Dialog;
  if (border_style_ == TFormBorderStyle::bsNone) flags |= Qt::FramelessWindowHint;
  if (p.ExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  // CustomizeWindowHint switches off Qt's default set of title bar hints, so the system menu and
  // the buttons appear only as border_icons_ asks for them.
  flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (border_icons_ & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (border_icons_ & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (border_icons_ & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
  w->setWindowFlags(flags);
  if (p.ExStyle & WS_EX_NOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
  return w;
}

// State, opacity and shape may have been set while there was no widget, when their setters could
// only store them, and a recreated widget starts without them. They are applied here for both
// cases.
void TCustomForm::InitWidget() {
  TWinControl::InitWidget();
  ApplyWindowState();
  ApplyAlpha();
  ApplyRegion();
}

void TCustomForm::UpdateWidgetShowing() {
  if (!widget_) return;
  if (Visible() && !widget_->isVisible()) {
    widget_->show();
    ApplyWindowState();
  } else if (!Visible() && widget_->isVisible()) {
    widget_->hide();
  }
}

// Scales children, padding, font and client area by m / d. From 96 to 120 per inch a client width
// of 400 becomes 500 and a font height of -12 becomes -15. The client size is read first, as the
// later steps may change it, and aligning is held back so that children are not laid out half
// scaled.
void TCustomForm::ChangeScale(int m, int d) {
  DisableAlign();
  const int cw = ClientWidth(), ch = ClientHeight();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(m, d);
  const TPadding p = Padding();
  SetPadding(TPadding{MulDiv(p.Left, m, d), MulDiv(p.Top, m, d), MulDiv(p.Right, m, d),
                      MulDiv(p.Bottom, m, d)});
  // A font taken from the parent is left alone here; scaling it as well could apply the factor
  // twice.
  if (!ParentFont()) Font().SetHeight(MulDiv(Font().Height(), m, d));
  SetClientSize(MulDiv(cw, m, d), MulDiv(ch, m, d));
  EnableAlign();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// Places the form before its first showing, first choosing a monitor and then a position on it. A
// monitor that cannot be found, for instance because the form is itself the main form, falls back
// to the primary one. Positions not named in the second switch leave the bounds as they are.
void TCustomForm::ApplyPosition() {
  positioned_ = true;
  TMonitor* mon = nullptr;
  switch (default_monitor_) {
    case TDefaultMonitor::dmPrimary: mon = Screen().PrimaryMonitor(); break;
    case TDefaultMonitor::dmMainForm:
      if (TCustomForm* main = Application().MainForm(); main && main != this) mon = main->Monitor();
      break;
    case TDefaultMonitor::dmActiveForm:
      if (TCustomForm* active = Screen().ActiveForm(); active && active != this)
        mon = active->Monitor();
      break;
    case TDefaultMonitor::dmDesktop: break;
  }
  if (!mon) mon = Screen().PrimaryMonitor();
  // In a work area of 1920 by 1040 at the origin, a form of 320 by 240 goes to 800, 400. A form
  // larger than the area gets a negative offset and sticks out equally on both sides, apart from
  // rounding.
  auto center_in = [this](const TRect& r) {
    SetBounds(r.Left + (r.Width() - Width()) / 2, r.Top + (r.Height() - Height()) / 2, Width(),
              Height());
  };
  switch (position_) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
      if (mon)
        center_in(position_ == TPosition::poDesktopCenter ? Screen().DesktopRect()
                                                          : mon->WorkareaRect());
      break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
      // The main form is the reference unless an owner that is itself a form is asked for. With no
      // reference, or with the form being its own, it is centred on the monitor instead.
      TCustomForm* ref = Application().MainForm();
      if (position_ == TPosition::poOwnerFormCenter && Owner() && Owner()->Is<TCustomForm>())
        ref = static_cast<TCustomForm*>(Owner());
      if (ref && ref != this)
        center_in(ref->BoundsRect());
      else if (mon)
        center_in(mon->WorkareaRect());
      break;
    }
    case TPosition::poDefault:
    case TPosition::poDefaultPosOnly:
      if (mon)
        SetBounds(mon->WorkareaRect().Left + 24, mon->WorkareaRect().Top + 24, Width(), Height());
      break;
    default: break;
  }
}

// --- The window's blending, shape and frame

void TCustomForm::SetAlphaBlend(bool value) {
  if (value == alpha_blend_) return;
  alpha_blend_ = value;
  ApplyAlpha();
}

void TCustomForm::SetAlphaBlendValue(uint8_t value) {
  if (value == alpha_value_) return;
  alpha_value_ = value;
  ApplyAlpha();
}

void TCustomForm::ApplyAlpha() {
  if (!widget_) return;
  // The value counts only while blending is on: 255 is opaque and 128 gives about 0.5. Switching
  // blending off shows the form opaque but keeps the value for the next time.
  const qreal opacity = alpha_blend_ ? alpha_value_ / 255.0 : 1.0;
  if (widget_->windowOpacity() == opacity) return;
  widget_->setWindowOpacity(opacity);
  FlushWindowSystem();
}

// An empty optional takes the shape away and gives the window its full rectangle back.
void TCustomForm::SetWindowRgn(std::optional<TRegion> region) {
  window_rgn_ = std::move(region);
  ApplyRegion();
}

void TCustomForm::ApplyRegion() {
  if (!widget_) return;
  if (window_rgn_)
    widget_->setMask(detail::ToQRegion(*window_rgn_));
  else
    widget_->clearMask();
  FlushWindowSystem();
}

TRect TCustomForm::ClientRect() const {
  // The four fields are thicknesses, not the corners of a rectangle. The result starts at 0, 0 in
  // client coordinates, and a form smaller than its frame gets an empty client area rather than a
  // negative one.
  const TRect& f = frame_insets_;
  return Rect(0, 0, std::max(0, Width() - f.Left - f.Right),
              std::max(0, Height() - f.Top - f.Bottom));
}

// Leaving the rectangle untouched means no frame, as FrameChanged then finds insets of zero. A
// form that draws its own frame shrinks the rectangle in its handler.
void TCustomForm::WMNCCalcSize(TMessage&) {}

void TCustomForm::WMNCHitTest(TMessage& m) { m.Result = HTCLIENT; }

// Asks for the client rectangle and turns it into insets. For a form of 800 by 600, an answer of
// 8, 30, 792, 592 gives insets of 8, 30, 8 and 8. A rectangle reaching outside the form is cut to
// zero insets.
void TCustomForm::FrameChanged() {
  TRect r = Rect(0, 0, Width(), Height());
  Perform(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
  const TRect insets = Rect(std::max(0, r.Left), std::max(0, r.Top), std::max(0, Width() - r.Right),
                            std::max(0, Height() - r.Bottom));
  if (insets == frame_insets_) return;
  // Stored before the children are touched, since the client rectangle is computed from it. Child
  // widgets are then placed anew; those that are windows of their own are left where they are.
  frame_insets_ = insets;
  for (int i = 0; i < ControlCount(); ++i)
    if (QWidget* w = Controls(i)->WidgetOrNull(); w && !w->isWindow()) {
      const TRect b = Controls(i)->WidgetBounds();
      w->setGeometry(b.Left, b.Top, std::max(0, b.Width()), std::max(0, b.Height()));
    }
  Realign();
  Invalidate();
}

void TCustomForm::PaintFrame(QPainter& painter) {
  if (!frame_canvas_) frame_canvas_ = MakeOwned<TCanvas>();
  const TRect c = ClientRect();
  painter.save();
  QRegion frame(0, 0, Width(), Height());
  frame -= QRegion(frame_insets_.Left, frame_insets_.Top, c.Width(), c.Height());
  // Clipped to the form minus its client area, so a WM_NCPAINT handler that fills the whole
  // rectangle cannot paint over the client's content.
  painter.setClipRegion(frame);
  {
    detail::TCanvasBinding binding(*frame_canvas_, painter, Rect(0, 0, Width(), Height()));
    // True only while WM_NCPAINT is being handled. The exception path clears it and restores the
    // painter too, so a throwing handler does not leave the clip behind.
    frame_canvas_painting_ = true;
    try {
      Perform(WM_NCPAINT);
    } catch (...) {
      frame_canvas_painting_ = false;
      painter.restore();
      throw;
    }
    frame_canvas_painting_ = false;
  }
  painter.restore();
}

// Hands a press on a self-drawn frame to the window manager as a move or a resize. False means the
// press was not used: the form has no insets or no window, or the hit test named no caption or
// edge. The base answer HTCLIENT falls in that last group.
bool TCustomForm::FramePress(TPoint screen_point) {
  if (frame_insets_ == TRect{}) return false;
  const LRESULT hit = Perform(WM_NCHITTEST, 0, detail::MakeLParam(screen_point.X, screen_point.Y));
  QWindow* w = widget_ ? widget_->windowHandle() : nullptr;
  if (!w) return false;
  Qt::Edges edges;
  switch (hit) {
    case HTCAPTION: w->startSystemMove(); return true;
    case HTLEFT: edges = Qt::LeftEdge; break;
    case HTRIGHT: edges = Qt::RightEdge; break;
    case HTTOP: edges = Qt::TopEdge; break;
    case HTBOTTOM: edges = Qt::BottomEdge; break;
    case HTTOPLEFT: edges = Qt::TopEdge | Qt::LeftEdge; break;
    case HTTOPRIGHT: edges = Qt::TopEdge | Qt::RightEdge; break;
    case HTBOTTOMLEFT: edges = Qt::BottomEdge | Qt::LeftEdge; break;
    case HTBOTTOMRIGHT: edges = Qt::BottomEdge | Qt::RightEdge; break;
    default: return false;
  }
  w->startSystemResize(edges);
  return true;
}

bool TCustomForm::IsShortCut(TWMKey& message) {
  bool handled = false;
  if (OnShortCut) OnShortCut(message, handled);
  return handled;
}

namespace {
// Follows ownership, not the parent chain, and descends into each component, so actions owned by
// another component of the form are reached too. The count is read anew at each step, since an
// Update may change the list.
void UpdateActionsOf(TComponent& owner) {
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    TComponent* c = owner.Components(i);
    if (c->Is<TBasicAction>()) static_cast<TBasicAction*>(c)->Update();
    UpdateActionsOf(*c);
  }
}
}  // namespace

void TCustomForm::UpdateActions() { UpdateActionsOf(*this); }

// --- Frames and data modules

void TCustomFrame::Construct() {
  TWinControl::Construct();
  SetBounds(0, 0, 320, 240);
}

void TDataModule::AfterConstruction() {
  TComponent::AfterConstruction();
  // Listed before OnCreate runs, so the handler already finds the module on the screen's list.
  // BeforeDestruction mirrors this and calls OnDestroy before removing it.
  Screen().data_modules_.push_back(this);
  DoCreate();
}

void TDataModule::BeforeDestruction() {
  DoDestroy();
  auto& list = Screen().data_modules_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  TComponent::BeforeDestruction();
}

void TDataModule::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TDataModule::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

// --- TApplication

void TApplication::Construct() {
  TComponent::Construct();
  AddQuitHandler(TQuitHandler::Of<&TApplication::QuitHandler>(this));
  // Exceptions from controls and from the loop both end in HandleException, so OnException sees
  // them in one place. The hooks capture this, which holds because Application() keeps its object
  // for the life of the process.
  detail::SetControlExceptionHook([this](std::exception_ptr e) { HandleException(e); });
  SetLoopExceptionHandler([this](std::exception_ptr e) { HandleException(e); });
  SetIdleHook([this] { return Idle(); });
}

// A hint may have two parts divided by the first bar: "Save|Save the file" gives "Save" here and
// "Save the file" from GetLongHint. Without a bar both return the whole text.
std::string GetShortHint(const std::string& hint) {
  const size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint) {
  const size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

namespace {
// The hint of the control, else of the first parent that has one.
std::string HintOf(const TControl* control) {
  for (; control; control = control->Parent())
    if (!control->Hint().empty()) return control->Hint();
  return {};
}
}  // namespace

bool TApplication::Idle() {
  bool done = true;
  try {
    SetHint(GetLongHint(HintOf(detail::MouseControl())));
    if (OnIdle) OnIdle(this, done);
    // An OnIdle handler that sets done to false has more work to do, so the actions wait for a
    // later round and the loop is told so by the return value.
    if (done) {
      // A copy, because an update may create a form, and the growing vector would invalidate the
      // iteration.
      const std::vector<TCustomForm*> forms = Screen().forms_;
      for (TCustomForm* form : forms)
        if (form->Visible() && form->Enabled() && form->HandleAllocated()) form->UpdateActions();
    }
  } catch (...) {
    HandleException(std::current_exception());
  }
  return done;
}

bool TApplication::ExecuteAction(TBasicAction& action) {
  bool handled = false;
  if (OnActionExecute) OnActionExecute(&action, handled);
  return handled;
}

bool TApplication::UpdateAction(TBasicAction& action) {
  bool handled = false;
  if (OnActionUpdate) OnActionUpdate(&action, handled);
  return handled;
}

void detail::SetApplicationActive(bool active) { Application().SetActive(active); }

void TApplication::SetActive(bool active) {
  // Repeated reports of the same state are dropped, so the events fire on changes only.
  if (active == active_) return;
  active_ = active;
  if (active ? OnActivate : OnDeactivate) (active ? OnActivate : OnDeactivate)(this);
}

void TApplication::Minimize() {
  if (!main_form_ || main_form_->WindowState() == TWindowState::wsMinimized) return;
  // Remembered so that Restore brings a maximised form back maximised, not at its normal size.
  restore_state_ = main_form_->WindowState();
  main_form_->SetWindowState(TWindowState::wsMinimized);
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (!main_form_ || main_form_->WindowState() != TWindowState::wsMinimized) return;
  main_form_->SetWindowState(restore_state_);
  if (OnRestore) OnRestore(this);
}

// The main form must exist; WMSysCommand calls this only when the form handling the message is the
// main form. Maximising a minimised form goes through Restore with the remembered state changed,
// so that OnRestore still fires.
void TApplication::MainFormCommand(WPARAM command) {
  const bool minimized = main_form_->WindowState() == TWindowState::wsMinimized;
  switch (command) {
    case SC_MINIMIZE: Minimize(); break;
    case SC_MAXIMIZE:
      if (minimized) {
        restore_state_ = TWindowState::wsMaximized;
        Restore();
      } else {
        main_form_->SetWindowState(TWindowState::wsMaximized);
      }
      break;
    default:
      if (minimized)
        Restore();
      else
        main_form_->SetWindowState(TWindowState::wsNormal);
      break;
  }
}

bool TApplication::HelpCommand(uint16_t command, intptr_t data) {
  // No help system stands behind: what OnHelp does not take goes nowhere.
  bool call_help = true;
  return OnHelp && OnHelp(command, data, call_help);
}

bool TApplication::HelpContext(int32_t context) { return HelpCommand(HELP_CONTEXT, context); }

bool TApplication::HelpKeyword(const std::string& keyword) {
  // The handler receives a pointer into keyword, which is valid during the call only; a handler
  // that needs the text later must copy it.
  return HelpCommand(HELP_COMMAND, reinterpret_cast<intptr_t>(keyword.c_str()));
}

void TApplication::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  // Stored before either branch, as the OnHint handler has no other argument to learn the text
  // from, and ExecuteHintAction reads it too.
  hint_ = hint;
  if (OnHint)
    OnHint(this);
  else
    ExecuteHintAction();
}

void TApplication::ExecuteHintAction() {
  Owned<THintAction> action(New<THintAction>());
  action->Hint = hint_;
  action->Execute();
}

// Fills info for a hint window and tells whether to show one. The text may come from a parent, but
// ShowHint is asked of the control itself.
bool TApplication::ActivateHint(TControl& control, TPoint screen_point, THintInfo& info) {
  const std::string hint = HintOf(&control);
  if (!show_hint_ || !control.ShowHint() || hint.empty()) return false;
  info = THintInfo{};
  info.HintControl = &control;
  info.CursorPos = control.ScreenToClient(screen_point);
  info.CursorRect = control.ClientRect();
  // Below the pointer, as a hint window stands.
  info.HintPos = TPoint{screen_point.X, screen_point.Y + MulDiv(20, ScreenPixelsPerInchY(), 96)};
  info.HintMaxWidth = Screen().Width();
  info.HideTimeout = 2500;
  info.HintStr = GetShortHint(hint);
  bool can_show = true;
  if (OnShowHint) OnShowHint(info.HintStr, can_show, info);
  // The handler may veto the hint or rewrite its text, so emptiness is tested again afterwards. A
  // hint such as "|Details" passes the first test, yet has no short part and shows nothing unless
  // the handler supplies one.
  return can_show && !info.HintStr.empty();
}

// The application's handler comes first and can stop the search. The main form is asked next,
// unless it is the form passed in or is disabled, as it is while another form is modal.
bool TApplication::IsShortCut(TWMKey& message, TCustomForm* from) {
  bool handled = false;
  if (OnShortCut) OnShortCut(message, handled);
  if (handled) return true;
  return main_form_ && main_form_ != from && main_form_->Enabled() &&
         main_form_->IsShortCut(message);
}

void detail::DesktopSettingChanged(int32_t flag, const char* section) {
  Application().SettingChange(flag, section);
}

void TApplication::SettingChange(int32_t flag, const std::string& section) {
  // Forgotten before the event, so that a handler asking for monitors or work areas gets them as
  // they are now.
  Screen().ForgetMonitors();
  LRESULT result = 0;
  if (OnSettingChange) OnSettingChange(this, flag, section, result);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == main_form_) main_form_ = nullptr;
}

// Must run before the Qt application is created, because Qt reads the platform choice at that
// moment. A display or a platform already named in the environment is respected.
void UseOffscreenWithoutDisplay() {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void TApplication::Initialize() { detail::EnsureGui(); }

TComponent* TApplication::CreateForm(const TClass& cls) {
  if (!cls.InheritsFrom(TComponent::StaticClass())) throw EInvalidCast("Invalid class typecast");
  TComponent* c = CreateComponent(cls, this);
  // The first form created here becomes the main form; data modules are passed over. The member is
  // set after creation, so code that runs while the form is being created does not see it as the
  // main form yet.
  if (!main_form_ && c->Is<TCustomForm>()) {
    main_form_ = static_cast<TCustomForm*>(c);
    main_form_->FreeNotification(this);
  }
  return c;
}

void TApplication::Run() {
  detail::EnsureGui();
  // If the application was terminated during start-up, the main form is not shown and the loop
  // below is not entered.
  if (main_form_ && ShowMainForm && !terminated_) main_form_->Show();
  while (!terminated_) {
    if (!HandleMessage()) break;
  }
  terminated_ = true;
}

void TApplication::Terminate() {
  if (terminated_) return;
  // The flag stops Run at its next check, and the quit message ends a loop that is waiting for
  // input. A second call returns early and posts no further one.
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::QuitHandler(int) { terminated_ = true; }

// Makes the loop usable again after Terminate. Quit messages still in the queue are removed, as a
// leftover one would end the next Run at once.
void TApplication::ResetTerminate() {
  terminated_ = false;
  TMsg m;
  while (PeekMessage(m, 0, WM_QUIT, WM_QUIT, PM_REMOVE) && m.message == WM_QUIT) {
  }
  ResetLoop();
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  // The qualification is needed: the bare name would find this member and call it without end. Its
  // false result means that a quit was met.
  if (!plat::ProcessMessages()) terminated_ = true;
}

void TApplication::HandleException(std::exception_ptr error) {
  if (OnException) {
    OnException(this, error);
    return;
  }
  try {
    // Rethrowing is the way to get at the type behind an exception_ptr, so that a message can be
    // printed. With an OnException handler this default report is skipped.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fputs("Unknown exception\n", stderr);
  }
}

TApplication& Application() {
  // Created on first use and held by a plain pointer, so no destructor runs at exit while hooks
  // still refer to it.
  static TApplication* app = New<TApplication>();
  return *app;
}

// --- TScreen

TScreen::~TScreen() = default;

TScreen& Screen() {
  static TScreen* screen = New<TScreen>();
  return *screen;
}

// Builds the list from the test monitors if there are some, else from Qt, else as a single screen
// of 1024 by 768. It is therefore not empty afterwards, which PrimaryMonitor counts on. The old
// TMonitor objects are given up, so pointers to them should not be kept across a refresh.
void TScreen::Refresh() const {
  monitors_.clear();
  std::vector<TMonitorInfo> infos = fake_;
  if (infos.empty()) {
    detail::EnsureGui();
    const auto screens = QGuiApplication::screens();
    for (QScreen* s : screens) {
      TMonitorInfo info;
      const QRect g = s->geometry();
      const QRect a = s->availableGeometry();
      info.Bounds = Bounds(g.x(), g.y(), g.width(), g.height());
      info.WorkArea = Bounds(a.x(), a.y(), a.width(), a.height());
      // Adding 0.5 before the cast rounds to the nearest whole number: 95.6 becomes 96, not 95.
      info.PixelsPerInch = static_cast<int>(s->logicalDotsPerInchY() + 0.5);
      info.Primary = s == QGuiApplication::primaryScreen();
      infos.push_back(info);
    }
    if (infos.empty())
      infos.push_back(TMonitorInfo{Bounds(0, 0, 1024, 768), Bounds(0, 0, 1024, 768), 96, true});
  }
  for (size_t i = 0; i < infos.size(); ++i) {
    auto m = MakeOwned<TMonitor>();
    m->num_ = static_cast<int>(i);
    m->info_ = infos[i];
    monitors_.push_back(std::move(m));
  }
}

void TScreen::ForgetMonitors() {
  // Clearing is enough, since the next reader finds the list empty and refreshes it. Test monitors
  // have no outside source to read again and stay.
  if (fake_.empty()) monitors_.clear();
}

void TScreen::SetMonitorsForTesting(const std::vector<TMonitorInfo>& monitors) {
  fake_ = monitors;
  monitors_.clear();
}

int TScreen::PixelsPerInch() const {
  if (!fake_.empty()) return PrimaryMonitor()->PixelsPerInch();
  return ScreenPixelsPerInchY();
}

int TScreen::MonitorCount() const {
  if (monitors_.empty()) Refresh();
  return static_cast<int>(monitors_.size());
}

TMonitor* TScreen::Monitors(int index) const {
  if (monitors_.empty()) Refresh();
  if (index < 0 || index >= static_cast<int>(monitors_.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return monitors_[index].get();
}

TMonitor* TScreen::PrimaryMonitor() const {
  // The call to MonitorCount fills an empty list before monitors_ is indexed. If no monitor is
  // marked primary, the first one serves.
  for (int i = 0; i < MonitorCount(); ++i)
    if (monitors_[i]->Primary()) return monitors_[i].get();
  return monitors_.front().get();
}

int TScreen::Width() const { return PrimaryMonitor()->Width(); }
int TScreen::Height() const { return PrimaryMonitor()->Height(); }

// The smallest rectangle around all monitors. A screen of 1920 by 1080 at the origin with one of
// 1280 by 1024 to its left gives -1280, 0, 1920, 1080, so the left edge can be negative and
// corners may lie on no monitor.
TRect TScreen::DesktopRect() const {
  TRect r = PrimaryMonitor()->BoundsRect();
  for (int i = 0; i < MonitorCount(); ++i) {
    const TRect b = monitors_[i]->BoundsRect();
    r = Rect(std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
             std::max(r.Bottom, b.Bottom));
  }
  return r;
}

TRect TScreen::WorkAreaRect() const { return PrimaryMonitor()->WorkareaRect(); }

namespace {
// Squared distance from p to the rectangle (0 inside).
int64_t DistanceSq(TPoint p, const TRect& r) {
  // Right and Bottom lie just outside the rectangle, so a point with X equal to Right is at
  // distance 1, not 0. The 64 bits are for the squares: a distance of 50000 squared already
  // exceeds 32 bits.
  const int64_t dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
  const int64_t dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}
}  // namespace

TMonitor* TScreen::MonitorFromPoint(TPoint p, TMonitorDefaultTo to) const {
  TMonitor* nearest = nullptr;
  int64_t best = -1;
  for (int i = 0; i < MonitorCount(); ++i) {
    const int64_t d = DistanceSq(p, monitors_[i]->BoundsRect());
    if (d == 0) return monitors_[i].get();
    if (best < 0 || d < best) {
      best = d;
      nearest = monitors_[i].get();
    }
  }
  // The default matters only for a point on no monitor; a hit has returned already.
  if (to == TMonitorDefaultTo::mdNull) return nullptr;
  if (to == TMonitorDefaultTo::mdPrimary) return PrimaryMonitor();
  return nearest;
}

// Picks the monitor with the largest overlap: a window with 300 columns on the first and 500 on
// the second belongs to the second. On a tie the earlier one stays. Without any overlap the centre
// of the rectangle decides, under the rule given in to.
TMonitor* TScreen::MonitorFromRect(const TRect& r, TMonitorDefaultTo to) const {
  TMonitor* most = nullptr;
  int64_t best = 0;
  for (int i = 0; i < MonitorCount(); ++i) {
    const TRect b = monitors_[i]->BoundsRect();
    const int64_t w = std::min(r.Right, b.Right) - std::max(r.Left, b.Left);
    const int64_t h = std::min(r.Bottom, b.Bottom) - std::max(r.Top, b.Top);
    if (w > 0 && h > 0 && w * h > best) {
      best = w * h;
      most = monitors_[i].get();
    }
  }
  if (most) return most;
  return MonitorFromPoint(TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2}, to);
}

TMonitor* TScreen::MonitorFromWindow(const TCustomForm* form, TMonitorDefaultTo to) const {
  if (!form) return to == TMonitorDefaultTo::mdNull ? nullptr : PrimaryMonitor();
  return MonitorFromRect(form->BoundsRect(), to);
}

TCustomForm* TScreen::ActiveForm() const {
  // The focused control decides when there is one, even if it belongs to no form and the answer is
  // null. The flags set by CMActivate are consulted only without a focus.
  if (TWinControl* c = FindFocusedControl()) return c->ParentForm();
  for (TCustomForm* f : forms_)
    if (f->Active()) return f;
  return nullptr;
}

TWinControl* TScreen::ActiveControl() const { return FindFocusedControl(); }

std::vector<std::string> TScreen::Fonts() const { return ScreenFontNames(); }

namespace {
Qt::CursorShape ShapeOf(TCursor c) {
  switch (c) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  const bool had = cursor_ != crDefault;
  cursor_ = cursor;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  // Qt keeps override cursors on a stack. The previous one is taken off before a new one is
  // pushed, so changing cursors does not pile them up and crDefault uncovers the normal cursor.
  if (had) QGuiApplication::restoreOverrideCursor();
  if (cursor != crDefault) QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
}

void TScreen::SetCursors(TCursor index, int shape) {
  for (auto& c : cursors_)
    if (c.first == index) {
      c.second = shape;
      return;
    }
  cursors_.emplace_back(index, shape);
}

int TScreen::Cursors(TCursor index) const {
  for (const auto& c : cursors_)
    if (c.first == index) return c.second;
  return static_cast<int>(ShapeOf(index));
}

// --- Task windows

std::vector<TCustomForm*> DisableTaskWindows(TCustomForm* active) {
  std::vector<TCustomForm*> list;
  for (int i = 0; i < Screen().FormCount(); ++i) {
    TCustomForm* f = Screen().Forms(i);
    if (f != active && f->Visible() && f->Enabled()) {
      f->SetEnabled(false);
      list.push_back(f);
    }
  }
  return list;
}

void EnableTaskWindows(const std::vector<TCustomForm*>& list) {
  for (TCustomForm* f : list) {
    for (int i = 0; i < Screen().FormCount(); ++i)
      if (Screen().Forms(i) == f) f->SetEnabled(true);
  }
}

}  // namespace plat
