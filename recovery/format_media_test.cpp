/*
 * Checks where MRW, AVI and MOV files end when they lie inside random bytes, and which damaged or
 * foreign headers are refused. A candidate is built in memory, a fresh format object searches it
 * from P, and the result is compared with the position of the file's last byte. FindEnd also
 * records what it learned, such as the picture size or the format number, so those fields are read
 * after it. For MOV the header check is looser than FindEnd, and the last test pins that
 * difference.
 */
#include <gtest/gtest.h>

#include "recovery/format_avi.h"
#include "recovery/format_mov.h"
#include "recovery/format_mrw.h"
#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"

using namespace recovery::testing;

namespace {

// A candidate at 4096 inside random bytes.
struct MediaCandidate {
  static constexpr int64_t P = 4096;
  plat::TMemoryStream stream;
  TXSearch search{&stream};
  // The long random tail keeps the file's end apart from the end of the source, so a right answer
  // has to come from the sizes stored in the file.
  explicit MediaCandidate(const std::vector<uint8_t>& file, size_t tail = 70000) {
    auto data = RandomBytes(P + file.size() + tail, 7);
    Put(data, P, file);
    LoadStream(stream, data);
  }
};

}  // namespace

TEST(MrwFormat, EndsWithItsRawDataAndReadsTheSizeAsStored) {
  struct Case {
    uint16_t w, h;
    uint8_t bits;
  };
  // In the 3 x 3 row with 16 bits, the 9 pixels count as 8, which makes 16 bytes of raw data
  // instead of 18.
  const Case cases[] = {
      {300, 200, 12},
      {300, 200, 16},
      {3, 3, 16},  // odd pixel count rounded down to even
      {3, 3, 12},
  };
  for (const auto& c : cases) {
    const auto file = MrwFile(c.w, c.h, c.bits);
    MediaCandidate cand(file);
    auto mrw = TXDRScanFormatMRW::FormatClass().Create();
    EXPECT_EQ(mrw->FindEnd(cand.search, MediaCandidate::P),
              MediaCandidate::P + static_cast<int64_t>(file.size()) - 1);
    EXPECT_EQ(mrw->Width, c.w);
    EXPECT_EQ(mrw->Height, c.h);
    EXPECT_TRUE(mrw->CheckHeader(cand.search, MediaCandidate::P));
  }
}

TEST(MrwFormat, RejectsZeroSizesAndOtherHeaders) {
  auto mrw = TXDRScanFormatMRW::FormatClass().Create();
  MediaCandidate zero_width(MrwFile(0, 2000, 12, false));
  EXPECT_EQ(mrw->FindEnd(zero_width.search, MediaCandidate::P), -1);
  auto other = MrwFile(10, 10, 12);
  // One changed byte at the start is enough for both FindEnd and CheckHeader to refuse the file.
  other[0] = 'X';
  MediaCandidate foreign(other);
  EXPECT_EQ(mrw->FindEnd(foreign.search, MediaCandidate::P), -1);
  EXPECT_FALSE(mrw->CheckHeader(foreign.search, MediaCandidate::P));
}

TEST(AviFormat, EndsWithItsFirstRiffChunk) {
  auto avi = TXDRScanFormatAVI::FormatClass().Create();
  // The RIFF size of 1000 leaves out the 8 bytes before it ends, so the file has 1008 bytes and
  // its last one is at P + 1007.
  MediaCandidate ok(AviFile(1000, 1008));
  EXPECT_EQ(avi->FindEnd(ok.search, MediaCandidate::P), MediaCandidate::P + 1007);
  // A stored size of 0 is refused, although 1008 bytes are there.
  MediaCandidate empty(AviFile(0, 1008));
  EXPECT_EQ(avi->FindEnd(empty.search, MediaCandidate::P), -1);
  auto wave = AviFile(1000, 1008);
  // Bytes 8 to 11 name the kind of RIFF file; with another name there, a sound RIFF header is
  // still not an AVI.
  std::copy_n("WAVE", 4, wave.begin() + 8);
  MediaCandidate other(wave);
  EXPECT_EQ(avi->FindEnd(other.search, MediaCandidate::P), -1);
}

TEST(MovFormat, WalksKnownBoxesAndNamesMp4ByItsBrand) {
  struct Case {
    std::vector<uint8_t> ftyp;
    uint8_t want_id;
  };
  const Case cases[] = {
      {FtypBox("qt  ", {"qt  ", "    "}), 15},
      {FtypBox("mp42", {"isom", "avc1"}), 16},
      {FtypBox("isom", {"iso2", "mp41"}), 16},
      {FtypBox("MP42", {"MP41", "ISOM"}), 15},  // the brand is compared in lower case only
  };
  for (const auto& c : cases) {
    // With two compatible brands the box has 8 + 4 + 4 + 8 = 24 bytes. The size matters because
    // FindEnd refuses a first "ftyp" box of 20 bytes, as a later test shows.
    ASSERT_TRUE(c.ftyp.size() == 24 || c.ftyp.size() == 28 || c.ftyp.size() == 32);
    const auto file =
        Concat({c.ftyp, BoxOfSize("moov", 1000, 1000), BoxOfSize("mdat", 50000, 50000)});
    MediaCandidate cand(file);
    // Zeros after the last box end the walk.
    auto data = cand.stream.Bytes();
    // The candidate's tail is random and could by chance look like another box. The changed bytes
    // are loaded into the same stream before the search reads from it.
    std::fill(data.begin() + MediaCandidate::P + static_cast<int64_t>(file.size()),
              data.begin() + MediaCandidate::P + static_cast<int64_t>(file.size()) + 16, 0);
    LoadStream(cand.stream, data);
    auto mov = TXDRScanFormatMOV::FormatClass().Create();
    EXPECT_EQ(mov->FindEnd(cand.search, MediaCandidate::P),
              MediaCandidate::P + static_cast<int64_t>(file.size()) - 1);
    EXPECT_EQ(mov->FormatID, c.want_id);
    EXPECT_EQ(mov->DetectedExtension(), c.want_id == 16 ? ".mp4" : ".mov");
  }
}

TEST(MovFormat, TheFileEndsAfterItsLastBoxAt51023) {
  // The boxes take 24 + 1000 + 50000 = 51024 bytes, and the zeros after them are not counted.
  const auto file = Concat({FtypBox("qt  ", {"qt  ", "    "}), BoxOfSize("moov", 1000, 1000),
                            BoxOfSize("mdat", 50000, 50000), std::vector<uint8_t>(64, 0)});
  MediaCandidate cand(file);
  auto mov = TXDRScanFormatMOV::FormatClass().Create();
  EXPECT_EQ(mov->FindEnd(cand.search, MediaCandidate::P), MediaCandidate::P + 51023);
}

TEST(MovFormat, ABoxThatCannotBeEndsTheWalk) {
  struct Case {
    std::vector<uint8_t> after_ftyp;
    int64_t want_length;  // of the file found
  };
  // A 32-bit size of 1 means that a 64-bit size follows the type. This one is -4096 when signed;
  // added to the box's start at 4096 + 24 = 4120 it leads back to 24, a valid offset, so testing
  // the resulting position for being negative would not catch it.
  std::vector<uint8_t> large_negative = {0,    0,    0,    1,    'm',  'd',  'a',  't',
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0};
  std::vector<uint8_t> large_small = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 12};
  std::vector<uint8_t> large_ftyp = {0,    0,    0,    1,    'f',  't',  'y',  'p',
                                     0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Its last byte at the largest offset: 2^63 - 1 - (where the box starts) + 1.
  const uint64_t to_the_end = 0x8000000000000000ull - static_cast<uint64_t>(MediaCandidate::P + 24);
  std::vector<uint8_t> large_ftyp_to_the_end = {0, 0, 0, 1, 'f', 't', 'y', 'p'};
  // Box sizes are stored with the high byte first.
  for (int shift = 56; shift >= 0; shift -= 8)
    large_ftyp_to_the_end.push_back(uint8_t(to_the_end >> shift));
  // A sound 64-bit size for comparison: the walk accepts it and the file grows to 24 + 40 = 64
  // bytes.
  std::vector<uint8_t> large_ok = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 40};
  large_ok.resize(40);
  const Case cases[] = {
      {BoxOfSize("free", 4, 16), 24},  // smaller than its header
      {large_negative, 24},            // negative as a 64-bit number
      {large_small, 24},               // 64-bit size under its 16-byte header
      {large_ftyp, 24},                // largest 64-bit size, past any offset
      {large_ftyp_to_the_end, 24},     // ends exactly at the largest offset
      {Concat({large_ok, std::vector<uint8_t>(8, 0)}), 64},
      {BoxOfSize("abcd", 100, 100), 24},  // unknown type
  };
  for (const auto& c : cases) {
    MediaCandidate cand(Concat({FtypBox("qt  ", {"qt  ", "    "}), c.after_ftyp}));
    auto mov = TXDRScanFormatMOV::FormatClass().Create();
    // A bad box does not reject the file. The end stays at the last good box, so a length of 24
    // means that just the "ftyp" box was kept.
    EXPECT_EQ(mov->FindEnd(cand.search, MediaCandidate::P), MediaCandidate::P + c.want_length - 1);
  }
}

TEST(MovFormat, RequiresOneOfItsSignatures) {
  MediaCandidate cand(
      Concat({Box("ftyp", std::vector<uint8_t>(12, 'a')), BoxOfSize("mdat", 64, 64)}));
  auto mov = TXDRScanFormatMOV::FormatClass().Create();
  EXPECT_EQ(mov->FindEnd(cand.search, MediaCandidate::P), -1);  // a 20-byte ftyp
  MediaCandidate skip(
      Concat({BoxOfSize("skip", 280, 280), BoxOfSize("mdat", 64, 64), std::vector<uint8_t>(8, 0)}));
  // A file may also begin with a "skip" box of this size: 280 + 64 = 344 bytes. It has no brand to
  // name it MP4, so the format number is 15.
  EXPECT_EQ(mov->FindEnd(skip.search, MediaCandidate::P), MediaCandidate::P + 344 - 1);
  EXPECT_EQ(mov->FormatID, 15);
}

TEST(MovFormat, AStoppedWorkerEndsTheWalk) {
  MediaCandidate cand(Concat({FtypBox("qt  ", {"qt  ", "    "}), BoxOfSize("mdat", 64, 64)}));
  // A stop gives -1, not the end of the boxes walked so far, so an unfinished walk is not taken
  // for a shorter file.
  cand.search.SetTerminatedTest([] { return true; });
  auto mov = TXDRScanFormatMOV::FormatClass().Create();
  EXPECT_EQ(mov->FindEnd(cand.search, MediaCandidate::P), -1);
}

TEST(MovFormat, AHeaderCheckAlsoTakesAFirstBoxOfAnotherSize) {
  // A 20-byte "ftyp" box: no carving signature, but a sound first box.
  auto ftyp20 = Box("ftyp", {'q', 't', ' ', ' ', 0, 0, 2, 0, 'q', 't', ' ', ' '});
  auto clip = Concat({ftyp20, BoxOfSize("mdat", 4000, 4000)});
  MediaCandidate cand(clip);
  auto mov = TXDRScanFormatMOV::FormatClass().Create();
  EXPECT_EQ(mov->FindEnd(cand.search, MediaCandidate::P), -1);
  EXPECT_TRUE(mov->CheckHeader(cand.search, MediaCandidate::P));
  auto other = clip;
  // Changes the last letter of the box type, which is in bytes 4 to 7; the size before it stays
  // sound, so the type alone causes the refusal.
  std::copy_n("ftyx", 4, other.begin() + 4);
  MediaCandidate foreign(other);
  EXPECT_FALSE(mov->CheckHeader(foreign.search, MediaCandidate::P));
  MediaCandidate random(RandomBytes(64, 4));
  EXPECT_FALSE(mov->CheckHeader(random.search, MediaCandidate::P));
}
