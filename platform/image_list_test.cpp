#include "platform/image_list.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <vector>

#include "platform/graphics_qt.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"

namespace plat {
namespace {

TEST(ImageList, KeepsEachPictureOnceAndDrawsIt) {
  struct Case {
    TColor bk;
    int bytes_per_pixel;
    TColor pad;
  };
  const Case cases[] = {{clNone, 4, clNone}, {clWhite, 3, clWhite}};
  for (const auto& c : cases) {
    TImageList list;
    list.SetSize(72, 72);
    list.SetBkColor(c.bk);
    for (int i = 0; i < 100; ++i)
      list.Add(*test::MakeBitmap(i % 2 ? 72 : 40, 72, i % 2 ? clRed : clLime));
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

TEST(ImageList, KeepsEveryPictureOfALargeList) {
  // Past a few blocks the pictures go to mapped regions; after Clear the
  // list starts over in fresh ones.
  TImageList list;
  list.SetSize(72, 72);
  list.SetBkColor(clWhite);
  auto colour = [](int i) { return static_cast<TColor>(i * 2654435761u & 0xFFFFFF); };
  for (int round = 0; round < 2; ++round) {
    list.Clear();
    for (int i = 0; i < 600; ++i) list.Add(*test::MakeBitmap(72, 72, colour(i + round)));
    for (int i = 0; i < 600; ++i) {
      const uint32_t argb = detail::ToArgb(colour(i + round));
      const uint8_t* p = list.Pixels(i) + (71 * 72 + 71) * 3;  // the last pixel
      ASSERT_EQ((p[0] << 16) | (p[1] << 8) | p[2], argb & 0xFFFFFF) << i;
    }
  }
}

TEST(ImageList, FlattensSeeThroughPixelsOntoTheBackground) {
  // Seven pixels a row: rows are copied four pixels at a time and then one
  // by one, and a see-through pixel may sit in either part.
  QImage image(7, 2, QImage::Format_ARGB32);
  image.fill(qRgba(10, 200, 30, 255));
  image.setPixel(1, 0, qRgba(200, 100, 0, 128));
  image.setPixel(6, 1, qRgba(0, 0, 255, 0));
  TBitmap picture;
  picture.SetImage(image);
  TImageList list;
  list.SetSize(7, 2);
  list.SetBkColor(clWhite);
  list.Add(picture);
  struct Case {
    int x, y;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {0, 0, 10, 200, 30},    // opaque
      {1, 0, 227, 177, 127},  // half over white, rounded
      {5, 1, 10, 200, 30},
      {6, 1, 255, 255, 255},  // clear: the background
  };
  for (const auto& c : cases) {
    const uint8_t* p = list.Pixels(0) + (c.y * 7 + c.x) * 3;
    EXPECT_EQ(p[0], c.r) << c.x << "," << c.y;
    EXPECT_EQ(p[1], c.g) << c.x << "," << c.y;
    EXPECT_EQ(p[2], c.b) << c.x << "," << c.y;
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
  list.Add(*test::MakeBitmap(16, 16, clRed));
  list.SetReadyLimit(20);  // now packed when out of use: emptied
  EXPECT_EQ(list.Count(), 0);
  list.Add(*test::MakeBitmap(16, 16, clRed));
  list.SetReadyLimit(40);
  EXPECT_EQ(list.Count(), 1);
  // Emptied while its packing thread is still at the pictures added.
  for (int i = 0; i < 100; ++i) list.Add(*test::MakeBitmap(16, 16, i % 2 ? clRed : clBlue));
  list.SetSize(20, 20);
  EXPECT_EQ(list.Count(), 0);
  list.Add(*test::MakeBitmap(20, 20, clBlue));
  list.FinishPacking();
  EXPECT_EQ(list.PackedCount(), 1);
  EXPECT_EQ(list.Bitmap(0)->Canvas().Pixel(3, 3), clBlue);
}

// A picture of noise over a gradient, as a photo's thumbnail is, with a
// see-through corner.
Owned<TBitmap> Photo(int index) {
  QImage image(72, 54, QImage::Format_ARGB32);
  uint32_t seed = static_cast<uint32_t>(index) * 2654435761u + 1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 30);
      image.setPixel(x, y,
                     qRgba((x * 3 + noise) & 0xFF, (y * 4 + index) & 0xFF,
                           (index * 37 + noise) & 0xFF, x < 4 && y < 4 ? 100 : 255));
    }
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

// Packed and unpacked again, in any order, every picture is the same to the
// byte as in a list that keeps them all ready: read back while the packing
// thread is still at work, and once it has packed them all.
TEST(ImageList, PicturesOutOfUseArePackedAndComeBackTheSame) {
  for (TColor bk : {clWhite, clNone}) {
    TImageList all, packed;
    for (TImageList* list : {&all, &packed}) {
      list->SetSize(72, 72);
      list->SetBkColor(bk);
    }
    packed.SetReadyLimit(16);
    for (int i = 0; i < 200; ++i) {
      all.Add(*Photo(i));
      packed.Add(*Photo(i));
    }
    const size_t bytes = static_cast<size_t>(72 * 72 * all.BytesPerPixel());
    for (int round = 0; round < 3; ++round) {
      if (round == 1) {
        packed.FinishPacking();
        EXPECT_EQ(packed.PackedCount(), 200);
      }
      for (int k = 0; k < 200; ++k) {
        const int i = round == 0 ? k : (k * (round == 1 ? 37 : 71)) % 200;
        ASSERT_EQ(std::memcmp(packed.Pixels(i), all.Pixels(i), bytes), 0) << i << " " << round;
      }
    }
    // The 16 ready ones and the packed rest take less than the pictures would.
    EXPECT_LT(packed.AllocatedBytes(), 200 * bytes * 3 / 4);
    auto copy = packed.Bitmap(5);
    EXPECT_EQ(copy->Canvas().Pixel(40, 30), all.Bitmap(5)->Canvas().Pixel(40, 30));
  }
}

// What was drawn last stays ready; a view that shows more at once raises
// the limit, and a lower limit packs what it no longer keeps.
TEST(ImageList, TheLastPicturesDrawnStayReady) {
  TImageList list;
  list.SetSize(72, 72);
  list.SetBkColor(clWhite);
  list.SetReadyLimit(5);
  EXPECT_EQ(list.ReadyLimit(), 16);
  for (int i = 0; i < 40; ++i) list.Add(*Photo(i));
  const uint8_t* first = list.Pixels(0);
  for (int i = 1; i <= 15; ++i) list.Pixels(i);  // 15 others unpacked
  EXPECT_EQ(list.Pixels(0), first);
  list.EnsureReady(30);
  EXPECT_EQ(list.ReadyLimit(), 30);
  list.EnsureReady(20);
  EXPECT_EQ(list.ReadyLimit(), 30);
  std::vector<std::vector<uint8_t>> seen;
  for (int i = 0; i < 30; ++i) seen.emplace_back(list.Pixels(i), list.Pixels(i) + 72 * 72 * 3);
  list.SetReadyLimit(16);
  EXPECT_EQ(list.Count(), 40);
  for (int i = 29; i >= 0; --i)
    ASSERT_EQ(std::vector<uint8_t>(list.Pixels(i), list.Pixels(i) + 72 * 72 * 3),
              seen[static_cast<size_t>(i)])
        << i;
  TImageList plain;
  plain.EnsureReady(30);
  EXPECT_EQ(plain.ReadyLimit(), 0);
}

}  // namespace
}  // namespace plat
