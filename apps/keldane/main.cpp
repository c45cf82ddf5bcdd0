// Keldane, the photo and video recovery wizard.
#include "platform/version_info.h"
#include "wizard/keldane_program.h"

PLAT_PROGRAM_VERSION(CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR, CORVANE_VERSION_RELEASE,
                     CORVANE_VERSION_BUILD);

// fontconfig keeps its configuration until the process ends, and Qt never
// releases it; nor does the D-Bus library a connection that failed (a
// desktop without a session bus). A build with the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv) { return wizard::KeldaneMain(argc, argv); }
