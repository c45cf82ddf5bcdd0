#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A memory stream reads only where it holds bytes: a position before its start
// (a seek back too far) or behind its end gives nothing.
TEST(MemoryStream, ReadsNothingOutsideItsBytes) {
  struct Case {
    int64_t position;
    int64_t want;
  };
  const Case cases[] = {{0, 16}, {90, 10}, {100, 0}, {150, 0}, {-1, 0}, {-100, 0}, {INT64_MIN, 0}};
  plat::TMemoryStream s;
  const std::vector<uint8_t> bytes(100, 0x5A);
  s.WriteBuffer(bytes.data(), 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    s.SetPosition(c.position);
    uint8_t buf[16] = {};
    EXPECT_EQ(s.Read(buf, sizeof buf), c.want);
  }
}

// Writes overwrite in place, extend past the end, and leave zeros in a gap
// that a seek beyond the end opened.
TEST(MemoryStream, WritesOverwriteExtendAndFillGapsWithZeros) {
  struct Case {
    int64_t position;
    const char* bytes;
    std::string want;
  };
  const Case cases[] = {
      {0, "xy", "xyCDEF"},
      {4, "xyz", "ABCDxyz"},
      {6, "xy", "ABCDEFxy"},
      {8, "xy", std::string("ABCDEF\0\0xy", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    plat::TMemoryStream s;
    s.Reserve(c.position % 3 ? 64 : 0);
    s.WriteBuffer("ABCDEF", 6);
    s.SetPosition(c.position);
    s.WriteBuffer(c.bytes, static_cast<int64_t>(std::strlen(c.bytes)));
    EXPECT_EQ(s.Position(), c.position + static_cast<int64_t>(std::strlen(c.bytes)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), s.Size()), c.want);
  }
}

}  // namespace
