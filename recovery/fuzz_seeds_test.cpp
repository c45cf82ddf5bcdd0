// Writes the seed corpus of the format fuzzers when CORVANE_FUZZ_CORPUS names
// a folder (scripts/fuzz sets it); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/disk_info.h"
#include "platform/testing/fuzz_seeds.h"
#include "platform/testing/media_builders.h"
#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"

using namespace recovery::testing;

namespace {

// Builds the seeds in memory, keyed by format name, each a whole input. The files are small but
// consistent: offsets lead to data that is there, so a fuzzer starts from input that gets past the
// first checks.
std::map<std::string, std::vector<std::vector<uint8_t>>> Seeds() {
  std::map<std::string, std::vector<std::vector<uint8_t>>> seeds;
  // The same structure in both byte orders, so both ways of reading numbers are covered.
  for (bool le : {true, false}) {
    TiffWriter w(le, 8);
    w.Directory(8,
                {{271, kAscii, 18, 200},
                 {273, kLong, 2, 300},
                 {279, kLong, 2, 308},
                 {330, kLong, 1, 400},
                 {513, kLong, 1, 600},
                 {514, kLong, 1, 100},
                 {34665, kLong, 1, 500}},
                120);
    // The text has 17 characters and a closing zero, which makes the 18 of its entry.
    w.Text(200, "NIKON CORPORATION");
    // Two longs do not fit into an entry, so the entry holds 300 and the values stand there. Entry
    // 279 leads to 308 in the same way.
    w.Longs(300, {700, 800});
    w.Longs(308, {50, 60});
    // Here each entry has a single value, which fits into the entry itself.
    w.Directory(120, {{273, kShort, 1, 900}, {279, kShort, 1, 20}});
    w.Directory(400, {{324, kLong, 2, 440}, {325, kLong, 2, 448}});
    w.Longs(440, {1000, 1100});
    w.Longs(448, {10, 10});
    w.Directory(500, {{40965, kLong, 1, 540}, {37500, kUndefined, 16, 1200}});
    w.Directory(540, {{1, kAscii, 4, 0x30303130}});
    // Beyond the farthest range named above, which ends at 1200 + 16 = 1216.
    w.Pad(1300);
    seeds["tiff"].push_back(w.Bytes());
  }
  // The length is given because the zero byte would otherwise end the text after three characters.
  TiffWriter rw2(true, 8, std::string_view("IIU\0", 4));
  rw2.Directory(8, {{2, kShort, 1, 16},
                    {3, kShort, 1, 8},
                    {46, kUndefined, 64, 200},
                    {272, kAscii, 10, 100},
                    {280, kLong, 1, 300}});
  rw2.Text(100, "DSLR-A100");
  rw2.Pad(600);
  seeds["tiff"].push_back(rw2.Bytes());

  seeds["jpeg"].push_back(
      JpegSkeleton({{0xE0, 14}, {0xDB, 65}, {0xC0, 15}, {0xC4, 30}, {0xDA, 10}}, 200));
  seeds["jpeg"].push_back(JpegSkeleton({{0xE1, 40}, {0xDA, 10}}, 20, false));
  seeds["mrw"].push_back(MrwFile(30, 20, 12));
  seeds["mrw"].push_back(MrwFile(31, 21, 16));
  seeds["avi"].push_back(AviFile(100, 108));
  seeds["mov"].push_back(Concat({FtypBox("mp42", {"isom", "mp41"}), BoxOfSize("moov", 16, 16),
                                 BoxOfSize("mdat", 32, 32), std::vector<uint8_t>(8, 0)}));
  std::vector<uint8_t> large = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 24};
  // A size field of 1 means that the real size follows the type as 64 bits. Here it is 24: 16
  // bytes of header and 8 of content, which this call adds as zeros.
  large.resize(24);
  seeds["mov"].push_back(Concat({BoxOfSize("skip", 280, 280), large, BoxOfSize("free", 8, 8)}));
  // A source to carve: each kind at a 512-byte boundary, in random bytes.
  std::vector<uint8_t> carve = RandomBytes(40 * 512, 21);
  const std::vector<std::vector<uint8_t>> kinds = {
      plat::test::MakeJpeg(48, 32, plat::clRed, 60),
      TiffWithStrip(false, 300),
      RawWithPreview("NIKON CORPORATION", plat::test::MakeJpeg(40, 24, plat::clLime, 60), 400),
      AviFile(600, 608),
      QuickTimeFile(100, 200),
      MrwFile(20, 10, 12)};
  size_t at = 0;
  for (const auto& k : kinds) {
    Put(carve, at, k);
    // Rounds up to a later boundary and always leaves random bytes between two files. A file of
    // 600 bytes takes (1 + 2) * 512 = 1536, so 936 remain; the gap is never below 513.
    at += (k.size() / 512 + 2) * 512;
  }
  seeds["carve"].push_back(carve);
  TXDiskInfoRecord info;
  info.VolumeSerial = 0x1234;
  info.VolumeName = "CARD";
  info.FileSystemName = "FAT32";
  info.ClusterSize = 32768;
  info.TotalClusters = 100;
  const std::string xml = info.SaveToXML();
  std::vector<uint8_t> image(600, 0);
  // One seed has the XML behind 600 zero bytes, the next has the XML alone.
  image.insert(image.end(), xml.begin(), xml.end());
  seeds["trailer"].push_back(image);
  seeds["trailer"].push_back(std::vector<uint8_t>(xml.begin(), xml.end()));
  return seeds;
}

}  // namespace

TEST(FuzzSeeds, WritesTheSeedCorpus) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  // An empty value counts as not set.
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  EXPECT_TRUE(plat::testing::WriteFuzzSeeds(Seeds()));
}
