/*
 * Runs the search class over small streams held in memory and checks its answers: the first
 * occurrence of one pattern, the aligned probe for several signatures, and single byte reads and
 * comparisons. Tests on the fixture load a stream and have the search drop what it holds. The
 * others build their own stream, either to count bytes read, to make a range unreadable or to
 * attach a worker. The aligned probe is also compared with a plain byte-by-byte model on random
 * data. Error code and raise mask are set by static calls, so the tests that touch them reset them
 * before they end.
 */
#include "recovery/byte_search.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/error_registry.h"
#include "recovery/testing/test_streams.h"

using recovery::byte_pattern;
using recovery::signature_list;
using recovery::testing::Bytes;
using recovery::testing::LoadStream;
using recovery::testing::Put;
using recovery::testing::RandomBytes;

namespace {

// Stands for no limit wherever a search takes an inclusive last position.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// The aligned probe read one byte at a time, as the carving pass defines it;
// the search must answer the same on any data.
int64_t ReferenceFindAligned(const std::vector<uint8_t>& data, const signature_list& sigs,
                             int& index, int64_t step, int64_t base, int64_t end, int64_t start) {
  const int64_t size = static_cast<int64_t>(data.size());
  auto read = [&](int64_t at, uint8_t& b) {
    if (at < 0 || at >= size) return false;
    b = data[static_cast<size_t>(at)];
    return true;
  };
  // Set before the first return, so that every answer of -1 leaves -1 here too.
  index = -1;
  int64_t c = start;
  // The doubled remainder stays within 0 to step - 1 even when start lies before base. With start
  // 1, base 0 and step 512 it is 1, so the first candidate is 1 + 511 = 512; with base 1 it is 0
  // and the candidate is 1 itself.
  const int64_t mod = ((start - base) % step + step) % step;
  if (mod) c += step - mod;
  if (c > end) return -1;
  std::vector<bool> active(sigs.size(), true);
  int64_t j = 0;
  for (;;) {
    uint8_t b;
    // Both checks end the whole search, not just this candidate, since later candidates lie
    // further on still. For a two-byte signature at 1024, an end of 1024 fails at j = 1, while
    // 1025 lets it match.
    if (!read(c + j, b)) return -1;
    if (c + j > end) return -1;
    bool still = false;
    for (size_t s = 0; s < sigs.size(); ++s) {
      if (!active[s] || static_cast<int64_t>(sigs[s].size()) <= j) continue;
      if (sigs[s][static_cast<size_t>(j)] == b) {
        still = true;
        if (j + 1 == static_cast<int64_t>(sigs[s].size())) {
          index = static_cast<int>(s);
          // A shorter signature completes first, but a longer one of lower index may match as well
          // and must win. With ABCD as 0 and AB as 1, the data ABCD complete AB at j = 1, then
          // ABCD is compared whole and 0 is answered. This comparison is bounded by the data, not
          // by end.
          for (size_t t = 0; t < s; ++t) {
            if (!active[t]) continue;
            bool same = true;
            for (size_t k = 0; k < sigs[t].size() && same; ++k) {
              uint8_t x;
              same = read(c + static_cast<int64_t>(k), x) && x == sigs[t][k];
            }
            if (same) {
              index = static_cast<int>(t);
              break;
            }
          }
          return c;
        }
      } else {
        active[s] = false;
      }
    }
    if (still) {
      ++j;
    } else {
      // No signature took this byte, so the next candidate starts with all of them active again.
      c += step;
      j = 0;
      active.assign(sigs.size(), true);
    }
  }
}

// The stream is declared before the search because the search takes its address. Load invalidates
// after each change: the search can answer from bytes it read earlier and would otherwise miss the
// new content.
struct SearchFixture : ::testing::Test {
  plat::TMemoryStream stream;
  TXSearch search{&stream};
  void Load(const std::vector<uint8_t>& bytes) {
    LoadStream(stream, bytes);
    search.Invalidate();
  }
};

}  // namespace

TEST_F(SearchFixture, FindBytesFindsTheFirstOccurrenceWithinLimit) {
  struct Case {
    const char* data;
    const char* pattern;
    int64_t limit, start, want;
  };
  // The limit names the last byte a match may use: <xml> occupies 2 to 6, so 6 admits it and 5
  // does not.
  const Case cases[] = {
      {"aaab", "aab", kMax, 0, 1},          // restart one byte after the attempt began
      {"xx<xml>yy", "<xml>", 6, 0, 2},      // the last byte exactly at Limit
      {"xx<xml>yy", "<xml>", 5, 0, -1},     // one byte past Limit
      {"xx<xml>yy", "<xml>", kMax, 3, -1},  // after Start
      {"abcabc", "abc", kMax, 1, 3},
      {"abc", "abc", 1, 2, -1},      // Start > Limit
      {"abc", "abcd", kMax, 0, -1},  // runs past the end of the stream
      {"", "a", kMax, 0, -1},
  };
  for (const auto& c : cases) {
    Load(Bytes(c.data));
    EXPECT_EQ(search.FindBytes(Bytes(c.pattern), c.limit, c.start), c.want)
        << c.data << " / " << c.pattern;
  }
}

TEST_F(SearchFixture, FindBytesFindsPatternsAcrossWindowBoundaries) {
  auto data = std::vector<uint8_t>(3 * 1024 * 1024 + 100, 0xAA);
  const byte_pattern end_marker{0xFF, 0xD9};
  // Partial matches before, and the real one straddling a 64 KiB piece.
  for (size_t at : {size_t{65535}, size_t{1048575}, size_t{2 * 1048576 - 1}}) {
    // The lone FF sits on the last byte of a 64 KiB piece (65535 is 65536 - 1), so the search has
    // to carry a partial match into the next piece and then drop it.
    Put(data, at, {0xFF});
    Put(data, at + 200000, {0xFF, 0xD9});
    Load(data);
    EXPECT_EQ(search.FindPattern(end_marker, 0), static_cast<int64_t>(at + 200000));
    EXPECT_EQ(search.FindPattern(end_marker, static_cast<int64_t>(at + 200001)), -1);
    // The marker is wiped, or the next round would find this earlier one first. The lone FF stays
    // as one more partial match.
    Put(data, at + 200000, {0xAA, 0xAA});
  }
}

// A search that sees the stream a stretch at a time reads nothing past its
// limit and goes on where it stopped, a marker across the limit included.
TEST(Search, APatternSearchWithinALimitGoesOnWhereItStopped) {
  auto data = std::vector<uint8_t>(1 << 20, 0x11);
  Put(data, 399999, {0xFF, 0xD9});
  recovery::testing::TFaultyStream stream(data);
  TXSearch search(&stream);
  const byte_pattern marker{0xFF, 0xD9};
  // kBeyondLimit means nothing was found up to the limit but the stream goes on; -1 means there is
  // none up to its end. Positions 0 to 199999 are 200000 bytes, the most this call may read.
  EXPECT_EQ(search.FindPatternWithin(marker, 1000, 199999), TXSearch::kBeyondLimit);
  EXPECT_LE(stream.BytesRead(), 200000);
  const int64_t first = stream.BytesRead();
  // A later start inside what was searched reads nothing again.
  EXPECT_EQ(search.FindPatternWithin(marker, 5000, 199999), TXSearch::kBeyondLimit);
  EXPECT_EQ(stream.BytesRead(), first);
  EXPECT_EQ(search.FindPatternWithin(marker, 5000, 399999), TXSearch::kBeyondLimit);  // FF only
  EXPECT_LE(stream.BytesRead(), 400000);
  EXPECT_EQ(search.FindPatternWithin(marker, 6000, 400000), 399999);
  EXPECT_EQ(search.FindPattern(marker, 7000), 399999);
  EXPECT_EQ(search.FindPatternWithin(marker, 400000, 500000), TXSearch::kBeyondLimit);
  EXPECT_EQ(search.FindPatternWithin(marker, 400000, int64_t{1} << 40), -1);  // to the end: none
  // The same limit gave kBeyondLimit two calls earlier. The search to the end in between has shown
  // that no marker starts from 400000 on, so now the answer is -1; the order of these calls
  // matters.
  EXPECT_EQ(search.FindPatternWithin(marker, 450000, 500000), -1);
}

TEST_F(SearchFixture, FindAlignedProbesOnlyAlignedPositions) {
  auto data = std::vector<uint8_t>(4096, 0x11);
  Put(data, 513, {0xFF, 0xD8});
  Load(data);
  // Neither -1 nor a valid index, so the check below proves that a failed search writes it.
  int index = 7;
  // Start 1 rounds up to 512, and the signature at 513 falls between candidates. With base 1 in
  // the next call the candidates are 1, 513 and so on.
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, kMax, 1), -1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 1, kMax, 1), 513);
  EXPECT_EQ(index, 0);
  Put(data, 1024, {0xFF, 0xD8});
  Load(data);
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, kMax, 1), 1024);
  // The signature must lie within End.
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, 1024, 1), -1);
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, 1025, 1), 1024);
}

TEST_F(SearchFixture, FindAlignedAnswersTheLowestMatchingIndex) {
  struct Case {
    signature_list sigs;
    std::vector<uint8_t> at_candidate;
    int want;
  };
  // In the last case A (index 2) completes on the first byte, yet ABC (index 1) matches too and is
  // the answer.
  const Case cases[] = {
      {{{0xFF, 0xD8}, {0xFF, 0xD8, 0xFF}}, {0xFF, 0xD8, 0xFF}, 0},
      {{{'A', 'B', 'C', 'D'}, {'A', 'B'}}, Bytes("ABCD"), 0},
      {{{'A', 'B', 'C', 'D'}, {'A', 'B'}}, Bytes("ABXY"), 1},
      {{{'A', 'B'}, {'A', 'B'}}, Bytes("AB"), 0},
      {{{'Q'}, {'A', 'B', 'C'}, {'A'}}, Bytes("ABC"), 1},
  };
  for (const auto& c : cases) {
    auto data = std::vector<uint8_t>(2048, 0x11);
    Put(data, 1024, c.at_candidate);
    Load(data);
    int index = -1;
    EXPECT_EQ(search.FindAligned(c.sigs, index, 512, 0, kMax, 0), 1024);
    EXPECT_EQ(index, c.want);
  }
}

TEST_F(SearchFixture, FindAlignedAgreesWithTheByteProbeOnRandomData) {
  // The fixed seed gives the same rounds on each run, so a round number in a failure can be
  // reproduced.
  std::mt19937 gen(42);
  for (int round = 0; round < 300; ++round) {
    // Of the 300 rounds, 6 may reach 2.5 million bytes and 24 others 300000; the rest stay within
    // 5000, which keeps the slow byte probe affordable.
    const size_t size = 1 + gen() % (round % 50 == 0 ? 2500000 : round % 10 == 0 ? 300000 : 5000);
    // A small alphabet makes partial and overlapping matches common.
    std::vector<uint8_t> data(size);
    for (auto& b : data) b = static_cast<uint8_t>(gen() % 4);
    signature_list sigs(1 + gen() % 5);
    for (auto& s : sigs) {
      s.resize(1 + gen() % 6);
      for (auto& b : s) b = static_cast<uint8_t>(gen() % 4);
    }
    const int64_t step = 1 + gen() % 700;
    const int64_t base = gen() % 50;
    const int64_t start = base + gen() % 100;
    // A bounded end may fall before the start or up to 19 bytes past the last position of the
    // data, so both ways of running out are met.
    const int64_t end = gen() % 3 == 0 ? kMax : static_cast<int64_t>(gen() % (size + 20));
    Load(data);
    int64_t from = start;
    for (int hits = 0; hits < 50; ++hits) {
      // -2 is an answer neither side gives, so an index left unwritten shows up as a difference.
      int want_index = -2, got_index = -2;
      const int64_t want = ReferenceFindAligned(data, sigs, want_index, step, base, end, from);
      const int64_t got = search.FindAligned(sigs, got_index, step, base, end, from);
      ASSERT_EQ(got, want) << "round " << round;
      ASSERT_EQ(got_index, want_index) << "round " << round;
      if (got < 0) break;
      // Going on one past the hit makes the next call round up to the following aligned position,
      // so one round checks up to 50 hits.
      from = got + 1;
    }
  }
}

TEST_F(SearchFixture, SingleByteReadsAndComparisons) {
  Load(Bytes("hello"));
  uint8_t b = 0;
  EXPECT_TRUE(search.ReadByte(b, 4));
  EXPECT_EQ(b, 'o');
  EXPECT_FALSE(search.ReadByte(b, 5));
  EXPECT_FALSE(search.ReadByte(b, -1));
  // The second argument is the index of the last byte compared, the third the position in the
  // stream: 2 and 1 compare three bytes at 1 to 3. An index of -1 compares nothing and holds.
  EXPECT_TRUE(search.SameBytes(Bytes("ell"), 2, 1));
  EXPECT_TRUE(search.SameBytes(Bytes("elX"), 1, 1));  // only High + 1 bytes
  EXPECT_TRUE(search.SameBytes(Bytes("zzz"), -1, 1));
  EXPECT_FALSE(search.SameBytes(Bytes("lo!"), 2, 3));  // runs past the end
  // The count comes before the position: two bytes from 2 are both l, while three from 2 reach the
  // o. A count of 0 holds even at 99, past the end.
  EXPECT_TRUE(search.AllBytesEqual('l', 2, 2));
  EXPECT_TRUE(search.AllBytesEqual('x', 0, 99));
  EXPECT_FALSE(search.AllBytesEqual('l', 3, 2));
}

TEST_F(SearchFixture, AStoppedWorkerEndsEverySearch) {
  auto data = std::vector<uint8_t>(4096, 0);
  Put(data, 1024, {0xFF, 0xD8});
  Load(data);
  bool stopped = false;
  search.SetTerminatedTest([&] { return stopped; });
  int index;
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, kMax, 0), 1024);
  // The same probe has just answered 1024, so the -1 below comes from the stop alone, even for
  // bytes already read.
  stopped = true;
  uint8_t b;
  EXPECT_FALSE(search.ReadByte(b, 0));
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, kMax, 0), -1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(search.FindPattern(byte_pattern{0xFF, 0xD8}, 0), -1);
  EXPECT_EQ(search.FindBytes(byte_pattern{0xFF, 0xD8}, 4000, 0), -1);
}

TEST(Search, UnreadableBytesReadAsZerosAndLeaveTheirCode) {
  XCore::Errors::ClearError();
  auto data = std::vector<uint8_t>(512 * 1024, 0x77);
  Put(data, 200000, {0xFF, 0xD8});  // lost in the unreadable piece
  Put(data, 300000, {0xFF, 0xD9});
  recovery::testing::TFaultyStream stream(data);
  // The range is exactly the fourth 64 KiB piece, 196608 to 262143. It hides the signature at
  // 200000 but not the marker at 300000, which the search must still reach.
  stream.AddBadRange(196608, 196608 + 65535);
  TXSearch search(&stream);
  uint8_t b = 1;
  EXPECT_TRUE(search.ReadByte(b, 200000));
  EXPECT_EQ(b, 0);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
  EXPECT_TRUE(search.ReadByte(b, 196607));  // the piece before is intact
  EXPECT_EQ(b, 0x77);
  int index;
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 1, 0, kMax, 0), -1);
  EXPECT_EQ(search.FindPattern(byte_pattern{0xFF, 0xD9}, 0), 300000);
  XCore::Errors::ClearError();
}

TEST(Search, CodesSelectedByTheRaiseMaskStopTheSearch) {
  XCore::Errors::ClearError();
  // With the bit of errRead in the mask, the failed read throws instead of giving zeros. The mask
  // outlives this test unless it is reset below.
  XCore::Errors::SetRaiseMask(uint64_t{1} << errRead);
  recovery::testing::TFaultyStream stream(std::vector<uint8_t>(1000, 1));
  stream.AddBadRange(0, 999);
  TXSearch search(&stream);
  uint8_t b;
  EXPECT_THROW(search.ReadByte(b, 10), EXError);
  XCore::Errors::SetRaiseMask(uint64_t{0});
  XCore::Errors::ClearError();
}

TEST(Search, ATerminatedWorkerEndsEverySearch) {
  plat::TMemoryStream stream;
  auto data = std::vector<uint8_t>(2048, 0);
  Put(data, 512, {0xFF, 0xD8});
  LoadStream(stream, data);
  plat::IRef<IXWorker> worker(plat::New<TXWorker>(nullptr, core::rcInterlocked));
  TXSearch search(&stream, worker);
  int index;
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, kMax, 0), 512);
  // The worker given at construction stops the search just as a terminated test does, though the
  // stream is still readable.
  worker->Terminate(TXErrorData{});
  uint8_t b;
  EXPECT_FALSE(search.ReadByte(b, 0));
  EXPECT_EQ(search.FindAligned({{0xFF, 0xD8}}, index, 512, 0, kMax, 0), -1);
}
