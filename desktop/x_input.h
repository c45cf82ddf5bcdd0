// Real input on the test's X display, as a user gives it: keys and mouse
// buttons through xdotool (the XTEST extension), into whichever window the
// window manager has given the focus, and waits on what the window manager
// does with our windows.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace desktop {

// Whether the tests run on a real X display (scripts/with-desktop).
bool OnDesktop();
// Runs xdotool with these arguments and waits for it; false when it failed.
bool XDoTool(const std::vector<std::string>& args);
// Keys as xdotool names them ("Tab", "alt+n", "Return", "super+Up"), one
// after the other.
void XKeys(std::initializer_list<std::string> keys);
// A click of X mouse button `button` (1 left, 2 middle, 3 right, 8 back) in
// the middle of the control.
void XClick(plat::TControl& control, int button);
// Until the window manager has shown the form's window and given it the
// focus; false (and a test failure) when it did not within the time.
bool WaitActive(plat::TCustomForm& form, int deadline_ms = 10000);
// The form's X window, in decimal, as xdotool takes it.
std::string WindowId(plat::TCustomForm& form);

}  // namespace desktop
