/*
 * Joins a tree of controls to the toolkit's widgets. A toolkit event on a control's widget reaches
 * the bridge's event filter, becomes a numbered message sent with Deliver, and runs the handler
 * found for the control's class. State flows back the other way: setters store the field first,
 * then send a change message whose handler updates the widget. Parents own layout, tab order and
 * the making of child widgets. EnsureGui has to run before any widget is attached, and because a
 * handler may free its own control, the bridge puts off deleting widgets still in use.
 */
#include "platform/controls.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/controls_qt.h"
#include "platform/forms.h"
#include "platform/graphics_qt.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace plat {

// The one object between toolkit and controls. It filters the events of attached widgets, receives
// the posted drain event that empties the message queue, and holds widgets whose deletion has to
// wait.
class TControlBridge : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  static void Paint(TControl* control, QPainter& painter);

  // True from the posting of a drain event until it runs, so a burst of queued messages posts one
  // event rather than many. Atomic because the queue waker may run on any thread.
  std::atomic<bool> drain_posted{false};
  // True while the message loop itself waits inside processEvents. A drain event arriving then
  // must not take messages, since the loop takes them when the wait returns.
  bool in_loop_wait = false;
  // Widgets whose events are being handled, innermost last; a widget freed
  // meanwhile (or whose child is) goes only once they are done.
  std::vector<QPointer<QWidget>> active;
  // Hidden, parentless widgets waiting to be deleted. The guarded pointer turns null if something
  // else deletes one first.
  std::vector<QPointer<QWidget>> doomed;
  // Deleting a widget deletes its children too, so an ancestor of an active widget counts as in
  // use just as the widget itself does.
  bool InUse(QWidget* w) const {
    for (const auto& a : active)
      if (a && (a == w || w->isAncestorOf(a))) return true;
    return false;
  }
  // Deletes what is no longer in use and keeps the rest. The list is moved out first because
  // deleting a widget can run code that adds to doomed; such additions stay in the new list and
  // the kept ones are appended to them.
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
    // A null widget may be passed: it takes a place in the stack that InUse skips. The destructor
    // pops the last entry, so these objects must end in the reverse order of their making, as
    // scopes do.
    explicit Using(QWidget* w);
    ~Using();
  };
  // Single shot, set again after each drain for the next timer of the message queue, which would
  // otherwise go unnoticed while the toolkit runs its own loop.
  QTimer* timer = nullptr;
};

namespace {

// The widget property that holds the TControl pointer. AttachWidget sets it, DeleteWidget clears
// it, and FindControl reads it.
constexpr const char* kControlProperty = "platControl";
const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::User + 0x2B1);

// Null until EnsureGui. AttachWidget, DeleteWidget and Using use it without a check.
TControlBridge* bridge = nullptr;

}  // namespace

TControlBridge::Using::Using(QWidget* w) { bridge->active.emplace_back(w); }
TControlBridge::Using::~Using() { bridge->active.pop_back(); }

namespace {

// Guards the handler table, which registration writes and each dispatch reads.
std::mutex handler_mutex;
// Made at first use and not destroyed, so classes can register and dispatch whatever the order of
// static construction and destruction.
std::unordered_map<const TClass*, std::unordered_map<UINT, TMessageHandlerFn>>& Handlers() {
  static auto* table =
      new std::unordered_map<const TClass*, std::unordered_map<UINT, TMessageHandlerFn>>;
  return *table;
}

// Climbs from cls to its ancestors and stops at the first class with a handler for the number. For
// a windowed control WM_SIZE thus finds TWinControl's handler before TControl's. The lock ends
// with the lookup, so the handler runs without it and may itself send messages or register
// handlers. `found` is written on success alone.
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

// Empty until SetControlExceptionHook is called; HandleControlException then falls back to the
// standard error.
std::function<void(std::exception_ptr)>& ExceptionHook() {
  static std::function<void(std::exception_ptr)> hook;
  return hook;
}

// The result travels as the WParam of mouse messages and the LParam of key messages, where the
// handlers cast it back to a TShiftState.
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

// Answers 0 for a key without a code here. The callers then send no WM_KEYDOWN or WM_KEYUP, though
// a press may still yield a character message.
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
  // The toolkit's codes for digits and letters are the ASCII ones, upper case for letters, and so
  // are the virtual key codes: no table is needed.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return static_cast<WPARAM>(key);
  // Both sets number the function keys in a row, so the distance from F1 carries over: F5 gives
  // 0x70 + 4 = 0x74.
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
  // Anything that is neither a press nor a release is taken for a double click, so callers pass
  // just the three button events.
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
  // NoButton is left out because mouse moves carry it, and the event filter would otherwise
  // swallow each move.
  return button != Qt::LeftButton && button != Qt::RightButton && button != Qt::NoButton;
}

// A key press as the original platform's messages: WM_KEYDOWN, then the
// character as WM_CHAR, or with Alt as WM_SYSCHAR. True when a message
// swallowed it.
template <class Alive>
bool KeyPressToMessages(TControl* control, QKeyEvent* ke, const Alive& alive) {
  const Qt::KeyboardModifiers mods = ke->modifiers();
  TShiftState shift = ShiftOf(mods, Qt::NoButton);
  // The toolkit reports Shift+Tab as a key of its own. VirtualKey folds it into VK_TAB, so the
  // direction has to survive in the shift state.
  if (ke->key() == Qt::Key_Backtab) shift |= ssShift;
  const WPARAM key = VirtualKey(ke->key());
  // A non-zero result means the key was used: no character message follows and the widget does not
  // see the key.
  if (key != 0 && detail::Deliver(control, WM_KEYDOWN, key, shift) != 0) return true;
  // The key handler may have freed the control. That counts as swallowed, which keeps the toolkit
  // from going on with a dead widget. With Ctrl or Meta held there is no character to send, so a
  // living control answers false and its widget gets the key.
  if (!alive() || (mods & (Qt::ControlModifier | Qt::MetaModifier))) return !alive();
  const QString text = ke->text();
  if (mods & Qt::AltModifier) {
    char16_t ch = text.isEmpty() ? 0 : text.at(0).unicode();
    // When the event has no text, the key code stands in, so Alt+S still arrives as 'S'. The test
    // below needs a character above the space, which leaves Alt+Space to the system.
    if (ch == 0 && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) ch = static_cast<char16_t>(key);
    return ch > VK_SPACE && detail::Deliver(control, WM_SYSCHAR, ch, shift) != 0;
  }
  // False hands the key on to the widget's own handling.
  if (text.isEmpty()) return false;
  const char16_t ch = text.at(0).unicode();
  // Printing characters, and the controls a typist makes: Backspace, Tab,
  // Enter and Escape.
  if (ch == 0x7F || (ch < VK_SPACE && ch != 0x08 && ch != 0x09 && ch != 0x0D && ch != 0x1B)) return false;
  return detail::Deliver(control, WM_CHAR, ch, shift) != 0;
}

// Equal geometry is left alone, which spares the toolkit needless move and resize events. Negative
// sizes become 0.
void ApplyGeometry(QWidget* w, const TRect& r) {
  if (w->geometry() != QRect(r.Left, r.Top, r.Width(), r.Height()))
    w->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

// Input that the toolkit gives to the children of a control's widget (the
// text area of an edit, the viewport of a list): Tab walks the form's tab
// order there too, and the quiet mouse buttons do nothing there either.
class TChildInputFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Installed on the application, so it sees the events of all objects and lets go of the
  // unrelated ones first. It runs before the bridge's filter on the widget.
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type type = e->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    if (!mouse && type != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // A control's own widget belongs to the bridge's filter. Handling it here as well would
    // deliver the input twice.
    if (TControl* own = FindControl(w); own && own->WidgetOrNull() == w) return false;
    TControl* control = nullptr;
    QWidget* host = nullptr;
    // Climbs to the nearest ancestor that is some control's own widget; the widgets between are
    // the toolkit's inner parts.
    for (QWidget* p = w->parentWidget(); p && !control; p = p->parentWidget())
      if (TControl* c = FindControl(p); c && c->WidgetOrNull() == p) {
        control = c;
        host = p;
      }
    // An inner widget in another window, such as a drop-down list, keeps the toolkit's handling
    // although its parents lead to the control.
    if (!control || w->window() != host->window()) return false;
    if (mouse) {
      auto* me = static_cast<QMouseEvent*>(e);
      if (!IsQuietButton(me->button())) return false;
      // The extra buttons have no message and are swallowed silently; the middle one is reported
      // to the control first.
      if (const UINT msg = ButtonMessage(type, me->button())) {
        // Handlers expect coordinates of the control, not of the inner part: a press at (10, 10)
        // in a viewport that sits at (2, 3) is reported as (12, 13).
        const QPoint p = w->mapTo(host, me->position().toPoint());
        detail::Deliver(control, msg, ShiftOf(me->modifiers(), me->buttons()), detail::MakeLParam(p.x(), p.y()));
      }
      return true;
    }
    auto* ke = static_cast<QKeyEvent*>(e);
    // A key the focused widget ignores is offered to its parents in turn. Looking at the focus
    // widget alone keeps one Tab from moving the focus more than once.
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

// Leaving a widget that is no longer the recorded one changes nothing, so a late leave event
// cannot undo the enter of another widget. A window has nothing behind it, so leaving one clears
// the record.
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
  // This filter sees events sent to all objects. Looking just at those addressed to the
  // application reports a change once, not once per receiver, and false lets the toolkit go on
  // with it.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != QCoreApplication::instance()) return false;
    if (e->type() == QEvent::ApplicationFontChange)
      detail::DesktopSettingChanged(SPI_SETNONCLIENTMETRICS, "WindowMetrics");
    else if (e->type() == QEvent::ApplicationPaletteChange)
      detail::DesktopSettingChanged(0, "ImmersiveColorSet");
    return false;
  }
};

// Needed for each screen, those present at the start and those plugged in later. With the bridge
// as context, the connections end with the bridge or the screen, whichever goes first.
void WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::availableGeometryChanged, bridge,
                   [] { detail::DesktopSettingChanged(SPI_SETWORKAREA, ""); });
  QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, bridge,
                   [] { detail::DesktopSettingChanged(SPI_SETNONCLIENTMETRICS, "WindowMetrics"); });
}

void WatchDesktop() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // A plain core application has no screens, fonts or palette to watch.
  if (!app) return;
  app->installEventFilter(new TDesktopWatch(bridge));
  QObject::connect(app, &QGuiApplication::applicationStateChanged, bridge, [](Qt::ApplicationState state) {
    // Inactive, hidden and suspended all count as not active.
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

// The recorded widget can be an inner part of a control, since leaving a child records its parent
// widget, so the search climbs to the first widget that is a control's own.
TControl* MouseControl() {
  for (QWidget* w = mouse_widget; w; w = w->parentWidget())
    if (TControl* c = FindControl(w); c && c->WidgetOrNull() == w) return c;
  return nullptr;
}

// Runs its work once; later calls return at the first line. Each control's Construct calls it, so
// the bridge exists before a widget can be attached.
void EnsureGui() {
  if (bridge) return;
  if (!QCoreApplication::instance()) {
    // QApplication keeps references to argc and argv for its whole life, so they must not be
    // locals.
    static int argc = 1;
    static char name[] = "corvane";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the program
  }
  bridge = new TControlBridge;
  QCoreApplication::instance()->installEventFilter(new TChildInputFilter(bridge));
  bridge->timer = new QTimer(bridge);
  bridge->timer->setSingleShot(true);
  // Goes through the same flag as the queue waker, so a timer and a new message together still
  // post one event.
  QObject::connect(bridge->timer, &QTimer::timeout, bridge, [] {
    if (!bridge->drain_posted.exchange(true))
      QCoreApplication::postEvent(bridge, new QEvent(kDrainEvent));
  });
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(bridge->thread());
  // Called under the queue's lock from any thread: only wake the toolkit.
  SetQueueWaker([dispatcher] {
    // A fresh event wakes the toolkit by being posted. If one is already pending, the dispatcher
    // is woken directly, so a wait in progress still ends.
    if (!bridge->drain_posted.exchange(true))
      QCoreApplication::postEvent(bridge, new QEvent(kDrainEvent));
    else if (dispatcher)
      dispatcher->wakeUp();
  });
  // The message loop's way to sleep: it lets the toolkit handle events until something happens or
  // the time is up. The flag around processEvents tells the drain event to leave messages to the
  // loop.
  SetLoopWaitHook([](int32_t timeout_ms) {
    bridge->in_loop_wait = true;
    // A bounded wait: the loop looks at its queue again at least this often,
    // whatever becomes of a wake-up.
    constexpr int32_t kLongestWait = 50;
    // A negative time means no limit. Thus -1 and 200 both become 50, 20 stays 20, and 0 stays 0
    // and merely polls.
    if (timeout_ms < 0 || timeout_ms > kLongestWait) timeout_ms = kLongestWait;
    // WaitForMoreEvents blocks until there is an event, so this timer provides one at the limit.
    // It also tells the two endings apart: if it fired, the answer is false.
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
    // Widgets of handlers still running further out, as under a nested loop, are still marked as
    // active and stay in the list.
    bridge->FlushDoomed();
    // What the toolkit brought (input, a repaint) counts as work done, after
    // which the loop has its idle moment.
    return timeout_ms > 0 && !timed_out;
  });
  // Comes last because the connections it makes use the bridge as their context.
  WatchDesktop();
}

void TPaintWidget::paintEvent(QPaintEvent*) {
  TControl* control = FindControl(this);
  // DeleteWidget clears the link before the widget goes, so a widget waiting for deletion paints
  // nothing.
  if (!control) return;
  QPainter painter(this);
  TControlBridge::Paint(control, painter);
}

// The control has had the event through the filter. Left ignored, it would be passed to the parent
// widget, and the parent's control would see the same press.
void TPaintWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TPaintWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TPaintWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void AttachWidget(QWidget* widget, TControl* control) {
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
  widget->installEventFilter(bridge);
}

// The filter and the property go first, so that events raised by hiding or deleting the widget
// cannot reach a control that may be half destroyed. Null is accepted.
void DeleteWidget(QWidget* widget) {
  if (!widget) return;
  widget->removeEventFilter(bridge);
  widget->setProperty(kControlProperty, QVariant());
  if (bridge->InUse(widget)) {
    widget->hide();
    // Without a parent it can no longer be deleted along with the parent's widget while one of its
    // handlers is running.
    widget->setParent(nullptr);
    bridge->doomed.emplace_back(widget);
    return;
  }
  delete widget;
}

// The way from a toolkit event into a control. Exceptions end here because they must not unwind
// through the toolkit's code; the result is then 0, the same as not handled. The handler may free
// the control, so callers test that it is alive before touching it again.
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
  // Cleared before the messages are taken: one queued meanwhile then posts a new event instead of
  // being left waiting.
  drain_posted = false;
  // Inside the loop's own wait the loop takes the messages itself.
  if (!in_loop_wait && IsMainThread()) {
    try {
      ProcessMessages();
    } catch (...) {
      HandleControlException(std::current_exception());
    }
  }
  // Set again even when the loop took the messages. A negative answer means that no timer is
  // pending.
  const int32_t next = MillisecondsToNextTimer();
  if (next >= 0) timer->start(next);
  return true;
}

// Draws a control on its widget's painter. An error in the frame is reported and the client area
// is still painted.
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
    // With a client offset of (4, 28), the control's (0, 0) lands at (4, 28) of the widget. The
    // clip keeps client painting off the frame.
    painter.translate(o.X, o.Y);
    painter.setClipRect(QRect(0, 0, c.Width(), c.Height()));
  }
  // The painter travels as a pointer in LParam and is valid for the length of this call alone.
  detail::Deliver(control, WM_PAINT, 0, reinterpret_cast<LPARAM>(&painter));
}

bool TControlBridge::eventFilter(QObject* watched, QEvent* e) {
  auto* widget = qobject_cast<QWidget*>(watched);
  TControl* control = widget ? FindControl(widget) : nullptr;
  // Inner widgets carry no link to a control and are left to the toolkit.
  if (!control || widget != control->WidgetOrNull()) return false;
  QPointer<QWidget> guard(widget);
  // Optional so that it can be released before the end of the function, ahead of the flush below.
  std::optional<Using> in_use(std::in_place, widget);
  bool eat = false;
  // Two ways to be gone: the widget is deleted, or its link is cleared because the control was
  // freed or made itself a new widget. A widget waiting in doomed passes the first test but not
  // the second.
  auto alive = [&] { return guard && FindControl(widget) == control; };
  using detail::Deliver;
  using detail::MakeLParam;
  switch (e->type()) {
    case QEvent::Enter:
      // Recorded before the message goes out, so that MouseControl is already right inside the
      // handler.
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
        QToolTip::showText(QPoint(info.HintPos.X, info.HintPos.Y), QString::fromStdString(info.HintStr), widget);
      else
        QToolTip::hideText();
      // Swallowed whether or not a hint was shown, so that the toolkit shows no tip of its own.
      eat = true;
      break;
    }
    case QEvent::FocusIn: Deliver(control, WM_SETFOCUS); break;
    case QEvent::FocusOut: Deliver(control, WM_KILLFOCUS); break;
    case QEvent::Close:
      // The toolkit must not hide the window by itself: closing is refused here and WM_CLOSE
      // leaves the decision to the control.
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
        // Equal bounds are the echo of the control's own SetBounds, which stores its fields before
        // it moves the widget. A minimised window's geometry is no request either.
        if (want == control->BoundsRect() || widget->isMinimized()) break;
        // A maximised window is as large as the window manager makes it.
        if (widget->isMaximized() || widget->isFullScreen() || control->FollowsWindowManager()) {
          try {
            control->SetBounds(want.Left, want.Top, want.Width(), want.Height());
          } catch (...) {
            HandleControlException(std::current_exception());
          }
        } else {
          // The wanted bounds go along as a pointer to this local, valid during the call. If the
          // control ends up with other bounds, the widget is set back to them.
          TRect asked = want;
          Deliver(control, WM_SYSCOMMAND, e->type() == QEvent::Resize ? SC_SIZE : SC_MOVE,
                  reinterpret_cast<LPARAM>(&asked));
          if (alive() && control->BoundsRect() != want) ApplyGeometry(widget, control->BoundsRect());
        }
      }
      break;
    case QEvent::WindowStateChange:
      if (widget->isWindow()) {
        const auto st = widget->windowState();
        // The state is a set of flags, and a maximised window that is minimised has both, so
        // minimised is tested first.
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
          // The form gets the press in screen coordinates. If it takes it, the control hears
          // nothing of the press.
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
        // Handlers work in client coordinates: with an offset of (4, 28), a press at (10, 40) of
        // the widget becomes (6, 12).
        p -= QPoint(o.X, o.Y);
      }
      const UINT msg = e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(e->type(), me->button());
      // The message is 0 for the extra buttons, which send nothing.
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
      // Sideways applies when there is no vertical turn at all; a diagonal turn counts as
      // vertical.
      const bool sideways = turn.y() == 0 && turn.x() != 0;
      const int delta = sideways ? -turn.x() : turn.y();
      const QPoint g = we->globalPosition().toPoint();
      const UINT msg = sideways ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
      // The turn goes into the high word as 16 bits, the shift state into the low one: -120 with
      // Ctrl held gives 0xFF88 and 4, so 0xFF880004.
      const WPARAM wparam = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) |
                            ShiftOf(we->modifiers(), we->buttons());
      const LPARAM lparam = MakeLParam(g.x(), g.y());
      // The whole walk is done here, so the widget must not get the event a second time after the
      // filter.
      eat = true;
      if (Deliver(control, msg, wparam, lparam) != 0 || !alive()) break;
      // Marked as ignored first, so that isAccepted afterwards tells whether the widget used it.
      // Calling event directly passes by the filters and so does not come back here; the cast is
      // needed because QWidget's override is protected.
      we->ignore();
      static_cast<QObject*>(widget)->event(we);
      if (we->isAccepted() || !alive()) break;
      // A parent freed by its handler takes the control with it.
      for (TWinControl* p = control->Parent(); p; p = p->Parent())
        if (Deliver(p, msg, wparam, lparam) != 0 || !alive()) break;
      // The parents have had their turn. An event left ignored would be offered to their widgets
      // by the toolkit as well.
      we->accept();
      break;
    }
    case QEvent::KeyPress:
      // Windowless controls take no keys.
      if (control->Is<TWinControl>()) eat = KeyPressToMessages(control, static_cast<QKeyEvent*>(e), alive);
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
  // Has to come before the test below, or this widget would still count as active. In a nested
  // handler the list is not empty, and the flush is left to the outermost one.
  in_use.reset();
  // Widgets freed inside a handler go now that no handler of theirs runs.
  if (active.empty()) FlushDoomed();
  // The widget is gone, and true keeps the toolkit from passing the event on to it.
  if (!guard) return true;
  return eat;
}

void RegisterMessageHandler(const TClass& cls, UINT msg, TMessageHandlerFn handler) {
  std::lock_guard hold(handler_mutex);
  // A second registration for the same class and number replaces the first.
  Handlers()[&cls][msg] = handler;
}

// Without a hook, the error is thrown again just to learn its type, and it is caught here. An
// exception thrown by the hook itself does go on to the caller.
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
  // An empty function brings back the default, writing to the standard error.
  ExceptionHook() = std::move(hook);
}
}  // namespace detail

void PaintParentBehind(TControl& child, TCanvas& canvas) {
  TWinControl* parent = child.Parent();
  if (!parent) return;
  detail::WithPainter(canvas, [&](QPainter& painter) {
    // Moves the origin so that parent coordinates can be used: for a child at (30, 20), the
    // parent's point (30, 20) falls on the child's (0, 0).
    painter.translate(-child.Left(), -child.Top());
    // A canvas made for this call, since the parent's own may be bound to a painter at this
    // moment. The inner scope ends the binding before the siblings draw on the same painter.
    Owned<TCanvas> behind = MakeOwned<TCanvas>();
    {
      detail::TCanvasBinding binding(*behind, painter, Rect(0, 0, parent->Width(), parent->Height()));
      behind->Font.Assign(&parent->Font());
      behind->Brush.Color = parent->Color();
      parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(behind.get()));
    }
    const TRect area = child.BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      // Windowed siblings are left out because they have widgets of their own.
      if (c == &child || c->Is<TWinControl>() || !c->Visible()) continue;
      const TRect b = c->BoundsRect();
      // Edges that merely touch do not overlap: a sibling from 50 to 80 is skipped for a child
      // from 10 to 50.
      if (b.Right <= area.Left || b.Left >= area.Right || b.Bottom <= area.Top || b.Top >= area.Bottom)
        continue;
      // Without save and restore, the translations of the siblings would add up.
      painter.save();
      painter.translate(c->Left(), c->Top());
      detail::Deliver(c, WM_PAINT, 0, reinterpret_cast<LPARAM>(&painter));
      painter.restore();
    }
  });
}

// Answers for marked widgets alone. An inner part of a control gives null, so callers that may
// hold one climb its parents.
TControl* FindControl(QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant v = widget->property(kControlProperty);
  return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

TWinControl* FindFocusedControl() {
  if (!bridge) return nullptr;
  // The focus may sit in an inner part, such as the text area of an edit, so the search climbs to
  // the nearest windowed control.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (TControl* c = FindControl(w))
      if (c->Is<TWinControl>()) return static_cast<TWinControl*>(c);
  return nullptr;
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
  // One handler serves all the mouse messages and tells them apart by number.
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                 WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEMOVE})
    OnMessage<&TControl::MouseMessage, TControl>(m);
}

// Kept under TWinControl's class, these come before TControl's for windowed controls. For WM_SIZE
// both have a handler, and TWinControl's passes the message on with Inherited.
void TWinControl::RegisterHandlers() {
  OnMessage<&TWinControl::WMSize, TWinControl>(WM_SIZE);
  OnMessage<&TWinControl::WMSetFocus, TWinControl>(WM_SETFOCUS);
  OnMessage<&TWinControl::WMKillFocus, TWinControl>(WM_KILLFOCUS);
  OnMessage<&TWinControl::WMKeyDown, TWinControl>(WM_KEYDOWN);
  OnMessage<&TWinControl::WMKeyUp, TWinControl>(WM_KEYUP);
  OnMessage<&TWinControl::WMChar, TWinControl>(WM_CHAR);
  OnMessage<&TWinControl::WMSysChar, TWinControl>(WM_SYSCHAR);
  OnMessage<&TWinControl::WMHelp, TWinControl>(WM_HELP);
  OnMessage<&TWinControl::CMDialogKey, TWinControl>(CM_DIALOGKEY);
  OnMessage<&TWinControl::CMDialogCharWin, TWinControl>(CM_DIALOGCHAR);
  OnMessage<&TWinControl::WMGetDlgCode, TWinControl>(WM_GETDLGCODE);
  OnMessage<&TWinControl::CMRecreateWnd, TWinControl>(CM_RECREATEWND);
  OnMessage<&TWinControl::CMShowingChanged, TWinControl>(CM_SHOWINGCHANGED);
}

TControl::~TControl() {
  // After BeforeDestruction the parent and the widget are normally gone already; this covers a
  // control destroyed without it.
  if (parent_) parent_->RemoveControl(this);
  if (widget_) {
    detail::DeleteWidget(widget_);
    widget_ = nullptr;
  }
}

void TControl::Construct() {
  // A static initialiser runs once, so the first control made registers the handlers of both
  // classes before a message can be sent to it.
  static const bool registered = (RegisterHandlers(), TWinControl::RegisterHandlers(), true);
  (void)registered;
  // Fonts and measures need the toolkit's application, windows or not.
  detail::EnsureGui();
  TComponent::Construct();
  font_.SetPixelsPerInch(ScreenPixelsPerInchY());
  // Connected after the resolution is set, so that this first change cannot pass for a font chosen
  // by hand, which would turn ParentFont off.
  font_.OnChange = TNotifyEvent::Of<&TControl::FontChanged>(this);
}

void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  if (parent_) parent_->RemoveControl(this);
  // A windowed control's window goes after its children's (its own override).
  if (!Is<TWinControl>()) DestroyWidget();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The menu is not owned, so the pointer is dropped when the menu is destroyed.
  if (operation == TOperation::opRemove && component == popup_menu_) popup_menu_ = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // Leaving the old parent destroys the control's widget, and InsertControl makes a new one if the
  // new parent has its window. A null parent just detaches the control.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // csCreating also serves as AdjustSize's mark that the size is measured already.
  if (auto_size_ && !(control_state_ & csCreating)) {
    int w = width, h = height;
    if (CanAutoSize(w, h)) {
      width = w;
      height = h;
    }
  }
  // Comes after the measure, so the constraints win over AutoSize.
  ConstrainedResize(width, height);
  const bool moved = left != left_ || top != top_;
  const bool sized = width != width_ || height != height_;
  // Nothing changed, so no message is sent. This is also what ends the rounds of aligning and
  // resizing between parent and child.
  if (!moved && !sized) return;
  // The fields are stored before the widget moves: the resize event that follows then finds equal
  // bounds and is not taken for a request of the window manager.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // While the parent is placing the control, its anchor base must stay the one from the last
  // placement by hand.
  if (!(control_state_ & csAligning)) UpdateAnchorRules();
  // A window's bounds are screen coordinates; a child's are moved by the parent's frame.
  if (widget_) ApplyGeometry(widget_, widget_->isWindow() ? BoundsRect() : WidgetBounds());
  if (moved) Perform(WM_MOVE, 0, detail::MakeLParam(left, top));
  if (sized) Perform(WM_SIZE, SIZE_RESTORED, detail::MakeLParam(width, height));
  // The parent lays out again when this control's size can affect it. With csAligning set the call
  // came from that very layout, and asking again would go round in circles.
  if (parent_ && !(control_state_ & csAligning) &&
      (align_ != TAlign::alNone || parent_->AutoSize()))
    parent_->Realign();
  if (parent_ && !(control_state_ & csAligning)) parent_->ControlBoundsChanged(this);
}

void TControl::SetClientSize(int width, int height) {
  const TRect c = ClientRect();
  // What the bounds have beyond the client area is kept: with width 200 and client width 192,
  // asking for 300 sets 308.
  SetBounds(left_, top_, width_ - c.Width() + width, height_ - c.Height() + height);
}

TPoint TControl::ClientOrigin() const {
  // Without a parent the position is itself in screen coordinates. Otherwise the offsets add up
  // level by level: (10, 5) in a parent whose client area starts at (100, 50) gives (110, 55).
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
  // An aligned control is placed by its parent, so special anchors would have no effect.
  if (align_ != TAlign::alNone) anchors_ = kDefaultAnchors;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
  if (anchors == anchors_) return;
  anchors_ = anchors;
  // Measures from the present bounds, so that new anchors do not react to size changes the parent
  // went through earlier.
  UpdateAnchorRules();
  RequestAlign();
}

void TControl::SetConstraints(const TSizeConstraints& c) {
  if (c == constraints_) return;
  constraints_ = c;
  // Same numbers, but SetBounds applies the new limits: width 50 with a MinWidth of 80 becomes 80.
  SetBounds(left_, top_, width_, height_);
}

void TControl::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  if (value) AdjustSize();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Called while the old state still holds; an exception thrown here leaves the control as it was.
  VisibleChanging();
  visible_ = visible;
  Perform(CM_VISIBLECHANGED, visible);
  // AlignControls skips hidden controls, so their space goes to the aligned siblings, or is taken
  // back.
  RequestAlign();
  if (auto* w = dynamic_cast<TWinControl*>(this))
    w->UpdateShowing();
  else
    UpdateWidgetShowing();
}

// Sends CM_SHOWINGCHANGED where the answer changed and goes on to the children, whose own state
// depends on it. Walks a copy of the list, as a handler may add or remove controls.
void TWinControl::UpdateShowing() {
  const bool now = Showing();
  if (now != showing_) {
    showing_ = now;
    Perform(CM_SHOWINGCHANGED);
  }
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

bool TControl::EnabledWithParents() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

// Without a parent the answer is no, so an outermost window has to answer through an override.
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
  // Turning it on copies the parent's font at once; turning it off keeps the present font.
  if (value && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor color) {
  // Setting the colour it already has is no change and leaves ParentColor as it is.
  if (color == color_) return;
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

bool TControl::ShowHint() const {
  // Climbs as long as each control follows its parent. A control without a parent answers with its
  // own value.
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
  // A mode that does not mirror is applied in two ways. While the mode is inherited, the widget
  // drops its own direction and takes that of its parent widget; when set by hand, left-to-right
  // is forced, so that a mirrored parent does not show through.
  const bool mirrored = mode == TBiDiMode::bdRightToLeft || mode == TBiDiMode::bdRightToLeftNoAlign;
  if (mirrored)
    widget_->setLayoutDirection(Qt::RightToLeft);
  else if (parent_bidi_mode_)
    widget_->unsetLayoutDirection();
  else
    widget_->setLayoutDirection(Qt::LeftToRight);
}

void TControl::SetHelpContext(int32_t v) {
  help_context_ = v;
  // Setting one kind of help also selects it, since WMHelp looks just at the kind HelpType names.
  help_type_ = THelpType::htContext;
}

void TControl::SetHelpKeyword(const std::string& v) {
  help_keyword_ = v;
  help_type_ = THelpType::htKeyword;
}

void TControl::SetPopupMenu(TComponent* menu) {
  // The old menu must no longer notify this control. The new one does, which lets Notification
  // clear the pointer.
  if (popup_menu_) popup_menu_->RemoveFreeNotification(this);
  popup_menu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TControl::FontChanged(TObject*) {
  // A font changed by hand ends ParentFont. The flag marks changes made by the class itself, when
  // it takes the parent's font or scales.
  if (!font_changing_) parent_font_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::ScaleBy(int m, int d) {
  // Equal factors change nothing, and a zero divisor is refused here, before any division.
  if (m == d || d == 0) return;
  ChangeScale(m, d);
}

void TControl::ChangeScale(int m, int d) {
  // An inherited font is scaled at the parent and comes down from there; scaling it here too would
  // do it twice.
  if (!parent_font_) {
    font_changing_ = true;
    font_.SetHeight(MulDiv(font_.Height(), m, d));
    font_changing_ = false;
  }
  // Stored directly, since SetConstraints would at once apply the scaled limits to the old size.
  TSizeConstraints c = constraints_;
  for (int* v : {&c.MinWidth, &c.MinHeight, &c.MaxWidth, &c.MaxHeight}) *v = MulDiv(*v, m, d);
  constraints_ = c;
  const int x = MulDiv(left_, m, d);
  const int y = MulDiv(top_, m, d);
  // The edges are scaled and the size is their difference, so neighbours stay joined. By 4/3, left
  // 1 and width 4 give edges 1 and 7, so width 6, and a neighbour at 5 moves to 7. The width
  // scaled alone would be 5 and leave a gap.
  const int w = MulDiv(left_ + width_, m, d) - x;
  const int h = MulDiv(top_ + height_, m, d) - y;
  SetBounds(x, y, w, h);
}

// Runs the handler at once, past the queue. The result starts at 0, which stands for not handled,
// and exceptions reach the caller.
LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage m{msg, wparam, lparam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

void TControl::Dispatch(TMessage& message) {
  const TClass* found = nullptr;
  if (TMessageHandlerFn fn = FindHandler(&ClassType(), message.Msg, &found))
    fn(this, message);
  else
    DefaultHandler(message);
}

// The search starts above `cls`, not above the object's own class. A handler passes the class it
// belongs to; with the object's class, a handler inherited by a derived class would find itself
// again without end.
void TControl::Inherited(const TClass& cls, TMessage& message) {
  const TClass* found = nullptr;
  if (TMessageHandlerFn fn = FindHandler(cls.ClassParent(), message.Msg, &found))
    fn(this, message);
  else
    DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage& message) {
  if (message.Msg == WM_PAINT && message.LParam) {
    auto& painter = *reinterpret_cast<QPainter*>(message.LParam);
    // A control that does not paint itself just gets its background colour.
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
      // The erase handler may have left another brush on the canvas; Paint starts from the
      // control's colour.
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
  // Made at the first request and kept. Outside painting it is not bound to the window.
  if (!canvas_) canvas_ = MakeOwned<TCanvas>();
  return *canvas_;
}

void TControl::Invalidate() {
  // Asks for a repaint later, so several calls can end in one; Update below paints at once.
  if (widget_) widget_->update();
}

void TControl::Update() {
  if (widget_) widget_->repaint();
}

void TControl::BringToFront() {
  if (parent_) {
    // The last in the list is the topmost: ControlAtPos searches from the back. The widget is
    // raised as well, so that list and screen agree. A control with a parent is in that parent's
    // list, as InsertControl and RemoveControl change both together.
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
  // Without a parent there is no place for the widget, and null comes back.
  if (widget_ || !parent_) return widget_;
  parent_->EnsureWidget();  // a parent's new window makes ours too
  // A parent whose window was there before we came makes ours now.
  if (!widget_ && parent_->widget_) {
    widget_ = CreateWidget(parent_->widget_);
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
  // Also returns while the control is being created, when its contents are not complete.
  if (!auto_size_ || (control_state_ & csCreating)) return;
  int w = width_, h = height_;
  if (!CanAutoSize(w, h)) return;
  SetControlState(csCreating, true);  // no second measure inside SetBounds
  SetBounds(left_, top_, w, h);
  SetControlState(csCreating, false);
}

void TControl::UpdateAnchorRules() {
  // Without a parent the old measures stay; a parent width of -1 means that none were taken yet.
  if (!parent_) return;
  anchor_bounds_ = BoundsRect();
  anchor_parent_width_ = parent_->ClientWidth();
  anchor_parent_height_ = parent_->ClientHeight();
}

// Computes from the stored base rather than from the last position, so rounding does not build up:
// a parent that grows and shrinks back puts the control where it was. The arguments are not used.
void TControl::AnchorToParent(int, int) {
  if (!parent_ || align_ != TAlign::alNone || anchor_parent_width_ < 0) return;
  if (anchors_ == kDefaultAnchors) return;
  const int dx = parent_->ClientWidth() - anchor_parent_width_;
  const int dy = parent_->ClientHeight() - anchor_parent_height_;
  TRect r = anchor_bounds_;
  int left = r.Left, width = r.Width(), top = r.Top, height = r.Height();
  // If the parent grows from 200 to 260, dx is 60. Anchored left and right, the control gets 60
  // wider; right alone, it moves by 60; with neither, it moves by 30. The vertical case below
  // works the same way.
  if ((anchors_ & akLeft) && (anchors_ & akRight)) width += dx;
  else if (anchors_ & akRight) left += dx;
  else if (!(anchors_ & akLeft)) left += dx / 2;
  if ((anchors_ & akTop) && (anchors_ & akBottom)) height += dy;
  else if (anchors_ & akBottom) top += dy;
  else if (!(anchors_ & akTop)) top += dy / 2;
  SetBounds(left, top, width, height);
}

void TControl::ConstrainedResize(int& width, int& height) {
  const auto& c = constraints_;
  // The minimum is applied after the maximum and wins if they conflict: a maximum of 80 with a
  // minimum of 100 gives 100. Zero sets no limit.
  if (c.MaxWidth > 0 && width > c.MaxWidth) width = c.MaxWidth;
  if (c.MinWidth > 0 && width < c.MinWidth) width = c.MinWidth;
  if (c.MaxHeight > 0 && height > c.MaxHeight) height = c.MaxHeight;
  if (c.MinHeight > 0 && height < c.MinHeight) height = c.MinHeight;
}

QWidget* TControl::CreateWidget(QWidget* parent) { return new detail::TPaintWidget(parent); }

TRect TControl::WidgetBounds() const {
  TRect r = BoundsRect();
  if (parent_) {
    const TPoint o = parent_->ClientOffset();
    // The parent's frame shifts the child's widget: with a client offset of (4, 28), a child at
    // (10, 10) has its widget at (14, 38).
    r = Bounds(r.Left + o.X, r.Top + o.Y, r.Width(), r.Height());
  }
  return r;
}

void TControl::InitWidget() {
  // Needs widget_ to be set already, as its callers do right after CreateWidget.
  ApplyGeometry(widget_, widget_->isWindow() ? BoundsRect() : WidgetBounds());
  widget_->setEnabled(enabled_);
  widget_->setFont(detail::ToQFont(font_));
  ApplyBiDiMode();
}

void TControl::DestroyWidget() {
  if (!widget_) return;
  QWidget* w = widget_;
  // Cleared before the deletion, so that code running meanwhile sees a control without a window.
  widget_ = nullptr;
  detail::DeleteWidget(w);
}

void TControl::RequestAlign() {
  if (parent_) parent_->Realign();
}

void TControl::UpdateWidgetShowing() {
  // The control's own flag is enough: the toolkit hides a child together with its parent.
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
  // Children with ParentFont copy the new font, and their own FontChanged carries it further down;
  // a child with a font of its own stops it there.
  if (auto* win = dynamic_cast<TWinControl*>(this)) {
    TMessage m{CM_PARENTFONTCHANGED, 0, 0, 0};
    for (TControl* c : win->controls_) c->WndProc(m);
  }
  // The measured size can depend on the font.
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
  // Keeps FontChanged from reading this copy as a font set by hand.
  font_changing_ = true;
  font_.Assign(&parent_->Font());
  font_changing_ = false;
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!parent_color_ || !parent_) return;
  // Assigned directly, since SetColor would turn ParentColor off. The message then takes the
  // colour on to this control's own children.
  color_ = parent_->Color();
  Perform(CM_COLORCHANGED);
}

void TControl::CMMouseEnter(TMessage&) {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::WMContextMenu(TMessage& m) {
  // The coordinates are screen ones, so the same LParam is valid at each parent on the way up.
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
      // Remembers that the press began here. A release without it is not a click.
      SetControlState(csClicked, true);
      MouseDown(mbLeft, shift, x, y);
      break;
    case WM_LBUTTONDBLCLK:
      // csClicked is not set on a double click, so the release after it gives no second OnClick.
      DblClick();
      MouseDown(mbLeft, shift | ssDouble, x, y);
      break;
    case WM_LBUTTONUP: {
      const bool clicked = (control_state_ & csClicked) != 0;
      // Cleared before MouseUp, so a handler that runs messages of its own does not find a click
      // still pending.
      SetControlState(csClicked, false);
      MouseUp(mbLeft, shift, x, y);
      // A click needs the release inside the control too: at width 100, x 99 counts and x 100 does
      // not. Click comes last, after the last use of the fields, as its handler may free the
      // control.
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

// --- TWinControl

TWinControl::~TWinControl() {
  // For a control destroyed without BeforeDestruction; otherwise the list is already empty. Each
  // child is detached first, so its own destruction does not reach back into this list.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    RemoveControl(c);
    c->Free();
  }
  if (hwnd_) DeallocateHWnd(hwnd_);
}

void TWinControl::Construct() {
  TControl::Construct();
  // The message window exists from construction on, while the widget is made later, when it is
  // first needed.
  hwnd_ = AllocateHWnd(TWndMethod::Of<&TWinControl::MainWndProc>(this), ClassName());
}

void TWinControl::BeforeDestruction() {
  // Detaches from the parent first, which already takes this control's widgets down; the children
  // are then freed and the message window goes last.
  TControl::BeforeDestruction();
  // The children still on this control go before its window, as the class
  // library frees them.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    RemoveControl(c);
    c->Free();
  }
  DestroyHandle();
  if (hwnd_) {
    DeallocateHWnd(hwnd_);
    // Zeroed so that the destructor does not free it a second time.
    hwnd_ = 0;
  }
}

HWND TWinControl::Handle() {
  // The message window is there already; asking for the handle makes sure that the widget is too.
  if (!widget_) CreateHandle();
  return hwnd_;
}

void TWinControl::RecreateWnd() {
  // Without a widget there is nothing to renew: CreateHandle reads the parameters afresh anyway.
  if (widget_) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  if (!widget_) return;
  // The focus goes with the old widgets. It is given back if it was on this control or below it
  // and the control can still take it.
  TWinControl* focused = FindFocusedControl();
  bool had_focus = false;
  for (TControl* c = focused; c; c = c->Parent())
    if (c == this) had_focus = true;
  SetControlState(csRecreating, true);
  // Takes down the widgets of the children too, and CreateHandle builds them again. The control
  // objects and their state stay.
  DestroyHandle();
  CreateHandle();
  SetControlState(csRecreating, false);
  if (had_focus && focused->CanFocus()) focused->SetFocus();
}

void TWinControl::InsertControl(TControl* control) {
  if (control->parent_ == this) return;
  if (control->parent_) control->parent_->RemoveControl(control);
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    tab_list_.push_back(w);
    // A place asked for before there was a parent is taken now.
    if (w->tab_order_ >= 0) w->SetTabOrder(w->tab_order_);
  }
  // The inherited font and colour are taken before a widget is made, so that InitWidget sees the
  // final values.
  if (control->parent_font_) control->Perform(CM_PARENTFONTCHANGED);
  if (control->parent_color_) control->Perform(CM_PARENTCOLORCHANGED);
  if (control->anchor_parent_width_ < 0) control->UpdateAnchorRules();
  // LParam 1 reports a control added, 0 in RemoveControl one being removed.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
  if (widget_) {
    if (control->widget_) {
      // A windowed control may have had a window of its own before it got a parent. The toolkit
      // hides a widget when its parent changes, so it has to be shown again below.
      control->widget_->setParent(widget_);
      ApplyGeometry(control->widget_, control->WidgetBounds());
      control->UpdateWidgetShowing();
    } else {
      control->EnsureWidget();
    }
  }
  Realign();
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->UpdateShowing();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  // Sent while the control is still in the list. The handler may change the list, which is why the
  // position is searched again afterwards.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
  controls_.erase(std::find(controls_.begin(), controls_.end(), control));
  tab_list_.erase(std::remove(tab_list_.begin(), tab_list_.end(), control), tab_list_.end());
  // Cleared before UpdateShowing, so that Showing answers no for the control and its children.
  control->parent_ = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->UpdateShowing();
  // Its widget has no place without a parent: a fresh one comes with the next.
  if (auto* w = dynamic_cast<TWinControl*>(control))
    w->DestroyHandle();
  else
    control->DestroyWidget();
  if (!HasState(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Stops at the first child that answers. The same message object is handed on, so its result
// reaches the sender. Walks a copy, as handlers may change the list.
void TWinControl::Broadcast(TMessage& message) {
  for (TControl* c : std::vector<TControl*>(controls_)) {
    c->WndProc(message);
    if (message.Result != 0) return;
  }
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allow_disabled) const {
  // From the back, because the last control lies on top. The right and bottom edges are outside,
  // so of two touching controls one is found.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!allow_disabled && !c->Enabled())) continue;
    const TRect r = c->BoundsRect();
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return c;
  }
  return nullptr;
}

void TWinControl::SetPadding(const TPadding& padding) {
  if (padding == padding_) return;
  padding_ = padding;
  Realign();
}

// Narrows the area for aligned children; ClientRect itself keeps its size.
void TWinControl::AdjustClientRect(TRect& rect) {
  rect.Left += padding_.Left;
  rect.Top += padding_.Top;
  rect.Right -= padding_.Right;
  rect.Bottom -= padding_.Bottom;
}

void TWinControl::EnableAlign() {
  // Calls nest: the count must come back to 0, and a layout follows if one was asked for
  // meanwhile. A call without a matching DisableAlign does nothing.
  if (align_disabled_ > 0 && --align_disabled_ == 0 && align_pending_) Realign();
}

void TWinControl::Realign() {
  // csAligning is set during this control's own layout and also while its parent places it. In
  // both cases the request is noted and carried out afterwards.
  if (align_disabled_ > 0 || HasState(csDestroying) || (ControlState() & csAligning)) {
    align_pending_ = true;
    return;
  }
  align_pending_ = false;
  SetControlState(csAligning, true);
  TRect rect;
  try {
    AlignControls(nullptr, rect);
  } catch (...) {
    // Left set, the flag would turn each later layout into a mere pending request.
    SetControlState(csAligning, false);
    throw;
  }
  SetControlState(csAligning, false);
  if (AutoSize()) AdjustSize();
  // Something asked for a layout while this one ran. The repetition ends once SetBounds finds
  // nothing left to change.
  if (align_pending_) {
    align_pending_ = false;
    Realign();
  }
}

// Each aligned child takes a strip off the remaining area, and what is left comes back in rect. In
// a 400 by 300 area, a top child 30 high, a bottom one 20 high and a left one 100 wide leave the
// alClient child 300 by 250 at (100, 30).
void TWinControl::AlignControls(TControl*, TRect& rect) {
  rect = ClientRect();
  AdjustClientRect(rect);
  // A windowed child resized here could not align its own children while it
  // was being placed: it does so now.
  auto placed = [](TControl* c) {
    c->SetControlState(csAligning, false);
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->align_pending_) w->Realign();
  };
  auto place = [&placed](TControl* c, int l, int t, int w, int h) {
    // Tells the child's SetBounds that its parent is placing it: the anchor base stays and no new
    // layout is asked for.
    c->SetControlState(csAligning, true);
    c->SetBounds(l, t, w, h);
    placed(c);
  };
  for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                   TAlign::alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == a && c->visible_) list.push_back(c);
    // Sorted by present position, the outermost first, so that controls keep the order seen on
    // screen. A stable sort leaves those at equal positions in list order.
    std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case TAlign::alTop: return x->Top() < y->Top();
        case TAlign::alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
        case TAlign::alLeft: return x->Left() < y->Left();
        case TAlign::alRight: return x->Left() + x->Width() > y->Left() + y->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (a) {
        case TAlign::alTop:
          place(c, rect.Left, rect.Top, rect.Width(), c->Height());
          // Reads the height after placing, as constraints or AutoSize may have changed it.
          rect.Top += c->Height();
          break;
        case TAlign::alBottom:
          place(c, rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
          rect.Bottom -= c->Height();
          break;
        case TAlign::alLeft:
          place(c, rect.Left, rect.Top, c->Width(), rect.Height());
          rect.Left += c->Width();
          break;
        case TAlign::alRight:
          place(c, rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
          rect.Right -= c->Width();
          break;
        default:
          // Takes nothing off the area, so several alClient children lie on top of each other.
          place(c, rect.Left, rect.Top, rect.Width(), rect.Height());
          break;
      }
    }
  }
  // Controls with alCustom are not touched by either loop.
  for (TControl* c : controls_)
    if (c->align_ == TAlign::alNone) {
      c->SetControlState(csAligning, true);
      c->AnchorToParent(0, 0);
      placed(c);
    }
}

bool TWinControl::CanAutoSize(int& new_width, int& new_height) {
  int right = 0, bottom = 0;
  bool any = false;
  for (TControl* c : controls_) {
    if (!c->Visible()) continue;
    any = true;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  // With no visible child the control keeps its size rather than shrinking to nothing.
  if (!any) return false;
  const TRect client = ClientRect();
  // The frame, the furthest right edge of a child and the padding: with 8 of frame, a child ending
  // at 150 and 5 of padding, the width is 163. Space to the left of the children is part of it.
  new_width = Width() - client.Width() + right + padding_.Right;
  new_height = Height() - client.Height() + bottom + padding_.Bottom;
  return true;
}

void TWinControl::ChangeScale(int m, int d) {
  // Holds back the layout until all sizes are scaled; otherwise it would mix old and new ones.
  DisableAlign();
  for (TControl* c : std::vector<TControl*>(controls_)) c->ChangeScale(m, d);
  padding_ = TPadding{MulDiv(padding_.Left, m, d), MulDiv(padding_.Top, m, d),
                      MulDiv(padding_.Right, m, d), MulDiv(padding_.Bottom, m, d)};
  TControl::ChangeScale(m, d);
  // The children were scaled against the old client size: their anchors
  // measure from the new one, or the realign would move them again.
  for (TControl* c : controls_) c->UpdateAnchorRules();
  EnableAlign();
}

void TWinControl::SetTabStop(bool v) {
  if (v == tab_stop_) return;
  tab_stop_ = v;
  // StrongFocus takes the focus by Tab and by click, ClickFocus by click alone.
  if (widget_) widget_->setFocusPolicy(tab_stop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const {
  // Without a parent this is the remembered wish; with one it is the place in the parent's list.
  if (!parent_) return tab_order_;
  const auto& list = parent_->tab_list_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (!parent_) {
    tab_order_ = v;
    return;
  }
  // With a parent the list alone holds the order, so the remembered wish is dropped.
  tab_order_ = -1;
  auto& list = parent_->tab_list_;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end() || v < 0) return;
  list.erase(it);
  // Limited after the control itself is taken out: in a list of four, a wish of 9 becomes 3, the
  // end.
  v = std::min(v, static_cast<int>(list.size()));
  list.insert(list.begin() + v, this);
}

// Puts a control before its own children, so Tab goes into a container before it moves on to the
// next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : tab_list_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool check_tab_stop,
                                          bool check_parent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  const auto at = std::find(list.begin(), list.end(), current);
  // For an unknown or null current control the start is chosen so that the first step lands on the
  // first control going forward and on the last going back.
  int start = at == list.end() ? (forward ? count - 1 : 0) : static_cast<int>(at - list.begin());
  int i = start;
  // Goes round the ring once and tests the start last, so a single control that can take the focus
  // finds itself. With three controls, going forward from the last tries 0, 1, 2.
  do {
    i = forward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* c = list[i];
    if (c->CanFocus() && (!check_tab_stop || c->TabStop()) && (!check_parent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool check_tab_stop) {
  // With tab stops the search goes through all levels; without them it keeps to direct children.
  if (TWinControl* next = FindNextControl(current, forward, check_tab_stop, !check_tab_stop))
    next->SetFocus();
}

void TWinControl::SelectFirst() {
  if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

bool IsAccel(char16_t ch, const std::string& caption) {
  // The first single & decides: "&File" answers to f and F, while && stands for a plain ampersand
  // and is skipped. Stopping one short of the end leaves out a closing & and copes with an empty
  // caption.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const QString rest = QString::fromUtf8(caption.data() + i + 1, static_cast<qsizetype>(caption.size() - i - 1));
    return !rest.isEmpty() && rest.at(0).toUpper() == QChar(ch).toUpper();
  }
  return false;
}

bool TWinControl::Focused() const {
  return widget_ && widget_->hasFocus();
}

bool TWinControl::CanFocus() const {
  // A hidden or disabled parent is enough to rule out the focus. No window is needed for the
  // answer.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  HandleNeeded();
  QWidget* top = widget_->window();
  // A hidden window is not activated; the toolkit then remembers the focus for when the window
  // becomes active.
  if (top->isVisible()) {
    top->activateWindow();
    QApplication::setActiveWindow(top);
  }
  widget_->setFocus(Qt::OtherFocusReason);
}

QWidget* TWinControl::EnsureWidget() {
  if (!widget_) {
    // The parent comes first, since a child widget has to be made inside its parent's.
    if (parent_ && !parent_->widget_) {
      parent_->EnsureWidget();  // makes ours too
      if (widget_) return widget_;
    }
    CreateHandle();
  }
  return widget_;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Caption();
  params.Bounds = BoundsRect();
}

void TWinControl::CreateHandle() {
  if (widget_) return;
  detail::EnsureGui();
  if (parent_ && !parent_->widget_) {
    // The parent's own loop over its children normally makes this widget, so it is tested again
    // before going on.
    parent_->CreateHandle();
    if (widget_) return;
  }
  create_params_ = TCreateParams{};
  // Filled in before CreateWidget, which reads the style from it.
  CreateParams(create_params_);
  widget_ = CreateWidget(parent_ ? parent_->widget_ : nullptr);
  detail::AttachWidget(widget_, this);
  InitWidget();
  for (TControl* c : controls_) {
    if (c->widget_) continue;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      w->CreateHandle();
    } else {
      c->widget_ = c->CreateWidget(widget_);
      detail::AttachWidget(c->widget_, c);
      c->InitWidget();
      c->UpdateWidgetShowing();
    }
  }
  // Shown last, when the children's widgets are already in place.
  UpdateWidgetShowing();
}

void TWinControl::DestroyHandle() {
  if (!widget_) return;
  // Children first: deleting this widget would delete theirs as well and leave their widget_
  // pointing at nothing. The message window stays.
  for (TControl* c : controls_) {
    if (auto* w = dynamic_cast<TWinControl*>(c))
      w->DestroyHandle();
    else
      c->DestroyWidget();
  }
  DestroyWidget();
}

QWidget* TWinControl::CreateWidget(QWidget* parent) {
  auto* w = new detail::TPaintWidget(parent);
  // A pop-up is a frameless window of its own that never takes the
  // activation or the focus from the window below it: window systems show
  // the tool-tip kind that way (a plain tool window is activated).
  if (create_params_.Style & WS_POPUP) {
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  return w;
}

void TWinControl::InitWidget() {
  TControl::InitWidget();
  widget_->setFocusPolicy(tab_stop_ ? Qt::StrongFocus : Qt::ClickFocus);
  // Without a parent the widget is a window and shows the caption in its title.
  if (!parent_) widget_->setWindowTitle(QString::fromStdString(Caption()));
}

void TWinControl::DestroyWidget() { TControl::DestroyWidget(); }

void TWinControl::UpdateWidgetShowing() {
  if (widget_) widget_->setVisible(Visible());
}

void TWinControl::MainWndProc(TMessage& message) {
  // Queued messages come in here rather than through Deliver, so exceptions have to be stopped
  // here as well.
  try {
    WndProc(message);
  } catch (...) {
    HandleControlException(std::current_exception());
  }
}

void TWinControl::KeyDown(WPARAM& key, TShiftState shift) {
  TCustomForm* form = ParentForm();
  // With KeyPreview the form sees the key first and can swallow it by setting it to 0. The form's
  // own keys skip this step, or its handler would run twice.
  if (form && form != this && form->KeyPreview() && form->OnKeyDown) {
    form->OnKeyDown(form, key, shift);
    if (key == 0) return;
  }
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WPARAM& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::WMSetFocus(TMessage&) {
  // The form hears of the change before OnEnter runs.
  if (TCustomForm* form = ParentForm(); form && form != this) form->FocusChanged(this);
  if (OnEnter) OnEnter(this);
}

void TWinControl::WMKillFocus(TMessage&) {
  if (OnExit) OnExit(this);
}

namespace {

// Dialog keys start at the outermost parent, so that controls anywhere in the window can answer
// them.
TWinControl* RootOf(TWinControl* control) {
  while (control->Parent()) control = control->Parent();
  return control;
}

}  // namespace

bool TWinControl::IsMenuKey(WPARAM key, LPARAM shift) {
  TWMKey k{WM_KEYDOWN, static_cast<uint16_t>(key), shift, 0};
  TCustomForm* form = ParentForm();
  // The form's short cuts go before the application's.
  if (form && form->IsShortCut(k)) return true;
  return Application().IsShortCut(k, form);
}

void TWinControl::WMKeyDown(TMessage& m) {
  // Short cuts come before the control's own keys, as on the original
  // platform.
  if (IsMenuKey(m.WParam, m.LParam)) {
    m.Result = 1;
    return;
  }
  // A copy that the handlers take by reference: a changed key counts in the steps below, and 0
  // swallows it.
  WPARAM key = m.WParam;
  const auto shift = static_cast<TShiftState>(m.LParam);
  KeyDown(key, shift);
  if (key == 0) {
    // A result of 1 also keeps KeyPressToMessages from sending the character.
    m.Result = 1;
    return;
  }
  // F1 with no modifiers asks for help. If no help is found, it goes on as an ordinary key.
  if (key == VK_F1 && !(shift & (ssShift | ssCtrl | ssAlt)) && Perform(WM_HELP) != 0) {
    m.Result = 1;
    return;
  }
  // Names the claim by which a control keeps the key. If WM_GETDLGCODE does not answer with it,
  // the key goes to the window as a dialog key: Tab, also with Shift, Enter or Escape.
  LRESULT wanted = 0;
  if (key == VK_TAB && !(shift & (ssCtrl | ssAlt)))
    wanted = DLGC_WANTTAB;
  else if (key == VK_RETURN || key == VK_ESCAPE)
    wanted = DLGC_WANTALLKEYS;
  if (wanted == 0 || (Perform(WM_GETDLGCODE) & wanted)) return;
  m.Result = RootOf(this)->Perform(CM_DIALOGKEY, key, m.LParam);
}

void TWinControl::WMChar(TMessage& m) {
  // A control that does not want characters lets them act as accelerators first, so a plain letter
  // can reach another control in the window. One that does want them, such as a text field, keeps
  // what is typed.
  if (!(Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) &&
      RootOf(this)->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) {
    m.Result = 1;
    return;
  }
  auto key = static_cast<char16_t>(m.WParam);
  KeyPress(key);
  if (key == 0) m.Result = 1;
}

void TWinControl::WMSysChar(TMessage& m) {
  // Alt+Space is left unanswered, for the window's system menu.
  if (m.WParam == VK_SPACE) return;
  m.Result = RootOf(this)->Perform(CM_DIALOGCHAR, m.WParam, m.LParam);
}

// Each windowed child passes the key on in the same way, so it travels through the tree until a
// control gives a result.
void TWinControl::CMDialogKey(TMessage& m) { Broadcast(m); }

void TWinControl::WMHelp(TMessage& m) {
  const TControl* c = this;
  // Climbs to the nearest control that has help of the kind its HelpType names. A keyword control
  // with an empty keyword is passed over even if it has a context number.
  while (c && (c->HelpType() == THelpType::htContext ? c->HelpContext() == 0 : c->HelpKeyword().empty()))
    c = c->Parent();
  if (!c) return;
  m.Result = c->HelpType() == THelpType::htContext ? Application().HelpContext(c->HelpContext())
                                                    : Application().HelpKeyword(c->HelpKeyword());
}

void TWinControl::CMDialogCharWin(TMessage& m) { Broadcast(m); }

void TWinControl::KeyPress(char16_t& key) {
  TCustomForm* form = ParentForm();
  if (form && form != this && form->KeyPreview() && form->OnKeyPress) {
    form->OnKeyPress(form, key);
    if (key == 0) return;
  }
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::WMKeyUp(TMessage& m) {
  WPARAM key = m.WParam;
  KeyUp(key, static_cast<TShiftState>(m.LParam));
  if (key == 0) m.Result = 1;
}

void TWinControl::CMShowingChanged(TMessage&) { UpdateWidgetShowing(); }

void TWinControl::WMSize(TMessage& m) {
  // The children are placed before the inherited handler runs OnResize, which therefore sees the
  // finished layout.
  Realign();
  Inherited(TWinControl::StaticClass(), m);
}

// The sizes are not used: Realign reads the present client area, and the anchors keep their own
// base.
void TWinControl::ResizeChildren(int, int) { Realign(); }

// --- Painted controls

TGraphicControl::~TGraphicControl() = default;
TCustomControl::~TCustomControl() = default;

}  // namespace plat

