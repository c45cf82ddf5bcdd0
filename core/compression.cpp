/*
 * Moves blocks of bytes between streams, either raw or as one zlib stream, and turns failures into
 * a bool plus an error entry. The two stream classes wrap zlib's state and raise on errors; the
 * block functions build one per call, catch what it raises and record the result. A block carries
 * no description of itself, so position, stored size and CRC go out to the caller on writing and
 * must come back unchanged on reading. Compressed output is complete only after Finish, which is
 * why the writers call it before measuring the stored size. Progress goes through one process-wide
 * hook.
 */
#include "core/compression.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/crc32.h"
#include "core/error_registry.h"
#include "core/streams.h"
#include "platform/text.h"

namespace {

// Size of the zlib buffers and of each copy step; it also keeps the input of a single Deflate call
// well within zlib's 32-bit counters.
constexpr size_t kZlibChunk = 65536;
// Atomic so that it can be exchanged while another thread is compressing; null turns progress off.
std::atomic<core::TXWorkerPercentHook> g_percent_hook{nullptr};

// A zero total is left out because it would divide by zero. 1 of 3 reports 33; an exact half
// rounds to even in the default rounding mode, so 1 of 200 reports 0.
void ReportPercent(IXWorker* worker, int64_t done, int64_t total) {
  if (!worker || total == 0) return;
  const auto hook = g_percent_hook.load();
  if (!hook) return;
  const double p = std::nearbyint(static_cast<double>(done) * 100.0 / static_cast<double>(total));
  try {
    // The clamp comes before the cast, since a value outside 0 to 255 has no defined conversion to
    // uint8_t.
    hook(worker, static_cast<uint8_t>(std::clamp(p, 0.0, 100.0)));
  } catch (...) {
    // Progress never stops the data.
  }
}

[[noreturn]] void RaiseZlib(const char* what) { throw plat::EStreamError(what); }

// Inflates the stored_size bytes at position into dest; false when the zlib
// stream does not end within them (the window keeps it from reading on).
bool InflateWindow(plat::TStream& source, plat::TStream& dest, int64_t position,
                   int64_t stored_size, IXWorker* worker) {
  // Declared before the decompressor, which keeps a plain pointer to it, so that it is destroyed
  // after it.
  plat::Owned<TXSubStream> window(
      plat::New<TXSubStream>(&source, position, stored_size, uint8_t{0}));
  window->SetPosition(0);
  plat::Owned<TXZDecompressionStream> z(plat::New<TXZDecompressionStream>(window.get()));
  z->ReadAll(dest, worker, stored_size, XCore::ZLib::kMaxInflatedBlockSize);
  // ReadAll returns normally when the input runs out early, so only Ended tells a whole block from
  // a cut one. By then the partial output is already in dest.
  return z->Ended();
}

// Whether `count` bytes at `position` lie within the source; a damaged record
// may name any position and size.
bool WithinSource(plat::TStream& source, int64_t position, int64_t count) {
  if (position < 0 || count < 0) return false;
  const int64_t size = source.Size();
  // Subtracting avoids the overflow that position + count could have. With size 100, position 90
  // takes a count of 10 but not 11, and position 100 passes with count 0.
  return position <= size && count <= size - position;
}

}  // namespace

namespace core {

// Level 0 still yields a zlib stream, just without compression; the block writers avoid even that
// by bypassing zlib for clNone. A value outside the enum falls through to the default.
int zlib_level(TXCompressionLevel level) {
  switch (level) {
    case clNone: return 0;
    case clFastest: return 1;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: return 9;
  }
  return Z_DEFAULT_COMPRESSION;
}

TXWorkerPercentHook set_worker_percent_hook(TXWorkerPercentHook hook) {
  // Exchanging in one step hands the former hook back, so the caller can restore it later.
  return g_percent_hook.exchange(hook);
}

}  // namespace core

// --- TXZCompressionStream

struct TXZCompressionStream::TZState : z_stream {};

// make_unique zeroes the z_stream, and null allocator fields make zlib use its own. Without a
// destination open_ stays false, so Finish and the destructor do nothing.
TXZCompressionStream::TXZCompressionStream() : z_(std::make_unique<TZState>()) {}

TXZCompressionStream::TXZCompressionStream(plat::TStream* dest, TXCompressionLevel level)
    : dest_(dest), z_(std::make_unique<TZState>()), out_(kZlibChunk) {
  if (deflateInit2(z_.get(), core::zlib_level(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    RaiseZlib("Compression error");
  // Set only after a successful init, because deflateEnd may run only on an initialised state.
  open_ = true;
}

TXZCompressionStream::~TXZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // Freeing must not raise; callers that need the outcome call Finish.
  }
  // Runs even when Finish raised, as zlib's memory has to be released either way.
  if (open_) deflateEnd(z_.get());
}

// Feeds one piece of input and writes out whatever zlib gives back. With Z_NO_FLUSH zlib may hold
// on to data, so nothing at all may reach the destination before Finish.
void TXZCompressionStream::Deflate(const uint8_t* data, size_t count, int flush) {
  z_->next_in = const_cast<Bytef*>(data);
  z_->avail_in = static_cast<uInt>(count);
  int rc;
  do {
    z_->next_out = out_.data();
    z_->avail_out = static_cast<uInt>(out_.size());
    rc = deflate(z_.get(), flush);
    // Only a stream error is fatal here. If the last round filled the buffer exactly, the next may
    // answer Z_BUF_ERROR with no output, which simply ends the loop.
    if (rc == Z_STREAM_ERROR) RaiseZlib("Compression error");
    const size_t produced = out_.size() - z_->avail_out;
    if (produced) dest_->WriteBuffer(out_.data(), static_cast<int64_t>(produced));
  } while (z_->avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  DoProgress();
}

void TXZCompressionStream::DoProgress() {
  // total_in counts from the start of the zlib stream, not from the current call.
  ReportPercent(worker_, static_cast<int64_t>(z_->total_in), Total);
}

int32_t TXZCompressionStream::Write(const void* buffer, int32_t count, IXWorker* worker) {
  Total = count;
  worker_ = worker;
  // Once finished, the trailer is out and no more data can join the stream, so later writes take
  // nothing.
  if (count <= 0 || finished_) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (int32_t done = 0; done < count;) {
    // 150000 bytes go in as 65536, 65536 and 18928.
    const size_t n = std::min<size_t>(kZlibChunk, static_cast<size_t>(count - done));
    Deflate(p + done, n, Z_NO_FLUSH);
    done += static_cast<int32_t>(n);
  }
  return count;
}

int64_t TXZCompressionStream::CopyFrom(plat::TStream& source, int64_t count, IXWorker* worker) {
  worker_ = worker;
  // 0 stands for the whole source and rewinds it; a positive count starts wherever the source is.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  Total = count;
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, kZlibChunk)));
  int64_t done = 0;
  while (done < count) {
    const int64_t n = std::min<int64_t>(count - done, kZlibChunk);
    // done grows by n without a look at what was read, so this relies on ReadBuffer raising when
    // it cannot deliver n bytes.
    source.ReadBuffer(buf.data(), n);
    Deflate(buf.data(), static_cast<size_t>(n), Z_NO_FLUSH);
    done += n;
  }
  return done;
}

void TXZCompressionStream::Finish() {
  if (!open_ || finished_) return;
  // Set before the final flush: if the destination raises, the destructor's own call to Finish
  // returns at once instead of writing again.
  finished_ = true;
  Deflate(nullptr, 0, Z_FINISH);
}

// --- TXZDecompressionStream

struct TXZDecompressionStream::TZState : z_stream {};

TXZDecompressionStream::TXZDecompressionStream() : z_(std::make_unique<TZState>()) {}

// The source is not owned and must outlive this object. It is read in whole chunks, so its
// position may end up past the end of the zlib stream.
TXZDecompressionStream::TXZDecompressionStream(plat::TStream* source)
    : source_(source), z_(std::make_unique<TZState>()), in_(kZlibChunk) {
  if (inflateInit2(z_.get(), 15) != Z_OK) RaiseZlib("Decompression error");
  open_ = true;
}

TXZDecompressionStream::~TXZDecompressionStream() {
  if (open_) inflateEnd(z_.get());
}

// Fills out with up to count bytes, refilling the input only when zlib has used it up. A short
// answer means that the zlib stream ended or the source ran dry; ended_ tells which.
int64_t TXZDecompressionStream::Inflate(uint8_t* out, int64_t count) {
  int64_t produced = 0;
  while (produced < count && !ended_) {
    if (z_->avail_in == 0 && !source_done_) {
      const int64_t n = source_->Read(in_.data(), static_cast<int64_t>(in_.size()));
      // The loop still calls inflate after the source is done, because zlib may hold output that
      // did not fit before.
      if (n <= 0) source_done_ = true;
      z_->next_in = in_.data();
      z_->avail_in = static_cast<uInt>(std::max<int64_t>(n, 0));
    }
    z_->next_out = out + produced;
    // avail_out is a 32-bit field, so a larger count is served over several rounds.
    z_->avail_out = static_cast<uInt>(std::min<int64_t>(count - produced, 1 << 30));
    const uInt before = z_->avail_out;
    const int rc = inflate(z_.get(), Z_NO_FLUSH);
    // Counted before rc is examined, because the call that reports the end can also deliver the
    // last bytes.
    produced += before - z_->avail_out;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc == Z_BUF_ERROR) {
      // A buffer error only means that no progress was possible this time; it is final only when
      // no more input can come.
      if (source_done_ && z_->avail_in == 0) break;  // the source ended first
    } else if (rc != Z_OK) {
      // Also reached when the stream asks for a preset dictionary, as none is ever supplied.
      RaiseZlib("Invalid compressed data");
    }
    DoProgress();
    // Guards against spinning when zlib answers Z_OK, yet nothing came out and no input is left.
    if (source_done_ && z_->avail_in == 0 && before == z_->avail_out && !ended_) break;
  }
  return produced;
}

void TXZDecompressionStream::DoProgress() {
  // Read knows the size of its output and ReadAll that of its input, so each measures against the
  // side its total describes.
  ReportPercent(worker_, static_cast<int64_t>(count_input_ ? z_->total_in : z_->total_out), Total);
}

int32_t TXZDecompressionStream::Read(void* buffer, int32_t count, IXWorker* worker) {
  Total = count;
  worker_ = worker;
  count_input_ = false;
  if (count <= 0) return 0;
  return static_cast<int32_t>(Inflate(static_cast<uint8_t*>(buffer), count));
}

int64_t TXZDecompressionStream::ReadAll(plat::TStream& dest, IXWorker* worker, int64_t total,
                                        int64_t limit) {
  Total = total;
  worker_ = worker;
  // The total is the compressed size, so the bytes taken keep the
  // percentage within 100.
  count_input_ = true;
  // Not zero-filled: every read of a package's records makes one.
  const std::unique_ptr<uint8_t[]> buf(new uint8_t[kZlibChunk]);
  int64_t written = 0;
  while (true) {
    const int64_t n = Inflate(buf.get(), static_cast<int64_t>(kZlibChunk));
    // Covers both a finished stream and a source that ended early; callers that care ask Ended.
    if (n <= 0) break;
    // Checked before writing, so dest never receives more than limit. With a limit of 100000, the
    // first 65536 bytes are written and a second full chunk raises, as only 34464 remain.
    if (n > limit - written) RaiseZlib("Decompressed data too large");
    dest.WriteBuffer(buf.get(), n);
    written += n;
  }
  return written;
}

// --- bounded reads

namespace XCore::ZLib {

namespace {

// Stricter than WithinSource: the end itself is refused even for a count of 0. With size 10,
// position 9 takes one byte and position 10 none, so an empty stream refuses everything.
bool InRange(plat::TStream& stream, int64_t position, int64_t count) {
  if (position < 0 || count < 0) return false;
  const int64_t size = stream.Size();
  return position < size && count <= size - position;
}

// The target reads as zeros. A failure that left the error entry empty would
// vanish here, so its code is recorded before the raise mask is asked.
void Absorb(void* buffer, int64_t count, const plat::Exception& e) {
  // Clears the whole target, including bytes that arrived before the failure, so that no half-read
  // value is used.
  std::memset(buffer, 0, static_cast<size_t>(count));
  // An error already recorded is kept, since it may say more than the exception does.
  if (XCore::Errors::GetErrorCode() == errNone) {
    int32_t code = errRead, sub_code = 0;
    core::failure_from(e, false, code, sub_code);
    XCore::Errors::ReplaceError(code == errNone ? errRead : code, sub_code);
  }
  // May raise, depending on the mask; the bounded read then ends in an exception instead of
  // answering true.
  XCore::Errors::CheckError();
}

}  // namespace

bool SafeSeek(plat::TStream& stream, int64_t position) {
  if (!InRange(stream, position, 0)) return false;
  try {
    stream.Seek(position, plat::TSeekOrigin::soBeginning);
  } catch (const plat::Exception&) {
    // Unlike the reads, a seek that raises answers false and records nothing here, as there is no
    // target to fill.
    return false;
  }
  return true;
}

bool SafeReadAt(plat::TStream& stream, int64_t position, void* buffer, int64_t count) {
  if (!InRange(stream, position, count)) return false;
  try {
    stream.Seek(position, plat::TSeekOrigin::soBeginning);
    stream.ReadBuffer(buffer, count);
  } catch (const plat::Exception& e) {
    // The answer is still true after this, so a caller that must tell real zeros from a failed
    // read has to look at the error entry.
    Absorb(buffer, count, e);
  }
  return true;
}

bool SafeRead(plat::TStream& stream, void* buffer, int64_t count) {
  // Outside the try: an exception from asking the position or the size reaches the caller instead
  // of being absorbed.
  if (!InRange(stream, stream.Position(), count)) return false;
  try {
    stream.ReadBuffer(buffer, count);
  } catch (const plat::Exception& e) {
    Absorb(buffer, count, e);
  }
  return true;
}

bool SafeReadByteAt(plat::TStream& stream, int64_t position, uint8_t& b) {
  return SafeReadAt(stream, position, &b, 1);
}

bool SafeReadByte(plat::TStream& stream, uint8_t& b) { return SafeRead(stream, &b, 1); }

// --- block writers

bool ZWriteBuffer(plat::TStream& dest, int64_t& position, int64_t& stored_size, const void* buffer,
                  int32_t count, TXCompressionLevel level, IXWorker* worker,
                  uint8_t raise_on_error) {
  bool ok = false;
  position = 0;
  stored_size = 0;
  try {
    // The block starts wherever dest stands; the writers never seek in it.
    position = dest.Position();
    if (level == clNone) {
      if (count > 0) dest.WriteBuffer(buffer, count);
      stored_size = std::max<int32_t>(count, 0);
    } else {
      plat::Owned<TXZCompressionStream> z(plat::New<TXZCompressionStream>(&dest, level));
      // A count of 0 still produces a complete, empty zlib stream, so stored_size is not 0 then.
      // ZWriteStream writes nothing in that case.
      z->Write(buffer, count, worker);
      z->Finish();
      // Right only after Finish, which writes out what zlib still held and the trailer.
      stored_size = dest.Position() - position;
    }
    ok = true;
  } catch (const std::exception&) {
  }
  // Bytes written before a failure stay in dest, with stored_size left at 0.
  XCore::Errors::SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool ZWriteStream(plat::TStream& dest, int64_t& position, int64_t& stored_size,
                  plat::TStream& source, int64_t offset, int64_t count, TXCompressionLevel level,
                  IXWorker* worker, uint8_t raise_on_error) {
  bool ok = false;
  position = 0;
  stored_size = 0;
  try {
    position = dest.Position();
    // Beyond skipping empty blocks, this keeps a count of 0 from CopyFrom, which would take it as
    // the whole source.
    if (count > 0) {
      source.SetPosition(offset);
      if (level == clNone) {
        stored_size = dest.CopyFrom(source, count);
      } else {
        plat::Owned<TXZCompressionStream> z(plat::New<TXZCompressionStream>(&dest, level));
        z->CopyFrom(source, count, worker);
        z->Finish();
        stored_size = dest.Position() - position;
      }
    }
    ok = true;
  } catch (const std::exception&) {
  }
  XCore::Errors::SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool ZWriteMemoryStream(plat::TStream& dest, plat::TMemoryStream& source, TXCompressionLevel level,
                        IXWorker* worker, uint8_t raise_on_error) {
  int64_t position = 0, stored_size = 0;
  // Position and stored size are dropped here, so a caller that needs them must note dest's
  // position before and after.
  return ZWriteStream(dest, position, stored_size, source, 0, source.Size(), level, worker,
                      raise_on_error);
}

bool ZWriteBufferCRC(plat::TStream& dest, uint32_t& crc, int64_t& position, int64_t& stored_size,
                     const void* buffer, int32_t count, TXCompressionLevel level, IXWorker* worker,
                     uint8_t raise_on_error) {
  // Taken over the uncompressed bytes and before writing, so crc is set even when the write fails.
  crc = count > 0 ? core::crc32_update(0, buffer, static_cast<size_t>(count)) : 0;
  return ZWriteBuffer(dest, position, stored_size, buffer, count, level, worker, raise_on_error);
}

bool ZWriteStreamCRC(plat::TStream& dest, uint32_t& crc, int64_t& position, int64_t& stored_size,
                     plat::TStream& source, int64_t offset, int64_t count, TXCompressionLevel level,
                     IXWorker* worker, uint8_t raise_on_error) {
  position = 0;
  stored_size = 0;
  // Reads the range once for the checksum before ZWriteStream seeks back and reads it again, so
  // the source must be seekable and stay unchanged in between. If this pass fails, nothing has
  // been written.
  if (!XCore::Qi::CRC::CRC32Stream(crc, source, raise_on_error, std::max<int64_t>(count, 0),
                                   offset))
    return false;
  return ZWriteStream(dest, position, stored_size, source, offset, count, level, worker,
                      raise_on_error);
}

bool ZWriteMemoryStreamCRC(plat::TStream& dest, uint32_t& crc, int64_t& position,
                           int64_t& stored_size, plat::TMemoryStream& source,
                           TXCompressionLevel level, IXWorker* worker, uint8_t raise_on_error) {
  return ZWriteStreamCRC(dest, crc, position, stored_size, source, 0, source.Size(), level, worker,
                         raise_on_error);
}

// --- block readers

bool ZReadBuffer(plat::TStream& source, void* buffer, bool compressed, int64_t position,
                 int64_t count, IXWorker* worker, uint8_t raise_on_error) {
  bool ok = false;
  // A compressed block's stored size is not known here; its stream ends
  // where the source does.
  const int64_t stored = compressed ? 0 : std::max<int64_t>(count, 0);
  try {
    if (WithinSource(source, position, stored)) {
      source.SetPosition(position);
      // An empty read succeeds, but only after its position has passed the range check.
      if (count <= 0) {
        ok = true;
      } else if (compressed) {
        // Reads straight from the source with no window, so it may take in bytes of the blocks
        // that follow; the zlib stream's own end stops the output.
        plat::Owned<TXZDecompressionStream> z(plat::New<TXZDecompressionStream>(&source));
        auto* out = static_cast<uint8_t*>(buffer);
        int64_t done = 0;
        while (done < count) {
          // Read counts in 32 bits, so a 1.5 GiB block takes two steps: 1 GiB, then the rest.
          const int32_t step = static_cast<int32_t>(std::min<int64_t>(count - done, 1 << 30));
          const int32_t n = z->Read(out + done, step, worker);
          if (n <= 0) break;
          done += n;
        }
        // A block that ends before its bytes is damaged, not short.
        ok = done == count;
      } else {
        source.ReadBuffer(buffer, count);
        ok = true;
      }
    }
  } catch (const std::exception&) {
  }
  XCore::Errors::SetResult(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool ZReadStream(plat::TStream& source, plat::TStream& dest, bool compressed, int64_t position,
                 int64_t stored_size, IXWorker* worker, uint8_t raise_on_error) {
  bool ok = false;
  try {
    // Happens before any check, so dest is rewound even when the block is empty or refused.
    dest.SetPosition(0);
    // An empty block succeeds whatever its position, since that is never looked at.
    if (stored_size <= 0) {
      ok = true;
    } else if (WithinSource(source, position, stored_size)) {
      source.SetPosition(position);
      if (compressed) {
        ok = InflateWindow(source, dest, position, stored_size, worker);
      } else {
        dest.CopyFrom(source, stored_size);
        ok = true;
      }
    }
  } catch (const std::exception&) {
  }
  XCore::Errors::SetResult(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool ZReadBufferCRC(plat::TStream& source, uint32_t expected_crc, void* buffer, bool compressed,
                    int64_t position, int64_t count, IXWorker* worker, uint8_t raise_on_error) {
  if (!ZReadBuffer(source, buffer, compressed, position, count, worker, raise_on_error))
    return false;
  // An empty block has checksum 0 and so passes only if 0 is expected.
  const uint32_t crc = count > 0 ? core::crc32_update(0, buffer, static_cast<size_t>(count)) : 0;
  if (crc == expected_crc) return true;
  // The read has just recorded success, so the mismatch takes that entry's place.
  XCore::Errors::ReplaceError(errChecksumMismatch, 0, {}, raise_on_error);
  return false;
}

bool ZReadStreamCRC(plat::TStream& source, uint32_t expected_crc, plat::TStream& dest,
                    bool compressed, int64_t position, int64_t stored_size, IXWorker* worker,
                    uint8_t raise_on_error) {
  if (!ZReadStream(source, dest, compressed, position, stored_size, worker, raise_on_error))
    return false;
  uint32_t crc = 0;
  // Covers all of dest, not just the bytes written. Dest should start out empty, or a longer
  // earlier content would count towards the checksum.
  if (!XCore::Qi::CRC::CRC32WholeStream(crc, dest, raise_on_error)) return false;
  if (crc == expected_crc) return true;
  XCore::Errors::ReplaceError(errChecksumMismatch, 0, {}, raise_on_error);
  return false;
}

}  // namespace XCore::ZLib

// --- xZDecompress

bool xZDecompress::ReadText(plat::TStream& source, std::string& text, bool compressed,
                            int64_t position, int64_t stored_size, IXWorker* worker,
                            uint8_t raise_on_error) {
  text.clear();
  bool ok = false;
  try {
    if (stored_size <= 0) {
      ok = true;
    } else if (WithinSource(source, position, stored_size)) {
      source.SetPosition(position);
      if (compressed) {
        plat::TMemoryStream bytes;
        if (InflateWindow(source, bytes, position, stored_size, worker)) {
          // Converted only once the zlib stream has ended, so a cut block leaves the text empty
          // rather than partial.
          text = plat::AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.Memory()),
                                                   static_cast<size_t>(bytes.Size())));
          ok = true;
        }
      } else {
        // The range check has already bounded stored_size by the source's size, so a damaged
        // record cannot ask for a huge string here.
        std::string raw(static_cast<size_t>(stored_size), '\0');
        source.ReadBuffer(raw.data(), stored_size);
        text = std::move(raw);
        ok = true;
      }
    }
  } catch (const std::exception&) {
    text.clear();
  }
  XCore::Errors::SetResult(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool xZDecompress::ReadAllText(plat::TStream& source, std::string& text, bool compressed,
                               IXWorker* worker, uint8_t raise_on_error) {
  int64_t size = 0;
  // ReadText catches only its own failures, so asking for the size needs the same handling here. A
  // size of 0 goes on to succeed with empty text.
  try {
    size = source.Size();
  } catch (const std::exception&) {
    text.clear();
    XCore::Errors::SetResult(false, errRead, 0, {}, raise_on_error);
    return false;
  }
  return ReadText(source, text, compressed, 0, size, worker, raise_on_error);
}
