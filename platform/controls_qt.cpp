#include "platform/controls_qt.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <atomic>
#include <optional>

#include "platform/forms.h"

namespace plat {

class TControlBridge : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  static void Paint(TControl* control, QPainter& painter);

  std::atomic<bool> drain_posted{false};
  bool in_loop_wait = false;
  // Widgets whose events are being handled, innermost last; a widget freed
  // meanwhile (or whose child is) goes only once they are done.
  std::vector<QPointer<QWidget>> active;
  std::vector<QPointer<QWidget>> doomed;
  bool InUse(QWidget* w) const {
    for (const auto& a : active)
      if (a && (a == w || w->isAncestorOf(a))) return true;
    return false;
  }
  void FlushDoomed() {
    if (doomed.empty()) return;
    std::vector<QPointer<QWidget>> keep;
    auto list = std::move(doomed);
    doomed.clear();
    for (auto& w : list) {
      if (!w) continue;
      if (InUse(w))
        keep.push_back(w);
      else
        delete w.data();
    }
    for (auto& w : keep) doomed.push_back(w);
  }
  // Marks a widget as in use for the length of a scope.
  struct Using {
    explicit Using(QWidget* w);
    ~Using();
  };
  QTimer* timer = nullptr;
};

namespace {

constexpr const char* kControlProperty = "platControl";
const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::User + 0x2B1);

TControlBridge* bridge = nullptr;

}  // namespace

TControlBridge::Using::Using(QWidget* w) { bridge->active.emplace_back(w); }
TControlBridge::Using::~Using() { bridge->active.pop_back(); }

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

WPARAM VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Delete: return 0x2E;
    default: break;
  }
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return static_cast<WPARAM>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WPARAM>(0x70 + key - Qt::Key_F1);
  return 0;
}

// The message of a mouse button's press, release or double click; 0 for the
// extra buttons, which do nothing here.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button) {
  // Press, release, double click; a second press of the other buttons
  // counts as a press.
  static constexpr UINT kLeft[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  static constexpr UINT kRight[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN};
  static constexpr UINT kMiddle[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN};
  const int k = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
  switch (button) {
    case Qt::LeftButton: return kLeft[k];
    case Qt::RightButton: return kRight[k];
    case Qt::MiddleButton: return kMiddle[k];
    default: return 0;
  }
}

// Buttons whose presses no widget of ours acts on (the toolkit's widgets
// would paste, scroll or follow a link on the middle button).
bool IsQuietButton(Qt::MouseButton button) {
  return button != Qt::LeftButton && button != Qt::RightButton && button != Qt::NoButton;
}

// A key press as the original platform's messages: WM_KEYDOWN, then the
// character as WM_CHAR, or with Alt as WM_SYSCHAR. True when a message
// swallowed it.
template <class Alive>
bool KeyPressToMessages(TControl* control, QKeyEvent* ke, const Alive& alive) {
  const Qt::KeyboardModifiers mods = ke->modifiers();
  TShiftState shift = ShiftOf(mods, Qt::NoButton);
  if (ke->key() == Qt::Key_Backtab) shift |= ssShift;
  const WPARAM key = VirtualKey(ke->key());
  if (key != 0 && detail::Deliver(control, WM_KEYDOWN, key, shift) != 0) return true;
  if (!alive() || (mods & (Qt::ControlModifier | Qt::MetaModifier))) return !alive();
  const QString text = ke->text();
  if (mods & Qt::AltModifier) {
    char16_t ch = text.isEmpty() ? 0 : text.at(0).unicode();
    if (ch == 0 && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
      ch = static_cast<char16_t>(key);
    return ch > VK_SPACE && detail::Deliver(control, WM_SYSCHAR, ch, shift) != 0;
  }
  if (text.isEmpty()) return false;
  const char16_t ch = text.at(0).unicode();
  // Printing characters, and the controls a typist makes: Backspace, Tab,
  // Enter and Escape.
  if (ch == 0x7F || (ch < VK_SPACE && ch != 0x08 && ch != 0x09 && ch != 0x0D && ch != 0x1B))
    return false;
  return detail::Deliver(control, WM_CHAR, ch, shift) != 0;
}

// Input that the toolkit gives to the children of a control's widget (the
// text area of an edit, the viewport of a list): Tab walks the form's tab
// order there too, and the quiet mouse buttons do nothing there either.
class TChildInputFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type type = e->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    if (!mouse && type != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (TControl* own = FindControl(w); own && own->WidgetOrNull() == w) return false;
    TControl* control = nullptr;
    QWidget* host = nullptr;
    for (QWidget* p = w->parentWidget(); p && !control; p = p->parentWidget())
      if (TControl* c = FindControl(p); c && c->WidgetOrNull() == p) {
        control = c;
        host = p;
      }
    if (!control || w->window() != host->window()) return false;
    if (mouse) {
      auto* me = static_cast<QMouseEvent*>(e);
      if (!IsQuietButton(me->button())) return false;
      if (const UINT msg = ButtonMessage(type, me->button())) {
        const QPoint p = w->mapTo(host, me->position().toPoint());
        detail::Deliver(control, msg, ShiftOf(me->modifiers(), me->buttons()),
                        detail::MakeLParam(p.x(), p.y()));
      }
      return true;
    }
    auto* ke = static_cast<QKeyEvent*>(e);
    if ((ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab) || !control->Is<TWinControl>() ||
        w != QApplication::focusWidget())
      return false;
    TShiftState shift = ShiftOf(ke->modifiers(), Qt::NoButton);
    if (ke->key() == Qt::Key_Backtab) shift |= ssShift;
    return detail::Deliver(control, WM_KEYDOWN, VK_TAB, shift) != 0;
  }
};

}  // namespace

// --- The bridge between the toolkit and the controls

namespace {

// The control under the pointer, as the toolkit's enter and leave events
// tell it: leaving a widget puts the pointer back on its parent's.
QPointer<QWidget> mouse_widget;

void PointerEntered(QWidget* widget) { mouse_widget = widget; }

void PointerLeft(QWidget* widget) {
  if (mouse_widget != widget) return;
  QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
  mouse_widget = parent;
}

// The desktop's settings as the toolkit reports their changes.
class TDesktopWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != QCoreApplication::instance()) return false;
    if (e->type() == QEvent::ApplicationFontChange)
      detail::DesktopSettingChanged(SPI_SETNONCLIENTMETRICS, "WindowMetrics");
    else if (e->type() == QEvent::ApplicationPaletteChange)
      detail::DesktopSettingChanged(0, "ImmersiveColorSet");
    return false;
  }
};

void WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::availableGeometryChanged, bridge,
                   [] { detail::DesktopSettingChanged(SPI_SETWORKAREA, ""); });
  QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, bridge,
                   [] { detail::DesktopSettingChanged(SPI_SETNONCLIENTMETRICS, "WindowMetrics"); });
}

void WatchDesktop() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  app->installEventFilter(new TDesktopWatch(bridge));
  QObject::connect(app, &QGuiApplication::applicationStateChanged, bridge,
                   [](Qt::ApplicationState state) {
                     detail::SetApplicationActive(state == Qt::ApplicationActive);
                   });
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  QObject::connect(app, &QGuiApplication::screenAdded, bridge, [](QScreen* screen) {
    WatchScreen(screen);
    detail::DesktopSettingChanged(SPI_SETWORKAREA, "");
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, bridge,
                   [](QScreen*) { detail::DesktopSettingChanged(SPI_SETWORKAREA, ""); });
}

}  // namespace

namespace detail {

TControl* MouseControl() {
  for (QWidget* w = mouse_widget; w; w = w->parentWidget())
    if (TControl* c = FindControl(w); c && c->WidgetOrNull() == w) return c;
  return nullptr;
}

void EnsureGui() {
  if (bridge) return;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "corvane";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the program
  }
  bridge = new TControlBridge;
  QCoreApplication::instance()->installEventFilter(new TChildInputFilter(bridge));
  bridge->timer = new QTimer(bridge);
  bridge->timer->setSingleShot(true);
  QObject::connect(bridge->timer, &QTimer::timeout, bridge, [] {
    if (!bridge->drain_posted.exchange(true))
      QCoreApplication::postEvent(bridge, new QEvent(kDrainEvent));
  });
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(bridge->thread());
  // Called under the queue's lock from any thread: only wake the toolkit.
  SetQueueWaker([dispatcher] {
    if (!bridge->drain_posted.exchange(true))
      QCoreApplication::postEvent(bridge, new QEvent(kDrainEvent));
    else if (dispatcher)
      dispatcher->wakeUp();
  });
  SetLoopWaitHook([](int32_t timeout_ms) {
    bridge->in_loop_wait = true;
    // A bounded wait: the loop looks at its queue again at least this often,
    // whatever becomes of a wake-up.
    constexpr int32_t kLongestWait = 50;
    if (timeout_ms < 0 || timeout_ms > kLongestWait) timeout_ms = kLongestWait;
    QTimer limit;
    limit.setSingleShot(true);
    bool timed_out = false;
    QObject::connect(&limit, &QTimer::timeout, [&timed_out] { timed_out = true; });
    limit.start(timeout_ms);
    if (timeout_ms == 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    bridge->in_loop_wait = false;
    bridge->FlushDoomed();
    // What the toolkit brought (input, a repaint) counts as work done, after
    // which the loop has its idle moment.
    return timeout_ms > 0 && !timed_out;
  });
  WatchDesktop();
}

void TPaintWidget::paintEvent(QPaintEvent*) {
  TControl* control = FindControl(this);
  if (!control) return;
  QPainter painter(this);
  TControlBridge::Paint(control, painter);
}

void TPaintWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TPaintWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TPaintWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void AttachWidget(QWidget* widget, TControl* control) {
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
  widget->installEventFilter(bridge);
}

void DeleteWidget(QWidget* widget) {
  if (!widget) return;
  widget->removeEventFilter(bridge);
  widget->setProperty(kControlProperty, QVariant());
  if (bridge->InUse(widget)) {
    widget->hide();
    widget->setParent(nullptr);
    bridge->doomed.emplace_back(widget);
    return;
  }
  delete widget;
}

LRESULT Deliver(TControl* control, UINT msg, WPARAM wparam, LPARAM lparam) {
  TControlBridge::Using in_use(control->WidgetOrNull());
  try {
    return control->Perform(msg, wparam, lparam);
  } catch (...) {
    HandleControlException(std::current_exception());
    return 0;
  }
}

}  // namespace detail

bool TControlBridge::event(QEvent* e) {
  if (e->type() != kDrainEvent) return QObject::event(e);
  drain_posted = false;
  // Inside the loop's own wait the loop takes the messages itself.
  if (!in_loop_wait && IsMainThread()) {
    try {
      ProcessMessages();
    } catch (...) {
      HandleControlException(std::current_exception());
    }
  }
  const int32_t next = MillisecondsToNextTimer();
  if (next >= 0) timer->start(next);
  return true;
}

void TControlBridge::Paint(TControl* control, QPainter& painter) {
  if (auto* form = dynamic_cast<TCustomForm*>(control); form && form->FrameInsets() != TRect{}) {
    // The frame first, then the client area in its own coordinates.
    try {
      form->PaintFrame(painter);
    } catch (...) {
      HandleControlException(std::current_exception());
    }
    const TPoint o = form->ClientOffset();
    const TRect c = form->ClientRect();
    painter.translate(o.X, o.Y);
    painter.setClipRect(QRect(0, 0, c.Width(), c.Height()));
  }
  detail::Deliver(control, WM_PAINT, 0, reinterpret_cast<LPARAM>(&painter));
}

bool TControlBridge::eventFilter(QObject* watched, QEvent* e) {
  auto* widget = qobject_cast<QWidget*>(watched);
  TControl* control = widget ? FindControl(widget) : nullptr;
  if (!control || widget != control->WidgetOrNull()) return false;
  QPointer<QWidget> guard(widget);
  std::optional<Using> in_use(std::in_place, widget);
  bool eat = false;
  auto alive = [&] { return guard && FindControl(widget) == control; };
  using detail::Deliver;
  using detail::MakeLParam;
  switch (e->type()) {
    case QEvent::Enter:
      PointerEntered(widget);
      Deliver(control, CM_MOUSEENTER);
      break;
    case QEvent::Leave:
      PointerLeft(widget);
      Deliver(control, CM_MOUSELEAVE);
      break;
    case QEvent::ToolTip: {
      // Hints are the application's: it decides whether and what to show.
      auto* he = static_cast<QHelpEvent*>(e);
      THintInfo info;
      const QPoint g = he->globalPos();
      bool shown = false;
      try {
        shown = Application().ActivateHint(*control, TPoint{g.x(), g.y()}, info);
      } catch (...) {
        HandleControlException(std::current_exception());
      }
      if (shown && alive())
        QToolTip::showText(QPoint(info.HintPos.X, info.HintPos.Y),
                           QString::fromStdString(info.HintStr), widget);
      else
        QToolTip::hideText();
      eat = true;
      break;
    }
    case QEvent::FocusIn: Deliver(control, WM_SETFOCUS); break;
    case QEvent::FocusOut: Deliver(control, WM_KILLFOCUS); break;
    case QEvent::Close:
      static_cast<QCloseEvent*>(e)->ignore();
      Deliver(control, WM_CLOSE);
      eat = true;
      break;
    case QEvent::Resize:
    case QEvent::Move:
      if (widget->isWindow()) {
        // The window manager moved or sized the window: a request that the
        // control may refuse.
        const QRect g = widget->geometry();
        const TRect want = Bounds(g.x(), g.y(), g.width(), g.height());
        if (want == control->BoundsRect() || widget->isMinimized()) break;
        // A maximised window is as large as the window manager makes it.
        if (widget->isMaximized() || widget->isFullScreen() || control->FollowsWindowManager()) {
          try {
            control->SetBounds(want.Left, want.Top, want.Width(), want.Height());
          } catch (...) {
            HandleControlException(std::current_exception());
          }
        } else {
          TRect asked = want;
          Deliver(control, WM_SYSCOMMAND, e->type() == QEvent::Resize ? SC_SIZE : SC_MOVE,
                  reinterpret_cast<LPARAM>(&asked));
          if (alive() && control->BoundsRect() != want)
            detail::ApplyGeometry(widget, control->BoundsRect());
        }
      }
      break;
    case QEvent::WindowStateChange:
      if (widget->isWindow()) {
        const auto st = widget->windowState();
        WPARAM cmd = (st & Qt::WindowMinimized)   ? SC_MINIMIZE
                     : (st & Qt::WindowMaximized) ? SC_MAXIMIZE
                                                  : SC_RESTORE;
        control->WindowStateFromSystem(cmd);
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      QPoint p = me->position().toPoint();
      if (auto* form = dynamic_cast<TCustomForm*>(control); form && widget->isWindow()) {
        // A form that paints its own frame moves and sizes by it.
        if (e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
          const QPoint g = me->globalPosition().toPoint();
          bool taken = false;
          try {
            taken = form->FramePress(TPoint{g.x(), g.y()});
          } catch (...) {
            HandleControlException(std::current_exception());
          }
          if (taken) {
            eat = true;
            break;
          }
        }
        const TPoint o = form->ClientOffset();
        p -= QPoint(o.X, o.Y);
      }
      const UINT msg =
          e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(e->type(), me->button());
      if (msg != 0)
        Deliver(control, msg, ShiftOf(me->modifiers(), me->buttons()), MakeLParam(p.x(), p.y()));
      if (msg == WM_RBUTTONUP && alive()) {
        const QPoint g = widget->mapToGlobal(p);
        Deliver(control, WM_CONTEXTMENU, 0, MakeLParam(g.x(), g.y()));
      }
      // Only the left button clicks: the widget never sees the others'.
      if (IsQuietButton(me->button())) eat = true;
      break;
    }
    case QEvent::Wheel: {
      // As on the original platform, a wheel that neither the control nor its
      // widget uses goes on to the parents, so a scroll box scrolls under
      // children that do not use it. The toolkit would pass on only the
      // wheel of real devices, so the walk is done here.
      auto* we = static_cast<QWheelEvent*>(e);
      const QPoint turn = we->angleDelta();
      const bool sideways = turn.y() == 0 && turn.x() != 0;
      const int delta = sideways ? -turn.x() : turn.y();
      const QPoint g = we->globalPosition().toPoint();
      const UINT msg = sideways ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
      const WPARAM wparam = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) |
                            ShiftOf(we->modifiers(), we->buttons());
      const LPARAM lparam = MakeLParam(g.x(), g.y());
      eat = true;
      if (Deliver(control, msg, wparam, lparam) != 0 || !alive()) break;
      we->ignore();
      static_cast<QObject*>(widget)->event(we);
      if (we->isAccepted() || !alive()) break;
      // A parent freed by its handler takes the control with it.
      for (TWinControl* p = control->Parent(); p; p = p->Parent())
        if (Deliver(p, msg, wparam, lparam) != 0 || !alive()) break;
      we->accept();
      break;
    }
    case QEvent::KeyPress:
      if (control->Is<TWinControl>())
        eat = KeyPressToMessages(control, static_cast<QKeyEvent*>(e), alive);
      break;
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      const WPARAM key = VirtualKey(ke->key());
      if (key != 0 && control->Is<TWinControl>())
        eat = Deliver(control, WM_KEYUP, key, ShiftOf(ke->modifiers(), Qt::NoButton)) != 0;
      break;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (widget->isWindow()) {
        // The frame, the window, then the form, as the original platform
        // tells a window of its activation.
        const bool on = e->type() == QEvent::WindowActivate;
        Deliver(control, WM_NCACTIVATE, on ? 1 : 0);
        if (alive()) Deliver(control, WM_ACTIVATE, on ? WA_ACTIVE : WA_INACTIVE);
        if (alive()) Deliver(control, on ? CM_ACTIVATE : CM_DEACTIVATE);
      }
      break;
    default: break;
  }
  in_use.reset();
  // Widgets freed inside a handler go now that no handler of theirs runs.
  if (active.empty()) FlushDoomed();
  if (!guard) return true;
  return eat;
}

TControl* FindControl(QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant v = widget->property(kControlProperty);
  return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

TWinControl* FindFocusedControl() {
  if (!bridge) return nullptr;
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (TControl* c = FindControl(w))
      if (c->Is<TWinControl>()) return static_cast<TWinControl*>(c);
  return nullptr;
}

}  // namespace plat
