// Thumbnails of the FAT passes' found files decoded on helper threads of the
// scan, so that decoding photos one after another does not hold the scan
// up, while the files are still announced one by one in the order found.
//
// The helpers and the scan share the source: whoever reads it goes through
// a stream of the queue's, which reads under one lock.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

#include "core/engine_interfaces.h"
#include "core/worker.h"
#include "platform/stream.h"
#include "recovery/found_files.h"
#include "recovery/scan_format.h"

class TXThumbnailQueue {
 public:
  // At most `depth` files wait for their thumbnails at a time.
  TXThumbnailQueue(plat::TStream& source, IXWorker& worker, size_t depth);
  // Waits for the decodes still running; announces nothing more.
  ~TXThumbnailQueue();
  TXThumbnailQueue(const TXThumbnailQueue&) = delete;
  TXThumbnailQueue& operator=(const TXThumbnailQueue&) = delete;

  // The source for the scan's own reads while the queue lives.
  plat::TStream& Shared();
  // Decodes the item's thumbnail with `format` (none: no thumbnail) on a
  // helper, then announces `note` to the worker's observers after the files
  // added before it. A failure raised by a decode is raised again here or by
  // Drain, with the files after it left unannounced.
  void Add(plat::Owned<TXDRScanFormat> format, TXNotificationRef note, TXDRFileItem& item);
  // Announces every file added, in order.
  void Drain();

 private:
  class TXSharedStream;
  struct TXPending {
    TXNotificationRef Note;
    plat::Owned<TXDRScanFormat> Format;
    std::unique_ptr<TXSharedStream> Stream;
    std::future<void> Done;
  };
  void AnnounceOldest();

  std::mutex lock_;  // held for every read of the source
  plat::TStream& source_;
  std::unique_ptr<TXSharedStream> shared_;
  IXWorker& worker_;
  size_t depth_;
  std::deque<TXPending> pending_;
};
