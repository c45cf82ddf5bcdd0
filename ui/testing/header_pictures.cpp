/*
 * Paints two pictures pixel by pixel from formulas, so they are the same on each run, and then
 * loads each into an image object. The painted graphics are kept beside the objects for tests to
 * compare with.
 */
#include "ui/testing/header_pictures.h"

#include <cmath>
#include <cstdint>

#include "core/image_converters.h"

namespace ui::testing {
namespace {

// Limits each channel to 0 to 255 before the shift, or a large value would spill into its
// neighbour. At the disc's centre green comes to 80 + 20 - 21 + 200 = 279 and is cut to 255.
uint32_t Argb(int r, int g, int b) {
  auto byte = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return 0xFF000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace

HeaderPictures::HeaderPictures()
    : tile_graphic_(plat::MakeOwned<plat::TPngImage>()),
      top_graphic_(plat::MakeOwned<plat::TBitmap>()),
      tile_(plat::MakeOwned<TXImageObject>()),
      top_(plat::MakeOwned<TXImageObject>()) {
  XMedia::Graphics::Converters::RegisterPictureClasses();
  // The tile: a blue band, lighter towards the bottom, with faint stripes.
  tile_graphic_->CreateBlank(101, 40, true);
  for (int y = 0; y < 40; ++y) {
    uint32_t* row = tile_graphic_->ScanLine(y);
    for (int x = 0; x < 101; ++x)
      row[x] = Argb(16 + (x * 3) % 24, 70 + y + (x % 9) * 3, 150 + y + (x * 7) % 40);
  }
  // The top picture: the band darkening to the right, with a bright disc.
  top_graphic_->SetPixelFormat(plat::TPixelFormat::pf32bit);
  top_graphic_->SetSize(173, 40);
  for (int y = 0; y < 40; ++y) {
    // A row can be read as whole 32-bit pixels because the format was set to pf32bit above.
    auto* row = reinterpret_cast<uint32_t*>(top_graphic_->ScanLine(y));
    for (int x = 0; x < 173; ++x) {
      const double d = std::hypot(x - 130.0, y - 20.0);
      // Falls from 200 at the centre to about 117 near the rim, then drops to 0, which gives the
      // disc a sharp edge.
      const int glow = d < 14 ? 200 - static_cast<int>(d * 6) : 0;
      row[x] = Argb(16 + x / 4 + glow, 80 + y - x / 6 + glow, 180 + y / 2 - x / 5 + glow / 2);
    }
  }
  tile_->LoadFromObject(tile_graphic_.get());
  top_->LoadFromObject(top_graphic_.get());
}

}  // namespace ui::testing
