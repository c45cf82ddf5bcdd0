/*
 * Lets tests work the toolkit's controls through the Qt widgets behind them and read back what
 * those widgets show. The mouse, wheel and key helpers get the widget from WidgetOf and hand it an
 * event with sendEvent, so the handlers have run when the helper returns. PumpUntil and PumpFor
 * turn the message loop for what comes later. TModalScript and TFakeScreen change settings of the
 * whole process for as long as they live. Most of the questions about layout and windows use
 * WidgetOrNull, so that asking does not make a widget.
 */
#include "platform/testing/gui_testing.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cmath>

#include "platform/controls_qt.h"
#include "platform/ext_controls.h"
#include "platform/screen.h"
#include "platform/testing/gui_application.h"

namespace plat::testing {

// The key helpers take Qt's codes; as these constants are equal to them, a test may pass either
// kind.
static_assert(kKeyTab == Qt::Key_Tab && kKeyUp == Qt::Key_Up && kKeyDown == Qt::Key_Down);

namespace {

// A null result is already recorded as a test failure, so the callers just return.
QWidget* WidgetOf(TControl& control) {
  if (auto* w = dynamic_cast<TWinControl*>(&control)) w->HandleNeeded();
  QWidget* widget = control.EnsureWidget();
  if (!widget) ADD_FAILURE() << "control " << control.Name() << " has no window";
  return widget;
}

void SendMouse(TControl& control, QEvent::Type type, Qt::MouseButton button, int x, int y) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  // A negative coordinate stands for the middle: in a control 80 wide, x = -1 becomes 40.
  if (x < 0) x = control.Width() / 2;
  if (y < 0) y = control.Height() / 2;
  const QPointF local(x, y);
  const QPointF global = w->mapToGlobal(local);
  // Qt's held buttons tell the state after the event: the button counts as held in its press and
  // no longer in its release. A move comes with NoButton and so holds none.
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int deadline_ms) {
  test::EnsureGuiApplication();
  detail::EnsureGui();
  bool timed_out = false;
  const uintptr_t timer = SetThreadTimer(
      deadline_ms, [&](uintptr_t) { timed_out = true; }, true);
  // The condition is asked once a turn and its last answer kept: asking it
  // again could undo one that acts (a close request that found its window).
  bool met = false;
  // The condition is asked before the flag is looked at, so one that comes true in the very turn
  // the time runs out still counts as met.
  RunMessageLoopUntil([&] { return (met = done()) || timed_out; });
  // The callback refers to locals of this function, so the timer must not outlive the call.
  KillTimer(0, timer);
  if (met) return true;
  ADD_FAILURE() << "the condition did not hold within " << deadline_ms << " ms";
  return false;
}

// Waits on the timer alone and records no failure, whereas PumpUntil returns as soon as its
// condition holds.
void PumpFor(int ms) {
  detail::EnsureGui();
  bool over = false;
  const uintptr_t timer = SetThreadTimer(
      ms, [&](uintptr_t) { over = true; }, true);
  RunMessageLoopUntil([&] { return over; });
  KillTimer(0, timer);
}

// Both hooks keep this object's address, so it must stay in place until the destructor takes them
// away. Forms and file dialogs have queues of their own, each used up in the order the steps were
// added.
TModalScript::TModalScript() {
  detail::SetModalHook([this](TCustomForm& form) {
    // Noted before a step is looked for, so a form nobody expected is listed too.
    shown_.push_back(form.ClassName());
    if (steps_.empty()) {
      ADD_FAILURE() << "no scripted answer for the modal form " << form.ClassName();
      // The cancel result gives the unexpected form an end, so that the test fails rather than
      // waits for a user.
      form.SetModalResult(mrCancel);
      return;
    }
    // The step leaves the queue before it runs, because it may open another modal form. With steps
    // A and B, a form opened by A comes back into this hook and must find B in front; the local
    // copy keeps A alive meanwhile.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(form);
  });
  detail::SetFileDialogHook([this](const TSaveDialog&) {
    shown_.push_back("TSaveDialog");
    if (file_steps_.empty()) {
      ADD_FAILURE() << "no scripted answer for a file dialog";
      // The same default answer that CancelFileDialog puts in the queue.
      return detail::TFileDialogAnswer{};
    }
    detail::TFileDialogAnswer answer = file_steps_.front();
    file_steps_.pop_front();
    return answer;
  });
}

TModalScript::~TModalScript() {
  detail::SetModalHook(nullptr);
  detail::SetFileDialogHook(nullptr);
}

TModalScript& TModalScript::SaveAs(const std::string& typed, bool overwrite) {
  file_steps_.push_back({true, typed, overwrite});
  return *this;
}

TModalScript& TModalScript::CancelFileDialog() {
  file_steps_.push_back({});
  return *this;
}

TModalScript& TModalScript::Answer(TModalResult result) {
  steps_.push_back([result](TCustomForm& form) { form.SetModalResult(result); });
  return *this;
}

TModalScript& TModalScript::Then(std::function<void(TCustomForm&)> action) {
  steps_.push_back(std::move(action));
  return *this;
}

// The primary monitor's second rectangle is 40 pixels shorter at the bottom (1040 of 1080). The
// other monitor lies to its left, from x = -1280 to 0, so tests also meet negative screen
// coordinates.
TFakeScreen::TFakeScreen(int ppi) {
  TMonitorInfo primary{Bounds(0, 0, 1920, 1080), Bounds(0, 0, 1920, 1040), ppi, true};
  TMonitorInfo left{Bounds(-1280, 0, 1280, 1024), Bounds(-1280, 0, 1280, 1024), ppi, false};
  Screen().SetMonitorsForTesting({primary, left});
  SetScreenPixelsPerInchForTesting(ppi);
}

TFakeScreen::~TFakeScreen() {
  // This passes an empty list and 0, not what was set before the constructor, so the settings of
  // an outer TFakeScreen do not come back.
  Screen().SetMonitorsForTesting({});
  SetScreenPixelsPerInchForTesting(0);
}

namespace {

// Both events go to the control's own widget even where a child widget lies under the point;
// DragMouse and HoverAt look for the child.
void PressAndRelease(TControl& control, Qt::MouseButton button, int x, int y) {
  SendMouse(control, QEvent::MouseButtonPress, button, x, y);
  SendMouse(control, QEvent::MouseButtonRelease, button, x, y);
}

}  // namespace

void Click(TControl& control, int x, int y) { PressAndRelease(control, Qt::LeftButton, x, y); }

void RightClick(TControl& control, int x, int y) {
  PressAndRelease(control, Qt::RightButton, x, y);
}

void MouseMoveTo(TControl& control, int x, int y) {
  SendMouse(control, QEvent::MouseMove, Qt::NoButton, x, y);
}

namespace {

// The innermost widget under the control's client point, and the point in it.
QWidget* ChildAt(TControl& control, QPoint& at) {
  QWidget* w = WidgetOf(control);
  if (!w) return nullptr;
  QWidget* child = w->childAt(at);
  if (!child) return w;
  // The caller's point is rewritten for the child: with the child at (10,20), the point (15,25)
  // becomes (5,5).
  at = child->mapFrom(w, at);
  return child;
}

void SendTo(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
            QPoint at) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

// The whole drag goes to the widget that was pressed, even when the end lies outside it, as Qt
// does while a button is held. From (10,10) to (50,30) over a child at (4,4), the start is (6,6),
// the middle (26,16) and the end (46,26).
void DragMouse(TControl& control, TPoint from, TPoint to) {
  QPoint start(from.X, from.Y);
  QWidget* w = ChildAt(control, start);
  if (!w) return;
  // The end is moved by the same distance rather than mapped anew, because start is by now in the
  // child's coordinates.
  const QPoint end = start + QPoint(to.X - from.X, to.Y - from.Y);
  SendTo(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
  SendTo(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (start + end) / 2);
  SendTo(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, end);
  SendTo(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, end);
}

void HoverAt(TControl& control, int x, int y) {
  QPoint at(x, y);
  QWidget* w = ChildAt(control, at);
  if (!w) return;
  // sendEvent skips the part of Qt that notices a pointer coming into a widget, so the enter event
  // is sent by hand, ahead of the move.
  QEnterEvent enter(QPointF(at), QPointF(w->mapTo(w->window(), at)), QPointF(w->mapToGlobal(at)));
  QApplication::sendEvent(w, &enter);
  SendTo(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
}

void TurnWheel(TControl& control, int notches, bool shift) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  const QPointF local(control.Width() / 2, control.Height() / 2);
  // Qt counts the wheel in eighths of a degree and a usual notch is 15 degrees: 1 notch gives 120,
  // -2 give -240. A positive turn is away from the user.
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

namespace {

// The text a key types: letters in lower case, digits, and the control
// characters of Enter, Escape and Space.
QString KeyText(int qt_key) {
  if (qt_key == Qt::Key_Return) return QString("\r");
  if (qt_key == Qt::Key_Escape) return QString(QChar(0x1B));
  if (qt_key == Qt::Key_Space) return QString(" ");
  if (qt_key == Qt::Key_Tab) return QString("\t");
  // Qt's letter codes follow each other as the letters do: Key_C is 2 past Key_A and gives "c".
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return QString(QChar('a' + (qt_key - Qt::Key_A)));
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return QString(QChar('0' + (qt_key - Qt::Key_0)));
  return {};
}

// The events reach this widget whether or not it has the focus; a key it does not accept is passed
// on by QApplication to its parents.
void SendKey(TWinControl& control, int qt_key, Qt::KeyboardModifiers mods, const QString& text) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
  QApplication::sendEvent(w, &release);
}

}  // namespace

void PressKey(TWinControl& control, int qt_key) {
  SendKey(control, qt_key, Qt::NoModifier, KeyText(qt_key));
}

void PressCtrlKey(TWinControl& control, int qt_key) {
  SendKey(control, qt_key, Qt::ControlModifier, {});
}

// A letter keeps its text here, so Alt+S carries "s"; with PressCtrlKey no key carries any.
void PressAltKey(TWinControl& control, int qt_key) {
  SendKey(control, qt_key, Qt::AltModifier,
          qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z ? KeyText(qt_key) : QString());
}

void PressShiftTab(TWinControl& control) {
  // Qt has a key of its own for Shift+Tab, so Key_Tab with Shift would not be the event a real
  // keyboard causes.
  SendKey(control, Qt::Key_Backtab, Qt::ShiftModifier, {});
}

void MiddleClick(TControl& control, int x, int y) {
  PressAndRelease(control, Qt::MiddleButton, x, y);
}

void BackButtonClick(TControl& control, int x, int y) {
  PressAndRelease(control, Qt::BackButton, x, y);
}

// Each UTF-16 unit comes as a press with text and an unknown key code, without a release: handlers
// that go by the key code see nothing of use, those that go by the text do.
void TypeText(TWinControl& control, const std::string& text) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  for (const QChar ch : QString::fromStdString(text)) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
  }
}

// The window system may grant the focus only later, so this waits for up to two seconds and
// records a failure if it does not come.
void Focus(TWinControl& control) {
  control.SetFocus();
  PumpUntil([&] { return control.Focused(); }, 2000);
}

void WindowManagerClose(TCustomForm& form) {
  // close() sends a close event first, so the form can still refuse.
  if (QWidget* w = WidgetOf(form)) w->close();
}

void WindowManagerResize(TCustomForm& form, int width, int height) {
  // The size is set on the widget and not on the form, so the form has to learn of it from the
  // widget's events, as with a user's resize.
  if (QWidget* w = WidgetOf(form)) w->resize(width, height);
}

void WindowManagerMinimize(TCustomForm& form) {
  if (QWidget* w = WidgetOf(form)) w->setWindowState(Qt::WindowMinimized);
}

void WindowManagerMaximize(TCustomForm& form) {
  // setWindowState replaces the whole state, so a minimized form is no longer minimized after
  // this.
  if (QWidget* w = WidgetOf(form)) w->setWindowState(Qt::WindowMaximized);
}

void WindowManagerEnter(TControl& control) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(w, &e);
}

void WindowManagerLeave(TControl& control) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

namespace {

// The text as drawn: a single "&" marks an accelerator and takes no room.
QString Shown(const std::string& caption, bool prefix) {
  QString text = QString::fromStdString(caption);
  if (!prefix) return text;
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The mark is skipped and the character after it kept, so "&Save" gives "Save" and "A && B"
    // gives "A & B". An "&" at the very end marks nothing and stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The room a control's widget gives its text, and the text; an empty text
// when the control shows none of its own or sizes itself to it.
int TextRoom(TControl& c, QWidget* w, QString* text, QFont* font) {
  *font = w->font();
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    *text = combo->currentText();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    int room = field.width() - 2;  // the label is drawn one pixel inside
    // An icon takes its own width and a gap of 4: a field of 100 with an icon of 16 leaves 98 - 20
    // = 78 for the text.
    if (!combo->itemIcon(combo->currentIndex()).isNull()) room -= combo->iconSize().width() + 4;
    return room;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    *text = button->text().remove(QRegularExpression("&(?=.)"));
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = *text;
    // The contents of a check box or radio button leave out the mark beside them, so the text is
    // measured against what is left.
    const QStyle::SubElement part = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                    : qobject_cast<QRadioButton*>(w)
                                        ? QStyle::SE_RadioButtonContents
                                        : QStyle::SE_PushButtonContents;
    QRect room = button->style()->subElementRect(part, &option, button);
    if (!button->icon().isNull()) return room.width() - button->iconSize().width() - 4;
    return room.width();
  }
  if (auto* label = dynamic_cast<TCustomLabel*>(&c)) {
    // This 0 is never compared with a width: the text is still empty, and CollectClipped passes
    // over controls without a text.
    if (label->WordWrap() || label->AutoSize()) return 0;
    *text = Shown(label->GetLabelText(), label->ShowAccelChar());
    *font = detail::ToQFont(label->Font());
    return label->Width();
  }
  return 0;
}

std::string Where(const TControl& c) {
  return (c.Name().empty() ? c.ClassName() : c.Name()) + " (" + std::to_string(c.Left()) + "," +
         std::to_string(c.Top()) + " " + std::to_string(c.Width()) + "x" +
         std::to_string(c.Height()) + ")";
}

void CollectClipped(TWinControl& parent, const std::function<bool(TControl&)>& shortens,
                    std::vector<std::string>& out) {
  const TRect client = parent.ClientRect();
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl& c = *parent.Controls(i);
    // A hidden control is skipped with everything inside it.
    if (!c.Visible()) continue;
    QString text;
    QFont font;
    QWidget* w = c.WidgetOrNull();
    // A control without a widget, or one that shortens names as cutting its own text, keeps an
    // empty text and is not checked. Its children still are, further down.
    const int room = w && !(shortens && shortens(c)) ? TextRoom(c, w, &text, &font) : 0;
    if (!text.isEmpty()) {
      // Rounded up, so a text 80.2 pixels wide needs 81 and is reported in a room of 80.
      const int need = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
      if (need > room)
        out.push_back(Where(c) + ": \"" + text.toStdString() + "\" needs " + std::to_string(need) +
                      " pixels, has " + std::to_string(room));
      // A text is cut, too, where its control reaches out of its parent (a
      // scroll box's children may lie beyond what it shows).
      if (!parent.Is<TScrollBox>() &&
          (c.Left() < client.Left || c.Top() < client.Top || c.Left() + c.Width() > client.Right ||
           c.Top() + c.Height() > client.Bottom))
        out.push_back(Where(c) + " reaches out of " + Where(parent));
    }
    // This stands outside the text check, since a panel without a text can hold controls that have
    // one.
    if (auto* win = dynamic_cast<TWinControl*>(&c)) CollectClipped(*win, shortens, out);
  }
}

}  // namespace

std::vector<std::string> ClippedTexts(TWinControl& root,
                                      const std::function<bool(TControl&)>& shortens) {
  std::vector<std::string> out;
  CollectClipped(root, shortens, out);
  return out;
}

// Returns the first fault found, or an empty text when there is none.
std::string ClientAreaFault(TCustomForm& form) {
  QWidget* w = form.WidgetOrNull();
  if (!w || !w->isVisible()) return "the form is not shown";
  if (w->width() != form.Width() || w->height() != form.Height())
    return "the window is " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
           ", the form " + std::to_string(form.Width()) + "x" + std::to_string(form.Height());
  // The aligned controls share the client area: top and bottom ones side by
  // side, a client-aligned one the rest.
  int top = 0, bottom = 0;
  bool client = false;
  for (int i = 0; i < form.ControlCount(); ++i) {
    TControl& c = *form.Controls(i);
    if (!c.Visible()) continue;
    if (c.Align() == TAlign::alTop) top += c.Height();
    if (c.Align() == TAlign::alBottom) bottom += c.Height();
    if (c.Align() == TAlign::alClient) client = true;
    // Positions count from the client area's corner, so a control 30 high at top 80 reaches 110
    // and is cut off in a client height of 100.
    if (c.Top() + c.Height() > form.ClientHeight() || c.Left() + c.Width() > form.ClientWidth())
      return Where(c) + " is cut off by the window's edge";
  }
  // With 30 at the top and 40 at the bottom in a client height of 60, nothing is left for the
  // client-aligned control.
  if (client && top + bottom > form.ClientHeight())
    return "the aligned controls are taller than the window";
  return {};
}

void GrabControl(TControl& control, TBitmap& into) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  // grab() has the widget paint itself into a pixmap and does not read the screen, so it works
  // offscreen and for a covered window. At a device pixel ratio of 2 the image has twice the
  // control's width and height.
  QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  into.SetImage(image);
}

// The tests of one program share one application, so a modal hook or a request to terminate would
// last into the next test.
void ResetApplication() {
  test::EnsureGuiApplication();
  detail::SetModalHook(nullptr);
  Application().ResetTerminate();
}

}  // namespace plat::testing

namespace plat::testing {

// What the window system's window has, rather than what the widget keeps.
double WindowOpacity(TCustomForm& form) {
  QWidget* w = form.WidgetOrNull();
  // The handle is null until the native window has been made; up to then the widget's own value is
  // all there is.
  if (w && w->windowHandle()) return w->windowHandle()->opacity();
  return w ? w->windowOpacity() : 1.0;
}

namespace {
QRegion WindowMask(TCustomForm& form) {
  QWidget* w = form.WidgetOrNull();
  if (w && w->windowHandle()) return w->windowHandle()->mask();
  return w ? w->mask() : QRegion();
}
}  // namespace

bool RightToLeftLayout(TControl& control) {
  QWidget* w = control.WidgetOrNull();
  return w && w->layoutDirection() == Qt::RightToLeft;
}

// Qt gives an empty region for a window without a mask, so empty means the plain rectangle.
bool WindowShaped(TCustomForm& form) { return !WindowMask(form).isEmpty(); }

TSize WindowSize(TControl& control) {
  QWidget* w = control.WidgetOrNull();
  return w ? TSize{w->width(), w->height()} : TSize{};
}

int ViewportWidth(TControl& control) {
  QWidget* w = control.WidgetOrNull();
  if (!w) return -1;
  auto* area = qobject_cast<QAbstractScrollArea*>(w);
  // The control's widget may only hold the scroll area, so its children are searched as well; -1
  // tells that there is none.
  if (!area) area = w->findChild<QAbstractScrollArea*>();
  return area ? area->viewport()->width() : -1;
}

TPoint ServerScreenPoint(TControl& control, TPoint at) {
  QWidget* w = control.WidgetOrNull();
  if (!w) return control.ClientToScreen(at);
  const QPoint global = w->mapToGlobal(QPoint(at.X, at.Y));
  const qreal ratio = w->devicePixelRatioF();
  // Qt's global points are logical ones, the window system's are device pixels: at a ratio of 1.5,
  // (100,41) becomes (150,62), as 61.5 is rounded up.
  return {qRound(global.x() * ratio), qRound(global.y() * ratio)};
}

int ServerPixels(TControl& control, int length) {
  QWidget* w = control.WidgetOrNull();
  // At a ratio of 1.25 a length of 10 is 12.5 and becomes 13; without a widget the length stays as
  // it is.
  return qRound(length * (w ? w->devicePixelRatioF() : 1.0));
}

bool WindowShownActive(TCustomForm& form) {
  QWidget* w = form.WidgetOrNull();
  return w && w->isVisible() && w->isActiveWindow();
}

std::string NativeWindowId(TCustomForm& form) {
  QWidget* w = form.WidgetOrNull();
  // winId() makes the native window if there is none yet, so this question can change the widget,
  // unlike WindowOpacity.
  return w ? std::to_string(w->winId()) : std::string("0");
}

bool WindowShapeContains(TCustomForm& form, int x, int y) {
  const QRegion mask = WindowMask(form);
  // Without a mask this is true for any point, even one outside the window, as the window's size
  // is not looked at.
  return mask.isEmpty() || mask.contains(QPoint(x, y));
}

}  // namespace plat::testing
