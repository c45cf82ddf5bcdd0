#include "recovery/format_jpeg.h"

#include <gtest/gtest.h>

#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"

using namespace recovery::testing;

namespace {

struct Candidate {
  static constexpr int64_t P = 8192;
  plat::TMemoryStream stream;
  TXSearch search{&stream};
  explicit Candidate(const std::vector<uint8_t>& file, std::vector<uint8_t> tail = {}) {
    // Random bytes before; after the file, the tail and then bytes free of FF.
    auto data = RandomBytes(P, 11);
    data.insert(data.end(), file.begin(), file.end());
    data.insert(data.end(), tail.begin(), tail.end());
    data.resize(data.size() + 5000, 0x42);
    LoadStream(stream, data);
  }
};

}  // namespace

TEST(JpegFormat, ScanDataStartAfterTheStartOfScanSegment) {
  const auto file = JpegSkeleton({{0xE0, 14}, {0xDB, 65}, {0xC0, 15}, {0xC4, 30}, {0xDA, 10}}, 500);
  Candidate cand(file);
  TXDRScanFormatJPG jpg;
  const int64_t header = 2 + (4 + 14) + (4 + 65) + (4 + 15) + (4 + 30) + (4 + 10);
  EXPECT_EQ(jpg.FindScanData(cand.search, Candidate::P), Candidate::P + header);
  EXPECT_TRUE(jpg.CheckHeader(cand.search, Candidate::P));
  EXPECT_EQ(jpg.FindEnd(cand.search, Candidate::P), Candidate::P + static_cast<int64_t>(file.size()) - 1);
}

TEST(JpegFormat, TheFirstSegmentMustBeAnApplicationSegment) {
  TXDRScanFormatJPG jpg;
  for (uint8_t first : {uint8_t{0xDB}, uint8_t{0xC0}, uint8_t{0xF0}, uint8_t{0xDA}}) {
    Candidate cand(JpegSkeleton({{first, 10}, {0xDA, 10}}, 100));
    EXPECT_EQ(jpg.FindScanData(cand.search, Candidate::P), -1) << int(first);
    EXPECT_EQ(jpg.FindEnd(cand.search, Candidate::P), -1);
  }
  for (uint8_t first : {uint8_t{0xE0}, uint8_t{0xE1}, uint8_t{0xEF}}) {
    Candidate cand(JpegSkeleton({{first, 10}, {0xDA, 10}}, 100));
    EXPECT_NE(jpg.FindScanData(cand.search, Candidate::P), -1) << int(first);
  }
}

TEST(JpegFormat, EndsAtTheFirstEndMarkerAfterTheScanData) {
  TXDRScanFormatJPG jpg;
  // An FF D9 inside a segment before the scan does not count.
  auto file = JpegSkeleton({{0xE1, 40}, {0xDA, 10}}, 300);
  file[10] = 0xFF;
  file[11] = 0xD9;
  // A second image after the first ends later.
  Candidate cand(file, JpegSkeleton({{0xE0, 10}, {0xDA, 10}}, 50));
  EXPECT_EQ(jpg.FindEnd(cand.search, Candidate::P), Candidate::P + static_cast<int64_t>(file.size()) - 1);
}

TEST(JpegFormat, NoEndMarkerMeansNoFile) {
  TXDRScanFormatJPG jpg;
  Candidate cand(JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 300, false));
  EXPECT_NE(jpg.FindScanData(cand.search, Candidate::P), -1);
  EXPECT_EQ(jpg.FindEnd(cand.search, Candidate::P), -1);
}

TEST(JpegFormat, ATruncatedSegmentWalkIsRejected) {
  TXDRScanFormatJPG jpg;
  auto file = JpegSkeleton({{0xE0, 16}}, 0, false);
  plat::TMemoryStream stream;
  LoadStream(stream, file);
  TXSearch search(&stream);
  EXPECT_EQ(jpg.FindScanData(search, 0), -1);
  search.SetTerminatedTest([] { return true; });
  Candidate cand(JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 300));
  cand.search.SetTerminatedTest([] { return true; });
  EXPECT_EQ(jpg.FindEnd(cand.search, Candidate::P), -1);
}
