/*
 * Computes zlib CRC-32 values over memory and over stream ranges, and reports the outcome through
 * the shared error entry. Buffers go to zlib in one call, while streams are read piece by piece
 * with the running value carried from one piece to the next. The whole-stream form only measures
 * the stream and passes the range on. The two checks build on these and replace the entry when the
 * values differ.
 */
#include "core/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "core/error_registry.h"

namespace core {

uint32_t crc32_update(uint32_t crc, const void* data, size_t count) {
  return static_cast<uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(data), count));
}

}  // namespace core

namespace XCore::Qi::CRC {

namespace {
constexpr int64_t kStep = 65536;
}

bool CRC32Buffer(uint32_t& crc, const void* buffer, int64_t count, uint8_t raise) {
  crc = count > 0 ? core::crc32_update(0, buffer, static_cast<size_t>(count)) : 0;
  XCore::Errors::SetResult(true, errNone, 0, {}, raise);
  return true;
}

bool CRC32Stream(uint32_t& crc, plat::TStream& stream, uint8_t raise, int64_t count,
                 int64_t start) {
  int32_t code = errChecksumNotComputed;
  bool ok = false;
  crc = 0;
  try {
    if (start < 0 || count < 0 || start + count > stream.Size()) {
      // A CRC of fewer bytes than asked would pass for the range's.
      code = errEndOfStream;
    } else {
      stream.SetPosition(start);
      // Sized to the smaller of the range and one step: 10 bytes take a 10-byte buffer. A count of
      // 0 skips the loop and succeeds with CRC 0.
      std::vector<uint8_t> buf(static_cast<size_t>(std::min(count, kStep)));
      uint32_t c = 0;
      int64_t left = count;
      while (left > 0) {
        const int64_t n = stream.Read(buf.data(), std::min(left, kStep));
        // Without this stop, a stream that gives nothing would loop forever; `left` stays above 0
        // and selects errEndOfStream.
        if (n <= 0) break;
        c = core::crc32_update(c, buf.data(), static_cast<size_t>(n));
        left -= n;
      }
      if (left == 0) {
        // Stored only once the range is complete, so a partial CRC never reaches the caller.
        crc = c;
        ok = true;
      } else {
        code = errEndOfStream;
      }
    }
  } catch (const plat::Exception&) {
    code = errChecksumNotComputed;
  }
  XCore::Errors::SetResult(ok, code, 0, {}, raise);
  return ok;
}

bool CRC32WholeStream(uint32_t& crc, plat::TStream& stream, uint8_t raise) {
  int64_t size = 0;
  try {
    size = stream.Size();
  } catch (const plat::Exception&) {
    crc = 0;
    XCore::Errors::SetResult(false, errChecksumNotComputed, 0, {}, raise);
    return false;
  }
  return CRC32Stream(crc, stream, raise, size, 0);
}

bool CheckCRC32Buffer(uint32_t expected, const void* buffer, int64_t count, uint8_t raise) {
  uint32_t crc = 0;
  CRC32Buffer(crc, buffer, count, 0);
  if (crc == expected) return true;
  XCore::Errors::ReplaceError(errChecksumMismatch, 0, {}, raise);
  return false;
}

bool CheckCRC32Stream(uint32_t expected, plat::TStream& stream, uint8_t raise) {
  uint32_t crc = 0;
  // Returning here keeps the read failure's own code from being replaced by a mismatch.
  if (!CRC32WholeStream(crc, stream, raise)) return false;
  if (crc == expected) return true;
  XCore::Errors::ReplaceError(errChecksumMismatch, 0, {}, raise);
  return false;
}

}  // namespace XCore::Qi::CRC
