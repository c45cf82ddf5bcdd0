#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
