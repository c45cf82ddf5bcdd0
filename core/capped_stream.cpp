/*
 * Checks each non-empty write and each resize against a byte limit before forwarding it to the
 * wrapped stream.
 */
#include "core/capped_stream.h"

#include "platform/exceptions.h"

int64_t TXCappedStream::Write(const void* buffer, int64_t count) {
  if (count > 0) {
    const int64_t pos = Position();
    // Subtracting avoids overflowing pos + count: with cap 100 and pos 90, a count of 10 passes
    // and 11 raises.
    if (pos > cap_ || count > cap_ - pos) throw plat::EWriteError("Stream write error");
  }
  return TXStreamWrapper::Write(buffer, count);
}

void TXCappedStream::SetSize(int64_t new_size) {
  if (new_size > cap_) throw plat::EWriteError("Stream write error");
  TXStreamWrapper::SetSize(new_size);
}
