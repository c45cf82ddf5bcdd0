/*
 * Stretches the decoded bitmap into the rectangle under its canvas lock; an empty bitmap draws
 * nothing.
 */
#include "core/jpeg_image.h"

void TXJPEGImage::Draw(plat::TCanvas& canvas, const plat::TRect& rect) const {
  plat::TBitmap& bitmap = Bitmap();
  plat::TCanvas& own = bitmap.Canvas();
  own.Lock();
  try {
    if (!bitmap.Empty()) canvas.StretchDraw(rect, bitmap);
  } catch (...) {
    own.Unlock();
    throw;
  }
  own.Unlock();
}
