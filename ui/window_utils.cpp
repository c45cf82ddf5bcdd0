#include "ui/window_utils.h"

#include "core/startup.h"
#include "platform/graphics.h"
#include "platform/system_metrics.h"

namespace XCore::WinUtils {

namespace {

constexpr int kUnreadableCaptionWidth = 16;

plat::Owned<plat::TBitmap> g_scratch;
int g_caption_width = 0;

plat::TCanvas& Scratch() {
  if (!g_scratch) {
    g_scratch = plat::MakeOwned<plat::TBitmap>();
    g_scratch->SetSize(100, 100);
  }
  return g_scratch->Canvas();
}

const XCore::Startup::TXUnitRegistration unit(XCore::Startup::stWindowUtils, "window utilities (text and captions)",
                                              &InitializeWindowUnit, &FinalizeWindowUnit);

}  // namespace

int TextWidthInFont(const std::string& text, const plat::TFont& font) {
  int width, height;
  TextExtentInFont(text, font, width, height);
  return width;
}

void TextExtentInFont(const std::string& text, const plat::TFont& font, int& width, int& height) {
  plat::TCanvas& canvas = Scratch();
  canvas.Font.Assign(font);
  const plat::TSize size = canvas.TextExtent(text);
  width = size.cx;
  height = size.cy;
}

int CaptionButtonWidth() {
  if (g_caption_width == 0) {
    plat::TNonClientMetrics metrics;
    g_caption_width = plat::GetNonClientMetrics(metrics) && metrics.CaptionWidth > 0 ? metrics.CaptionWidth
                                                                                      : kUnreadableCaptionWidth;
  }
  return g_caption_width;
}

void InitializeWindowUnit() {
  g_caption_width = 0;
  CaptionButtonWidth();
  Scratch();
}

void FinalizeWindowUnit() { g_scratch.reset(); }

}  // namespace XCore::WinUtils
