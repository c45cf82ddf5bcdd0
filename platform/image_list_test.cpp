#include "platform/image_list.h"

#include <gtest/gtest.h>

#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"

namespace plat {
namespace {

TEST(ImageList, KeepsEachPictureOnceAndDrawsIt) {
  struct Case { TColor bk; int bytes_per_pixel; TColor pad; };
  const Case cases[] = {{clNone, 4, clNone}, {clWhite, 3, clWhite}};
  for (const auto& c : cases) {
    TImageList list;
    list.SetSize(72, 72);
    list.SetBkColor(c.bk);
    for (int i = 0; i < 100; ++i) list.Add(*test::MakeBitmap(i % 2 ? 72 : 40, 72, i % 2 ? clRed : clLime));
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list.BytesPerPixel(), c.bytes_per_pixel);
    // Blocks of pictures, never one object per picture.
    EXPECT_LE(list.AllocatedBytes(), 128u * 72 * 72 * c.bytes_per_pixel);
    auto second = list.Bitmap(1);
    EXPECT_EQ(second->Canvas().Pixel(70, 70), clRed);
    auto first = list.Bitmap(98);
    EXPECT_EQ(first->Canvas().Pixel(10, 10), clLime);
    if (c.pad != clNone) {
      EXPECT_EQ(first->Canvas().Pixel(60, 10), c.pad);  // padded on the background
    }

    auto probe = test::MakeBitmap(72, 72, clBlue);
    list.Draw(probe->Canvas(), 0, 0, 99);
    EXPECT_EQ(probe->Canvas().Pixel(36, 36), clRed);
    EXPECT_THROW(list.Pixels(100), EListError);
  }
}

TEST(ImageList, ChangingSizeOrKindOfStorageEmptiesIt) {
  TImageList list;
  list.Add(*test::MakeBitmap(16, 16, clRed));
  list.SetBkColor(clWhite);
  EXPECT_EQ(list.Count(), 0);
  list.Add(*test::MakeBitmap(16, 16, clRed));
  list.SetBkColor(clBlack);  // still opaque storage: kept
  EXPECT_EQ(list.Count(), 1);
  list.SetSize(22, 16);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace plat
