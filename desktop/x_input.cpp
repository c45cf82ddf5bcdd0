/*
 * Drives the X display by starting one xdotool process per action and pumping the message loop
 * after each, so that the form under test reacts in the same thread. A failed xdotool is recorded
 * as a test failure and the test goes on.
 */
#include "desktop/x_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process.h"
#include "platform/testing/gui_testing.h"

namespace desktop {

bool OnDesktop() {
  // Qt must be using its xcb plugin and DISPLAY must be set; one without the other gives false.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && std::string(platform) == "xcb" && std::getenv("DISPLAY");
}

bool XDoTool(const std::vector<std::string>& args) {
  const plat::TProcessID pid = plat::StartProcess("xdotool", args);
  const bool ok = pid > 0 && plat::WaitForProcess(pid) == 0;
  if (!ok) ADD_FAILURE() << "xdotool " << (args.empty() ? "" : args.front()) << " failed";
  return ok;
}

void XKeys(std::initializer_list<std::string> keys) {
  for (const std::string& key : keys) {
    XDoTool({"key", "--clearmodifiers", key});
    // Each key reaches the program before the next, as a typist's would.
    plat::testing::PumpFor(60);
  }
}

void XClick(plat::TControl& control, int button) {
  // xdotool speaks in the server's pixels.
  const plat::TPoint at =
      plat::testing::ServerScreenPoint(control, {control.Width() / 2, control.Height() / 2});
  XDoTool({"mousemove", "--sync", std::to_string(at.X), std::to_string(at.Y)});
  plat::testing::PumpFor(60);
  XDoTool({"click", std::to_string(button)});
  plat::testing::PumpFor(60);
}

bool WaitActive(plat::TCustomForm& form, int deadline_ms) {
  // The native window and the form must agree, as the form learns of its activation through the
  // pumped messages.
  return plat::testing::PumpUntil(
      [&] { return plat::testing::WindowShownActive(form) && form.Active(); }, deadline_ms);
}

std::string WindowId(plat::TCustomForm& form) { return plat::testing::NativeWindowId(form); }

}  // namespace desktop
