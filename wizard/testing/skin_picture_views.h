// The recovery skin's pictures as users see them, for tests and scenes:
// decoded onto a transparent bitmap, and laid over the window's white one
// after another, the way the view gear builds its file-kind icons.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/image_containers.h"
#include "platform/graphics.h"
#include "platform/image_list.h"

namespace wizard::testing {

// The picture alone on a transparent 32-bit bitmap of its size.
plat::Owned<plat::TBitmap> Decoded(const TXImageItem& item);
// White, then each picture drawn at 0,0; a bitmap of the first one's size.
plat::Owned<plat::TBitmap> Composed(std::initializer_list<const TXImageItem*> layers);
// Every pixel as `factor` x `factor` pixels.
plat::Owned<plat::TBitmap> Magnified(const plat::TBitmap& source, int factor);
// An image list's entry as the list draws it, on a 32-bit bitmap of the
// list's size.
plat::Owned<plat::TBitmap> ListEntry(const plat::TImageList& list, int index);
// 0xAARRGGBB.
uint32_t PixelOf(const plat::TBitmap& bitmap, int x, int y);

}  // namespace wizard::testing
