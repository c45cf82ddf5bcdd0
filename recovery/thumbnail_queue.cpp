#include "recovery/thumbnail_queue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_registry.h"
#include "core/streams.h"
#include "platform/exceptions.h"
#include "platform/heap.h"
#include "platform/pixel_packing.h"
#include "recovery/fat_directory_pass.h"
#include "recovery/sources.h"
#include "recovery/sweep_stream.h"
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
      std::memcpy(dest + (from - start), window_.data() + (from - start_),
                  static_cast<size_t>(to - from));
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
      source_.ReadBuffer(dest, count);
      return true;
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
  for (size_t i = 0; i < std::max<size_t>(helpers, 1); ++i)
    helpers_.emplace_back([this] { Help(); });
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
  // Files still held give their memory back while the counts still exist.
  active_.clear();
  pieces_.clear();
  pending_.clear();
  // The helpers' decodes leave freed memory in parts of the heap of their
  // own, which the allocator would otherwise keep to the end.
  plat::ReturnFreedMemory();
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
  Reserve(size);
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
  void* map = plat::MapPages(static_cast<size_t>(size_));
  if (!map) throw plat::EOutOfMemory("Out of memory");
  data_ = static_cast<uint8_t*>(map);
}

TXMappedBytes::~TXMappedBytes() { plat::UnmapPages(data_, static_cast<size_t>(size_)); }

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

TXHeldFile::~TXHeldFile() { Queue.Release(Counted); }

void TXThumbnailQueue::Reserve(int64_t bytes) {
  // The helpers free what they hold as they finish, whatever the scan does.
  std::unique_lock<std::mutex> hold(tasks_lock_);
  held_freed_.wait(hold,
                   [&] { return held_bytes_ == 0 || held_bytes_ + bytes <= kHeldBytesLimit; });
  held_bytes_ += bytes;
}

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
  // Files awaiting the sweep hold no thumbnail yet and do not count.
  while (pending_.size() - awaiting_ >= depth_) AnnounceOldest();
  TXPending p;
  p.Note = std::move(note);
  p.Item = &item;
  p.Format = std::move(format);
  pending_.push_back(std::move(p));
  Submit(pending_.back(), std::move(held));
}

void TXThumbnailQueue::Submit(TXPending& p, std::unique_ptr<TXHeldFile> held) {
  if (!p.Format) return;
  // A deleted file waits for every live file of the volume (they are found
  // first) while its photo is decoded as the sweep passes it: its thumbnail
  // waits packed.
  if (p.Item->Status.Contains(drDeletedEntry)) p.Thumbnail = std::make_unique<TXPackedThumbnail>();
  // The decode's stream (and its window) goes with the decode.
  std::packaged_task<void()> task(
      [this, format = p.Format.get(), &item = *p.Item, held = std::move(held),
       packed = p.Thumbnail.get(),
       stream = std::make_unique<TXSharedStream>(source_, lock_)]() mutable {
        // A helper keeps its failures in an entry of its own; what it
        // raises reaches the scan when the file is announced.
        TXOwnErrorEntry entry;
        XCore::Errors::SetRaiseMask(kRecoveryRaiseMask);
        if (!held) {
          XDR::Gears::Work::TakeThumbnail(*format, item, *stream);
        } else {
          // Freed before the announcement, which may be far behind.
          const std::unique_ptr<TXHeldFile> bytes = std::move(held);
          XDR::Gears::Work::TakeThumbnail(*format, item, bytes->Bytes, bytes->Blocks);
        }
        if (packed) PackThumbnail(*item.Thumbnail(), *packed);
      });
  p.Done = task.get_future();
  {
    std::lock_guard<std::mutex> hold(tasks_lock_);
    tasks_.push_back(std::move(task));
  }
  tasks_changed_.notify_one();
}

namespace {

uint32_t LittleEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

// A bitmap file: a file header of 14 bytes (the pixels' offset at 10), an
// information header (width at 18, height at 22, bits a pixel at 28), then
// rows of whole 32-bit words. Anything else stays as it is.
void TXThumbnailQueue::PackThumbnail(TXImageObject& thumbnail, TXPackedThumbnail& packed) {
  plat::TMemoryStream& stream = *thumbnail.DataStream();
  const std::vector<uint8_t>& bytes = stream.Bytes();
  if (bytes.size() < 30 || bytes[0] != 'B' || bytes[1] != 'M') return;
  const size_t offset = LittleEndian(&bytes[10], 4);
  const auto width = static_cast<int32_t>(LittleEndian(&bytes[18], 4));
  const auto height = static_cast<int32_t>(LittleEndian(&bytes[22], 4));
  const uint32_t bits = LittleEndian(&bytes[28], 2);
  if (width <= 0 || height == 0 || height == INT32_MIN || (bits != 24 && bits != 32)) return;
  const size_t row_bytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const int rows = height < 0 ? -height : height;
  if (offset > bytes.size() || (bytes.size() - offset) / row_bytes < static_cast<size_t>(rows))
    return;
  const size_t end = offset + row_bytes * static_cast<size_t>(rows);
  packed.Head.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(offset));
  packed.Tail.assign(bytes.begin() + static_cast<ptrdiff_t>(end), bytes.end());
  packed.RowBytes = row_bytes;
  packed.RowCount = rows;
  packed.PixelBytes = static_cast<int>(bits / 8);
  plat::PackRows(bytes.data() + offset, row_bytes, rows, packed.PixelBytes, packed.Rows,
                 plat::TPackEffort::Thorough);
  if (spill_ && spill_->Put(packed.Rows.data(), packed.Rows.size(), packed.SpillAt)) {
    packed.Spilled = true;
    packed.SpillSize = packed.Rows.size();
    packed.Rows.clear();
  }
  packed.Rows.shrink_to_fit();
  packed.Packed = true;
  stream.Clear();
}

bool TXThumbnailQueue::UnpackThumbnail(TXPackedThumbnail& packed, TXImageObject& thumbnail) {
  if (!packed.Packed) return true;
  if (packed.Spilled) {
    packed.Rows.resize(packed.SpillSize);
    if (!spill_->Get(packed.SpillAt, packed.Rows.data(), packed.Rows.size())) {
      packed = TXPackedThumbnail();
      thumbnail.Clear();
      return false;
    }
  }
  plat::TMemoryStream& stream = *thumbnail.DataStream();
  const size_t pixels = packed.RowBytes * static_cast<size_t>(packed.RowCount);
  stream.SetSize(static_cast<int64_t>(packed.Head.size() + pixels + packed.Tail.size()));
  uint8_t* out = stream.Memory();
  std::copy(packed.Head.begin(), packed.Head.end(), out);
  const bool whole = plat::UnpackRows(packed.Rows.data(), packed.Rows.size(), packed.RowBytes,
                                      packed.RowCount, packed.PixelBytes, out + packed.Head.size());
  std::copy(packed.Tail.begin(), packed.Tail.end(), out + packed.Head.size() + pixels);
  stream.SetPosition(0);
  packed = TXPackedThumbnail();
  if (!whole) thumbnail.Clear();
  return whole;
}

bool TXThumbnailQueue::CanAwait(const TXBlocks& blocks) {
  const int64_t size = blocks.Size();
  if (collecting_ || size <= 0 || size > kHeldFileLimit) return false;
  const int64_t end = shared_->GetSize();
  for (const TXBlock& b : blocks)
    if (b.Start < 0 || b.Length <= 0 || b.Start > end - b.Length) return false;
  return true;
}

void TXThumbnailQueue::Await(plat::Owned<TXDRScanFormat> format, TXNotificationRef note,
                             TXDRFileItem& item, bool deleted, bool wipe_test) {
  AnnounceReady();
  TXPending p;
  p.Note = std::move(note);
  p.Item = &item;
  p.Format = std::move(format);
  p.Awaited = std::make_shared<TXAwaited>();
  p.Awaited->Deleted = deleted;
  p.Awaited->WipeTest = wipe_test;
  p.Awaited->Missing = item.Blocks()->Size();
  pending_.push_back(std::move(p));
  ++awaiting_;
  TXPending& entry = pending_.back();
  if (!entry.Format || !CanAwait(*item.Blocks())) {
    FallBack(entry);
    return;
  }
  int64_t offset = 0;
  for (const TXBlock& b : *item.Blocks()) {
    pieces_.push_back({b.Start, b.Length, offset, 0, &entry, entry.Awaited});
    offset += b.Length;
  }
}

void TXThumbnailQueue::Collect(TXSweepStream& sweep, int64_t end) {
  if (!collecting_) {
    collecting_ = true;
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const TXPiece& a, const TXPiece& b) { return a.Start < b.Start; });
  }
  while (next_piece_ < pieces_.size() && pieces_[next_piece_].Start < end)
    active_.push_back(next_piece_++);
  size_t kept = 0;
  for (const size_t i : active_) {
    TXPiece& piece = pieces_[i];
    TXAwaited& file = *piece.Awaited;
    if (!file.Waiting) continue;
    if (!Take(sweep, piece, end)) {
      FallBack(*piece.File);
    } else if (file.Missing == 0) {
      Settle(*piece.File);
    } else if (piece.Taken < piece.Length) {
      active_[kept++] = i;
    }
  }
  active_.resize(kept);
}

bool TXThumbnailQueue::Take(TXSweepStream& sweep, TXPiece& piece, int64_t end) {
  TXAwaited& file = *piece.Awaited;
  int64_t at = piece.Start + piece.Taken;
  const int64_t to = std::min(piece.Start + piece.Length, end);
  if (at >= to) return true;
  if (!file.Held) {
    // Memory is taken when the file's first bytes pass, so that only files
    // under way hold any; a file spread far over the source may have to be
    // read on its own.
    const int64_t size = piece.File->Item->Blocks()->Size();
    if (awaited_bytes_ + size > kAwaitedBytesLimit) return false;
    try {
      file.Held = std::make_unique<TXHeldFile>(*this, size, false);
    } catch (const plat::Exception&) {
      return false;
    }
    awaited_bytes_ += size;
  }
  uint8_t* out = file.Held->Bytes.Memory() + piece.Offset + piece.Taken;
  while (at < to) {
    int64_t count = 0;
    const uint8_t* view = sweep.View(at, count);
    if (!view) return false;  // unreadable, or no longer held
    const int64_t n = std::min(count, to - at);
    std::memcpy(out, view, static_cast<size_t>(n));
    out += n;
    at += n;
    piece.Taken += n;
    file.Missing -= n;
  }
  return true;
}

bool TXThumbnailQueue::Check(TXPending& p, plat::TStream& bytes, const TXBlocks& blocks) {
  const TXAwaited& file = *p.Awaited;
  if (file.WipeTest && FATFileLooksWiped(bytes, blocks)) return false;
  if (!p.Format) return true;
  const bool valid = p.Format->ValidateBlocks(bytes, blocks);
  if (!valid && file.Deleted) return false;
  p.Item->PictureSize.Create(p.Format->Width, p.Format->Height);
  return true;
}

void TXThumbnailQueue::Settle(TXPending& p) {
  TXAwaited& file = *p.Awaited;
  file.Waiting = false;
  --awaiting_;
  std::unique_ptr<TXHeldFile> held = std::move(file.Held);
  const int64_t size = held->Bytes.GetSize();
  awaited_bytes_ -= size;
  if (!Check(p, held->Bytes, held->Blocks)) {
    file.Refused = true;
    return;
  }
  // From now on it counts with the decodes' memory, as ReadWhole's do.
  Reserve(size);
  held->Counted = size;
  Submit(p, std::move(held));
}

void TXThumbnailQueue::FallBack(TXPending& p) {
  TXAwaited& file = *p.Awaited;
  file.Waiting = false;
  --awaiting_;
  if (file.Held) {
    awaited_bytes_ -= file.Held->Bytes.GetSize();
    file.Held.reset();
  }
  if (worker_.GetTerminated() || XCore::Errors::GetErrorCode() == errDeviceNotReady) {
    // The scan has stopped: nothing more is read. What the file system
    // names is still offered; a deleted file is not, unchecked.
    if (file.Deleted)
      file.Refused = true;
    else
      p.Format.reset();
    return;
  }
  if (!Check(p, *shared_, *p.Item->Blocks())) {
    file.Refused = true;
    return;
  }
  Submit(p, ReadWhole(*p.Item->Blocks()));
}

void TXThumbnailQueue::AnnounceOldest() {
  if (pending_.front().Awaited && pending_.front().Awaited->Waiting) FallBack(pending_.front());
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
  if (p.Awaited && p.Awaited->Refused) return;
  if (p.Thumbnail) {
    // Bytes set aside that cannot be read back: the photo is decoded again.
    if (!UnpackThumbnail(*p.Thumbnail, *p.Item->Thumbnail()))
      XDR::Gears::Work::TakeThumbnail(*p.Format, *p.Item, *shared_);
    // The packed pictures were made in the helpers' parts of the heap, and
    // what takes the thumbnails grows elsewhere: now and then the freed
    // ones go back to the system.
    if (++unpacked_ % kReturnEvery == 0) plat::ReturnFreedMemory();
  }
  worker_.NotifyObservers(p.Note);
  if (pacer_) pacer_->Announced();
}

void TXThumbnailQueue::AnnounceReady() {
  while (!pending_.empty()) {
    const TXPending& p = pending_.front();
    if (p.Awaited && p.Awaited->Waiting) break;
    if (p.Done.valid() && p.Done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      break;
    AnnounceOldest();
  }
}

void TXThumbnailQueue::Drain() {
  // Nothing more is collected: a file still awaiting its bytes reads them
  // from the source as its turn comes.
  std::vector<TXPiece>().swap(pieces_);
  std::vector<size_t>().swap(active_);
  next_piece_ = 0;
  while (!pending_.empty()) AnnounceOldest();
}

bool TXThumbnailQueue::Pending(const TXBlocks& blocks, const std::string& ext,
                               const std::function<bool(const TXDRFileItem&)>& admits) const {
  for (const TXPending& p : pending_) {
    if (p.Awaited && p.Awaited->Refused) continue;
    // Blocks and extension were set before the file was added; the helper
    // only writes the thumbnail.
    const TXDRFileItem& item = *p.Item;
    if (item.Blocks() && item.Blocks()->Equals(&blocks) &&
        recovery::ascii_lower(item.Extension) == ext && admits(item))
      return true;
  }
  return false;
}
