#include "core/capped_stream.h"

#include "platform/exceptions.h"

int64_t TXCappedMemoryStream::Write(const void* buffer, int64_t count) {
  if (count > 0 && (Position() > cap_ || count > cap_ - Position()))
    throw plat::EWriteError("Stream write error");
  return plat::TMemoryStream::Write(buffer, count);
}

void TXCappedMemoryStream::SetSize(int64_t new_size) {
  if (new_size > cap_) throw plat::EWriteError("Stream write error");
  plat::TMemoryStream::SetSize(new_size);
}
