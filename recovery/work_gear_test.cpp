/*
 * Checks signature carving on sources built in memory: known files are laid at 512-byte boundaries
 * in filler bytes, carved, and looked up again by their start offset. A collector listens to the
 * worker, and its file collection is also the list CarveBlocks compares new finds with. Finds of
 * one run therefore count as known files in the next run on the same fixture, and the repeat
 * checks rest on this. The tests cover exact lengths and thumbnail states, where probing resumes
 * after a find, and what makes two files duplicates.
 */
#include "recovery/work_gear.h"

#include <gtest/gtest.h>

#include "platform/testing/media_builders.h"
#include "recovery/testing/found_file_collector.h"
#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"

using namespace recovery::testing;

namespace {

struct Carving {
  plat::TMemoryStream source;
  plat::Owned<TFoundFileCollector> collector = plat::MakeOwned<TFoundFileCollector>();
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  TXSearch search;

  explicit Carving(const std::vector<uint8_t>& bytes) {
    LoadStream(source, bytes);
    collector->Listen(*worker);
  }
  // The body runs before the members go, so the worker, destroyed ahead of the collector, no
  // longer has it as an observer by then.
  ~Carving() { worker->UnsubscribeObserver(collector.get()); }
  void Run(const TXBlocks& regions) {
    XDR::Gears::Work::CarveBlocks(search, source, regions, collector->Files, *worker);
  }
  // Matches the first block's start only and gives null when nothing begins there, so callers
  // assert the result before using it. The item stays owned by the collection.
  TXDRFileItem* At(int64_t start) {
    for (int i = 0; i < collector->Files.Count(); ++i)
      if (collector->Files.Items(i)->Blocks()->First().Start == start)
        return collector->Files.Items(i);
    return nullptr;
  }
};

// The whole source as one region.
struct Whole : TXBlocks {
  explicit Whole(size_t size) { AddBlock(0, static_cast<int64_t>(size)); }
};

}  // namespace

TEST(CarveBlocks, EveryKindIsCarvedToItsExactLengthWithItsThumbnailState) {
  const auto jpeg = plat::test::MakeJpeg(120, 80, plat::clRed, 85, true);
  const auto preview = plat::test::MakeJpeg(160, 120, plat::clLime, 85, true);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* ext;
    // True with picture false is the state of a format that has no thumbnail to decode, as for the
    // AVI, MOV and MRW cases.
    bool thumbnail_made;  // drThnValidated, else drThnError
    bool picture;         // a thumbnail picture is kept
    TXSize size;          // PictureSize
  };
  const Case cases[] = {
      {"tiff", TiffWithStrip(true, 3000), ".tif", false, false, {0, 0}},
      {"nef", RawWithPreview("NIKON CORPORATION", preview, 20000), ".nef", true, true, {0, 0}},
      // A DNG's first image is no preview: no thumbnail, as for a TIFF.
      {"dng", RawWithPreview("Canon", preview, 15000, true), ".dng", false, false, {0, 0}},
      {"avi", AviFile(9000, 9008), ".avi", true, false, {0, 0}},
      {"mov", QuickTimeFile(1000, 50000), ".mov", true, false, {0, 0}},
      {"mrw", MrwFile(64, 48, 12), ".mrw", true, false, {64, 48}},
      {"jpeg", jpeg, ".jpg", true, true, {120, 80}},
  };
  std::vector<uint8_t> bytes = RandomBytes(1 << 20, 17);
  std::vector<int64_t> at;
  int64_t next = 4096;
  for (const auto& c : cases) {
    at.push_back(next);
    Put(bytes, static_cast<size_t>(next), c.file);
    // Keeps each start a multiple of 512, where the probes fall, and leaves over 1024 filler bytes
    // between files. A file of 3000 bytes advances by (5 + 3) * 512 = 4096, a gap of 1096.
    next += (static_cast<int64_t>(c.file.size()) / 512 + 3) * 512;
  }
  Carving carving(bytes);
  carving.Run(Whole(bytes.size()));
  // The exact count also fails on a stray find in the filler or an embedded preview carved as a
  // file of its own.
  ASSERT_EQ(carving.collector->Files.Count(), static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    TXDRFileItem* item = carving.At(at[i]);
    ASSERT_NE(item, nullptr) << c.what;
    EXPECT_EQ(item->Extension, c.ext) << c.what;
    // One block of the file's own length: the end comes from the format and is not rounded up to
    // 512.
    EXPECT_EQ(item->Blocks()->ToVector(),
              (std::vector<TXBlock>{{at[i], static_cast<int64_t>(c.file.size())}}))
        << c.what;
    EXPECT_TRUE(item->Status.Contains(drScanValid)) << c.what;
    EXPECT_EQ(item->Status.Contains(drThnValidated), c.thumbnail_made) << c.what;
    EXPECT_EQ(item->Status.Contains(drThnError), !c.thumbnail_made) << c.what;
    EXPECT_EQ(item->Thumbnail()->Width() > 0, c.picture) << c.what;
    EXPECT_LE(item->Thumbnail()->Width(), ThumbnailSize.Width);
    EXPECT_EQ(item->PictureSize, c.size) << c.what;
  }

  // Carved again (the used-area pass): every find is a duplicate.
  carving.collector->Announced.clear();
  // Only the announcements were cleared; the collection still holds the first run's items to match
  // against.
  carving.Run(Whole(bytes.size()));
  EXPECT_TRUE(carving.collector->Announced.empty());
}

TEST(CarveBlocks, TheNextProbeFollowsAJpegsEndButStaysInsideOtherKinds) {
  const auto inner = plat::test::MakeJpeg(40, 40, plat::clRed, 85);
  // A JPEG inside an AVI at a 512-byte boundary is found; one inside the
  // comment of a JPEG is not, its probe position lies inside the first.
  auto avi = AviFile(8000, 8008);
  Put(avi, 1024, inner);
  auto outer = plat::test::MakeJpeg(200, 150, plat::clLime, 85);
  // A comment segment after the application segment (FF D8, then 18 bytes
  // of APP0) whose text holds the inner picture at 1024 from the start.
  ASSERT_EQ(outer[3], 0xE0);
  std::vector<uint8_t> comment = {0xFF, 0xFE, 0x08, 0x00};
  // The length field 0x0800 counts its own two bytes but not the marker, so the segment takes 2 +
  // 2048 = 2050 bytes.
  comment.resize(2 + 0x0800, 0);
  // The segment goes in at offset 20, so its byte 1004 lands at 1024 of the outer picture, a probe
  // position because 16384 + 1024 is a multiple of 512.
  Put(comment, 1024 - 20, inner);
  outer.insert(outer.begin() + 20, comment.begin(), comment.end());
  std::vector<uint8_t> bytes = RandomBytes(64 * 1024, 3);
  Put(bytes, 4096, avi);
  Put(bytes, 16384, outer);
  Carving carving(bytes);
  carving.Run(Whole(bytes.size()));
  EXPECT_NE(carving.At(4096), nullptr);
  EXPECT_NE(carving.At(4096 + 1024), nullptr);
  ASSERT_NE(carving.At(16384), nullptr);
  EXPECT_EQ(carving.At(16384)->Size(), static_cast<int64_t>(outer.size()));
  EXPECT_EQ(carving.At(16384 + 1024), nullptr);
  EXPECT_EQ(carving.collector->Files.Count(), 3);
}

TEST(CarveBlocks, FilesThatTheFatPassFoundAreNotAnnouncedAgain) {
  const auto tiff = TiffWithStrip(false, 2000);
  std::vector<uint8_t> bytes = RandomBytes(64 * 1024, 5);
  Put(bytes, 8192, tiff);
  Carving carving(bytes);
  TXDRFileItem* known = carving.collector->Files.Add();
  known->Name = "SCAN.TIF";
  // Upper case on purpose: the carved extension is .tif, so the match has to ignore case.
  known->Extension = ".TIF";
  known->Blocks()->AddBlock(8192, static_cast<int64_t>(tiff.size()));
  carving.Run(Whole(bytes.size()));
  EXPECT_TRUE(carving.collector->Announced.empty());
  // The same blocks under another extension are another file.
  known->Extension = ".DAT";
  carving.Run(Whole(bytes.size()));
  EXPECT_EQ(carving.collector->Announced, (std::vector<std::string>{".tif"}));
}
