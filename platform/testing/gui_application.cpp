#include "platform/testing/gui_application.h"

#include <QApplication>

namespace plat::test {

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "corvane_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace plat::test

// fontconfig keeps its configuration until the process ends, and Qt never
// releases it; nor does the D-Bus library a connection that failed (a
// desktop without a session bus). The leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
