/*
 * Checks the CRC functions against fixed values and against zlib called directly, then checks the
 * error code that each kind of failure leaves behind. Memory streams supply the good and the
 * too-short input, and a stream whose reads throw supplies the unreadable one.
 */
#include "core/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "core/error_registry.h"

namespace {

using namespace XCore::Qi::CRC;

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The reference value, taken in a single call so that it does not depend on how the stream code
// splits its reads.
uint32_t ZlibCrc(const uint8_t* p, size_t n) {
  return static_cast<uint32_t>(::crc32(0, p, static_cast<uInt>(n)));
}

TEST(Crc32, KnownValuesAndZlibAgree) {
  uint32_t crc = 1;
  CRC32Buffer(crc, "abc", 3);
  EXPECT_EQ(crc, 0x352441C2u);
  CRC32Buffer(crc, "", 0);
  EXPECT_EQ(crc, 0u);
  for (size_t n : {1u, 7u, 64u, 1000u, 65536u, 300001u}) {
    const auto data = RandomBytes(n, static_cast<unsigned>(n));
    CRC32Buffer(crc, data.data(), static_cast<int64_t>(n));
    EXPECT_EQ(crc, ZlibCrc(data.data(), n)) << n;
  }
}

TEST(Crc32, StreamRangesEqualTheBufferCrcOfTheSameBytes) {
  const auto data = RandomBytes(200000);
  plat::TMemoryStream s;
  s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  struct Case {
    int64_t start, count;
  };
  // Ranges chosen around the 65536-byte step: 131072 is exactly two steps, 200000 is three steps
  // and a rest of 3392, and {199999, 1} is the last byte. {500, 0} is empty and must give CRC 0.
  const Case cases[] = {{10, 10}, {65530, 20}, {1, 131072}, {0, 200000}, {199999, 1}, {500, 0}};
  for (const auto& c : cases) {
    // Plants an error first, so that the code 0 expected below proves that success clears the
    // entry.
    XCore::Errors::SetResult(false, 44);
    uint32_t crc = 0;
    EXPECT_TRUE(CRC32Stream(crc, s, 0, c.count, c.start));
    EXPECT_EQ(crc, ZlibCrc(data.data() + c.start, static_cast<size_t>(c.count))) << c.start;
    EXPECT_EQ(XCore::Errors::GetErrorCode(), 0);
  }
  uint32_t crc = 0;
  EXPECT_TRUE(CRC32WholeStream(crc, s));
  EXPECT_EQ(crc, ZlibCrc(data.data(), data.size()));
  EXPECT_TRUE(CheckCRC32Stream(crc, s));
}

TEST(Crc32, ARangePastTheEndIsRefusedWith39) {
  plat::TMemoryStream s;
  s.SetSize(100);
  // Starts at a nonzero value to show that the refusal resets it; 95 + 10 = 105 exceeds the 100
  // bytes.
  uint32_t crc = 7;
  EXPECT_FALSE(CRC32Stream(crc, s, 0, 10, 95));
  EXPECT_EQ(crc, 0u);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errEndOfStream);
  EXPECT_THROW(CRC32Stream(crc, s, eaRaise, 1, 100), EXError);
}

// Claims a size but fails every read.
class BrokenStream : public plat::TMemoryStream {
 public:
  // Size() is inherited and still works, so the range check passes and the failure comes from the
  // read itself.
  int64_t Read(void*, int64_t) override { throw plat::EReadError("Stream read error"); }
};

TEST(Crc32, AnUnreadableStreamGives40AndAMismatch41) {
  BrokenStream s;
  s.SetSize(10);
  uint32_t crc = 1;
  EXPECT_FALSE(CRC32WholeStream(crc, s));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errChecksumNotComputed);
  // The expected value 0 equals the CRC that a failed read leaves, so false here shows that the
  // failure decides before any comparison.
  EXPECT_FALSE(CheckCRC32Stream(0, s));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errChecksumNotComputed);
  try {
    CRC32WholeStream(crc, s, eaRaise);
    ADD_FAILURE();
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), errChecksumNotComputed);
  }

  // One more than the true CRC of "abc", which ends in C2.
  EXPECT_FALSE(CheckCRC32Buffer(0x352441C3u, "abc", 3));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errChecksumMismatch);
  EXPECT_TRUE(CheckCRC32Buffer(0x352441C2u, "abc", 3));
  plat::TMemoryStream m;
  m.WriteBuffer("abc", 3);
  EXPECT_FALSE(CheckCRC32Stream(1, m));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errChecksumMismatch);
}

}  // namespace
