// Streams layered over another stream: a wrapper that forwards, a window of a
// source, a block list of a source read as one stream, and buffered streams
// that read a file or a device in aligned buffers. The recovery engine reads
// every source through a buffered stream and searches found regions through
// block streams, so bulk reads here move whole runs with memcpy.
//
// A window of the source that cannot be read is never served as data: the
// window is re-read sector by sector, the unreadable sectors are zeroed and
// every read that touches one of them raises EXError with the thread's error
// entry set (13 seek failed, 44 read failed, 11 device gone or not ready).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/block_list.h"
#include "core/disk_info.h"
#include "platform/method.h"
#include "platform/stream.h"
#include "platform/volumes.h"

// Sender, the source position of the buffer just filled.
using TXFillEvent = plat::TMethod<void(plat::TObject* sender, int64_t buffer_start)>;
// Sender, the milliseconds one device read took.
using TXSlowReadEvent = plat::TMethod<void(plat::TObject* sender, uint32_t ticks)>;
// A millisecond clock (wraps like the system's tick count).
using TXTickSource = plat::TMethod<uint32_t()>;

// Forwards everything to Source; frees it when it owns it.
class TXStreamWrapper : public plat::TStream {
  PLAT_CLASS(TXStreamWrapper, plat::TStream)

 public:
  TXStreamWrapper() = default;
  TXStreamWrapper(plat::TStream* source, uint8_t owns_source)
      : source_(source), owns_source_(owns_source) {}
  ~TXStreamWrapper() override;

  plat::TStream* Source() const { return source_; }
  uint8_t OwnsSource() const { return owns_source_; }

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t new_size) override;

 protected:
  plat::TStream* source_ = nullptr;
  uint8_t owns_source_ = 0;
};

// The window [WindowOffset, WindowOffset + WindowSize) of Source.
class TXCustomSubStream : public TXStreamWrapper {
  PLAT_CLASS(TXCustomSubStream, TXStreamWrapper)

 public:
  TXCustomSubStream() = default;
  TXCustomSubStream(plat::TStream* source, int64_t window_offset, int64_t window_size,
                    uint8_t owns_source);

  int64_t WindowOffset() const { return window_offset_; }
  int64_t WindowSize() const { return window_size_; }

  int64_t GetSize() override { return window_size_; }
  // Never below 0, never past the end of Source.
  void SetSize(int64_t new_size) override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;

 protected:
  int64_t window_offset_ = 0;
  int64_t window_size_ = 0;
};

class TXSubStream : public TXCustomSubStream {
  PLAT_CLASS(TXSubStream, TXCustomSubStream)

 public:
  using TXCustomSubStream::TXCustomSubStream;
};

// The blocks of a list, read from Source as one contiguous stream.
class TXCustomBlockStream : public TXStreamWrapper {
  PLAT_CLASS(TXCustomBlockStream, TXStreamWrapper)

 public:
  TXCustomBlockStream() = default;
  // `blocks` is not owned and must outlive the stream.
  TXCustomBlockStream(plat::TStream* source, uint8_t owns_source, const TXBlocks* blocks);

  const TXBlocks* Blocks() const { return blocks_; }
  const TXBlockCursor& Cursor() const { return cursor_; }

  int64_t GetSize() override { return blocks_ ? blocks_->Size() : 0; }
  void SetSize(int64_t) override {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;

 protected:
  const TXBlocks* blocks_ = nullptr;
  TXBlockCursor cursor_;
};

class TXBlockStream : public TXCustomBlockStream {
  PLAT_CLASS(TXBlockStream, TXCustomBlockStream)

 public:
  using TXCustomBlockStream::TXCustomBlockStream;
  // A block stream that does not own its source (how the system makes them).
  static TXBlockStream* CreateUnowned(plat::TStream* source, const TXBlocks* blocks);
};

// Reads Source in buffers of BufferSize bytes aligned to BufferSize. Size is
// fixed at creation.
class TXCustomBufStream : public TXStreamWrapper {
  PLAT_CLASS(TXCustomBufStream, TXStreamWrapper)

 public:
  TXCustomBufStream() = default;
  TXCustomBufStream(plat::TStream* source, int32_t buffer_size, uint8_t owns_source);

  void SetBufferSize(int32_t buffer_size);
  const uint8_t* Buffer() const { return buffer_.data(); }
  int32_t BufferSize() const { return buffer_size_; }
  int64_t BufferStart() const { return buffer_start_; }
  int32_t BufferCount() const { return buffer_count_; }

  // Reads the window that holds Position.
  virtual void FillBuffer();
  // Reads `count` bytes at `start` straight into `dest` in one device read,
  // past the window, for callers that read large runs in order; false when
  // that fails (nothing promised about dest: read again the usual way).
  bool ReadDirect(int64_t start, uint8_t* dest, int64_t count) {
    return start >= 0 && count > 0 && start + count <= size_ &&
           ReadWindowDirect(start, dest, count);
  }
  // Whether ReadDirectAt may run on several threads at once, beside the
  // stream's other reads.
  bool ConcurrentDirect() { return PositionalDevice() != nullptr; }
  // ReadDirect through the device's positional reads, for readers that run
  // beside each other (see ConcurrentDirect; false without it).
  bool ReadDirectAt(int64_t start, uint8_t* dest, int64_t count) {
    return start >= 0 && count > 0 && start + count <= size_ && ReadWindowAt(start, dest, count);
  }

  int64_t GetSize() override { return size_; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // From the end counts back from Size whatever the offset's sign.
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;

  TXFillEvent OnFill;

 protected:
  // One failure met while filling the window.
  struct TXFailure {
    int32_t Code = 0;
    int32_t SubCode = 0;
  };
  // Reads `count` bytes at source position `offset`, all or nothing.
  virtual bool ReadSpan(int64_t offset, uint8_t* dest, int64_t count, TXFailure& failure);
  virtual uint32_t RecoverySectorSize() { return 512; }
  // Reads the `count` bytes of the window at `start` straight into the
  // caller's memory, for reads that cover whole windows; false (nothing
  // promised about dest) when that fails, and the window is then filled and
  // recovered the usual way.
  virtual bool ReadWindowDirect(int64_t start, uint8_t* dest, int64_t count);
  // The device under the stream when it reads positionally from several
  // threads; nullptr otherwise.
  virtual plat::TDeviceFile* PositionalDevice();
  virtual bool ReadWindowAt(int64_t start, uint8_t* dest, int64_t count);

  // Starts a fill: the buffer zeroed, the window aligned, nothing unreadable.
  void BeginFill();
  // After a failed bulk read of the window: re-reads its `expected` bytes
  // sector by sector and remembers the unreadable ones. A device that has
  // gone makes the rest of the window unreadable at once.
  void RecoverWindow(int64_t expected, const TXFailure& first);
  void MarkUnreadable(int64_t from, int64_t to, const TXFailure& failure);
  // The bytes of the window that Position's window should hold.
  int64_t ExpectedCount() const;
  void EndFill();
  // Raises the failure of an unreadable sector within [offset, offset + count)
  // of the window.
  void CheckReadable(int64_t offset, int64_t count) const;

  std::vector<uint8_t> buffer_;
  int32_t buffer_size_ = 0;
  int64_t buffer_start_ = 0;
  int32_t buffer_count_ = 0;
  int64_t position_ = 0;
  int64_t size_ = 0;

 private:
  struct TXBadRange {
    int64_t From, To;  // offsets in the window
    TXFailure Failure;
  };
  std::vector<TXBadRange> bad_;
};

// A buffered file.
class TXBufFileStream : public TXCustomBufStream {
  PLAT_CLASS(TXBufFileStream, TXCustomBufStream)

 public:
  using TXCustomBufStream::TXCustomBufStream;
  // Opens and buffers a file (owned). Opened for reading only it goes through
  // the device layer, like every recovery source. When it cannot be opened:
  // SetFirstError with 31 (not found), 33 (denied) or 4 (errno as sub-code)
  // and the file name as text, raised.
  static TXBufFileStream* CreateFromFile(const std::string& file_name, uint16_t mode,
                                         uint32_t rights, int32_t buffer_size);
};

// Access bits of the disk stream.
enum : uint8_t { xdaRead = 4, xdaWrite = 8 };

// A buffered volume (or image file) read through the device layer. Every
// device read is timed; slow ones are reported.
class TXBufDiskStream : public TXCustomBufStream {
  PLAT_CLASS(TXBufDiskStream, TXCustomBufStream)

 public:
  TXBufDiskStream() = default;
  // Opens `path` (a trailing "/" removed) read-only, whatever `access` asks:
  // sources are never written. A missing or unready device raises with 11, a
  // denied one with 10, anything else records 4 (errno as sub-code) and
  // raises EFCreateError. The buffer is a multiple of 512 bytes; Size is the
  // source's DiskSize.
  TXBufDiskStream(const std::string& path, uint8_t access, int32_t buffer_size,
                  TXTickSource ticks = {});
  ~TXBufDiskStream() override;

  const std::string& Path() const { return path_; }
  plat::TDeviceFile* Handle() const { return handle_.get(); }
  const TXDiskInfoRecord& DiskInfo() const { return disk_info_; }
  // Reads what opening left out: the label of the root directory and the free
  // clusters the FAT counts.
  void ReadVolumeDetails();

  // Only Size changes; the volume is never resized.
  void SetSize(int64_t new_size) override { size_ = new_size; }
  int64_t Write(const void*, int64_t) override { return 0; }
  void FillBuffer() override;

  TXSlowReadEvent OnSlowRead;

 protected:
  bool ReadSpan(int64_t offset, uint8_t* dest, int64_t count, TXFailure& failure) override;
  uint32_t RecoverySectorSize() override;
  bool ReadWindowDirect(int64_t start, uint8_t* dest, int64_t count) override;
  plat::TDeviceFile* PositionalDevice() override;
  bool ReadWindowAt(int64_t start, uint8_t* dest, int64_t count) override;

 private:
  // Tells OnSlowRead of a device read begun at `started` that took over a second.
  void NoteReadTime(uint32_t started);

  std::string path_;
  std::unique_ptr<plat::TDeviceFile> handle_;
  TXDiskInfoRecord disk_info_;
  TXTickSource ticks_;
};

namespace core {

// The system's millisecond tick count.
uint32_t system_ticks();

// The framework code of a failed source read or seek, from what it raised: an
// EXError's own code, else the one of its errno (11 once the device has gone,
// 44 or 13 otherwise, also when no errno was given).
void failure_from(const plat::Exception& e, bool seeking, int32_t& code, int32_t& sub_code);

}  // namespace core
