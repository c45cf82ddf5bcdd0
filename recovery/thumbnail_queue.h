// Thumbnails of the FAT passes' found files decoded on helper threads of the
// scan, so that decoding photos one after another does not hold the scan
// up, while the files are still announced one by one in the order found.
// The decodes may go on while the sweep reads the source: the scan announces
// what is done between its chunks.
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
#include "platform/stream.h"
#include "recovery/found_files.h"
#include "recovery/scan_format.h"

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
  // Held for every read of the source by the queue's streams.
  std::mutex& SourceLock() { return lock_; }
  // Decodes the item's thumbnail with `format` (none: no thumbnail) on a
  // helper, then announces `note` to the worker's observers after the files
  // added before it. A failure raised by a decode is raised again here, by
  // AnnounceReady or by Drain, with the files after it left unannounced.
  void Add(plat::Owned<TXDRScanFormat> format, TXNotificationRef note, TXDRFileItem& item);
  // Announces, in order, the files whose thumbnails are done, up to the
  // first still decoding; does not wait.
  void AnnounceReady();
  // Announces every file added, in order.
  void Drain();
  // Whether a file added and not yet announced has these blocks and this
  // extension (lower case) and passes `admits`.
  bool Pending(const TXBlocks& blocks, const std::string& ext,
               const std::function<bool(const TXDRFileItem&)>& admits) const;

 private:
  class TXSharedStream;
  struct TXPending {
    TXNotificationRef Note;
    TXDRFileItem* Item = nullptr;
    plat::Owned<TXDRScanFormat> Format;
    std::future<void> Done;
  };
  void AnnounceOldest();
  void Help();

  std::mutex lock_;  // held for every read of the source
  plat::TStream& source_;
  std::unique_ptr<TXSharedStream> shared_;
  IXWorker& worker_;
  size_t depth_;
  std::deque<TXPending> pending_;

  // The decodes not yet started, in the order added, and their helpers.
  std::mutex tasks_lock_;
  std::condition_variable tasks_changed_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool closing_ = false;
  std::vector<std::thread> helpers_;
};
