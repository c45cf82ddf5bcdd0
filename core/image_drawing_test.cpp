/*
 * Checks the drawing routines by painting onto small in-memory bitmaps and reading pixels back.
 * Targets start white with a distinct brush colour, so a pixel tells whether it was left alone,
 * filled or covered by the picture. Extent reduces the picture's pixels to a rectangle for
 * comparison, and the icon test tells directory entries apart by their colour. The kernel test
 * counts entries in the shared weight map cache and clears it before and after.
 */
#include "core/image_drawing.h"

#include <gtest/gtest.h>

#include "core/jpeg_image.h"
#include "platform/png.h"
#include "platform/testing/media_builders.h"

using namespace XMedia::VCL::Graphics;
using plat::Rect;

namespace {

constexpr plat::TColor kBrushColor = plat::RGB(1, 2, 3);
constexpr plat::TColor kPic = plat::RGB(200, 0, 0);

plat::Owned<plat::TBitmap> BrushedCanvas(int w, int h) {
  auto b = plat::test::MakeBitmap(w, h, plat::clWhite);
  b->Canvas().Brush.Color = kBrushColor;
  return b;
}

// The bounding box of the pixels of colour c.
plat::TRect Extent(plat::TBitmap& b, plat::TColor c) {
  // Starts inverted so that the first matching pixel sets all four sides. Without a match it comes
  // back inverted, which equals no expected rectangle in these tests.
  plat::TRect r{INT32_MAX, INT32_MAX, -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Canvas().Pixel(x, y) == c) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        // Right and Bottom are exclusive, hence the added 1.
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

TEST(ImageDrawing, FitCentresASmallPictureAtItsOwnSize) {
  auto target = BrushedCanvas(100, 100);
  auto pic = plat::test::MakeBitmap(50, 40, kPic);
  DrawGraphicFit(target->Canvas(), Rect(10, 10, 82, 82), pic.get(), nullptr);
  // The box is 72x72, so the margins are (72 - 50) / 2 = 11 and (72 - 40) / 2 = 16, counted from
  // its corner at (10, 10).
  EXPECT_EQ(Extent(*target, kPic), Rect(21, 26, 71, 66));  // offset (11, 16)
  EXPECT_EQ(target->Canvas().Pixel(10, 10), kBrushColor);  // the box is filled
  // The far edges are exclusive: (81, 81) is the last filled pixel and (82, 82) keeps the initial
  // white.
  EXPECT_EQ(target->Canvas().Pixel(81, 81), kBrushColor);
  EXPECT_EQ(target->Canvas().Pixel(82, 82), plat::clWhite);
}

TEST(ImageDrawing, FitWidthAndFitHeightCoverOneSide) {
  auto target = BrushedCanvas(60, 60);
  auto wide = plat::test::MakeBitmap(100, 50, kPic);
  DrawGraphicFitWidth(target->Canvas(), Rect(10, 10, 50, 50), wide.get(), nullptr);
  // Width 40 gives height 40 * 50 / 100 = 20, and (40 - 20) / 2 = 10 puts the top at 20.
  EXPECT_EQ(Extent(*target, kPic), Rect(10, 20, 50, 40));
  auto tall = plat::test::MakeBitmap(50, 100, kPic);
  target = BrushedCanvas(60, 60);
  DrawGraphicFitHeight(target->Canvas(), Rect(10, 10, 50, 50), tall.get(), nullptr);
  EXPECT_EQ(Extent(*target, kPic), Rect(20, 10, 40, 50));
}

TEST(ImageDrawing, BevelFrameColoursItsEdges) {
  auto target = BrushedCanvas(10, 10);
  const plat::TColor light = plat::clWhite, dark = plat::clGray;
  target->Canvas().Brush.Color = plat::clBlack;
  target->Canvas().FillRect(Rect(0, 0, 10, 10));
  // With exclusive far edges, the frame lies on columns 1 and 8 and rows 1 and 7.
  DrawBevelFrame(target->Canvas(), Rect(1, 1, 9, 8), light, dark);
  auto& c = target->Canvas();
  EXPECT_EQ(c.Pixel(1, 1), light);  // top-left corner
  EXPECT_EQ(c.Pixel(1, 7), light);  // left edge down to the bottom row
  EXPECT_EQ(c.Pixel(7, 1), light);  // top edge
  // The first colour's line stops one pixel short of this corner, and the second colour starts on
  // it.
  EXPECT_EQ(c.Pixel(8, 1), dark);   // top-right corner
  EXPECT_EQ(c.Pixel(8, 7), dark);   // bottom-right corner
  EXPECT_EQ(c.Pixel(2, 7), dark);   // bottom edge
  EXPECT_EQ(c.Pixel(4, 4), plat::clBlack);
  EXPECT_EQ(c.Pixel(9, 4), plat::clBlack);

  DrawEtchedLine(c, 0, 0, 5, 0, plat::clRed, plat::clBlue);
  EXPECT_EQ(c.Pixel(2, 0), plat::clRed);
  EXPECT_EQ(c.Pixel(2, 1), plat::clBlue);
}

TEST(ImageDrawing, KernelResamplesOnlyWhenTheSizeChanges) {
  auto& cache = XMedia::Graphics::Filters::WeightMapCache();
  // The counts below need an empty cache, whatever ran earlier in the process.
  cache.Clear();
  plat::TPngImage png;
  auto s = plat::test::StreamOf(plat::test::MakePng(20, 10, 0xFF00C800u));
  png.LoadFromStream(*s);
  auto target = BrushedCanvas(50, 50);
  auto* kernel = &XMedia::Graphics::Filters::SharedKernel();
  DrawGraphicStretched(target->Canvas(), Rect(0, 0, 20, 10), &png, kernel);
  // The target matches the picture's 20x10, so the canvas draws it and no weights are computed.
  EXPECT_EQ(cache.Count(), 0);
  DrawGraphicStretched(target->Canvas(), Rect(0, 0, 40, 30), &png, kernel);
  // Both sides change, 20 to 40 and 10 to 30, and the resize leaves two maps in the cache.
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_EQ(target->Canvas().Pixel(39, 29), plat::RGB(0, 200, 0));
  // Pictures without transparency are scaled as bitmaps.
  auto jpeg_bytes = plat::test::MakeJpeg(16, 16, plat::clBlue);
  TXJPEGImage jpeg;
  auto js = plat::test::StreamOf(jpeg_bytes);
  jpeg.LoadFromStream(*js);
  DrawGraphicStretched(target->Canvas(), Rect(0, 0, 48, 48), &jpeg, kernel);
  EXPECT_EQ(cache.Count(), 2);
  const plat::TColor c = target->Canvas().Pixel(24, 24);
  // Blue sits in bits 16 to 23 of a colour. JPEG is lossy, so a threshold is used instead of an
  // exact match.
  EXPECT_GT((c >> 16) & 0xFF, 240);
  // Empty rectangles and missing pictures draw nothing.
  DrawGraphicStretched(target->Canvas(), Rect(5, 5, 5, 9), &png, kernel);
  DrawGraphicStretched(target->Canvas(), Rect(0, 0, 9, 9), nullptr, kernel);
  cache.Clear();
}

TEST(ImageDrawing, RenderPngFitSizesTheBitmapToTheFit) {
  plat::TBitmap thumb;
  thumb.SetPixelFormat(plat::TPixelFormat::pf32bit);
  auto pic = plat::test::MakeBitmap(800, 600, kPic);
  RenderPngFit(thumb, 72, 72, nullptr, pic.get());
  EXPECT_EQ(thumb.Width(), 72);
  // 600 * 72 / 800 = 54.
  EXPECT_EQ(thumb.Height(), 54);
  EXPECT_EQ(thumb.Canvas().Pixel(36, 27), kPic);
}

TEST(ImageDrawing, BestIconForTheWantedSizeAndDisplay) {
  using plat::test::IconImage;
  const auto two = plat::test::MakeIco({{16, 16, 32, 0xFFFF0000u}, {32, 32, 32, 0xFF00FF00u}});
  auto s = plat::test::StreamOf(two);
  struct Case {
    TXSize wanted;
    TXSize got;
  };
  // (0, 0) asks for the standard icon size, expected to be 32 here. A wanted 20 is 4 away from 16
  // but 12 away from 32, so the smaller image wins; 48 exceeds both and takes the larger.
  for (const Case c : {Case{{32, 32}, {32, 32}}, Case{{16, 16}, {16, 16}}, Case{{0, 0}, {32, 32}},
                       Case{{20, 20}, {16, 16}}, Case{{48, 48}, {32, 32}}}) {
    // The same stream serves every case, because ReadBestIcon goes back to its start.
    TXBestIcon icon = ReadBestIcon(*s, c.wanted);
    ASSERT_TRUE(icon.Icon);
    EXPECT_EQ(icon.Size, c.got) << c.wanted.ToText();
    EXPECT_EQ(icon.Icon->Width(), c.got.Width);
  }

  // Same size, two depths: the 32-bit image only where the display shows it.
  const auto depths = plat::test::MakeIco({{32, 32, 8, 0xFF0000FFu}, {32, 32, 32, 0xFF00FF00u}});
  auto d = plat::test::StreamOf(depths);
  auto colour_of = [](const TXBestIcon& icon) {
    auto b = plat::test::MakeBitmap(32, 32, plat::clWhite);
    b->Canvas().Draw(0, 0, *icon.Icon);
    return b->Canvas().Pixel(5, 5);
  };
  // 16 bits show 65536 colours, which rules out the 32-bit entry and leaves the first one. At 32
  // bits the second entry has the same size and more colours, so it takes over.
  EXPECT_EQ(colour_of(ReadBestIcon(*d, {32, 32}, 16)), plat::clBlue);
  EXPECT_EQ(colour_of(ReadBestIcon(*d, {32, 32}, 32)), plat::clLime);

  // An icon header with an entry count of 0.
  auto bad = plat::test::StreamOf({0, 0, 1, 0, 0, 0});
  EXPECT_FALSE(ReadBestIcon(*bad, {32, 32}).Icon);

  auto target = BrushedCanvas(40, 40);
  DrawIconStream(target->Canvas(), Rect(4, 4, 20, 20), *s);
  EXPECT_EQ(Extent(*target, plat::clRed), Rect(4, 4, 20, 20));  // the 16-pixel image
}

}  // namespace
