/*
 * Layers streams over a source: a plain pass-through, a window onto part of it, a run of scattered
 * blocks, and a buffer filled in aligned windows. In the buffered streams Seek just moves the
 * position; Read serves from the window, copies a whole window directly, or fills the buffer. A
 * failed fill is retried sector by sector, and what stays unreadable is zeroed and remembered, so
 * that an error is raised when a caller touches those bytes and not before. The disk stream keeps
 * this scheme but works through its own device handle and times its reads.
 */
#include "core/streams.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "core/error_registry.h"

namespace core {

// The count is cut to 32 bits and wraps after about 49.7 days, so use it for unsigned differences
// and not as a point in time.
uint32_t system_ticks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An EXError brings its own code, but its sub code is taken from the registry's current error
// data, so call this before another error is recorded. Other exceptions are translated from their
// system error number, with seeking choosing the operation they are blamed on.
void failure_from(const plat::Exception& e, bool seeking, int32_t& code, int32_t& sub_code) {
  if (const auto* x = dynamic_cast<const EXError*>(&e)) {
    code = x->Code();
    sub_code = XCore::Errors::GetErrorData().SubCode;
    return;
  }
  sub_code = e.OSError();
  code =
      plat::DeviceErrorCode(e.OSError(), seeking ? plat::TDeviceOp::Seek : plat::TDeviceOp::Read);
}

}  // namespace core

namespace {

using plat::TSeekOrigin;

// a + b, held at the ends of the 64-bit range instead of wrapping.
int64_t ClampedSum(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Addition can overflow only when both operands have the same sign, so the sign of b tells which
  // end was passed.
  return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace

// --- TXStreamWrapper

TXStreamWrapper::~TXStreamWrapper() {
  // Ownership is the exact value 1; with any other value the source is left alone.
  if (owns_source_ == 1 && source_) source_->Free();
}

int64_t TXStreamWrapper::Read(void* buffer, int64_t count) {
  // A negative answer from the source becomes 0, so callers can add the result to a running count.
  // A missing source reads as an empty one.
  return source_ ? std::max<int64_t>(source_->Read(buffer, count), 0) : 0;
}

int64_t TXStreamWrapper::Write(const void* buffer, int64_t count) {
  return source_ ? std::max<int64_t>(source_->Write(buffer, count), 0) : 0;
}

int64_t TXStreamWrapper::Seek(int64_t offset, TSeekOrigin origin) {
  return source_ ? source_->Seek(offset, origin) : 0;
}

int64_t TXStreamWrapper::GetSize() { return source_ ? source_->Size() : 0; }

void TXStreamWrapper::SetSize(int64_t new_size) {
  if (source_) source_->SetSize(new_size);
}

// --- TXCustomSubStream

TXCustomSubStream::TXCustomSubStream(plat::TStream* source, int64_t window_offset,
                                     int64_t window_size, uint8_t owns_source)
    : TXStreamWrapper(source, owns_source), window_offset_(std::max<int64_t>(window_offset, 0)) {
  // The offset is already set by the initializer list, which SetSize needs to work out the room
  // behind it.
  SetSize(window_size);
}

// Changes the window and never the source. With a source of 100 bytes and an offset of 90, asking
// for 50 gives 10. The room is measured now, so a source that grows later does not widen the
// window until this is called again.
void TXCustomSubStream::SetSize(int64_t new_size) {
  window_size_ = std::max<int64_t>(new_size, 0);
  if (source_) {
    // Compared as room left, so that a window claimed near 2^63 bytes cannot wrap.
    const int64_t room = std::max<int64_t>(source_->Size() - window_offset_, 0);
    window_size_ = std::min(window_size_, room);
  }
}

int64_t TXCustomSubStream::Read(void* buffer, int64_t count) {
  if (!source_) return 0;
  // There is no position of its own: the source's position is the state, and anyone else moving
  // the source moves this stream too. A position before the window is first brought to its start.
  int64_t pos = source_->Position();
  if (pos < window_offset_) pos = source_->Seek(window_offset_, TSeekOrigin::soBeginning);
  // For a window of 50 bytes at 100 with the source at 140, a request for 30 is cut to 10. Past
  // the window's end the difference is negative and becomes 0.
  count = std::min(count, std::max<int64_t>(ClampedSum(window_offset_, window_size_) - pos, 0));
  if (count <= 0) return 0;
  return std::max<int64_t>(source_->Read(buffer, count), 0);
}

// Offsets go in and come out relative to the window. The target is not held inside it: seeking
// past the end succeeds if the source allows it, and the next Read then returns 0.
int64_t TXCustomSubStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!source_) return 0;
  switch (origin) {
    case TSeekOrigin::soBeginning:
      return source_->Seek(ClampedSum(window_offset_, offset), TSeekOrigin::soBeginning) -
             window_offset_;
    case TSeekOrigin::soCurrent:
      return source_->Seek(offset, TSeekOrigin::soCurrent) - window_offset_;
    case TSeekOrigin::soEnd:
      return source_->Seek(ClampedSum(ClampedSum(window_offset_, window_size_), offset),
                           TSeekOrigin::soBeginning) -
             window_offset_;
  }
  return 0;
}

// --- TXCustomBlockStream

TXCustomBlockStream::TXCustomBlockStream(plat::TStream* source, uint8_t owns_source,
                                         const TXBlocks* blocks)
    : TXStreamWrapper(source, owns_source), blocks_(blocks) {
  if (blocks_) cursor_.Init(*blocks_);
}

TXBlockStream* TXBlockStream::CreateUnowned(plat::TStream* source, const TXBlocks* blocks) {
  // The 0 flag means that the destructor does not free the source; the caller keeps it.
  return plat::New<TXBlockStream>(source, uint8_t{0}, blocks);
}

// Whole runs of a block at a time; Source is sought only where the next byte
// is not the one behind the last.
int64_t TXCustomBlockStream::Read(void* buffer, int64_t count) {
  if (!source_ || !blocks_) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count && !cursor_.AtEnd()) {
    // A run never crosses a block's end. With blocks of 10 bytes at 100 and 5 at 500, reading 12
    // takes 10 bytes from 100, then seeks to 500 for the other 2.
    const int64_t run = std::min(count - done, cursor_.Available());
    if (run <= 0) break;
    if (source_->Position() != cursor_.Position)
      source_->Seek(cursor_.Position, TSeekOrigin::soBeginning);
    const int64_t n = std::max<int64_t>(source_->Read(out + done, run), 0);
    if (n == 0) break;
    done += n;
    // Moves by what was really read, so after a short read the next call goes on at the first
    // missing byte.
    cursor_.Advance(n);
    if (n < run) break;
  }
  return done;
}

int64_t TXCustomBlockStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!blocks_) return 0;
  switch (origin) {
    case TSeekOrigin::soBeginning:
      // Already there, so the source is not touched; Read compares positions itself and seeks if
      // needed. Offset 0 takes the full route below even when the cursor is at 0.
      if (offset != 0 && offset == cursor_.Offset) return offset;
      break;
    case TSeekOrigin::soCurrent:
      if (offset == 0) return cursor_.Offset;
      offset += cursor_.Offset;
      break;
    // With 15 bytes in all, -3 from the end becomes offset 12, which in blocks of 10 and 5 is the
    // third byte of the second block.
    case TSeekOrigin::soEnd: offset += blocks_->Size(); break;
  }
  cursor_.SetOffset(offset);
  if (cursor_.Position < 0) return -1;  // before the blocks, or none
  if (source_) {
    // A failed seek answers 0 or less; 0 is also where a block at the
    // source's start begins.
    const int64_t r = source_->Seek(cursor_.Position, TSeekOrigin::soBeginning);
    if (r < 0 || (r == 0 && cursor_.Position != 0)) return r;
  }
  return cursor_.Offset;
}

// --- TXCustomBufStream

TXCustomBufStream::TXCustomBufStream(plat::TStream* source, int32_t buffer_size,
                                     uint8_t owns_source)
    : TXStreamWrapper(source, owns_source) {
  SetBufferSize(buffer_size);
  // The size is taken once. Later growth of the source goes unnoticed unless it comes from
  // appending through this stream.
  size_ = source_ ? source_->Size() : 0;
  position_ = 0;
}

void TXCustomBufStream::SetBufferSize(int32_t buffer_size) {
  // At least 1, because positions are divided by the buffer size. The old window is dropped with
  // its bad ranges, but the stream position stays, so the next read refills.
  buffer_size_ = std::max<int32_t>(buffer_size, 1);
  buffer_.assign(static_cast<size_t>(buffer_size_), 0);
  buffer_start_ = 0;
  buffer_count_ = 0;
  bad_.clear();
}

int64_t TXCustomBufStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = std::min(offset, size_); break;
    case TSeekOrigin::soCurrent: position_ = std::min(ClampedSum(position_, offset), size_); break;
    case TSeekOrigin::soEnd: {
      // The sign is ignored here: with 100 bytes, both -10 and 10 lead to 90. INT64_MIN has no
      // positive counterpart and is replaced before it would be negated.
      const int64_t back = offset == INT64_MIN ? INT64_MAX : (offset < 0 ? -offset : offset);
      position_ = size_ - std::min(back, size_);
      break;
    }
  }
  if (position_ < 0) position_ = 0;
  return position_;
}

// How much of the window the stream's size promises. With 1000 bytes and a buffer of 512, the
// window at 512 should hold 488.
int64_t TXCustomBufStream::ExpectedCount() const {
  return std::clamp<int64_t>(size_ - buffer_start_, 0, buffer_size_);
}

void TXCustomBufStream::BeginFill() {
  std::memset(buffer_.data(), 0, buffer_.size());
  bad_.clear();
  // Windows start at multiples of the buffer size: position 1300 with a buffer of 512 gives 1024.
  // Read's direct copy uses the same grid.
  buffer_start_ = position_ - position_ % buffer_size_;
  buffer_count_ = 0;
}

void TXCustomBufStream::EndFill() {
  if (buffer_count_ < 1) buffer_count_ = buffer_size_;
  if (OnFill) OnFill(this, buffer_start_);
}

// Offsets count from the buffer's start and to is exclusive. Zeroing removes whatever a failed
// read left behind. Neighbours with the same code are joined, so failed sectors at 0 and 512
// become one range 0 to 1024 with the first one's sub code.
void TXCustomBufStream::MarkUnreadable(int64_t from, int64_t to, const TXFailure& failure) {
  std::memset(buffer_.data() + from, 0, static_cast<size_t>(to - from));
  if (!bad_.empty() && bad_.back().To == from && bad_.back().Failure.Code == failure.Code)
    bad_.back().To = to;
  else
    bad_.push_back({from, to, failure});
}

void TXCustomBufStream::RecoverWindow(int64_t expected, const TXFailure& first) {
  if (expected <= 0) expected = buffer_size_;
  // With the device gone, every sector would fail in turn, perhaps slowly, so the whole window is
  // given up at once.
  if (first.Code == errDeviceNotReady) {
    MarkUnreadable(0, expected, first);
  } else {
    // A sector size of 0 would keep the loop from advancing.
    const int64_t sector = std::max<uint32_t>(RecoverySectorSize(), 1);
    for (int64_t off = 0; off < expected; off += sector) {
      // The last piece may be short: 1300 expected bytes are read as 512, 512 and 276.
      const int64_t n = std::min(sector, expected - off);
      TXFailure f;
      if (ReadSpan(buffer_start_ + off, buffer_.data() + off, n, f)) continue;
      // ReadSpan can fail without giving a reason, as it does with no source; the failure of the
      // whole fill then serves.
      if (f.Code == 0) f = first;
      if (f.Code == errDeviceNotReady) {
        MarkUnreadable(off, expected, f);
        break;
      }
      MarkUnreadable(off, off + n, f);
    }
  }
  // Unreadable parts count as present. Reads then find them in the window and get their error from
  // CheckReadable, instead of trying to fill the same window again.
  buffer_count_ = static_cast<int32_t>(std::max<int64_t>(buffer_count_, expected));
}

void TXCustomBufStream::CheckReadable(int64_t offset, int64_t count) const {
  for (const TXBadRange& r : bad_) {
    // Both ranges are half-open. With 512 to 1024 bad, reading 512 bytes from 0 passes, while
    // reading 513 raises.
    if (offset < r.To && r.From < offset + count) {
      XCore::Errors::ReplaceError(r.Failure.Code, r.Failure.SubCode);
      XCore::Errors::RaiseCurrentError();
    }
  }
}

// All or nothing: true means that every byte arrived. On false, dest may be partly overwritten,
// and failure is set unless there is no source.
bool TXCustomBufStream::ReadSpan(int64_t offset, uint8_t* dest, int64_t count, TXFailure& failure) {
  if (!source_) return false;
  bool seeking = true;
  try {
    if (source_->Seek(offset, TSeekOrigin::soBeginning) != offset) {
      failure = {errSeek, 0};
      return false;
    }
    seeking = false;
    int64_t done = 0;
    while (done < count) {
      const int64_t n = source_->Read(dest + done, count - done);
      if (n <= 0) break;
      done += n;
    }
    if (done == count) return true;
    failure = {errRead, 0};
  } catch (const plat::Exception& e) {
    core::failure_from(e, seeking, failure.Code, failure.SubCode);
  }
  return false;
}

void TXCustomBufStream::FillBuffer() {
  BeginFill();
  const int64_t expected = ExpectedCount();
  TXFailure failure;
  bool ok = false;
  if (source_) {
    bool seeking = true;
    try {
      if (source_->Seek(buffer_start_, TSeekOrigin::soBeginning) == buffer_start_) {
        seeking = false;
        int64_t got = 0;
        // Tries at least one read even when nothing is expected, then stops once the expected
        // bytes are there. Each read asks for the rest of the buffer, so a source longer than the
        // recorded size may deliver more.
        while (got < buffer_size_ && (got == 0 || got < expected)) {
          const int64_t n = source_->Read(buffer_.data() + got, buffer_size_ - got);
          if (n <= 0) break;
          got += n;
        }
        buffer_count_ = static_cast<int32_t>(got);
        ok = got >= expected;
        if (!ok) failure = {errRead, 0};
      } else {
        failure = {errSeek, 0};
      }
    } catch (const plat::Exception& e) {
      core::failure_from(e, seeking, failure.Code, failure.SubCode);
    }
  }
  // A failure matters only if the size promises data here. Recovery rereads the whole window,
  // including the part that had arrived.
  if (!ok && expected > 0) RecoverWindow(expected, failure);
  EndFill();
}

int64_t TXCustomBufStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (position_ >= size_) {
    XCore::Errors::ReplaceError(errEndOfStream);
    XCore::Errors::CheckError();
    return 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count && position_ < size_) {
    if (position_ < buffer_start_ || position_ >= buffer_start_ + buffer_count_) {
      // A whole window wanted: one copy, straight from the source.
      const int64_t window = std::min<int64_t>(buffer_size_, size_ - position_);
      // Allowed only on the window grid and for a complete window, which may be the short last
      // one. If it fails, control falls through to FillBuffer, which reads the range again and
      // sorts out the bad sectors.
      if (position_ % buffer_size_ == 0 && count - done >= window &&
          ReadWindowDirect(position_, out + done, window)) {
        // Observers hear of direct windows as well, though buffer_ still holds the earlier one.
        if (OnFill) OnFill(this, position_);
        done += window;
        position_ += window;
        continue;
      }
      FillBuffer();
    }
    const int64_t off = position_ - buffer_start_;
    // The size limit is needed beside the buffer limit because a fill may hold more bytes than the
    // stream counts as its own.
    const int64_t n = std::min({count - done, buffer_count_ - off, size_ - position_});
    if (n <= 0 || off < 0) break;
    // Raises before anything of this piece is copied, leaving position_ at its start; pieces
    // copied earlier in the same call have already moved it.
    CheckReadable(off, n);
    std::memcpy(out + done, buffer_.data() + off, static_cast<size_t>(n));
    done += n;
    position_ += n;
  }
  return done;
}

bool TXCustomBufStream::ReadWindowDirect(int64_t start, uint8_t* dest, int64_t count) {
  TXFailure ignored;
  return ReadSpan(start, dest, count, ignored);
}

plat::TDeviceFile* TXCustomBufStream::PositionalDevice() {
  auto* device = dynamic_cast<plat::TDeviceStream*>(source_);
  plat::TDeviceFile* file = device ? device->File() : nullptr;
  return file && file->PositionalReads() ? file : nullptr;
}

// Leaves position_ and the buffer as they are, and treats a short read as failure. Without a
// device that offers positional reads it returns false.
bool TXCustomBufStream::ReadWindowAt(int64_t start, uint8_t* dest, int64_t count) {
  plat::TDeviceFile* file = PositionalDevice();
  int err = 0;
  return file && file->ReadAt(start, dest, count, err) == count;
}

int64_t TXCustomBufStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ > size_ || !source_) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (position_ == size_) {
    // Appending: straight to Source, and the stream grows with it so that the
    // next append lands behind this one.
    buffer_count_ = 0;
    bad_.clear();
    source_->Seek(position_, TSeekOrigin::soBeginning);
    const int64_t n = std::max<int64_t>(source_->Write(in, count), 0);
    position_ += n;
    size_ = std::max(size_, position_);
    return n;
  }
  int64_t done = 0;
  // Overwriting stops at the old end. With 100 bytes and position 90, writing 30 returns 10, and a
  // further call with the rest takes the appending path.
  while (done < count && position_ < size_) {
    if (position_ < buffer_start_ || position_ >= buffer_start_ + buffer_count_) FillBuffer();
    const int64_t off = position_ - buffer_start_;
    const int64_t n = std::min({count - done, buffer_count_ - off, size_ - position_});
    if (n <= 0 || off < 0) break;
    // Writing the window back would put zeros over sectors that could not be read.
    CheckReadable(0, buffer_count_);
    std::memcpy(buffer_.data() + off, in + done, static_cast<size_t>(n));
    // The window goes back to the source at once, so there are never pending changes to flush.
    source_->Seek(buffer_start_, TSeekOrigin::soBeginning);
    source_->WriteBuffer(buffer_.data(), buffer_count_);
    done += n;
    position_ += n;
  }
  return done;
}

// --- TXBufFileStream

TXBufFileStream* TXBufFileStream::CreateFromFile(const std::string& file_name, uint16_t mode,
                                                 uint32_t /*rights*/, int32_t buffer_size) {
  plat::TStream* file = nullptr;
  int err = 0;
  // Create mode is ruled out before the two low bits are taken as the access mode. Plain reading
  // goes through the device layer, everything else through a file stream.
  if (mode != plat::fmCreate && (mode & 3) == plat::fmOpenRead) {
    if (auto device = plat::DeviceLayer().Open(file_name, err))
      file = plat::New<plat::TDeviceStream>(std::move(device));
  } else {
    try {
      file = plat::New<plat::TFileStream>(file_name, mode);
    } catch (const plat::EStreamError& e) {
      // Kept instead of passed on, so that both ways of opening report failure through the same
      // block below.
      err = e.OSError();
    }
  }
  if (!file) {
    const int32_t code = plat::FileOpenErrorCode(err);
    XCore::Errors::SetFirstError(code, code == errOpen ? err : 0, file_name, eaRaise);
  }
  // The flag 1 hands the file over: the buffered stream frees it in its destructor.
  return plat::New<TXBufFileStream>(file, buffer_size, uint8_t{1});
}

// --- TXBufDiskStream

TXBufDiskStream::TXBufDiskStream(const std::string& path, uint8_t /*access*/, int32_t buffer_size,
                                 TXTickSource ticks)
    : path_(path), ticks_(ticks ? ticks : TXTickSource::Of(&core::system_ticks)) {
  std::string device = path;
  while (device.size() > 1 && device.back() == '/') device.pop_back();
  int err = 0;
  handle_ = plat::DeviceLayer().Open(device, err);
  if (!handle_) {
    const int32_t code = plat::DeviceErrorCode(err, plat::TDeviceOp::Open);
    // These two causes are raised under their own codes. Anything else is recorded as errOpen with
    // the system's number and then thrown as a create error.
    if (code == errDeviceNotReady || code == errAccessDenied)
      XCore::Errors::ReplaceError(code, 0, path, eaRaise);
    XCore::Errors::ReplaceError(errOpen, err, path, eaRecord);
    throw plat::EFCreateError("Cannot create file \"" + path + "\". " + plat::SystemErrorText(err),
                              err);
  }
  // Choosing a drive must not wait on a dying card: its size and first sector
  // only, through the one descriptor.
  if (!disk_info_.ReadOpenVolume(path, *handle_, false) || disk_info_.TotalSize == 0)
    disk_info_.ReadGeometry(*handle_);
  // Rounded down to whole 512-byte units, with one as the minimum: 70000 becomes 69632 and 300
  // becomes 512.
  SetBufferSize(std::max<int32_t>(buffer_size - buffer_size % 512, 512));
  size_ = disk_info_.DiskSize;
  position_ = 0;
}

TXBufDiskStream::~TXBufDiskStream() = default;

// Reads into a separate record and copies the name and free space alone, so the sizes the stream
// already works with do not change under it. On failure nothing is altered.
void TXBufDiskStream::ReadVolumeDetails() {
  TXDiskInfoRecord full;
  if (!handle_ || !full.ReadOpenVolume(path_, *handle_, true)) return;
  disk_info_.VolumeName = full.VolumeName;
  disk_info_.FreeClusters = full.FreeClusters;
  disk_info_.FreeSize = full.FreeSize;
}

uint32_t TXBufDiskStream::RecoverySectorSize() {
  return handle_ ? std::max<uint32_t>(handle_->SectorSize(), 512) : 512;
}

// One seek and one read, with no loop for the rest: a short count is a failure here. Errors come
// back as numbers, and whether the device has gone is passed on to choose the code.
bool TXBufDiskStream::ReadSpan(int64_t offset, uint8_t* dest, int64_t count, TXFailure& failure) {
  int err = 0;
  if (handle_->Seek(offset, err) < 0) {
    failure = {plat::DeviceErrorCode(err, plat::TDeviceOp::Seek, handle_->Gone()), err};
    return false;
  }
  const int64_t n = handle_->Read(dest, count, err);
  if (n == count) return true;
  failure = {plat::DeviceErrorCode(err, plat::TDeviceOp::Read, handle_->Gone()), err};
  return false;
}

bool TXBufDiskStream::ReadWindowDirect(int64_t start, uint8_t* dest, int64_t count) {
  int err = 0;
  if (handle_->Seek(start, err) < 0) return false;
  const uint32_t started = ticks_();
  const int64_t n = handle_->Read(dest, count, err);
  // Failed reads are timed too, since a failing device is often a slow one. The seek before is not
  // counted.
  NoteReadTime(started);
  return n == count;
}

plat::TDeviceFile* TXBufDiskStream::PositionalDevice() {
  return handle_ && handle_->PositionalReads() ? handle_.get() : nullptr;
}

bool TXBufDiskStream::ReadWindowAt(int64_t start, uint8_t* dest, int64_t count) {
  if (!PositionalDevice()) return false;
  int err = 0;
  const uint32_t started = ticks_();
  const int64_t n = handle_->ReadAt(start, dest, count, err);
  NoteReadTime(started);
  return n == count;
}

void TXBufDiskStream::NoteReadTime(uint32_t started) {
  // Unsigned subtraction survives the wrap of the counter: from 4294967000 to 500 it gives 796.
  // Exactly 1000 ms is not yet slow.
  const uint32_t elapsed = ticks_() - started;
  if (elapsed > 1000 && OnSlowRead) OnSlowRead(this, elapsed);
}

void TXBufDiskStream::FillBuffer() {
  BeginFill();
  const int64_t expected = ExpectedCount();
  TXFailure failure;
  int err = 0;
  if (handle_->Seek(buffer_start_, err) < 0) {
    failure = {plat::DeviceErrorCode(err, plat::TDeviceOp::Seek, handle_->Gone()), err};
  } else {
    const uint32_t started = ticks_();
    const int64_t n = handle_->Read(buffer_.data(), buffer_size_, err);
    NoteReadTime(started);
    // A negative count brings an error number. A short one brings none, so the handle is asked
    // whether the device has gone: if so recovery gives up the whole window, otherwise it tries
    // each sector.
    if (n < 0)
      failure = {plat::DeviceErrorCode(err, plat::TDeviceOp::Read, handle_->Gone()), err};
    else if (n < expected)
      failure = {handle_->Gone() ? errDeviceNotReady : errRead, 0};
    else
      buffer_count_ = static_cast<int32_t>(n);
  }
  if (failure.Code != 0 && expected > 0) {
    buffer_count_ = 0;
    RecoverWindow(expected, failure);
  }
  EndFill();
}
