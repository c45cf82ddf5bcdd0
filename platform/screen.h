// Screen metrics: pixels per inch.
// Programs without a display (tests, the engine) see a 96 dpi screen, the
// size every design-pixel measure of the forms is given in.
#pragma once

namespace plat {

// The primary screen's logical pixels per inch; 96 without a display.
int ScreenPixelsPerInchX();
int ScreenPixelsPerInchY();

// The system metrics (GetSystemMetrics) are in platform/graphics.h.

}  // namespace plat
