/*
 * Tests the icon code on files built in memory: decoding at each colour depth, rejecting damaged
 * files, and loading, drawing and saving through TIcon. The damaged files are one good icon with a
 * single change each, and every case states whether the directory check or the image decoder has
 * to reject it.
 */
#include "platform/icon.h"

#include <gtest/gtest.h>

#include "platform/testing/media_builders.h"

namespace plat {
namespace {

TEST(Icon, ReadsTheDirectoryAndDecodesEachDepth) {
  const auto ico = test::MakeIco({{16, 16, 4, 0xFF0000FFu},
                                  {32, 32, 8, 0xFF00FF00u},
                                  {24, 24, 24, 0xFFFF0000u},
                                  {48, 48, 32, 0x80123456u},
                                  {8, 8, 1, 0xFFFFFFFFu}});
  std::vector<TIconDirEntry> entries;
  ASSERT_TRUE(ReadIconDirectory(ico.data(), ico.size(), entries));
  ASSERT_EQ(entries.size(), 5u);
  const uint32_t want[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80123456u, 0xFFFFFFFFu};
  for (size_t i = 0; i < entries.size(); ++i) {
    TBitmap bmp;
    ASSERT_TRUE(DecodeIconImage(ico.data(), ico.size(), entries[i], bmp)) << i;
    EXPECT_EQ(bmp.Width(), entries[i].PixelWidth());
    // Looks at the second pixel of the second row. The 32-bit entry must keep its alpha of 0x80
    // with the colour unchanged, while the other depths come out opaque.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bmp.ScanLine(1))[1], want[i]) << i;
  }
}

TEST(Icon, MalformedFilesFail) {
  const auto good = test::MakeIco({{32, 32, 32, 0xFF112233u}});
  // Writes the value low byte first into a fresh copy, so the cases do not affect each other.
  auto patch32 = [&](size_t at, uint32_t v) {
    auto b = good;
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
    return b;
  };
  auto patch8 = [&](size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    // False means ReadIconDirectory must already refuse the file; true means it passes and
    // decoding must fail.
    bool directory_ok;
  };
  // Offsets follow the layout: the entry starts at 6, with its size at 6 + 8 and its offset at 6 +
  // 12. The image header starts at 22, with the width at +4, the doubled height at +8 and the
  // depth at +14. A height of 32 is thus wrong for a 32-pixel icon, which needs 64.
  const Case cases[] = {
      {"too short", {0, 0, 1, 0}, false},
      {"no entries", {0, 0, 1, 0, 0, 0}, false},
      {"not an icon type", patch8(2, 2), false},
      {"entries past the end", std::vector<uint8_t>(good.begin(), good.begin() + 12), false},
      {"offset outside the file", patch32(6 + 12, 0xFFFFFFF0u), false},
      {"size outside the file", patch32(6 + 8, 0x7FFFFFFFu), false},
      {"image cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
      {"header width disagrees", patch32(22 + 4, 31), true},
      {"header height disagrees", patch32(22 + 8, 32), true},
      {"entry width disagrees", patch8(6, 16), true},
      {"huge header size", patch32(22, 0x7FFFFFFFu), true},
      {"bad depth", patch32(22 + 14, 7), true},
  };
  for (const auto& c : cases) {
    std::vector<TIconDirEntry> entries;
    const bool dir = ReadIconDirectory(c.data.data(), c.data.size(), entries);
    EXPECT_EQ(dir, c.directory_ok) << c.what;
    if (!dir) {
      EXPECT_TRUE(entries.empty());
      // Without a directory there is no entries[0] to decode.
      continue;
    }
    TBitmap bmp;
    EXPECT_FALSE(DecodeIconImage(c.data.data(), c.data.size(), entries[0], bmp)) << c.what;
    TIcon icon;
    auto s = test::StreamOf(c.data);
    EXPECT_THROW(icon.LoadFromStream(*s), EInvalidGraphic) << c.what;
  }
}

TEST(Icon, IconClassPicksTheStandardSizeAndSavesWhatItLoaded) {
  const auto ico = test::MakeIco({{16, 16, 32, 0xFF0000FFu}, {32, 32, 32, 0xFF00FF00u}});
  auto s = test::StreamOf(ico);
  TIcon icon;
  icon.LoadFromStream(*s);
  EXPECT_EQ(icon.Width(), 32);
  TMemoryStream out;
  icon.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), ico);

  // Drawn at 16 x 16, the 16-pixel image is used.
  auto target = test::MakeBitmap(16, 16, clWhite);
  // The two images differ in colour, so blue shows that the small one was chosen; the 32-pixel
  // image scaled down would be green.
  target->Canvas().StretchDraw(Rect(0, 0, 16, 16), icon);
  EXPECT_EQ(target->Canvas().Pixel(8, 8), clBlue);  // 0xFF0000FF

  // An icon made from a picture saves as a file that reads back.
  TIcon made;
  // Unequal sides would reveal a swapped width and height.
  made.SetImage(*test::MakeBitmap(20, 10, clBlue));
  TMemoryStream saved;
  made.SaveToStream(saved);
  // Saving leaves the position at the end, and loading reads from the current position on.
  saved.SetPosition(0);
  TIcon back;
  back.LoadFromStream(saved);
  EXPECT_EQ(back.Width(), 20);
  EXPECT_EQ(back.Height(), 10);
}

}  // namespace
}  // namespace plat
