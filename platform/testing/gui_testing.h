// Test helpers for the window layer: pump the loop until something holds
// (with a deadline, so a test fails and never hangs), scripted answers to
// modal forms, a fake screen, input through the toolkit's own events, and
// grabbing a control's pixels.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/forms.h"
#include "platform/save_dialog.h"

namespace plat::testing {

// Runs the main thread's loop (the toolkit's events included) until `done`
// answers true; false, with a test failure, once `deadline_ms` passed.
bool PumpUntil(const std::function<bool()>& done, int deadline_ms = 5000);
// Runs the loop for a while (lets posted messages and repaints through).
void PumpFor(int ms);

// Answers the modal forms shown while it lives, in order. An answer is a
// modal result or an action on the form; a modal form with no answer left
// fails the test and is closed with mrCancel.
class TModalScript {
 public:
  TModalScript();
  ~TModalScript();
  TModalScript& Answer(TModalResult result);
  TModalScript& Then(std::function<void(TCustomForm&)> action);
  // Answers the next file dialog: the name typed and OK (and, when the file
  // exists, whether to replace it), or Cancel. They keep their own order.
  TModalScript& SaveAs(const std::string& typed, bool overwrite = true);
  TModalScript& CancelFileDialog();
  // The class names of the forms that were shown, in order.
  const std::vector<std::string>& Shown() const { return shown_; }
  bool Done() const { return steps_.empty() && file_steps_.empty(); }

 private:
  std::deque<std::function<void(TCustomForm&)>> steps_;
  std::deque<detail::TFileDialogAnswer> file_steps_;
  std::vector<std::string> shown_;
};

// A screen of 1920x1080 at 96 pixels per inch (or `ppi`), work area without a
// 40-pixel task bar at the bottom, and a second monitor of 1280x1024 left of
// it at negative coordinates; the real screen comes back when it goes.
class TFakeScreen {
 public:
  explicit TFakeScreen(int ppi = 96);
  ~TFakeScreen();
};

// Input through the toolkit's events, as a user gives it.
void Click(TControl& control, int x = -1, int y = -1);  // default: the centre
void RightClick(TControl& control, int x = -1, int y = -1);
void MouseMoveTo(TControl& control, int x, int y);
// Input to the innermost window under a client point (the text area of an
// edit, a scroll bar), as the pointer gives it: a left-button drag from one
// point to another, and the pointer coming to rest on a point.
void DragMouse(TControl& control, TPoint from, TPoint to);
void HoverAt(TControl& control, int x, int y);
// Turns the wheel over the control's centre: positive notches away from the
// user (upwards), Shift held for a sideways scroll.
void TurnWheel(TControl& control, int notches, bool shift = false);
// The toolkit's numbers of keys that tests above the window layer press.
inline constexpr int kKeyTab = 0x01000001;
inline constexpr int kKeyUp = 0x01000013;
inline constexpr int kKeyDown = 0x01000015;
void PressKey(TWinControl& control, int qt_key);  // press and release
void PressCtrlKey(TWinControl& control, int qt_key);
void PressAltKey(TWinControl& control, int qt_key);
void PressShiftTab(TWinControl& control);
// The middle button, and the first extra one (Back), pressed and released.
void MiddleClick(TControl& control, int x = -1, int y = -1);
void BackButtonClick(TControl& control, int x = -1, int y = -1);
// Each character as a key press with that text.
void TypeText(TWinControl& control, const std::string& text);
void Focus(TWinControl& control);
// The window manager's own requests.
void WindowManagerClose(TCustomForm& form);
void WindowManagerResize(TCustomForm& form, int width, int height);
void WindowManagerMinimize(TCustomForm& form);
void WindowManagerMaximize(TCustomForm& form);
void WindowManagerEnter(TControl& control);
void WindowManagerLeave(TControl& control);

// What a form shows that does not fit: each control (by name) whose text is
// wider than the room its control gives it, or whose text the parent's
// client area cuts; empty when all fits. Controls that cut their own text
// short (an ellipsis) are told by `shortens`.
std::vector<std::string> ClippedTexts(TWinControl& root,
                                      const std::function<bool(TControl&)>& shortens = {});
// Whether the window's client area holds exactly the form's contents: the
// window as large as the form's bounds, and the aligned controls filling
// it with nothing outside; why not, else empty.
std::string ClientAreaFault(TCustomForm& form);

// The control's pixels as they are painted now.
void GrabControl(TControl& control, TBitmap& into);

// What the window of a shown form has: its opacity (0 to 1), and whether a
// point of the window (window coordinates) lies in its shape (every point
// does in an unshaped window).
double WindowOpacity(TCustomForm& form);
bool WindowShaped(TCustomForm& form);
bool WindowShapeContains(TCustomForm& form, int x, int y);
// Whether the control's window lays out right to left.
bool RightToLeftLayout(TControl& control);

// What the window system made of a control's window, for tests on a real
// display. Its size (zero without a window).
TSize WindowSize(TControl& control);
// The width of the part of a scrolling control that shows its contents; -1
// when the control does not scroll.
int ViewportWidth(TControl& control);
// A point of the control (client coordinates) on the screen, and a length of
// its logical pixels, in the display server's own pixels, as input tools
// such as xdotool take them.
TPoint ServerScreenPoint(TControl& control, TPoint at);
int ServerPixels(TControl& control, int length);
// Whether the form's window is shown and is the active window.
bool WindowShownActive(TCustomForm& form);
// The window system's id of the form's window; "0" without one.
std::string NativeWindowId(TCustomForm& form);

// Resets what one test may leave in the program-wide objects (terminate
// request, ended loop, modal hook).
void ResetApplication();

}  // namespace plat::testing
