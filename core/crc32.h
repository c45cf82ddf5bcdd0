// CRC-32 of buffers and stream ranges: the reflected CRC-32 of zlib and PNG
// (polynomial 0xEDB88320), on which the container format and the compressed
// blocks rest. Failures go to the thread's error entry: 40 when a stream
// cannot be read, 39 when the range runs past its end, 41 on a mismatch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/stream.h"

namespace core {

// Continues `crc` (0 to start) over `count` bytes; zlib's crc32.
uint32_t crc32_update(uint32_t crc, const void* data, size_t count);

}  // namespace core

namespace XCore::Qi::CRC {

// The CRC-32 of `count` bytes; always true, and the error entry is cleared.
bool CRC32Buffer(uint32_t& crc, const void* buffer, int64_t count, uint8_t raise = 0);

// The CRC-32 of `count` bytes of `stream` from `start`, read in steps of at
// most 64 KiB. A range that runs past the stream's end, or a stream that
// gives fewer bytes than it claims, answers false with CRC 0 and code 39; a
// read that raises answers false with code 40. Success clears the entry.
bool CRC32Stream(uint32_t& crc, plat::TStream& stream, uint8_t raise, int64_t count, int64_t start);

// CRC32Stream over the whole stream.
bool CRC32WholeStream(uint32_t& crc, plat::TStream& stream, uint8_t raise = 0);

// True when the CRC-32 of the bytes is `expected`; otherwise code 41.
bool CheckCRC32Buffer(uint32_t expected, const void* buffer, int64_t count, uint8_t raise = 0);

// True when the CRC-32 of the whole stream is `expected`; a stream that cannot
// be read keeps its code, a mismatch gives 41.
bool CheckCRC32Stream(uint32_t expected, plat::TStream& stream, uint8_t raise = 0);

}  // namespace XCore::Qi::CRC
