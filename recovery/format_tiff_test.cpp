#include "recovery/format_tiff.h"

#include <gtest/gtest.h>

#include <functional>

#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"

using namespace recovery::testing;

namespace {

constexpr int64_t P = 3 * 512;

struct Result {
  int64_t end;
  uint8_t id;
  int64_t preview;
};

// Places the file at P inside random bytes and runs the walk of `cls`.
Result Walk(const std::vector<uint8_t>& file,
            const TXDRScanFormatClass& cls = TXDRScanFormatTIF::FormatClass(),
            size_t tail = 40000) {
  auto data = RandomBytes(P + file.size() + tail, 3);
  Put(data, P, file);
  plat::TMemoryStream stream;
  LoadStream(stream, data);
  TXSearch search(&stream);
  auto format = cls.Create();
  auto& tif = dynamic_cast<TXDRScanFormatTIF&>(*format);
  const int64_t end = tif.FindEnd(search, P);
  return {end, tif.FormatID, tif.EmbeddedOffset};
}

// A first directory at 8 with a maker, a model, strips and the extra entries.
std::vector<uint8_t> CameraFile(bool le, const char* make, const char* model,
                                std::vector<TiffEntry> extra = {}) {
  TiffWriter w(le, 8);
  std::vector<TiffEntry> entries;
  if (make) entries.push_back({271, kAscii, static_cast<uint32_t>(strlen(make) + 1), 400});
  if (model) entries.push_back({272, kAscii, static_cast<uint32_t>(strlen(model) + 1), 450});
  entries.push_back({273, kLong, 1, 2000});  // one strip
  entries.push_back({279, kLong, 1, 3000});
  for (const auto& e : extra) entries.push_back(e);
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.tag < b.tag; });
  w.Directory(8, entries);
  if (make) w.Text(400, make);
  if (model) w.Text(450, model);
  w.Pad(5000);
  return w.Bytes();
}

}  // namespace

class TiffByteOrder : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(BothOrders, TiffByteOrder, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "II" : "MM"; });

TEST_P(TiffByteOrder, MakerAndModelNameTheFormat) {
  const bool le = GetParam();
  struct Case {
    const char* make;
    const char* model;
    std::vector<TiffEntry> extra;
    uint8_t id;
    int64_t preview;
    int64_t length;
  };
  const std::vector<TiffEntry> jpeg = {{513, kLong, 1, 6000}, {514, kLong, 1, 4000}};
  const Case cases[] = {
      {nullptr, nullptr, {}, 1, 0, 5000},                       // plain TIFF: no preview
      {"Canon", "Canon EOS 5D", {}, 3, 2000, 5000},             // first strip is the preview
      {"NIKON CORPORATION", "NIKON D3", jpeg, 4, 6000, 10000},  // preview from the JPEG tag
      {"NIKON CORPORATION", "NIKON D3", {}, 4, 0, 5000},        // no JPEG tag: no preview
      {"PENTAX Corporation", "PENTAX K10D", jpeg, 6, 6000, 10000},
      {"SONY", "DSLR-A700", {}, 8, 2000, 5000},
      {"SONY", "DSC-R1", {}, 10, 2000, 5000},
      {"SONY", "NEX-5", {}, 1, 0, 5000},
      {"Panasonic", "DMC", {}, 1, 0, 5000},
      // A DNG version tag keeps the file a DNG, with no preview.
      {"NIKON CORPORATION",
       "NIKON D3",
       {jpeg[0], jpeg[1], {50706, kByte, 4, 0x01040000}},
       2,
       0,
       10000},
  };
  for (const auto& c : cases) {
    const Result r = Walk(CameraFile(le, c.make, c.model, c.extra));
    EXPECT_EQ(r.id, c.id) << (c.make ? c.make : "-") << " " << (c.model ? c.model : "-");
    EXPECT_EQ(r.preview, c.preview) << (c.make ? c.make : "-");
    EXPECT_EQ(r.end, P + c.length - 1) << (c.make ? c.make : "-");
  }
}

TEST_P(TiffByteOrder, SonySrfHasStripBytesWithoutStripOffsets) {
  const bool le = GetParam();
  TiffWriter w(le, 8);
  w.Directory(8, {{271, kAscii, 5, 100}, {272, kAscii, 7, 120}, {279, kLong, 1, 7000}});
  w.Text(100, "SONY");
  w.Text(120, "DSC-F8");
  const Result r = Walk(w.Bytes());
  EXPECT_EQ(r.id, 9);
  EXPECT_EQ(r.end, P + 127 + 7000 - 1);  // the model text's end plus the strip bytes
}

TEST_P(TiffByteOrder, TheA100GetsItsFixedLength) {
  const bool le = GetParam();
  for (uint32_t subdir : {30000000u, 1000u}) {
    TiffWriter w(le, 8);
    w.Directory(8, {{271, kAscii, 5, 200},
                    {272, kAscii, 10, 220},
                    {273, kLong, 1, 2000},
                    {279, kLong, 1, 3000},
                    {330, kLong, 1, subdir}});
    w.Text(200, "SONY");
    w.Text(220, "DSLR-A100");
    const Result r = Walk(w.Bytes());
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.end, subdir > 5000 ? P + 20534752 - 1 : P + 5000 - 1);
  }
}

TEST(TiffFormat, Rw2AndOrfAreToldByTheirFirstBytes) {
  // RW2: the raw data offset (280) and the sensor size give the length.
  TiffWriter rw2(true, 8, std::string_view("IIU\0", 4));
  rw2.Directory(8, {{2, kShort, 1, 100},
                    {3, kShort, 1, 50},
                    {46, kUndefined, 3000, 600},
                    {271, kAscii, 10, 300},
                    {280, kLong, 1, 4000}});
  rw2.Text(300, "Panasonic");
  const Result r = Walk(rw2.Bytes(), TXDRScanFormatRW2::FormatClass());
  EXPECT_EQ(r.id, 13);
  EXPECT_EQ(r.preview, 600);
  EXPECT_EQ(r.end, P + 4000 + 100 * 50 * 2 - 1);

  TiffWriter orf(true, 8, "IIRO");
  orf.Directory(8, {{271, kAscii, 24, 300}, {273, kLong, 1, 1000}, {279, kLong, 1, 9000}});
  orf.Text(300, "OLYMPUS IMAGING CORP.  ");
  const Result o = Walk(orf.Bytes(), TXDRScanFormatORF::FormatClass());
  EXPECT_EQ(o.id, 5);
  EXPECT_EQ(o.end, P + 10000 - 1);
}

TEST_P(TiffByteOrder, EveryDirectoryRaisesTheExtent) {
  const bool le = GetParam();
  TiffWriter w(le, 8);
  // IFD0 -> IFD1 by the chain; IFD0 has a sub-directory and an EXIF
  // directory, which holds the interoperability one; the GPS directory too.
  w.Directory(8,
              {{273, kLong, 2, 600},
               {279, kLong, 2, 608},
               {330, kLong, 1, 700},
               {34665, kLong, 1, 800},
               {34853, kLong, 1, 900}},
              100);
  w.Longs(600, {1000, 2000});
  w.Longs(608, {500, 1500});                                         // strips end at 3500
  w.Directory(100, {{273, kLong, 1, 4000}, {279, kLong, 1, 100}});   // 4100
  w.Directory(700, {{324, kLong, 2, 1200}, {325, kLong, 2, 1208}});  // tiles
  w.Longs(1200, {5000, 0});
  w.Longs(1208, {800, 99999});  // a tile at offset 0 counts for nothing
  w.Directory(800, {{37500, kUndefined, 1000, 6000}, {40965, kLong, 1, 1100}});  // 7000
  w.Directory(900, {{4, kRational, 3, 7100}});                                   // 7124
  w.Directory(1100, {{1, kAscii, 4, 0x30313030}, {4097, kLong, 2, 7500}});       // 7508
  const Result r = Walk(w.Bytes());
  EXPECT_EQ(r.id, 1);
  EXPECT_EQ(r.end, P + 7508 - 1);
}

TEST_P(TiffByteOrder, SixteenBitValuesAndArraysFollowTheirType) {
  const bool le = GetParam();
  TiffWriter w(le, 8);
  w.Directory(8, {{273, kShort, 3, 200}, {279, kShort, 3, 206}});
  w.Shorts(200, {1000, 0, 3000});
  w.Shorts(206, {100, 200, 300});
  Result r = Walk(w.Bytes());
  EXPECT_EQ(r.end, P + 3300 - 1);

  TiffWriter single(le, 8);
  single.Directory(8, {{273, kShort, 1, 2000}, {279, kShort, 1, 500}});
  r = Walk(single.Bytes());
  EXPECT_EQ(r.end, P + 2500 - 1);
}

TEST_P(TiffByteOrder, ShortsInsideTheEntryAreReadOneByOne) {
  const bool le = GetParam();
  // Two strips whose offsets and lengths both fit in their entries.
  TiffWriter two(le, 8);
  two.Directory(8, {{273, kShort, 2, 1000 | 2000u << 16}, {279, kShort, 2, 100 | 200u << 16}});
  EXPECT_EQ(Walk(two.Bytes()).end, P + 2200 - 1);
  // The later strip may come first; lengths out of the entry pair up alike.
  TiffWriter mixed(le, 8);
  mixed.Directory(8, {{273, kShort, 2, 3000 | 1000u << 16}, {279, kLong, 2, 200}});
  mixed.Longs(200, {50, 70});
  EXPECT_EQ(Walk(mixed.Bytes()).end, P + 3050 - 1);
}

TEST_P(TiffByteOrder, TheEndIsTheFilesLastByteWhateverComesLast) {
  // A text's count holds its terminating zero; a directory after the data
  // is part of the file.
  for (bool texts : {true, false}) {
    const auto file = TiffDataFirst(GetParam(), 3001, texts);
    EXPECT_EQ(Walk(file).end, P + static_cast<int64_t>(file.size()) - 1) << texts;
  }
}

TEST(TiffFormat, AHugeSensorSizeIsCappedByTheStream) {
  TiffWriter rw2(true, 8, std::string_view("IIU\0", 4));
  rw2.Directory(8, {{2, kLong, 1, 0xFFFFFFFF}, {3, kLong, 1, 0xFFFF0000}, {280, kLong, 1, 4000}});
  const size_t tail = 1000;
  const Result r = Walk(rw2.Bytes(), TXDRScanFormatRW2::FormatClass(), tail);
  const int64_t stream_size = P + static_cast<int64_t>(rw2.Bytes().size() + tail);
  EXPECT_EQ(r.end, P + 4000 + stream_size - 1);
}

TEST(TiffFormat, ArraysLongerThanAnyCameraWritesRejectTheCandidate) {
  // A strip array of 2^20 + 1 elements fits in the stream, but no sound
  // file has that many strips; the walk stops instead of reading them all.
  const uint32_t n = (1u << 20) + 1;
  TiffWriter w(true, 8);
  w.Directory(8, {{273, kLong, n, 100}, {279, kLong, n, 100}});
  w.Pad(100 + 4 * size_t{n});
  EXPECT_EQ(Walk(w.Bytes()).end, -1);
  TiffWriter fewer(true, 8);
  fewer.Directory(8, {{273, kLong, 1000, 100}, {279, kLong, 1000, 100}});
  fewer.Longs(100, std::vector<uint32_t>(1000, 2500));  // offsets and lengths alike
  EXPECT_EQ(Walk(fewer.Bytes()).end, P + 5000 - 1);
}

TEST_P(TiffByteOrder, DirectoriesThatPointBackEndTheWalk) {
  const bool le = GetParam();
  TiffWriter loop(le, 8);
  loop.Directory(8, {{273, kLong, 1, 1000}, {279, kLong, 1, 10}}, 8);  // chain to itself
  EXPECT_EQ(Walk(loop.Bytes()).end, P + 1010 - 1);

  TiffWriter cycle(le, 8);
  cycle.Directory(8, {{273, kLong, 1, 1000}, {279, kLong, 1, 10}, {330, kLong, 1, 100}}, 200);
  cycle.Directory(100, {{330, kLong, 2, 300}});  // back to its parent and itself
  cycle.Longs(300, {8, 100});
  cycle.Directory(200, {{34665, kLong, 1, 8}}, 8);  // EXIF is IFD0; chain back to IFD0
  EXPECT_EQ(Walk(cycle.Bytes()).end, P + 1010 - 1);

  // A deep line of sub-directories ends at the depth cap, not the stack's.
  TiffWriter deep(le, 8);
  deep.Directory(8, {{273, kLong, 1, 5000}, {279, kLong, 1, 10}, {330, kLong, 1, 100}});
  for (uint32_t d = 0; d < 200; ++d) {
    deep.Directory(100 + 20 * d, {{330, kLong, 1, 100 + 20 * (d + 1)}});
  }
  deep.Directory(100 + 20 * 200, {{273, kLong, 1, 90000}, {279, kLong, 1, 10}});
  EXPECT_EQ(Walk(deep.Bytes()).end, P + 5010 - 1);
}

TEST_P(TiffByteOrder, DataBeyondTheStreamRejectTheCandidate) {
  const bool le = GetParam();
  struct Case {
    std::vector<TiffEntry> entries;
  };
  const Case cases[] = {
      {{{273, kLong, 0x40000000, 100}, {279, kLong, 0x40000000, 200}}},  // counts past the end
      {{{324, kLong, 0xFFFFFFF0, 100}}},
      {{{330, kLong, 0x20000000, 100}}},
      {{{271, kAscii, 0x7FFFFFFF, 100}}},
      {{{273, kLong, 1, 100}}},
  };
  for (const auto& c : cases) {
    TiffWriter w(le, 8);
    w.Directory(8, c.entries, c.entries[0].tag == 273 && c.entries.size() == 1 ? 0x10000000 : 0);
    const Result r = Walk(w.Bytes(), TXDRScanFormatTIF::FormatClass(), 1000);
    EXPECT_EQ(r.end, -1);
    EXPECT_EQ(r.preview, 0);
  }
}

TEST(TiffFormat, OtherFirstBytesAndStoppedWorkAreRejected) {
  plat::TMemoryStream stream;
  LoadStream(stream, CameraFile(true, "Canon", "EOS"));
  TXSearch search(&stream);
  TXDRScanFormatTIF tif;
  EXPECT_NE(tif.FindEnd(search, 0), -1);
  EXPECT_TRUE(tif.CheckHeader(search, 0));
  EXPECT_EQ(tif.FindEnd(search, 1), -1);
  search.SetTerminatedTest([] { return true; });
  EXPECT_EQ(tif.FindEnd(search, 0), -1);
  EXPECT_EQ(tif.EmbeddedOffset, 0);
}
