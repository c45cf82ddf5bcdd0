/*
 * Measures text on one shared bitmap canvas, converts points between a control, its parent and its
 * form's window, and supplies the caption-button width and the cursors. The bitmap and the width
 * are kept in file-level variables and made on first need. InitializeWindowUnit fills both ahead
 * of use, and a measurement after FinalizeWindowUnit makes the bitmap again.
 */
#include "ui/window_utils.h"

#include "platform/cursors.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "platform/system_metrics.h"
#include "platform/text.h"

namespace XCore::WinUtils {

namespace {

constexpr int kUnreadableCaptionWidth = 16;

plat::Owned<plat::TBitmap> g_scratch;
// 0 means not read yet. The fallback of 16 is stored here too, so a failed reading is not tried
// again until InitializeWindowUnit clears it.
int g_caption_width = 0;

plat::TCanvas& Scratch() {
  if (!g_scratch) {
    g_scratch = plat::MakeOwned<plat::TBitmap>();
    g_scratch->SetSize(100, 100);
  }
  return g_scratch->Canvas();
}

}  // namespace

// At 144 pixels per inch, 10 design pixels become 10 * 144 / 96 = 15.
int ScaledToScreen(int pixels) { return plat::MulDiv(pixels, plat::Screen().PixelsPerInch(), 96); }

int TextWidthInFont(const std::string& text, const plat::TFont& font) {
  int width, height;
  TextExtentInFont(text, font, width, height);
  return width;
}

void TextExtentInFont(const std::string& text, const plat::TFont& font, int& width, int& height) {
  plat::TCanvas& canvas = Scratch();
  // Measured at the font's own pixel height, as a control drawing it shows it,
  // whatever resolution the scratch canvas was made at.
  canvas.Font.SetPixelsPerInch(font.PixelsPerInch());
  canvas.Font.Assign(font);
  const plat::TSize size = canvas.TextExtent(text);
  width = size.cx;
  height = size.cy;
}

plat::TPoint ClientOriginInParent(const plat::TControl& control) {
  const plat::TPoint origin = control.ClientOrigin();
  if (!control.Parent()) return origin;
  return control.Parent()->ScreenToClient(origin);
}

plat::TPoint ClientToWindowPoint(const plat::TControl& form, plat::TPoint point) {
  // The window's corner on the screen: its position, in its parent's client
  // coordinates when it has one.
  plat::TPoint corner{form.Left(), form.Top()};
  if (form.Parent()) corner = form.Parent()->ClientToScreen(corner);
  const plat::TPoint origin = form.ClientOrigin();
  // With the window's corner at (200, 100) and the client origin at (208, 130), the client point
  // (3, 4) becomes (11, 34).
  return {point.X + origin.X - corner.X, point.Y + origin.Y - corner.Y};
}

int CaptionButtonWidth() {
  if (g_caption_width == 0) {
    plat::TNonClientMetrics metrics;
    g_caption_width = plat::GetNonClientMetrics(metrics) && metrics.CaptionWidth > 0
                          ? metrics.CaptionWidth
                          : kUnreadableCaptionWidth;
  }
  return g_caption_width;
}

void InitializeWindowUnit() {
  // Clearing the cached width makes the next call ask the system again, so a repeated start-up
  // picks up changed metrics.
  g_caption_width = 0;
  CaptionButtonWidth();
  Scratch();
  plat::Screen().SetCursors(crXHandMove, plat::CursorShape(plat::TCursorShape::csOpenHand));
  plat::Screen().SetCursors(crXHandPoint, plat::CursorShape(plat::TCursorShape::csPointingHand));
  plat::Screen().SetCursors(crXPick, plat::CursorShape(plat::TCursorShape::csCross));
}

void FinalizeWindowUnit() { g_scratch.reset(); }

}  // namespace XCore::WinUtils
