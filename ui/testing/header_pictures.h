// The wizard header's two background pictures made in code, in the shapes
// the skin gives them: a tile and a top picture, both lower than the header
// so that every copy is really resampled, each column of a colour of its
// own so that a misplaced copy shows. The tile is a PNG (resampled with
// the Lanczos kernel), the top picture a bitmap.
#pragma once

#include "core/image_containers.h"
#include "platform/graphics.h"
#include "platform/png.h"

namespace ui::testing {

class HeaderPictures {
 public:
  // 101 x 40 and 173 x 40.
  HeaderPictures();

  TXImageObject* Tile() const { return tile_.get(); }
  TXImageObject* Top() const { return top_.get(); }
  // The pictures the image objects hold, decoded.
  const plat::TPngImage& TileGraphic() const { return *tile_graphic_; }
  const plat::TBitmap& TopGraphic() const { return *top_graphic_; }

 private:
  plat::Owned<plat::TPngImage> tile_graphic_;
  plat::Owned<plat::TBitmap> top_graphic_;
  plat::Owned<TXImageObject> tile_;
  plat::Owned<TXImageObject> top_;
};

}  // namespace ui::testing
