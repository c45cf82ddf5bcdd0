#include "recovery/thumbnail_queue.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_registry.h"
#include "core/streams.h"
#include "platform/exceptions.h"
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
  // Reads `count` bytes at `start` and no more: what the window holds is
  // copied, the rest read straight from the source, the window left as it
  // is. False when a part cannot be read that way.
  bool ReadExact(int64_t start, uint8_t* dest, int64_t count) {
    const int64_t end = start + count;
    const int64_t from = std::clamp(start_, start, end);
    const int64_t to = std::clamp(start_ + length_, from, end);
    if (from < to)
      std::memcpy(dest + (from - start), window_.data() + (from - start_), static_cast<size_t>(to - from));
    return ReadDirect(start, dest, from - start) && ReadDirect(to, dest + (to - start), end - to);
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
  bool ReadDirect(int64_t start, uint8_t* dest, int64_t count) {
    if (count <= 0) return true;
    std::lock_guard<std::mutex> hold(lock_);
    if (auto* buffered = dynamic_cast<TXCustomBufStream*>(&source_))
      return buffered->ReadDirect(start, dest, count);
    try {
      if (source_.Seek(start, plat::TSeekOrigin::soBeginning) != start) return false;
      int64_t done = 0;
      while (done < count) {
        const int64_t n = source_.Read(dest + done, count - done);
        if (n <= 0) break;
        done += n;
      }
      return done == count;
    } catch (const plat::Exception&) {
      return false;
    }
  }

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
  std::deque<std::packaged_task<void()>> unwanted;  // decodes not started
  {
    std::lock_guard<std::mutex> hold(tasks_lock_);
    closing_ = true;
    unwanted.swap(tasks_);
  }
  // Outside the lock: their held files give their memory back under it.
  unwanted.clear();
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

std::unique_ptr<TXHeldFile> TXThumbnailQueue::ReadWhole(const TXBlocks& blocks) {
  const int64_t size = blocks.Size();
  if (size <= 0 || size > kHeldFileLimit) return nullptr;
  {
    // The helpers free what they hold as they finish, whatever the scan does.
    std::unique_lock<std::mutex> hold(tasks_lock_);
    held_freed_.wait(hold, [&] { return held_bytes_ == 0 || held_bytes_ + size <= kHeldBytesLimit; });
    held_bytes_ += size;
  }
  std::unique_ptr<TXHeldFile> held;
  try {
    held = std::make_unique<TXHeldFile>(*this, size);
  } catch (const plat::Exception&) {
    Release(size);
    return nullptr;
  }
  bool whole = false;
  const TXErrorData before = XCore::Errors::GetErrorData();
  try {
    uint8_t* out = held->Bytes.Memory();
    whole = true;
    for (const TXBlock& b : blocks) {
      if (b.Start < 0 || b.Length < 0 || !shared_->ReadExact(b.Start, out, b.Length)) {
        whole = false;
        break;
      }
      out += b.Length;
    }
  } catch (const plat::Exception&) {
    whole = false;
  }
  if (!whole) {
    // The streamed check and decode meet the failure again and record it.
    if (before.Code == 0)
      XCore::Errors::ClearError();
    else
      XCore::Errors::ReplaceError(before.Code, before.SubCode, before.Text);
    return nullptr;
  }
  return held;
}

TXMappedBytes::TXMappedBytes(int64_t size) : size_(std::max<int64_t>(size, 0)) {
  if (size_ == 0) return;
  void* map = ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw plat::EOutOfMemory("Out of memory");
  data_ = static_cast<uint8_t*>(map);
}

TXMappedBytes::~TXMappedBytes() {
  if (data_) ::munmap(data_, static_cast<size_t>(size_));
}

int64_t TXMappedBytes::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(size_ - position_, 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TXMappedBytes::Seek(int64_t offset, plat::TSeekOrigin origin) {
  switch (origin) {
    case plat::TSeekOrigin::soBeginning: position_ = offset; break;
    case plat::TSeekOrigin::soCurrent: position_ += offset; break;
    case plat::TSeekOrigin::soEnd: position_ = size_ + offset; break;
  }
  position_ = std::max<int64_t>(position_, 0);
  return position_;
}

TXHeldFile::~TXHeldFile() { Queue.Release(Bytes.GetSize()); }

void TXThumbnailQueue::Release(int64_t bytes) {
  {
    std::lock_guard<std::mutex> hold(tasks_lock_);
    held_bytes_ -= bytes;
  }
  held_freed_.notify_all();
}

void TXThumbnailQueue::Add(plat::Owned<TXDRScanFormat> format, TXNotificationRef note,
                           TXDRFileItem& item, std::unique_ptr<TXHeldFile> held) {
  AnnounceReady();
  while (pending_.size() >= depth_) AnnounceOldest();
  TXPending p;
  p.Note = std::move(note);
  p.Item = &item;
  p.Format = std::move(format);
  if (p.Format) {
    // The decode's stream (and its window) goes with the decode.
    std::packaged_task<void()> task(
        [format = p.Format.get(), &item, held = std::move(held),
         stream = std::make_unique<TXSharedStream>(source_, lock_)]() mutable {
          // A helper keeps its failures in an entry of its own; what it
          // raises reaches the scan when the file is announced.
          TXOwnErrorEntry entry;
          XCore::Errors::SetRaiseMask(kRecoveryRaiseMask);
          if (!held) {
            XDR::Gears::Work::TakeThumbnail(*format, item, *stream);
            return;
          }
          // Freed before the announcement, which may be far behind.
          const std::unique_ptr<TXHeldFile> bytes = std::move(held);
          XDR::Gears::Work::TakeThumbnail(*format, item, bytes->Bytes, bytes->Blocks);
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
