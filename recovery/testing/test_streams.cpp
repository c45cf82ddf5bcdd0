/*
 * Supplies test bytes and a memory stream that fails in chosen places. TFaultyStream counts a Read
 * before checking it against the bad ranges, so failed reads are counted too, while its byte total
 * grows by what was really read.
 */
#include "recovery/testing/test_streams.h"

#include <algorithm>
#include <cstring>

#include "core/error_registry.h"
#include "platform/exceptions.h"

namespace recovery::testing {

TFaultyStream::TFaultyStream(const std::vector<uint8_t>& bytes) { LoadStream(*this, bytes); }

int64_t TFaultyStream::Read(void* buffer, int64_t count) {
  ++reads_;
  const int64_t pos = Position();
  for (const auto& [first, last] : bad_) {
    // Both ends of a range are bad. With 100 to 199, reading 50 bytes at 50 passes and at 51 fails
    // whole, with nothing delivered.
    if (pos <= last && pos + count > first) {
      XCore::Errors::ReplaceError(errRead);
      throw EXError(errRead);
    }
  }
  const int64_t n = plat::TMemoryStream::Read(buffer, count);
  bytes_ += n;
  return n;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on every
  // platform.
  std::mt19937 gen(seed);
  std::vector<uint8_t> out(count);
  for (auto& b : out) b = static_cast<uint8_t>(gen());
  return out;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

void Put(std::vector<uint8_t>& target, size_t at, const std::vector<uint8_t>& bytes) {
  if (target.size() < at + bytes.size()) target.resize(at + bytes.size());
  std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(at));
}

void LoadStream(plat::TMemoryStream& stream, const std::vector<uint8_t>& bytes) {
  // The size comes first because the bytes are copied straight into the stream's memory.
  stream.SetSize(static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(stream.Memory(), bytes.data(), bytes.size());
  stream.SetPosition(0);
}

}  // namespace recovery::testing
