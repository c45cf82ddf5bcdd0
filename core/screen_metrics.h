// Screen metrics and shell folders of the framework: sizes on screen are
// design pixels scaled by the screen's pixels per inch over 96, read once at
// start-up (96 without a display); the shell's special folders by their
// system numbers.
#pragma once

#include <string>

namespace XCore::Screen {

int PixelsPerInchX();
int PixelsPerInchY();
// True when either resolution is not 96.
bool IsScaledScreen();

// n x vertical pixels per inch / 96, halves rounded away from zero.
int ScaleByDPI(int n);
// The precomputed ScaleByDPI of 1 to 24, 32, 48, 64, 75 and 100; any other
// number is scaled on the spot.
int Scaled(int n);
// A system metric (see plat::GetSystemMetrics), as read at start-up.
int SystemMetric(int index);

// Always true: every system this runs on offers what the framework asked of
// the newer Windows versions.
bool IsWindows6OrLater();

// The special folders by their system numbers.
enum : int {
  CSIDL_DESKTOP = 0x0000,
  CSIDL_PROGRAMS = 0x0002,
  CSIDL_PERSONAL = 0x0005,
  CSIDL_STARTUP = 0x0007,
  CSIDL_MYMUSIC = 0x000D,
  CSIDL_MYVIDEO = 0x000E,
  CSIDL_DESKTOPDIRECTORY = 0x0010,
  CSIDL_APPDATA = 0x001A,
  CSIDL_LOCAL_APPDATA = 0x001C,
  CSIDL_COMMON_APPDATA = 0x0023,
  CSIDL_WINDOWS = 0x0024,
  CSIDL_SYSTEM = 0x0025,
  CSIDL_PROGRAM_FILES = 0x0026,
  CSIDL_MYPICTURES = 0x0027,
  CSIDL_PROFILE = 0x0028,
};
// The folder, created when missing, with a trailing delimiter; empty for a
// number without a folder here or when it cannot be made.
std::string GetSpecialFolder(int csidl);

// Unit start-up: reads the screen once.
void InitializeUnit();

}  // namespace XCore::Screen
