// Platform-internal helpers between the picture classes and Qt's images.
// Only the platform's own sources include this.
#pragma once

#include <QImage>

#include "platform/graphics.h"

namespace plat::detail {

// Paints image into rect of the canvas's bitmap, scaled smoothly when the
// sizes differ; blend: composite by the image's alpha, else copy it opaque.
void PaintImage(TCanvas& canvas, const TRect& rect, const QImage& image, bool blend);

// A copy of a 32-bit image with every alpha byte set to 255.
QImage Opaque(const QImage& image);

// TColor to Qt's 0xAARRGGBB, opaque.
inline uint32_t ToArgb(TColor c) {
  c = ColorToRGB(c);
  return 0xFF000000u | ((static_cast<uint32_t>(c) & 0xFF) << 16) | (static_cast<uint32_t>(c) & 0xFF00) |
         ((static_cast<uint32_t>(c) >> 16) & 0xFF);
}
inline TColor FromArgb(uint32_t argb) {
  return static_cast<TColor>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

// The whole remaining stream as bytes; raises EInvalidGraphic above limit.
QByteArray ReadRest(TStream& stream, int64_t limit = int64_t{1} << 30);

}  // namespace plat::detail
