// A memory stream that refuses to grow beyond a cap. Untrusted compressed
// data (a container's resources, a settings file) is inflated into one, so
// that a small zlib bomb ends in a write error instead of exhausting memory.
#pragma once

#include <cstdint>

#include "platform/stream.h"

class TXCappedMemoryStream : public plat::TMemoryStream {
  PLAT_CLASS(TXCappedMemoryStream, plat::TMemoryStream)

 public:
  TXCappedMemoryStream() = default;
  explicit TXCappedMemoryStream(int64_t cap) : cap_(cap) {}

  int64_t Cap() const { return cap_; }
  void SetCap(int64_t cap) { cap_ = cap; }
  // Raises EWriteError when the data would pass the cap.
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t new_size) override;

 private:
  int64_t cap_ = INT64_MAX;
};
