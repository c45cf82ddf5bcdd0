/*
 * Exercises the JPEG code on pictures generated in memory. The first tests drive the decode
 * functions directly, covering scales, the smallest side, stream budgets, damaged data and the
 * pixel limit; the last follows a TJPEGImage through loading, rescaling, saving, drawing and a
 * failed load. Each test builds its own data, so their order does not matter.
 */
#include "platform/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/media_builders.h"

namespace plat {
namespace {

// The colour within a tolerance, for lossy pictures.
bool Near(TColor a, TColor b, int tolerance = 6) {
  // Compares the three low bytes one by one and ignores the top byte. At the default tolerance 200
  // matches 206 but not 207.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(Jpeg, DecodesAtEveryScaleRoundingUp) {
  const auto jpeg = test::MakeJpeg(400, 300, RGB(200, 40, 40));
  struct Case {
    TJPEGScale scale;
    int w, h;
  };
  // Only the last case needs rounding: 300 / 8 is 37.5, which comes out as 38.
  for (const Case c : {Case{TJPEGScale::jsFullSize, 400, 300}, Case{TJPEGScale::jsHalf, 200, 150},
                       Case{TJPEGScale::jsQuarter, 100, 75}, Case{TJPEGScale::jsEighth, 50, 38}}) {
    TJPEGDecodeOptions o;
    o.Scale = c.scale;
    TBitmap bmp;
    ASSERT_TRUE(DecodeJPEG(jpeg.data(), jpeg.size(), o, bmp));
    EXPECT_EQ(bmp.Width(), c.w);
    EXPECT_EQ(bmp.Height(), c.h);
    EXPECT_TRUE(Near(bmp.Canvas().Pixel(c.w / 2, c.h / 2), RGB(200, 40, 40)));
  }
}

// A reduced scale with a smallest side: a picture whose scaled size would
// fall below it either way comes out at full size, in the one decode, and
// says so.
TEST(Jpeg, APictureTooSmallForItsScaleIsDecodedAtFullSize) {
  struct Case {
    int w, h;
    bool scaled;
    int out_w, out_h;
  };
  // The edge lies between 1593 and 1592: divided by 8 they give 199.125, rounded up to 200, and
  // exactly 199. In the 1700 by 1500 case the height alone falls short, at 188.
  for (const Case c : {Case{1600, 1600, true, 200, 200}, Case{1593, 1700, true, 200, 213},
                       Case{1592, 1700, false, 1592, 1700}, Case{1700, 1500, false, 1700, 1500},
                       Case{320, 240, false, 320, 240}}) {
    const auto jpeg = test::MakeJpeg(c.w, c.h, RGB(20, 160, 90));
    TJPEGDecodeOptions o;
    o.Scale = TJPEGScale::jsEighth;
    o.MinScaledSide = 200;
    // Starts as the opposite of the expected answer, so a decode that never writes it fails the
    // test.
    bool scaled = !c.scaled;
    o.Scaled = &scaled;
    TBitmap bmp;
    ASSERT_TRUE(DecodeJPEG(jpeg.data(), jpeg.size(), o, bmp)) << c.w << "x" << c.h;
    EXPECT_EQ(scaled, c.scaled) << c.w << "x" << c.h;
    EXPECT_EQ(bmp.Width(), c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(bmp.Height(), c.out_h) << c.w << "x" << c.h;
  }
}

TEST(Jpeg, DecodesFromAStreamWithinItsBudget) {
  const auto jpeg = test::MakeJpeg(400, 300, RGB(30, 90, 160));
  auto s = test::StreamOf(jpeg);
  TJPEGDecodeOptions o;
  o.Scale = TJPEGScale::jsEighth;
  // Slightly more than the whole file, so the limit is active but never reached.
  o.MaxInputBytes = static_cast<int64_t>(jpeg.size()) + 10;
  TBitmap bmp;
  ASSERT_TRUE(DecodeJPEGStream(*s, o, bmp));
  EXPECT_EQ(bmp.Width(), 50);
  EXPECT_EQ(bmp.Height(), 38);

  // A budget that ends inside the data fails like a truncated file.
  s->SetPosition(0);
  o.MaxInputBytes = static_cast<int64_t>(jpeg.size()) / 2;
  std::string why;
  EXPECT_FALSE(DecodeJPEGStream(*s, o, bmp, &why));
  EXPECT_FALSE(why.empty());
  // Shows that the source did not read past its budget, even though its buffer may be larger.
  EXPECT_LE(s->Position(), o.MaxInputBytes);
}

TEST(Jpeg, DamagedDataFailsCleanly) {
  const auto jpeg = test::MakeJpeg(256, 192, clRed, 90, true);
  TJPEGDecodeOptions o;
  TBitmap bmp;
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 2)},
      {"cut in the scan", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() * 3 / 4)},
      {"not a jpeg", std::vector<uint8_t>(300, 0x55)},
  };
  cases.push_back({"no image", {0xFF, 0xD8, 0xFF, 0xD9}});
  for (const auto& c : cases) {
    // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
    std::string why;
    EXPECT_FALSE(DecodeJPEG(c.data.data(), c.data.size(), o, bmp, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // Allowed truncation gives the picture as far as it goes.
  o.AllowTruncated = true;
  std::string why;
  // Index 2 is the entry cut in the scan, so the order of the list above matters.
  EXPECT_TRUE(DecodeJPEG(cases[2].data.data(), cases[2].data.size(), o, bmp, &why)) << why;
  EXPECT_EQ(bmp.Width(), 256);
}

TEST(Jpeg, RefusesPicturesLargerThanTheLimit) {
  const auto jpeg = test::MakeJpeg(400, 300, clRed);
  TJPEGDecodeOptions o;
  // One pixel below the picture's 120000. The decoder refuses only sizes above the limit, so
  // exactly 120000 would pass.
  o.MaxSourcePixels = 400 * 300 - 1;
  TBitmap bmp;
  EXPECT_FALSE(DecodeJPEG(jpeg.data(), jpeg.size(), o, bmp));
}

TEST(Jpeg, ImageClassKeepsItsDataAndDecodesAtItsScale) {
  const auto jpeg = test::MakeJpeg(80, 60, RGB(0, 128, 0));
  auto s = test::StreamOf(jpeg);
  TJPEGImage img;
  img.LoadFromStream(*s);
  EXPECT_EQ(img.Width(), 80);
  img.SetScale(TJPEGScale::jsQuarter);
  // The new size is there before any decode, because SetScale reads it from the headers.
  EXPECT_EQ(img.Width(), 20);
  EXPECT_EQ(img.Height(), 15);
  EXPECT_EQ(img.Bitmap().Width(), 20);
  TMemoryStream saved;
  img.SaveToStream(saved);
  // The chosen scale affects decoding only; saving returns the loaded bytes unchanged.
  EXPECT_EQ(saved.Bytes(), jpeg);

  auto target = test::MakeBitmap(20, 15, clWhite);
  target->Canvas().Draw(0, 0, img);
  EXPECT_TRUE(Near(target->Canvas().Pixel(10, 7), RGB(0, 128, 0)));

  auto junk = test::StreamOf({0xFF, 0xD8, 0xFF, 0x00});
  EXPECT_THROW(img.LoadFromStream(*junk), EJPEG);
  // The earlier picture is gone too, since loading clears it before checking the new headers.
  EXPECT_TRUE(img.Empty());
}

}  // namespace
}  // namespace plat
