/*
 * Turns skin pictures and image-list entries into 32-bit bitmaps whose pixels can be read one by
 * one. Decoded and Composed both start from Blank and paint through DrawItem, the one on
 * transparent, the other on opaque white. Magnified and PixelOf read scan lines as 32-bit words,
 * so their source must have that format.
 */
#include "wizard/testing/skin_picture_views.h"

#include "core/image_converters.h"
#include "platform/picture.h"

namespace wizard::testing {
namespace {

using XMedia::Graphics::Converters::FindPictureClass;
using XMedia::Graphics::Converters::ForcePictureType;

void DrawItem(plat::TBitmap& target, const TXImageItem& item) {
  plat::TPicture picture;
  ForcePictureType(picture, FindPictureClass(item.Data()->DataClass()));
  if (!picture.Graphic()) return;
  // Reading moves the item's stream on, so it is rewound first; an item drawn twice would
  // otherwise load from where the last read ended.
  item.Data()->DataStream()->SetPosition(0);
  picture.Graphic()->LoadFromStream(*item.Data()->DataStream());
  target.Canvas().Draw(0, 0, *picture.Graphic());
}

plat::Owned<plat::TBitmap> Blank(int width, int height, uint32_t argb) {
  auto bitmap = plat::MakeOwned<plat::TBitmap>();
  bitmap->SetPixelFormat(plat::TPixelFormat::pf32bit);
  bitmap->SetSize(width, height);
  bitmap->SetAlphaFormat(plat::TAlphaFormat::afDefined);
  bitmap->Erase(argb);
  return bitmap;
}

}  // namespace

plat::Owned<plat::TBitmap> ListEntry(const plat::TImageList& list, int index) {
  auto bitmap = plat::MakeOwned<plat::TBitmap>();
  bitmap->SetPixelFormat(plat::TPixelFormat::pf32bit);
  bitmap->SetSize(list.Width(), list.Height());
  list.Draw(bitmap->Canvas(), 0, 0, index);
  return bitmap;
}

plat::Owned<plat::TBitmap> Decoded(const TXImageItem& item) {
  auto bitmap = Blank(item.Data()->Width(), item.Data()->Height(), 0);
  DrawItem(*bitmap, item);
  return bitmap;
}

plat::Owned<plat::TBitmap> Composed(std::initializer_list<const TXImageItem*> layers) {
  // The first layer sets the size, so the list must not be empty nor start with null; later nulls
  // are skipped.
  const TXImageItem* first = *layers.begin();
  auto bitmap = Blank(first->Data()->Width(), first->Data()->Height(), 0xFFFFFFFF);
  for (const TXImageItem* layer : layers)
    if (layer) DrawItem(*bitmap, *layer);
  return bitmap;
}

plat::Owned<plat::TBitmap> Magnified(const plat::TBitmap& source, int factor) {
  auto bitmap = Blank(source.Width() * factor, source.Height() * factor, 0);
  for (int y = 0; y < bitmap->Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap->ScanLine(y));
    // At factor 4, columns 0 to 3 read source column 0 and columns 4 to 7 read column 1.
    for (int x = 0; x < bitmap->Width(); ++x) row[x] = PixelOf(source, x / factor, y / factor);
  }
  return bitmap;
}

uint32_t PixelOf(const plat::TBitmap& bitmap, int x, int y) {
  return reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y))[x];
}

}  // namespace wizard::testing
