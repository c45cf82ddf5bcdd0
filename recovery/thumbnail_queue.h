// Thumbnails of the FAT passes' found files decoded on helper threads of the
// scan, so that decoding photos one after another does not hold the scan
// up, while the files are still announced one by one in the order found.
// The decodes may go on while the sweep reads the source: the scan announces
// what is done between its chunks.
//
// A file may also await its bytes from the sweep (Await, Collect): the
// sweep's chunks fill its memory as they pass, and it is checked and decoded
// once they have passed all its extents, so that the sweep's one read of the
// source serves it too.
//
// The helpers and the scan share the source: whoever reads it goes through
// a stream of the queue's, which reads under one lock (SourceLock, which a
// sweep over the same source takes as well).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_interfaces.h"
#include "core/worker.h"
#include "platform/spill_file.h"
#include "platform/stream.h"
#include "recovery/announce_pacer.h"
#include "recovery/found_files.h"
#include "recovery/scan_format.h"

class TXThumbnailQueue;
class TXSweepStream;

// Read-only bytes in a mapping of their own, so that their memory goes back
// to the system when they are freed, whatever the allocator would keep.
class TXMappedBytes : public plat::TStream {
 public:
  // Raises EOutOfMemory when the mapping cannot be made.
  explicit TXMappedBytes(int64_t size);
  ~TXMappedBytes() override;
  TXMappedBytes(const TXMappedBytes&) = delete;
  TXMappedBytes& operator=(const TXMappedBytes&) = delete;

  uint8_t* Memory() { return data_; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t) override {}

 private:
  uint8_t* data_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// A found file's bytes read whole from the source, end to end in file order:
// its blocks on Bytes are one run from 0. Its memory counts against the
// queue's limit until it is freed (one the sweep is still filling, made
// uncounted, only from when it is whole).
struct TXHeldFile {
  TXHeldFile(TXThumbnailQueue& queue, int64_t size, bool counted = true)
      : Queue(queue), Bytes(size), Counted(counted ? size : 0) {
    Blocks.AddBlock(0, size);
  }
  ~TXHeldFile();
  TXHeldFile(const TXHeldFile&) = delete;
  TXHeldFile& operator=(const TXHeldFile&) = delete;

  TXThumbnailQueue& Queue;
  TXMappedBytes Bytes;
  TXBlocks Blocks;
  int64_t Counted;  // what the file counts against the limit
};

class TXThumbnailQueue {
 public:
  // `helpers` threads decode; at most `depth` files wait to be announced.
  TXThumbnailQueue(plat::TStream& source, IXWorker& worker, size_t helpers, size_t depth);
  // Waits for the decodes still running; announces nothing more.
  ~TXThumbnailQueue();
  TXThumbnailQueue(const TXThumbnailQueue&) = delete;
  TXThumbnailQueue& operator=(const TXThumbnailQueue&) = delete;

  // The source for the scan's own reads while the queue lives.
  plat::TStream& Shared();
  // Told of every announcement (not owned; none: announcements unpaced).
  void SetPacer(TXAnnouncePacer* pacer) { pacer_ = pacer; }
  // Where the thumbnails that wait packed are set aside (none: they wait in
  // memory). A card's deleted photos wait for its last live one, through
  // the whole sweep. Before the first Add or Await.
  void SetSpill(std::unique_ptr<plat::TSpillFile> spill) { spill_ = std::move(spill); }
  // Held for every read of the source by the queue's streams.
  std::mutex& SourceLock() { return lock_; }
  // Decodes the item's thumbnail with `format` (none: no thumbnail) on a
  // helper, then announces `note` to the worker's observers after the files
  // added before it. A failure raised by a decode is raised again here, by
  // AnnounceReady or by Drain, with the files after it left unannounced.
  // With `held` (from ReadWhole) the decode reads the bytes held instead of
  // the source, and frees them when done.
  void Add(plat::Owned<TXDRScanFormat> format, TXNotificationRef note, TXDRFileItem& item,
           std::unique_ptr<TXHeldFile> held = nullptr);
  // The file of `blocks` read through Shared() into memory, for a check and
  // a decode that would otherwise each read it from the source; nullptr for
  // a file above kHeldFileLimit or one that cannot be read whole (it is then
  // read as it goes, which meets its failures as before). Waits while the
  // files held for decodes not yet done take kHeldBytesLimit.
  std::unique_ptr<TXHeldFile> ReadWhole(const TXBlocks& blocks);
  static constexpr int64_t kHeldFileLimit = int64_t{16} << 20;
  static constexpr int64_t kHeldBytesLimit = int64_t{8} << 20;
  // Whether a file of these blocks may await its bytes from the sweep: one
  // that ReadWhole would hold, lying within the source.
  bool CanAwait(const TXBlocks& blocks);
  // Adds a file, as Add does, whose check and decode wait until Collect has
  // brought all its bytes: then a deleted one is tested for being wiped
  // (with `wipe_test`) and checked by `format`, and refused (never announced)
  // when either fails; the item takes the picture's size, and the decode
  // runs on the bytes held. A file that cannot be collected whole (a part
  // unreadable, more memory than kAwaitedBytesLimit awaiting) takes the
  // path Add's caller takes instead: checked and read from the source; so
  // does one added after the first Collect.
  void Await(plat::Owned<TXDRScanFormat> format, TXNotificationRef note, TXDRFileItem& item,
             bool deleted, bool wipe_test);
  // Takes from the sweep's chunks the bytes of awaited files that lie before
  // `end` (the chunks from the previous call's end on must still be held),
  // and checks and hands to the helpers each file that is then whole.
  void Collect(TXSweepStream& sweep, int64_t end);
  static constexpr int64_t kAwaitedBytesLimit = int64_t{32} << 20;
  // Announces, in order, the files whose thumbnails are done, up to the
  // first still decoding; does not wait.
  void AnnounceReady();
  // Announces every file added, in order. A file still awaiting its bytes
  // is read from the source now; once the scan has stopped, it is not: a
  // deleted one is left out, a live one announced without its check and
  // thumbnail.
  void Drain();
  // Whether a file added and not yet announced has these blocks and this
  // extension (lower case) and passes `admits`.
  bool Pending(const TXBlocks& blocks, const std::string& ext,
               const std::function<bool(const TXDRFileItem&)>& admits) const;

 private:
  class TXSharedStream;
  // A file whose bytes come from the sweep.
  struct TXAwaited {
    bool Deleted = false;
    bool WipeTest = false;
    bool Waiting = true;               // neither checked nor fallen back yet
    bool Refused = false;              // not to be announced
    std::unique_ptr<TXHeldFile> Held;  // made when its first bytes pass
    int64_t Missing = 0;               // bytes not yet collected
  };
  // A thumbnail's bitmap bytes while its file waits its turn: the pixel
  // rows packed (PackRows), in memory or set aside in the spill file, what
  // comes before and after them as it is.
  struct TXPackedThumbnail {
    std::vector<uint8_t> Head, Rows, Tail;
    bool Spilled = false;
    uint64_t SpillAt = 0;
    size_t SpillSize = 0;
    size_t RowBytes = 0;
    int RowCount = 0;
    int PixelBytes = 0;
    bool Packed = false;
  };
  struct TXPending {
    TXNotificationRef Note;
    TXDRFileItem* Item = nullptr;
    plat::Owned<TXDRScanFormat> Format;
    std::future<void> Done;
    std::shared_ptr<TXAwaited> Awaited;
    // Made for a file whose thumbnail waits packed.
    std::unique_ptr<TXPackedThumbnail> Thumbnail;
  };
  void PackThumbnail(TXImageObject& thumbnail, TXPackedThumbnail& packed);
  // False (the thumbnail left empty) when its rows cannot be read back.
  bool UnpackThumbnail(TXPackedThumbnail& packed, TXImageObject& thumbnail);
  // One extent of an awaited file.
  struct TXPiece {
    int64_t Start, Length;
    int64_t Offset;  // in the file
    int64_t Taken;   // bytes collected
    TXPending* File;
    std::shared_ptr<TXAwaited> Awaited;
  };
  // Hands a checked file's decode to the helpers.
  void Submit(TXPending& p, std::unique_ptr<TXHeldFile> held);
  // The check of an awaited file through `blocks` of `bytes`: false refuses it.
  bool Check(TXPending& p, plat::TStream& bytes, const TXBlocks& blocks);
  // Checks an awaited file from the bytes it holds and hands it on.
  void Settle(TXPending& p);
  // Checks an awaited file from the source instead (or, once the scan has
  // stopped, gives up on it).
  void FallBack(TXPending& p);
  // Takes what the sweep holds of a piece before `end`; false when a part
  // of it cannot be read there.
  bool Take(TXSweepStream& sweep, TXPiece& piece, int64_t end);
  friend struct TXHeldFile;
  void AnnounceOldest();
  void Help();
  // Counts `bytes` of a held file against kHeldBytesLimit, waiting while
  // others take it; Release gives them back.
  void Reserve(int64_t bytes);
  void Release(int64_t bytes);

  std::mutex lock_;  // held for every read of the source
  plat::TStream& source_;
  TXAnnouncePacer* pacer_ = nullptr;
  static constexpr int kReturnEvery = 256;
  int unpacked_ = 0;  // packed thumbnails announced
  std::unique_ptr<TXSharedStream> shared_;
  std::unique_ptr<plat::TSpillFile> spill_;
  IXWorker& worker_;
  size_t depth_;
  std::deque<TXPending> pending_;  // references stay valid: only its ends change
  size_t awaiting_ = 0;            // entries of pending_ still waiting for their bytes

  // The awaited files' extents by start, those reached and not yet whole,
  // and the memory of files begun.
  std::vector<TXPiece> pieces_;
  size_t next_piece_ = 0;
  std::vector<size_t> active_;
  bool collecting_ = false;
  int64_t awaited_bytes_ = 0;

  // The decodes not yet started, in the order added, and their helpers.
  std::mutex tasks_lock_;
  std::condition_variable tasks_changed_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool closing_ = false;
  std::vector<std::thread> helpers_;

  // Bytes of held files not yet decoded (under tasks_lock_).
  int64_t held_bytes_ = 0;
  std::condition_variable held_freed_;
};
