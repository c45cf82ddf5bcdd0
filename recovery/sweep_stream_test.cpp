#include "recovery/sweep_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/error_registry.h"
#include "core/streams.h"
#include "platform/testing/fake_devices.h"
#include "recovery/byte_search.h"
#include "recovery/testing/test_streams.h"

namespace {

using recovery::testing::TFaultyStream;

constexpr int64_t kChunk = 64 * 1024;

// Everything a search reads through a sweep over a source with unreadable
// bytes, read as the pass reads it (chunks taken in ahead, released behind).
std::vector<uint8_t> ReadThroughSweep(TFaultyStream& source, int64_t step, bool in_place,
                                      int32_t& code) {
  TXSweepStream sweep(source, kChunk, 3);
  TXSearch search(&sweep);
  if (in_place)
    search.SetView(
        [&sweep](int64_t position, int64_t& count) { return sweep.View(position, count); });
  const int64_t size = sweep.Size();
  std::vector<uint8_t> out(static_cast<size_t>(size));
  XCore::Errors::ClearError();
  for (int64_t at = 0; at < size; at += step) {
    const int64_t end = std::min(size, at + step);
    while (sweep.Front() < end && sweep.Advance()) {
    }
    EXPECT_TRUE(search.ReadBytes(out.data() + at, end - at, at));
    search.ForgetWindow();
    sweep.Release(end - 2 * kChunk);
  }
  code = XCore::Errors::GetErrorCode();
  return out;
}

TEST(SweepStream, ServesWhatASearchOfTheSourceReadsWithUnreadableSectorsAsZeros) {
  const std::vector<uint8_t> bytes = recovery::testing::RandomBytes(5 * kChunk + 3000, 5);
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> bad;
    int64_t step;
  };
  const Case cases[] = {
      {{}, 4096},                              // all readable
      {{{70000, 70100}}, 4096},                // one sector
      {{{kChunk - 10, kChunk + 10}}, 100000},  // two sectors across chunks
      {{{3 * kChunk, 3 * kChunk + 700}, {5 * kChunk + 2999, 5 * kChunk + 2999}}, kChunk},
  };
  for (const Case& c : cases) {
    TFaultyStream source(bytes), reference(bytes);
    for (auto [first, last] : c.bad) {
      source.AddBadRange(first, last);
      reference.AddBadRange(first, last);
    }
    TXSearch direct(&reference);
    std::vector<uint8_t> want(bytes.size());
    XCore::Errors::ClearError();
    ASSERT_TRUE(direct.ReadBytes(want.data(), static_cast<int64_t>(want.size()), 0));
    for (bool in_place : {false, true}) {
      int32_t code = 0;
      const std::vector<uint8_t> swept = ReadThroughSweep(source, c.step, in_place, code);
      EXPECT_EQ(swept, want) << c.bad.size() << " bad ranges, in place " << in_place;
      EXPECT_EQ(code, c.bad.empty() ? 0 : errRead);
      if (!c.bad.empty()) {
        EXPECT_EQ(swept[static_cast<size_t>(c.bad[0].first)], 0);
      }
    }
  }
}

TEST(SweepStream, ASearchSeeingTheChunksInPlaceFindsWhatItFindsInTheSource) {
  std::vector<uint8_t> bytes = recovery::testing::RandomBytes(6 * kChunk, 8);
  const recovery::byte_pattern mark = {0xFF, 0xD8, 0xFF, 0xE1, 0x12, 0x34, 0x56, 0x78};
  const recovery::signature_list signatures = {{0xFF, 0xD8, 0xFF}, {0x49, 0x49, 0x2A, 0x00}};
  for (int64_t at : {kChunk - 4, 2 * kChunk + 512, 3 * kChunk - 512, 5 * kChunk + 3})
    recovery::testing::Put(bytes, static_cast<size_t>(at), mark);
  TFaultyStream source(bytes), reference(bytes);
  TXSweepStream sweep(source, kChunk, 3);
  TXSearch seen(&sweep), direct(&reference);
  seen.SetView([&sweep](int64_t position, int64_t& count) { return sweep.View(position, count); });
  int64_t from_seen = 0, from_direct = 0, aligned_seen = 0, aligned_direct = 0;
  for (int64_t end = kChunk; end <= sweep.Size(); end += kChunk) {
    while (sweep.Front() < end && sweep.Advance()) {
    }
    for (;;) {
      const int64_t a = seen.FindBytes(mark, end - 1, from_seen);
      const int64_t b = direct.FindBytes(mark, end - 1, from_direct);
      ASSERT_EQ(a, b);
      if (a < 0) break;
      from_seen = a + 1;
      from_direct = b + 1;
    }
    for (;;) {
      int i = -1, j = -1;
      const int64_t a = seen.FindAligned(signatures, i, 512, 0, end - 1, aligned_seen);
      const int64_t b = direct.FindAligned(signatures, j, 512, 0, end - 1, aligned_direct);
      ASSERT_EQ(a, b);
      ASSERT_EQ(i, j);
      if (a < 0) break;
      aligned_seen = aligned_direct = a + 1;
    }
    seen.ForgetWindow();
    sweep.Release(end - 2 * kChunk);
  }
}

TEST(SweepStream, ReadsBehindAndFarAheadOfThePassGoToTheSource) {
  const std::vector<uint8_t> bytes = recovery::testing::RandomBytes(8 * kChunk, 6);
  TFaultyStream source(bytes);
  TXSweepStream sweep(source, kChunk, 2);
  ASSERT_TRUE(sweep.Advance());
  ASSERT_TRUE(sweep.Advance());
  sweep.Release(kChunk);
  std::vector<uint8_t> got(100);
  for (int64_t at : {int64_t{10}, 7 * kChunk + 5, kChunk + 50}) {
    sweep.Seek(at, plat::TSeekOrigin::soBeginning);
    ASSERT_EQ(sweep.Read(got.data(), 100), 100);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + at)) << at;
  }
  // Ending the stream early joins its reader.
}

// A read a few chunks ahead (a carved file's end looked for) takes in the
// chunks up to it while the stream may hold them, instead of reading the
// source once more.
TEST(SweepStream, AReadAFewChunksAheadTakesTheChunksIn) {
  const std::vector<uint8_t> bytes = recovery::testing::RandomBytes(8 * kChunk, 4);
  TFaultyStream source(bytes);
  TXSweepStream sweep(source, kChunk, 4);
  ASSERT_TRUE(sweep.Advance());
  std::vector<uint8_t> got(100);
  sweep.Seek(3 * kChunk + 7, plat::TSeekOrigin::soBeginning);
  ASSERT_EQ(sweep.Read(got.data(), 100), 100);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 3 * kChunk + 7));
  EXPECT_EQ(sweep.Front(), 4 * kChunk);
  int64_t count = 0;
  EXPECT_NE(sweep.View(2 * kChunk, count), nullptr);
}

TEST(SweepStream, ABadRangeRaisesWithTheDevicesFailureWhenMet) {
  const std::vector<uint8_t> bytes = recovery::testing::RandomBytes(2 * kChunk, 7);
  TFaultyStream source(bytes);
  source.AddBadRange(1000, 1000);
  TXSweepStream sweep(source, kChunk, 2);
  ASSERT_TRUE(sweep.Advance());
  std::vector<uint8_t> got(512);
  XCore::Errors::ClearError();
  sweep.Seek(512, plat::TSeekOrigin::soBeginning);
  try {
    sweep.Read(got.data(), 512);
    ADD_FAILURE() << "no raise";
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), errRead);
  }
  // The sectors beside it read.
  sweep.Seek(1024, plat::TSeekOrigin::soBeginning);
  ASSERT_EQ(sweep.Read(got.data(), 512), 512);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 1024));
  ASSERT_TRUE(sweep.Advance());
  EXPECT_FALSE(sweep.Advance());  // the end
}

// Several readers filling chunks at once hand them on in order, bad sectors
// as zeros that raise when met, and stop at a device that has gone.
TEST(SweepStream, ConcurrentReadersServeTheChunksInOrder) {
  const std::vector<uint8_t> bytes = recovery::testing::RandomBytes(24 * kChunk + 1536, 9);
  struct Case {
    const char* name;
    int64_t bad;  // a failing sector, -1 none
    int err;
    int64_t expect_end;  // where the chunks taken in end
  };
  const Case cases[] = {
      {"all readable", -1, 0, 24 * kChunk + 1536},
      {"a bad sector", 9 * kChunk + 512, 5 /*EIO*/, 24 * kChunk + 1536},
      {"the device gone", 13 * kChunk + 512, 19 /*ENODEV*/, 14 * kChunk},
  };
  for (const Case& c : cases) {
    plat::test::TFakeDeviceLayer layer;
    plat::TScopedDeviceLayer scope(layer);
    layer.AddDevice("/img/sweep.bin", bytes);
    if (c.bad >= 0) layer.FailReads("/img/sweep.bin", c.bad, 1, c.err);
    plat::Owned<TXBufFileStream> source(
        TXBufFileStream::CreateFromFile("/img/sweep.bin", plat::fmOpenRead, 0, 4096));
    ASSERT_TRUE(source->ConcurrentDirect());
    TXSweepStream sweep(*source, kChunk, 3, 4, 3);
    int64_t front = 0;
    while (sweep.Advance()) {
      int64_t count = 0;
      const uint8_t* seen = nullptr;
      const int64_t end = sweep.Front();
      // The chunk where the device went reads as zeros from the failure on.
      const bool gone_here = c.err == 19 && c.bad < end;
      for (int64_t at = front; at < end && !gone_here; at += count > 0 ? count : 512) {
        seen = sweep.View(at, count);
        if (c.bad >= 0 && at <= c.bad && c.bad < at + 512) {
          EXPECT_EQ(seen, nullptr) << c.name;
          count = 512;
          continue;
        }
        ASSERT_NE(seen, nullptr) << c.name << " at " << at;
        ASSERT_TRUE(std::equal(seen, seen + count, bytes.begin() + at)) << c.name << " at " << at;
      }
      front = end;
      sweep.Release(front - kChunk);
    }
    EXPECT_EQ(front, c.expect_end) << c.name;
  }
}

// A source that notes the furthest byte read from it.
class TFrontStream : public plat::TMemoryStream {
 public:
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = plat::TMemoryStream::Read(buffer, count);
    const int64_t end = Position();
    int64_t seen = Furthest.load();
    while (end > seen && !Furthest.compare_exchange_weak(seen, end)) {
    }
    return n;
  }
  std::atomic<int64_t> Furthest{0};
};

// Where the reader has stopped once it has had time to run on.
int64_t SettledFront(TFrontStream& source, int64_t at_least) {
  for (int i = 0; i < 500 && source.Furthest.load() < at_least; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return source.Furthest.load();
}

// Chunks the passes could hold are no licence to read that far ahead: the
// reader stays the asked number of chunks before the pass, and one more of
// its own.
TEST(SweepStream, ReadsNoFurtherAheadOfThePassThanAsked) {
  TFrontStream source;
  recovery::testing::LoadStream(source, recovery::testing::RandomBytes(40 * kChunk, 3));
  TXSweepStream sweep(source, kChunk, 12, 3);
  ASSERT_TRUE(sweep.Advance());
  EXPECT_EQ(SettledFront(source, 5 * kChunk), 5 * kChunk);
  ASSERT_TRUE(sweep.Advance());
  ASSERT_TRUE(sweep.Advance());
  EXPECT_EQ(SettledFront(source, 7 * kChunk), 7 * kChunk);
  // Released chunks are used again to the end.
  while (sweep.Advance()) sweep.Release(sweep.Front() - kChunk);
  EXPECT_EQ(sweep.Front(), 40 * kChunk);
}

}  // namespace
