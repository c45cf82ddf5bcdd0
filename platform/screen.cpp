#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace plat {

namespace {

// Only a running GUI application has a screen to ask.
QScreen* PrimaryScreen() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::primaryScreen();
}

}  // namespace

int ScreenPixelsPerInchX() {
  QScreen* s = PrimaryScreen();
  return s ? static_cast<int>(std::lround(s->logicalDotsPerInchX())) : 96;
}

int ScreenPixelsPerInchY() {
  QScreen* s = PrimaryScreen();
  return s ? static_cast<int>(std::lround(s->logicalDotsPerInchY())) : 96;
}

}  // namespace plat
