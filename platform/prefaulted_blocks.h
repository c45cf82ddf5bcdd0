// Equal blocks of memory from big mapped regions, their pages written by a
// worker thread a few blocks ahead of use. A fresh page costs a trap and a
// zeroed page on its first write, and on a virtual machine (the host backs
// the page on that write) more than the write itself: a store that fills on
// the main loop, such as an image list taking tens of thousands of
// thumbnails, then mostly writes into pages that are already there. Taking a
// block never waits for the worker: when it has none ready, the block is
// faulted in by the caller, as without it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

class TPrefaultedBlocks {
 public:
  // Blocks of `block_bytes` (at least 1) cut from regions of about
  // `region_bytes`; the worker keeps at most `ahead` blocks written and not
  // taken, so it never holds much more memory than is in use (0: no worker).
  TPrefaultedBlocks(size_t block_bytes, size_t region_bytes, int ahead);
  // Stops the worker, then unmaps every block.
  ~TPrefaultedBlocks();
  TPrefaultedBlocks(const TPrefaultedBlocks&) = delete;
  TPrefaultedBlocks& operator=(const TPrefaultedBlocks&) = delete;

  // A block not handed out before: zeroed, page-aligned, sharing no page
  // with another. Throws std::bad_alloc when no memory can be mapped.
  uint8_t* Take();
  size_t Taken() const;
  // Blocks written ahead and not taken yet (at most `ahead`).
  size_t Ahead() const;
  // Waits until the worker has written `count` blocks ahead (at most
  // `ahead`) or can write no more; for tests.
  void WaitAhead(size_t count);

 private:
  void Work();
  // Block `index`, mapping its region when it is the first of it; under the lock.
  uint8_t* BlockLocked(size_t index);

  const size_t stride_;      // the block size in whole pages
  const size_t per_region_;  // blocks a region holds
  const size_t ahead_;
  mutable std::mutex lock_;
  std::condition_variable more_;  // a block was taken, or the worker is to stop
  std::condition_variable done_;  // the worker finished a block, or gave up
  std::vector<uint8_t*> regions_;
  size_t taken_ = 0;          // blocks handed out
  size_t claimed_ = 0;        // blocks taken or claimed by the worker
  bool writing_ = false;      // the worker is writing one
  bool worker_out_ = false;   // it could map no more
  std::deque<size_t> ready_;  // written by the worker, not taken yet
  bool stop_ = false;
  std::thread worker_;  // started with the first block taken
};

}  // namespace plat
