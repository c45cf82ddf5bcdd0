// A stream that refuses to grow beyond a cap, forwarding everything else to
// its target. Untrusted compressed data (a container's resources, a settings
// file) is inflated through one, so that a small zlib bomb ends in a write
// error instead of exhausting memory.
#pragma once

#include <cstdint>

#include "core/streams.h"

class TXCappedStream : public TXStreamWrapper {
  PLAT_CLASS(TXCappedStream, TXStreamWrapper)

 public:
  TXCappedStream() = default;
  // The target is not owned.
  TXCappedStream(plat::TStream* target, int64_t cap) : TXStreamWrapper(target, 0), cap_(cap) {}

  int64_t Cap() const { return cap_; }
  // Raises EWriteError when the target would pass `cap` bytes.
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t new_size) override;

 private:
  int64_t cap_ = 0;
};
