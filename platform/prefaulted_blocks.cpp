#include "platform/prefaulted_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace plat {

namespace {

size_t PageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// The kernel's own prefault where it has one: cheaper than a trap a page,
// though on a virtual machine the first write still pays the host's share.
void Populate(uint8_t* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Older kernels refuse the advice; the pages then come one fault at a time.
  madvise(block, bytes, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

// The kernel's prefault, then a write to every page: what makes the host
// back them too, in little more than half the time of the writes alone.
void WritePages(uint8_t* block, size_t bytes, size_t page) {
  Populate(block, bytes);
  for (size_t at = 0; at < bytes; at += page) *static_cast<volatile uint8_t*>(block + at) = 0;
}

}  // namespace

TPrefaultedBlocks::TPrefaultedBlocks(size_t block_bytes, size_t region_bytes, int ahead)
    : stride_((std::max<size_t>(block_bytes, 1) + PageBytes() - 1) / PageBytes() * PageBytes()),
      per_region_(std::max<size_t>(1, region_bytes / stride_)),
      ahead_(static_cast<size_t>(std::max(ahead, 0))) {}

TPrefaultedBlocks::~TPrefaultedBlocks() {
  {
    std::lock_guard hold(lock_);
    stop_ = true;
  }
  more_.notify_all();
  if (worker_.joinable()) worker_.join();
  for (uint8_t* region : regions_) munmap(region, per_region_ * stride_);
}

uint8_t* TPrefaultedBlocks::Take() {
  std::unique_lock hold(lock_);
  uint8_t* block;
  bool written = !ready_.empty();
  if (written) {
    block = BlockLocked(ready_.front());
    ready_.pop_front();
  } else {
    block = BlockLocked(claimed_);
    ++claimed_;
  }
  ++taken_;
  if (!worker_.joinable() && ahead_ > 0) worker_ = std::thread([this] { Work(); });
  hold.unlock();
  more_.notify_one();
  if (!written) Populate(block, stride_);
  return block;
}

size_t TPrefaultedBlocks::Taken() const {
  std::lock_guard hold(lock_);
  return taken_;
}

size_t TPrefaultedBlocks::Ahead() const {
  std::lock_guard hold(lock_);
  return ready_.size();
}

void TPrefaultedBlocks::WaitAhead(size_t count) {
  std::unique_lock hold(lock_);
  done_.wait(hold, [&] {
    return ready_.size() >= std::min(count, ahead_) || worker_out_ || !worker_.joinable();
  });
}

void TPrefaultedBlocks::Work() {
  const size_t page = PageBytes();
  std::unique_lock hold(lock_);
  for (;;) {
    more_.wait(hold, [&] { return stop_ || ready_.size() + writing_ < ahead_; });
    if (stop_) return;
    uint8_t* block;
    try {
      block = BlockLocked(claimed_);
    } catch (const std::bad_alloc&) {
      // Out of address space: Take faults in its blocks itself.
      worker_out_ = true;
      done_.notify_all();
      return;
    }
    const size_t index = claimed_++;
    writing_ = true;
    hold.unlock();
    WritePages(block, stride_, page);
    hold.lock();
    writing_ = false;
    ready_.push_back(index);
    done_.notify_all();
  }
}

uint8_t* TPrefaultedBlocks::BlockLocked(size_t index) {
  const size_t region = index / per_region_;
  while (regions_.size() <= region) {
    void* mapped = mmap(nullptr, per_region_ * stride_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    regions_.push_back(static_cast<uint8_t*>(mapped));
  }
  return regions_[region] + index % per_region_ * stride_;
}

}  // namespace plat
