// Screen metrics: pixels per inch and the system's sizes of window parts.
// Programs without a display (tests, the engine) see a 96 dpi screen, the
// size every design-pixel measure of the forms is given in.
#pragma once

namespace plat {

// The primary screen's logical pixels per inch; 96 without a display.
int ScreenPixelsPerInchX();
int ScreenPixelsPerInchY();
// The primary screen's size in logical pixels; 1024 x 768 without a display.
int ScreenWidth();
int ScreenHeight();

// Tests put a screen of their own resolution in place of the real one (0 gives
// the real one back). Every switch is counted, so that readers which keep
// sizes worked out from the resolution know when to work them out again.
void SetScreenPixelsPerInchForTesting(int ppi);
unsigned ScreenChanges();

// The system metrics that the framework reads, numbered as the system's.
enum TSystemMetric : int {
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CXDLGFRAME = 7,
  SM_CYVTHUMB = 9,
  SM_CXHTHUMB = 10,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CYMENU = 15,
  SM_CXSIZE = 30,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CXICONSPACING = 38,
  SM_CXEDGE = 45,
  SM_CXSMICON = 49,
  SM_CYSMCAPTION = 51,
  SM_CXSMSIZE = 52,
  SM_CXMENUSIZE = 54,
  SM_CXMINIMIZED = 57,
  SM_CXMENUCHECK = 71,
  SM_CXPADDEDBORDER = 92,
};

// The metric at the screen's resolution (the usual sizes at 96 dpi, scaled);
// 0 for a metric this table does not know.
int GetSystemMetrics(int index);

}  // namespace plat
