// Streams for the recovery tests: memory with unreadable ranges, and helpers
// that place bytes inside random filler.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/stream.h"

namespace recovery::testing {

// A memory stream whose reads raise (as a failing device read does) when they
// touch a byte in one of the bad ranges [first, last].
class TFaultyStream : public plat::TMemoryStream {
 public:
  explicit TFaultyStream(const std::vector<uint8_t>& bytes);
  void AddBadRange(int64_t first, int64_t last) { bad_.emplace_back(first, last); }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t ReadCalls() const { return reads_; }
  int64_t BytesRead() const { return bytes_; }

 private:
  std::vector<std::pair<int64_t, int64_t>> bad_;
  int64_t reads_ = 0;
  int64_t bytes_ = 0;
};

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed);
std::vector<uint8_t> Bytes(std::string_view text);
void Put(std::vector<uint8_t>& target, size_t at, const std::vector<uint8_t>& bytes);
void LoadStream(plat::TMemoryStream& stream, const std::vector<uint8_t>& bytes);

}  // namespace recovery::testing
