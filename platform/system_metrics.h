// The system's non-client metrics (caption, menu, scroll-bar and border
// sizes, and the fonts of captions, menus, status bars and message boxes)
// and the screen's list of installed fonts. Both come from a source that
// tests can replace, so that the paths for a system that does not answer
// can be run.
#pragma once

#include <string>
#include <vector>

#include "platform/font.h"

namespace plat {

struct TNonClientMetrics {
  int BorderWidth = 0;
  int ScrollWidth = 0;
  int ScrollHeight = 0;
  int CaptionWidth = 0;  // a caption button
  int CaptionHeight = 0;
  TLogFont CaptionFont;
  int SmCaptionWidth = 0;
  int SmCaptionHeight = 0;
  TLogFont SmCaptionFont;
  int MenuWidth = 0;
  int MenuHeight = 0;
  TLogFont MenuFont;
  TLogFont StatusFont;
  TLogFont MessageFont;
  int PaddedBorderWidth = 0;
};

// Where the metrics come from. The desktop's source answers only inside a
// GUI application: the desktop's faces at the size the forms are designed
// for (9 points), the sizes of window parts at the screen's resolution.
class TSystemMetricsSource {
 public:
  virtual ~TSystemMetricsSource() = default;
  // False when the metrics cannot be read.
  virtual bool NonClientMetrics(TNonClientMetrics& metrics) = 0;
  // The installed font families.
  virtual std::vector<std::string> FontNames() = 0;
};

// Puts a source in place (none: the desktop's again) and answers the one
// it replaces. The source is not owned.
TSystemMetricsSource* SetSystemMetricsSource(TSystemMetricsSource* source);

// Fills metrics; false, with metrics reset to zeros and empty fonts, when
// the system cannot answer.
bool GetNonClientMetrics(TNonClientMetrics& metrics);

// The screen's font families, each once, sorted without regard to ASCII case.
std::vector<std::string> ScreenFontNames();

}  // namespace plat
