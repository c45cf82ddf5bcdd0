#include "platform/testing/gui_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include "platform/controls_qt.h"
#include "platform/screen.h"
#include "platform/testing/gui_application.h"

namespace plat::testing {

namespace {

QWidget* WidgetOf(TControl& control) {
  if (auto* w = dynamic_cast<TWinControl*>(&control)) w->HandleNeeded();
  QWidget* widget = control.EnsureWidget();
  if (!widget) ADD_FAILURE() << "control " << control.Name() << " has no window";
  return widget;
}

void SendMouse(TControl& control, QEvent::Type type, Qt::MouseButton button, int x, int y) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  if (x < 0) x = control.Width() / 2;
  if (y < 0) y = control.Height() / 2;
  const QPointF local(x, y);
  const QPointF global = w->mapToGlobal(local);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int deadline_ms) {
  test::EnsureGuiApplication();
  detail::EnsureGui();
  bool timed_out = false;
  const uintptr_t timer = SetThreadTimer(deadline_ms, [&](uintptr_t) { timed_out = true; }, true);
  RunMessageLoopUntil([&] { return done() || timed_out; });
  KillTimer(0, timer);
  if (done()) return true;
  ADD_FAILURE() << "the condition did not hold within " << deadline_ms << " ms";
  return false;
}

void PumpFor(int ms) {
  detail::EnsureGui();
  bool over = false;
  const uintptr_t timer = SetThreadTimer(ms, [&](uintptr_t) { over = true; }, true);
  RunMessageLoopUntil([&] { return over; });
  KillTimer(0, timer);
}

TModalScript::TModalScript() {
  detail::SetModalHook([this](TCustomForm& form) {
    shown_.push_back(form.ClassName());
    if (steps_.empty()) {
      ADD_FAILURE() << "no scripted answer for the modal form " << form.ClassName();
      form.SetModalResult(mrCancel);
      return;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(form);
  });
  detail::SetFileDialogHook([this](const TSaveDialog&) {
    shown_.push_back("TSaveDialog");
    if (file_steps_.empty()) {
      ADD_FAILURE() << "no scripted answer for a file dialog";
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

TFakeScreen::TFakeScreen(int ppi) {
  TMonitorInfo primary{Bounds(0, 0, 1920, 1080), Bounds(0, 0, 1920, 1040), ppi, true};
  TMonitorInfo left{Bounds(-1280, 0, 1280, 1024), Bounds(-1280, 0, 1280, 1024), ppi, false};
  Screen().SetMonitorsForTesting({primary, left});
  SetScreenPixelsPerInchForTesting(ppi);
}

TFakeScreen::~TFakeScreen() {
  Screen().SetMonitorsForTesting({});
  SetScreenPixelsPerInchForTesting(0);
}

void Click(TControl& control, int x, int y) {
  SendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
  SendMouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
}

void RightClick(TControl& control, int x, int y) {
  SendMouse(control, QEvent::MouseButtonPress, Qt::RightButton, x, y);
  SendMouse(control, QEvent::MouseButtonRelease, Qt::RightButton, x, y);
}

void MouseMoveTo(TControl& control, int x, int y) {
  SendMouse(control, QEvent::MouseMove, Qt::NoButton, x, y);
}

void TurnWheel(TControl& control, int notches, bool shift) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  const QPointF local(control.Width() / 2, control.Height() / 2);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

void PressKey(TWinControl& control, int qt_key) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  const QString text = qt_key == Qt::Key_Return ? QString("\r")
                       : qt_key == Qt::Key_Escape ? QString(QChar(0x1B))
                       : qt_key == Qt::Key_Space  ? QString(" ")
                       : (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
                           ? QString(QChar('a' + (qt_key - Qt::Key_A)))
                       : (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
                           ? QString(QChar('0' + (qt_key - Qt::Key_0)))
                           : QString();
  QKeyEvent press(QEvent::KeyPress, qt_key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

void PressCtrlKey(TWinControl& control, int qt_key) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  QKeyEvent press(QEvent::KeyPress, qt_key, Qt::ControlModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, Qt::ControlModifier);
  QApplication::sendEvent(w, &release);
}

void TypeText(TWinControl& control, const std::string& text) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  for (const QChar ch : QString::fromStdString(text)) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
  }
}

void Focus(TWinControl& control) {
  control.SetFocus();
  PumpUntil([&] { return control.Focused(); }, 2000);
}

void WindowManagerClose(TCustomForm& form) {
  if (QWidget* w = WidgetOf(form)) w->close();
}

void WindowManagerResize(TCustomForm& form, int width, int height) {
  if (QWidget* w = WidgetOf(form)) w->resize(width, height);
}

void WindowManagerMinimize(TCustomForm& form) {
  if (QWidget* w = WidgetOf(form)) w->setWindowState(Qt::WindowMinimized);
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

void GrabControl(TControl& control, TBitmap& into) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  into.SetImage(image);
}

void ResetApplication() {
  test::EnsureGuiApplication();
  detail::SetModalHook(nullptr);
  Application().ResetTerminate();
}

}  // namespace plat::testing
