/*
 * Answers for the primary screen's resolution and size and works out the window-part metrics from
 * them. The resolution is the test override when one is set, else the one Qt reports, else 96;
 * width and height do not look at the override. Scaled metrics, horizontal ones too, follow the
 * vertical resolution.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <cmath>

namespace plat {

namespace {

std::atomic<int> g_test_ppi{0};
std::atomic<unsigned> g_changes{0};

// Only a running GUI application has a screen to ask.
QScreen* PrimaryScreen() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::primaryScreen();
}

// Takes a size at 96 dpi. At 144 dpi, 3 gives (432 + 48) / 96 = 5, and -3 gives -5, because the
// sign is taken off before rounding.
int Scaled(int n) {
  // Multiplied, then divided, halves away from zero.
  long long num = static_cast<long long>(n) * ScreenPixelsPerInchY();
  return static_cast<int>(num >= 0 ? (num + 48) / 96 : -((-num + 48) / 96));
}

}  // namespace

void SetScreenPixelsPerInchForTesting(int ppi) {
  g_test_ppi = ppi > 0 ? ppi : 0;
  // Counted after the value is stored, so a reader that sees the new count also finds the new
  // resolution.
  ++g_changes;
}

unsigned ScreenChanges() { return g_changes; }

int ScreenPixelsPerInchX() {
  if (int ppi = g_test_ppi) return ppi;
  QScreen* s = PrimaryScreen();
  return s ? static_cast<int>(std::lround(s->logicalDotsPerInchX())) : 96;
}

int ScreenPixelsPerInchY() {
  if (int ppi = g_test_ppi) return ppi;
  QScreen* s = PrimaryScreen();
  return s ? static_cast<int>(std::lround(s->logicalDotsPerInchY())) : 96;
}

int ScreenWidth() {
  QScreen* s = PrimaryScreen();
  return s ? s->geometry().width() : 1024;
}

int ScreenHeight() {
  QScreen* s = PrimaryScreen();
  return s ? s->geometry().height() : 768;
}

int GetSystemMetrics(int index) {
  switch (index) {
    // The border stays one pixel at any resolution.
    case SM_CXBORDER: return 1;
    case SM_CXDLGFRAME: return Scaled(3);
    case SM_CXEDGE: return Scaled(2);
    case SM_CXFRAME:
    case SM_CYFRAME: return Scaled(4);
    case SM_CXPADDEDBORDER: return Scaled(4);
    case SM_CYHSCROLL:
    case SM_CXHTHUMB:
    case SM_CXVSCROLL:
    case SM_CYVTHUMB: return Scaled(17);
    case SM_CXICON:
    case SM_CYICON: return Scaled(32);
    case SM_CXICONSPACING: return Scaled(75);
    case SM_CXMENUCHECK: return Scaled(15);
    case SM_CXMENUSIZE: return Scaled(19);
    case SM_CXMINIMIZED: return Scaled(160);
    case SM_CXSIZE: return Scaled(36);
    case SM_CXSMICON: return Scaled(16);
    case SM_CXSMSIZE: return Scaled(12);
    case SM_CYCAPTION: return Scaled(23);
    case SM_CYMENU: return Scaled(20);
    case SM_CYSMCAPTION: return Scaled(15);
    default: return 0;
  }
}

}  // namespace plat
