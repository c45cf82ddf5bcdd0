// Test pictures made in code: JPEGs through libjpeg's encoder, PNGs with
// alpha, and icon files with chosen entries (also malformed ones).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/stream.h"

namespace plat::test {

using Bytes = std::vector<uint8_t>;

// A JPEG of one colour, or, with gradient, a left-to-right ramp from black
// to the colour (so that scaling and cropping can be seen).
Bytes MakeJpeg(int width, int height, TColor color, int quality = 90, bool gradient = false);

// A PNG with an alpha channel, every pixel 0xAARRGGBB argb.
Bytes MakePng(int width, int height, uint32_t argb);
// A PNG without alpha.
Bytes MakeOpaquePng(int width, int height, TColor color);

// A 32-bit bitmap of one colour.
Owned<TBitmap> MakeBitmap(int width, int height, TColor color);

// One image of an icon file.
struct IconImage {
  int Width = 32;  // 1 .. 256
  int Height = 32;
  int BitCount = 32;            // 1, 4, 8, 24 or 32 (palette images are one colour)
  uint32_t Argb = 0xFF0000FFu;  // the colour of every pixel
  uint16_t ColorCount = 0;      // the directory's colour count
};
// A well-formed .ico file with the images in the given order.
Bytes MakeIco(const std::vector<IconImage>& images);

void WriteFile(const std::string& path, const Bytes& bytes);
// A memory stream holding the bytes, positioned at 0.
Owned<TMemoryStream> StreamOf(const Bytes& bytes);
// A fresh empty folder under the temporary folder, for files a test makes;
// removed when the test program ends.
std::string MakeTempDir();

}  // namespace plat::test
