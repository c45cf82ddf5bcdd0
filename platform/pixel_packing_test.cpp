#include "platform/pixel_packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plat {
namespace {

// Rows of noise over a gradient, padded as bitmap files pad them, come back
// to the byte whatever the pixel size; smooth rows pack far smaller.
TEST(PixelPacking, RowsComeBackToTheByte) {
  struct Case {
    int width, rows, bpp;
    size_t row_bytes;
  };
  const Case cases[] = {{72, 54, 4, 288}, {71, 9, 3, 216}, {5, 3, 1, 8}, {0, 0, 3, 0}};
  uint32_t seed = 7;
  for (const auto& c : cases) {
    std::vector<uint8_t> rows(c.row_bytes * static_cast<size_t>(c.rows));
    for (size_t i = 0; i < rows.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      rows[i] = static_cast<uint8_t>(i % c.row_bytes + (seed >> 29));
    }
    for (TPackEffort effort : {TPackEffort::Quick, TPackEffort::Thorough}) {
      std::vector<uint8_t> packed;
      PackRows(rows.data(), c.row_bytes, c.rows, c.bpp, packed, effort);
      std::vector<uint8_t> back(rows.size() + 1, 0xEE);
      ASSERT_TRUE(UnpackRows(packed.data(), packed.size(), c.row_bytes, c.rows, c.bpp, back.data()))
          << c.width;
      EXPECT_TRUE(std::equal(rows.begin(), rows.end(), back.begin())) << c.width;
      EXPECT_EQ(back.back(), 0xEE);  // nothing past the rows
      if (!rows.empty()) {
        EXPECT_FALSE(
            UnpackRows(packed.data(), packed.size() / 2, c.row_bytes, c.rows, c.bpp, back.data()));
      }
    }
  }
  std::vector<uint8_t> smooth(288 * 54);
  for (size_t i = 0; i < smooth.size(); ++i)
    smooth[i] = static_cast<uint8_t>(i % 288 / 4 + i / 288);
  std::vector<uint8_t> packed;
  PackRows(smooth.data(), 288, 54, 4, packed);
  EXPECT_LT(packed.size(), smooth.size() / 10);
}

}  // namespace
}  // namespace plat
