// zlib compression for the container format and the compressed settings:
// bounded reads that never read past the end of a stream, a compressor and a
// decompressor that drive zlib over platform streams and report progress, and
// blocks of bytes written to a stream stored as they are or as one complete
// zlib stream (RFC 1950, window bits 15, memory level 8, default strategy),
// optionally with the CRC-32 of the uncompressed bytes, and read back.
//
// The caller keeps where a block is, its stored size, whether it is
// compressed and its CRC-32; a block records none of these itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/stream.h"

// The worker of a long operation (its progress object takes the percentage).
class IXWorker;

// Order and values are stored by callers.
enum TXCompressionLevel : uint8_t { clNone, clFastest, clDefault, clMax };

namespace core {

// The zlib level of a compression level: 0, 1, -1 (zlib's default, 6) and 9.
int zlib_level(TXCompressionLevel level);

// How a percentage reaches a worker's progress object; installed by the unit
// that implements workers, so that compression needs no engine. Answers the
// hook it replaces.
using TXWorkerPercentHook = void (*)(IXWorker* worker, uint8_t percent);
TXWorkerPercentHook set_worker_percent_hook(TXWorkerPercentHook hook);

}  // namespace core

// Compresses into Dest; the zlib stream is complete only once Finish ran (the
// destructor runs it, swallowing what it raises).
class TXZCompressionStream : public plat::TObject {
  PLAT_CLASS(TXZCompressionStream, plat::TObject)

 public:
  TXZCompressionStream();
  TXZCompressionStream(plat::TStream* dest, TXCompressionLevel level);
  ~TXZCompressionStream() override;

  // Total := count; answers the bytes taken.
  int32_t Write(const void* buffer, int32_t count, IXWorker* worker);
  // Total := count (the source's size for 0); count bytes of source from its
  // position (0: the whole source from its start); answers the bytes taken.
  int64_t CopyFrom(plat::TStream& source, int64_t count, IXWorker* worker);
  // Writes the rest and the zlib trailer to Dest.
  void Finish();

  int64_t Total = 0;

 private:
  void Deflate(const uint8_t* data, size_t count, int flush);
  void DoProgress();

  plat::TStream* dest_ = nullptr;
  struct TZState;  // zlib's stream, kept out of this header
  std::unique_ptr<TZState> z_;
  bool open_ = false;
  bool finished_ = false;
  std::vector<uint8_t> out_;
  IXWorker* worker_ = nullptr;
};

// Decompresses from Source's position. A damaged stream raises EStreamError.
class TXZDecompressionStream : public plat::TObject {
  PLAT_CLASS(TXZDecompressionStream, plat::TObject)

 public:
  TXZDecompressionStream();
  explicit TXZDecompressionStream(plat::TStream* source);
  ~TXZDecompressionStream() override;

  // Total := count; up to count bytes, fewer when the zlib stream or the
  // source ends first.
  int32_t Read(void* buffer, int32_t count, IXWorker* worker);
  // Everything left, in 64 KiB steps, to Dest's position; answers the bytes
  // written. Progress counts the compressed bytes taken against `total`.
  // Raises EStreamError rather than write more than `limit` bytes.
  int64_t ReadAll(plat::TStream& dest, IXWorker* worker, int64_t total, int64_t limit = INT64_MAX);
  // The zlib stream's end was reached.
  bool Ended() const { return ended_; }

  int64_t Total = 0;

 private:
  int64_t Inflate(uint8_t* out, int64_t count);
  void DoProgress();

  plat::TStream* source_ = nullptr;
  struct TZState;  // zlib's stream, kept out of this header
  std::unique_ptr<TZState> z_;
  bool open_ = false;
  bool ended_ = false;
  bool source_done_ = false;
  bool count_input_ = false;
  std::vector<uint8_t> in_;
  IXWorker* worker_ = nullptr;
};

namespace XCore::ZLib {

// The most a block read into a stream may inflate to: such blocks carry no
// size of their own, and a few kilobytes of hostile data could otherwise ask
// for gigabytes.
inline constexpr int64_t kMaxInflatedBlockSize = int64_t{256} << 20;

// Bounded reads. Each refuses (false, nothing read) a position before the
// stream or at or past its end, and a range that runs past the end. A read
// that raises is absorbed: the target is zero-filled, the error entry is
// checked against its raise mask, and the answer is true.
bool SafeSeek(plat::TStream& stream, int64_t position);
bool SafeReadByteAt(plat::TStream& stream, int64_t position, uint8_t& b);
bool SafeReadByte(plat::TStream& stream, uint8_t& b);
bool SafeReadAt(plat::TStream& stream, int64_t position, void* buffer, int64_t count);
bool SafeRead(plat::TStream& stream, void* buffer, int64_t count);

// Block writers: success clears the error entry; failure records 45 (raised
// when raise_on_error is 1). Level none stores the bytes as they are.
bool ZWriteBuffer(plat::TStream& dest, int64_t& position, int64_t& stored_size, const void* buffer,
                  int32_t count, TXCompressionLevel level, IXWorker* worker,
                  uint8_t raise_on_error);
bool ZWriteStream(plat::TStream& dest, int64_t& position, int64_t& stored_size,
                  plat::TStream& source, int64_t offset, int64_t count, TXCompressionLevel level,
                  IXWorker* worker, uint8_t raise_on_error);
bool ZWriteMemoryStream(plat::TStream& dest, plat::TMemoryStream& source, TXCompressionLevel level,
                        IXWorker* worker, uint8_t raise_on_error);
bool ZWriteBufferCRC(plat::TStream& dest, uint32_t& crc, int64_t& position, int64_t& stored_size,
                     const void* buffer, int32_t count, TXCompressionLevel level, IXWorker* worker,
                     uint8_t raise_on_error);
bool ZWriteStreamCRC(plat::TStream& dest, uint32_t& crc, int64_t& position, int64_t& stored_size,
                     plat::TStream& source, int64_t offset, int64_t count, TXCompressionLevel level,
                     IXWorker* worker, uint8_t raise_on_error);
bool ZWriteMemoryStreamCRC(plat::TStream& dest, uint32_t& crc, int64_t& position,
                           int64_t& stored_size, plat::TMemoryStream& source,
                           TXCompressionLevel level, IXWorker* worker, uint8_t raise_on_error);

// Block readers: success clears the error entry; failure records 44 (a seek,
// read or zlib error, or a compressed block that ends before its data), a
// CRC-32 mismatch 41 with the data kept. A stream block is decompressed into
// Dest from its start; Dest is not truncated.
bool ZReadBuffer(plat::TStream& source, void* buffer, bool compressed, int64_t position,
                 int64_t count, IXWorker* worker, uint8_t raise_on_error);
bool ZReadStream(plat::TStream& source, plat::TStream& dest, bool compressed, int64_t position,
                 int64_t stored_size, IXWorker* worker, uint8_t raise_on_error);
bool ZReadBufferCRC(plat::TStream& source, uint32_t expected_crc, void* buffer, bool compressed,
                    int64_t position, int64_t count, IXWorker* worker, uint8_t raise_on_error);
bool ZReadStreamCRC(plat::TStream& source, uint32_t expected_crc, plat::TStream& dest,
                    bool compressed, int64_t position, int64_t stored_size, IXWorker* worker,
                    uint8_t raise_on_error);

}  // namespace XCore::ZLib

// Reads a block as text: compressed blocks hold Windows-1252 text, stored
// ones UTF-8. Failure empties the text.
class xZDecompress : public plat::TObject {
  PLAT_CLASS(xZDecompress, plat::TObject)

 public:
  static bool ReadText(plat::TStream& source, std::string& text, bool compressed, int64_t position,
                       int64_t stored_size, IXWorker* worker, uint8_t raise_on_error);
  static bool ReadAllText(plat::TStream& source, std::string& text, bool compressed,
                          IXWorker* worker, uint8_t raise_on_error);
};
