#include "recovery/thumbnail_queue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_registry.h"
#include "recovery/sources.h"
#include "recovery/work_gear.h"

namespace {

// What a reader of the shared source keeps of it: the source's own window
// size, so that readers taking turns cost no more device reads than one
// reader alone.
constexpr int64_t kWindow = kSourceBufferSize;

}  // namespace

// A read position and a window of its own in the shared source.
class TXThumbnailQueue::TXSharedStream : public plat::TStream {
 public:
  TXSharedStream(plat::TStream& source, std::mutex& lock) : source_(source), lock_(lock) {}

  int64_t Read(void* buffer, int64_t count) override {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
      if (position_ < start_ || position_ >= start_ + length_) {
        if (!Load()) {
          // An unreadable window: the plain read raises as the source does.
          std::lock_guard<std::mutex> hold(lock_);
          source_.Seek(position_, plat::TSeekOrigin::soBeginning);
          const int64_t n = source_.Read(out + done, count - done);
          if (n > 0) position_ += n;
          return done + std::max<int64_t>(n, 0);
        }
        if (position_ >= start_ + length_) break;  // the end of the source
      }
      const int64_t n = std::min(count - done, start_ + length_ - position_);
      std::memcpy(out + done, window_.data() + (position_ - start_), static_cast<size_t>(n));
      done += n;
      position_ += n;
    }
    return done;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override {
    const int64_t size = GetSize();
    switch (origin) {
      case plat::TSeekOrigin::soBeginning: position_ = offset; break;
      case plat::TSeekOrigin::soCurrent: position_ += offset; break;
      case plat::TSeekOrigin::soEnd: position_ = size + offset; break;
    }
    position_ = std::clamp<int64_t>(position_, 0, size);
    return position_;
  }
  int64_t GetSize() override {
    std::lock_guard<std::mutex> hold(lock_);
    return source_.Size();
  }
  void SetSize(int64_t) override {}

 private:
  // Reads the aligned window that holds the position; false when it cannot
  // be read whole.
  bool Load() {
    std::lock_guard<std::mutex> hold(lock_);
    const int64_t start = position_ - position_ % kWindow;
    const int64_t length = std::clamp<int64_t>(source_.Size() - start, 0, kWindow);
    window_.resize(static_cast<size_t>(kWindow));
    length_ = 0;
    start_ = start;
    if (length == 0) return true;
    const TXErrorData before = XCore::Errors::GetErrorData();
    try {
      if (source_.Seek(start, plat::TSeekOrigin::soBeginning) != start) return false;
      int64_t got = 0;
      while (got < length) {
        const int64_t n = source_.Read(window_.data() + got, length - got);
        if (n <= 0) break;
        got += n;
      }
      length_ = got;
      return got == length;
    } catch (const plat::Exception&) {
      // The plain read that follows meets the failure again and records it.
      if (before.Code == 0)
        XCore::Errors::ClearError();
      else
        XCore::Errors::ReplaceError(before.Code, before.SubCode, before.Text);
      return false;
    }
  }

  plat::TStream& source_;
  std::mutex& lock_;
  int64_t position_ = 0;
  std::vector<uint8_t> window_;
  int64_t start_ = 0;
  int64_t length_ = 0;
};

TXThumbnailQueue::TXThumbnailQueue(plat::TStream& source, IXWorker& worker, size_t helpers,
                                   size_t depth)
    : source_(source),
      shared_(std::make_unique<TXSharedStream>(source, lock_)),
      worker_(worker),
      depth_(std::max<size_t>(depth, 1)) {
  for (size_t i = 0; i < std::max<size_t>(helpers, 1); ++i) helpers_.emplace_back([this] { Help(); });
}

plat::TStream& TXThumbnailQueue::Shared() { return *shared_; }

TXThumbnailQueue::~TXThumbnailQueue() {
  {
    std::lock_guard<std::mutex> hold(tasks_lock_);
    closing_ = true;
    tasks_.clear();  // decodes not started are not wanted any more
  }
  tasks_changed_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void TXThumbnailQueue::Help() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock<std::mutex> hold(tasks_lock_);
      tasks_changed_.wait(hold, [this] { return closing_ || !tasks_.empty(); });
      if (closing_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void TXThumbnailQueue::Add(plat::Owned<TXDRScanFormat> format, TXNotificationRef note,
                           TXDRFileItem& item) {
  AnnounceReady();
  while (pending_.size() >= depth_) AnnounceOldest();
  TXPending p;
  p.Note = std::move(note);
  p.Item = &item;
  p.Format = std::move(format);
  if (p.Format) {
    // The decode's stream (and its window) goes with the decode.
    std::packaged_task<void()> task(
        [format = p.Format.get(), &item, stream = std::make_unique<TXSharedStream>(source_, lock_)] {
          // A helper keeps its failures in an entry of its own; what it
          // raises reaches the scan when the file is announced.
          TXOwnErrorEntry entry;
          XCore::Errors::SetRaiseMask(kRecoveryRaiseMask);
          XDR::Gears::Work::TakeThumbnail(*format, item, *stream);
        });
    p.Done = task.get_future();
    {
      std::lock_guard<std::mutex> hold(tasks_lock_);
      tasks_.push_back(std::move(task));
    }
    tasks_changed_.notify_one();
  }
  pending_.push_back(std::move(p));
}

void TXThumbnailQueue::AnnounceOldest() {
  TXPending p = std::move(pending_.front());
  pending_.pop_front();
  if (p.Done.valid()) {
    try {
      p.Done.get();
    } catch (const EXError& e) {
      XCore::Errors::ReplaceError(e.Code());
      throw;
    }
  }
  worker_.NotifyObservers(p.Note);
}

void TXThumbnailQueue::AnnounceReady() {
  while (!pending_.empty() &&
         (!pending_.front().Done.valid() ||
          pending_.front().Done.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
    AnnounceOldest();
}

void TXThumbnailQueue::Drain() {
  while (!pending_.empty()) AnnounceOldest();
}

bool TXThumbnailQueue::Pending(const TXBlocks& blocks, const std::string& ext,
                               const std::function<bool(const TXDRFileItem&)>& admits) const {
  for (const TXPending& p : pending_) {
    // Blocks and extension were set before the file was added; the helper
    // only writes the thumbnail.
    const TXDRFileItem& item = *p.Item;
    if (item.Blocks() && item.Blocks()->Equals(&blocks) &&
        recovery::ascii_lower(item.Extension) == ext && admits(item))
      return true;
  }
  return false;
}
