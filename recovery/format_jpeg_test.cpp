/*
 * Checks JPEG carving on built skeletons and on encoded pictures laid into memory streams: where
 * the scan data start, where the file ends, and how many bytes the searches and thumbnails read.
 * Expected ends are the position of the last byte, hence the start plus the size minus 1. Later
 * tests draw a TIFF's embedded preview and a JPEG whose bytes lie in two separate blocks of the
 * source.
 */
#include "recovery/format_jpeg.h"

#include <gtest/gtest.h>

#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"

using namespace recovery::testing;

namespace {

// Holds one file at P with the search over it. The stream is declared before the search because
// the search takes its address, and members are built in that order; the data are loaded
// afterwards, in the constructor body.
struct JpegCandidate {
  static constexpr int64_t P = 8192;
  plat::TMemoryStream stream;
  TXSearch search{&stream};
  explicit JpegCandidate(const std::vector<uint8_t>& file, std::vector<uint8_t> tail = {}) {
    // Random bytes before; after the file, the tail and then bytes free of FF.
    auto data = RandomBytes(P, 11);
    data.insert(data.end(), file.begin(), file.end());
    data.insert(data.end(), tail.begin(), tail.end());
    // The filler cannot form an FF D9, so a file and tail without an end marker must give -1.
    data.resize(data.size() + 5000, 0x42);
    LoadStream(stream, data);
  }
};

}  // namespace

TEST(JpegFormat, ScanDataStartAfterTheStartOfScanSegment) {
  const auto file = JpegSkeleton({{0xE0, 14}, {0xDB, 65}, {0xC0, 15}, {0xC4, 30}, {0xDA, 10}}, 500);
  JpegCandidate cand(file);
  TXDRScanFormatJPG jpg;
  // FF D8 takes 2 bytes, and each segment has 4 bytes of marker and length before its payload: 2 +
  // 18 + 69 + 19 + 34 + 14 = 156, which puts the scan data at 8192 + 156 = 8348.
  const int64_t header = 2 + (4 + 14) + (4 + 65) + (4 + 15) + (4 + 30) + (4 + 10);
  EXPECT_EQ(jpg.FindScanData(cand.search, JpegCandidate::P), JpegCandidate::P + header);
  EXPECT_TRUE(jpg.CheckHeader(cand.search, JpegCandidate::P));
  EXPECT_EQ(jpg.FindEnd(cand.search, JpegCandidate::P),
            JpegCandidate::P + static_cast<int64_t>(file.size()) - 1);
}

TEST(JpegFormat, TheFirstSegmentMustBeAnApplicationSegment) {
  TXDRScanFormatJPG jpg;
  // F0 lies just past the accepted range. DA is refused too, although it would end the walk,
  // because the first segment is tested before the start of scan is looked for.
  for (uint8_t first : {uint8_t{0xDB}, uint8_t{0xC0}, uint8_t{0xF0}, uint8_t{0xDA}}) {
    JpegCandidate cand(JpegSkeleton({{first, 10}, {0xDA, 10}}, 100));
    EXPECT_EQ(jpg.FindScanData(cand.search, JpegCandidate::P), -1) << int(first);
    EXPECT_EQ(jpg.FindEnd(cand.search, JpegCandidate::P), -1);
  }
  // E0 and EF are the two ends of the accepted range.
  for (uint8_t first : {uint8_t{0xE0}, uint8_t{0xE1}, uint8_t{0xEF}}) {
    JpegCandidate cand(JpegSkeleton({{first, 10}, {0xDA, 10}}, 100));
    EXPECT_NE(jpg.FindScanData(cand.search, JpegCandidate::P), -1) << int(first);
  }
}

TEST(JpegFormat, EndsAtTheFirstEndMarkerAfterTheScanData) {
  TXDRScanFormatJPG jpg;
  // An FF D9 inside a segment before the scan does not count.
  auto file = JpegSkeleton({{0xE1, 40}, {0xDA, 10}}, 300);
  // The E1 payload covers bytes 6 to 45, and the walk jumps from offset 2 to 46 without looking at
  // them. A plain search from the start of the file would end here, at byte 11.
  file[10] = 0xFF;
  file[11] = 0xD9;
  // A second image after the first ends later.
  JpegCandidate cand(file, JpegSkeleton({{0xE0, 10}, {0xDA, 10}}, 50));
  EXPECT_EQ(jpg.FindEnd(cand.search, JpegCandidate::P),
            JpegCandidate::P + static_cast<int64_t>(file.size()) - 1);
}

TEST(JpegFormat, NoEndMarkerMeansNoFile) {
  TXDRScanFormatJPG jpg;
  JpegCandidate cand(JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 300, false));
  // The walk succeeds, which shows that the -1 below comes from the search for the end marker.
  EXPECT_NE(jpg.FindScanData(cand.search, JpegCandidate::P), -1);
  EXPECT_EQ(jpg.FindEnd(cand.search, JpegCandidate::P), -1);
}

TEST(JpegFormat, ATruncatedSegmentWalkIsRejected) {
  TXDRScanFormatJPG jpg;
  // The segment ends at 2 + 4 + 16 = 22, which is also the end of the stream, so reading the next
  // header fails.
  auto file = JpegSkeleton({{0xE0, 16}}, 0, false);
  plat::TMemoryStream stream;
  LoadStream(stream, file);
  TXSearch search(&stream);
  EXPECT_EQ(jpg.FindScanData(search, 0), -1);
  search.SetTerminatedTest([] { return true; });
  JpegCandidate cand(JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 300));
  // This file is complete. The walk asks for termination after the first segment, before it
  // reaches DA, and gives up with -1.
  cand.search.SetTerminatedTest([] { return true; });
  EXPECT_EQ(jpg.FindEnd(cand.search, JpegCandidate::P), -1);
}

#include "platform/testing/media_builders.h"
#include "recovery/format_tiff.h"

namespace {

// A stream that counts the bytes read from it.
class TCountingStream : public plat::TMemoryStream {
 public:
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = plat::TMemoryStream::Read(buffer, count);
    // Counts what was delivered, not what was asked for, so a request that runs past the end adds
    // just the bytes that exist.
    read_ += n;
    return n;
  }
  int64_t BytesRead() const { return read_; }

 private:
  int64_t read_ = 0;
};

}  // namespace

TEST(JpegFormat, EncodedPicturesInsideRandomBytesEndAtTheirLastMarker) {
  for (auto [w, h] : {std::pair{64, 48}, std::pair{333, 211}, std::pair{1024, 768}}) {
    const auto jpeg = plat::test::MakeJpeg(w, h, plat::clRed, 85, true);
    auto data = RandomBytes(40 * 512, static_cast<uint32_t>(w));
    const int64_t at = 17 * 512;
    Put(data, static_cast<size_t>(at), jpeg);
    plat::TMemoryStream stream;
    LoadStream(stream, data);
    TXSearch search(&stream);
    int index = -1;
    // The search starts at 8704 - 511 = 8193, one byte past the boundary at 8192. The next
    // multiple of 512 is the picture itself, so a chance FF D8 in the random sectors before it
    // cannot be found first.
    EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, INT64_MAX, at - 511), at);
    TXDRScanFormatJPG jpg;
    EXPECT_TRUE(jpg.CheckHeader(search, at));
    EXPECT_EQ(jpg.FindEnd(search, at), at + static_cast<int64_t>(jpeg.size()) - 1) << w;
  }
}

TEST(JpegFormat, ThumbnailsDecodeAtOneEighthWhenThatKeeps200Pixels) {
  struct Case {
    int w, h;
    TXSize size;
    TXSize want_dims;
  };
  // The rows lie around the limit: 1600 / 8 is 200, but 1592 / 8 is 199. The expected dims are the
  // picture's full size in each row, so a decode at one eighth must not report the reduced size.
  const Case cases[] = {
      {1600, 1600, ThumbnailSize, {1600, 1600}},  // 200 x 200 at one eighth: kept
      {1600, 1200, ThumbnailSize, {1600, 1200}},  // 200 x 150: decoded again at full size
      {1592, 1600, ThumbnailSize, {1592, 1600}},
      {2400, 1600, PreviewSize, {2400, 1600}},  // a preview is always decoded whole
      {64, 48, ThumbnailSize, {64, 48}},
  };
  for (const auto& c : cases) {
    const auto jpeg = plat::test::MakeJpeg(c.w, c.h, plat::clBlue, 80);
    plat::TMemoryStream stream;
    LoadStream(stream, jpeg);
    TXDRScanFormatJPG jpg;
    TXSize dims;
    plat::TBitmap image;
    ASSERT_TRUE(jpg.MakeThumbnail(c.size, dims, stream, image)) << c.w;
    EXPECT_EQ(dims, c.want_dims) << c.w << "x" << c.h;
    const TXSize fit = XMedia::Types::FitSize(c.w, c.h, c.size.Width, c.size.Height);
    EXPECT_EQ(image.Width(), fit.Width);
    EXPECT_EQ(image.Height(), fit.Height);
    EXPECT_EQ(image.PixelFormat(), plat::TPixelFormat::pf32bit);
  }
}

TEST(JpegFormat, ThumbnailsOfBrokenDataFail) {
  TXDRScanFormatJPG jpg;
  // The 5 x 5 is there to be overwritten: a failed call has to reset dims, not leave the caller's
  // old values.
  TXSize dims{5, 5};
  plat::TBitmap image;
  plat::TMemoryStream empty;
  EXPECT_FALSE(jpg.MakeThumbnail(ThumbnailSize, dims, empty, image));
  EXPECT_EQ(dims, (TXSize{0, 0}));
  plat::TMemoryStream junk;
  LoadStream(junk, RandomBytes(5000, 1));
  EXPECT_FALSE(jpg.MakeThumbnail(ThumbnailSize, dims, junk, image));
  EXPECT_TRUE(image.Width() == 0);
}

TEST(JpegFormat, AThumbnailReadsNoMoreThanThePicture) {
  const auto jpeg = plat::test::MakeJpeg(800, 600, plat::clLime, 80);
  TCountingStream stream;
  // The found file's extent runs far past the picture.
  auto data = jpeg;
  data.resize(jpeg.size() + 32 * 1024 * 1024, 0);
  LoadStream(stream, data);
  TXDRScanFormatJPG jpg;
  TXSize dims;
  plat::TBitmap image;
  ASSERT_TRUE(jpg.MakeThumbnail(ThumbnailSize, dims, stream, image));
  // At one eighth the picture is 100 x 75, under 200 pixels, so it is decoded a second time at
  // full size; the bound allows two passes and some buffering. Reading the 32 MiB of zeros would
  // far exceed it.
  EXPECT_LT(stream.BytesRead(), 2 * static_cast<int64_t>(jpeg.size()) + 256 * 1024);
}

TEST(JpegFormat, EndSearchesCostOneReadOfTheSourceHoweverManyCandidates) {
  // Headers without an end every 512 bytes, then zeros to the end: each
  // candidate's search would run to the end of the source.
  std::vector<uint8_t> data;
  const int kHeaders = 64;
  for (int i = 0; i < kHeaders; ++i) {
    auto h = JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 100, false);
    h.resize(512, 0);
    data.insert(data.end(), h.begin(), h.end());
  }
  data.resize(data.size() + (8 << 20), 0);
  TCountingStream stream;
  LoadStream(stream, data);
  TXSearch search(&stream);
  // The same search object serves the whole loop. The JPEG code shown keeps nothing between calls,
  // so the saving depends on what the search remembers.
  TXDRScanFormatJPG jpg;
  EXPECT_EQ(jpg.FindEnd(search, 0), -1);
  const int64_t first = stream.BytesRead();
  // The first candidate has to read through the 8 MiB of zeros before it can report that there is
  // no end.
  EXPECT_GE(first, static_cast<int64_t>(data.size()) - 512 * kHeaders);
  for (int i = 1; i < kHeaders; ++i) EXPECT_EQ(jpg.FindEnd(search, 512 * i), -1);
  // The other 63 candidates together may read a quarter of the source, about 2 MiB. Searching
  // afresh would cost about 8 MiB for each of them.
  EXPECT_LT(stream.BytesRead(), first + static_cast<int64_t>(data.size()) / 4);

  // An end found once answers the candidates before it alike; one after it
  // is searched afresh.
  std::vector<uint8_t> two = JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 100, false);
  two.resize(512, 0);
  auto second = JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 100);
  two.insert(two.end(), second.begin(), second.end());
  two.resize(2048, 0);
  auto third = JpegSkeleton({{0xE0, 16}, {0xDA, 10}}, 100);
  two.insert(two.end(), third.begin(), third.end());
  plat::TMemoryStream s2;
  LoadStream(s2, two);
  TXSearch search2(&s2);
  // The picture at 0 has no end marker of its own, so its search runs on into the second picture
  // and both report the same end.
  const int64_t end2 = 512 + static_cast<int64_t>(second.size()) - 1;
  EXPECT_EQ(jpg.FindEnd(search2, 0), end2);
  EXPECT_EQ(jpg.FindEnd(search2, 512), end2);
  EXPECT_EQ(jpg.FindEnd(search2, 2048), 2048 + static_cast<int64_t>(third.size()) - 1);
}

TEST(JpegFormat, ThumbnailsOfPicturesThatEndEarlyFail) {
  const auto jpeg = plat::test::MakeJpeg(640, 480, plat::clLime, 85, true);
  auto cut = std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
  // An end marker after half of the data must not make the picture pass as whole.
  auto cut_with_end = cut;
  cut_with_end.insert(cut_with_end.end(), {0xFF, 0xD9});
  // A header that claims a far larger picture than its data hold.
  auto claims_more = jpeg;
  // Looks for the frame header. After the marker come two bytes of length and one of precision, so
  // the height is at i + 5 and the width at i + 7, high byte first: 0x2AF8 is 11000. The loop
  // condition keeps i + 8, the last byte written, inside the data.
  for (size_t i = 2; i + 8 < claims_more.size(); ++i) {
    if (claims_more[i] == 0xFF && claims_more[i + 1] == 0xC0) {
      claims_more[i + 5] = 0x2A;  // height 11000
      claims_more[i + 6] = 0xF8;
      claims_more[i + 7] = 0x2A;  // width 11000
      claims_more[i + 8] = 0xF8;
      break;
    }
  }
  for (const auto* data : {&cut, &cut_with_end, &claims_more}) {
    plat::TMemoryStream stream;
    LoadStream(stream, *data);
    TXDRScanFormatJPG jpg;
    TXSize dims;
    plat::TBitmap image;
    EXPECT_FALSE(jpg.MakeThumbnail(ThumbnailSize, dims, stream, image)) << data->size();
    EXPECT_TRUE(image.Empty());
  }
  // The undamaged picture decodes, so the failures above come from the damage and not from the way
  // it was encoded.
  plat::TMemoryStream whole;
  LoadStream(whole, jpeg);
  TXDRScanFormatJPG jpg;
  TXSize dims;
  plat::TBitmap image;
  EXPECT_TRUE(jpg.MakeThumbnail(ThumbnailSize, dims, whole, image));
}

TEST(TiffFormat, TheThumbnailComesFromTheEmbeddedPreview) {
  const auto preview = plat::test::MakeJpeg(320, 240, plat::clRed, 80);
  TiffWriter w(true, 8);
  // The directory points to the preview at 512 and gives its length; the text count of 18 is its
  // 17 characters and a closing zero.
  w.Directory(8, {{271, kAscii, 18, 100},
                  {513, kLong, 1, 512},
                  {514, kLong, 1, static_cast<uint32_t>(preview.size())}});
  w.Text(100, "NIKON CORPORATION");
  w.Raw(512, preview);
  plat::TMemoryStream stream;
  LoadStream(stream, w.Bytes());
  TXSearch search(&stream);
  TXDRScanFormatTIF tif;
  // This has to run before MakeThumbnail: it sets EmbeddedOffset, from which the thumbnail is
  // drawn. With the offset put back to 0 below, drawing fails.
  ASSERT_EQ(tif.FindEnd(search, 0), static_cast<int64_t>(512 + preview.size()) - 1);
  EXPECT_EQ(tif.FormatID, 4);
  EXPECT_EQ(tif.EmbeddedOffset, 512);
  TXSize dims{1, 1};
  plat::TBitmap image;
  EXPECT_TRUE(tif.MakeThumbnail(ThumbnailSize, dims, stream, image));
  // The dims are cleared even on success, so the size of the preview is not passed off as that of
  // the picture.
  EXPECT_EQ(dims, (TXSize{0, 0}));
  // 320 x 240 scaled to a width of 72 gives a height of 72 * 240 / 320 = 54.
  EXPECT_EQ(image.Width(), 72);
  EXPECT_EQ(image.Height(), 54);
  tif.EmbeddedOffset = 0;
  EXPECT_FALSE(tif.MakeThumbnail(ThumbnailSize, dims, stream, image));
}

TEST(ScanFormatBlocks, AFileSplitIntoBlocksIsCheckedAndDrawnFromTheSource) {
  const auto jpeg = plat::test::MakeJpeg(640, 480, plat::clRed, 80);
  // The first 4096 bytes at 1024, the rest at 20480, junk between.
  auto data = RandomBytes(20480 + jpeg.size() + 1000, 9);
  // The JPEG must be longer than 4096 bytes for this split. Its first part fills 1024 to 5119, and
  // junk follows up to 20479.
  Put(data, 1024, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 4096));
  Put(data, 20480, std::vector<uint8_t>(jpeg.begin() + 4096, jpeg.end()));
  plat::TMemoryStream source;
  LoadStream(source, data);
  // The blocks are added in file order, so byte 4096 of the file is read from 20480 in the source.
  // Reading straight on from 5120 would give junk.
  TXBlocks blocks;
  blocks.AddBlock(1024, 4096);
  blocks.AddBlock(20480, static_cast<int64_t>(jpeg.size()) - 4096);

  auto jpg = TXDRScanFormatJPG::FormatClass().Create();
  EXPECT_TRUE(jpg->ValidateBlocks(source, blocks));
  TXSize dims;
  plat::TBitmap image;
  ASSERT_TRUE(jpg->MakeSmallThumbnail(dims, image, blocks, source));
  EXPECT_EQ(dims, (TXSize{640, 480}));
  EXPECT_EQ(image.Width(), 72);
  ASSERT_TRUE(jpg->MakePreview(dims, image, blocks, source));
  EXPECT_EQ(image.Width(), 600);

  // This block begins in the middle of the picture, where there is no JPEG header.
  TXBlocks wrong;
  wrong.AddBlock(20480, 1000);
  EXPECT_FALSE(jpg->ValidateBlocks(source, wrong));
  auto avi = ScanFormatClassOf(14).Create();
  // AVI has no thumbnail of its own, yet the call succeeds and leaves an empty image. The image
  // was 600 wide from the preview before, so it must have been cleared.
  EXPECT_TRUE(avi->MakeSmallThumbnail(dims, image, blocks, source));
  EXPECT_EQ(image.Width(), 0);
}
