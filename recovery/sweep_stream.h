// The deep scan's one pass over its source: the source read once, from start
// to end, in large chunks that every reader following the pass is served
// from (the lost-folder search, the carving of free space and of the used
// area), so that each byte comes from the device once however many passes
// look at it. Reads outside the chunks held go to the source itself.
//
// Reader threads of the stream's own fill the chunks ahead of the passes,
// so that the device never waits for probing, end-finding or thumbnails;
// the stream joins them when it goes. Where the source reads positionally
// several readers fill neighbouring chunks at once: the device gets a
// deeper queue and the copying out of the page cache is shared. Unreadable sectors of a chunk are
// re-read one by one; those that still fail read as zeros and raise, like
// the buffered source streams, when a read touches them, with the failure
// the device gave.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/stream.h"

class TXCustomBufStream;

class TXSweepStream : public plat::TStream {
  PLAT_CLASS(TXSweepStream, plat::TStream)

 public:
  // Reads `source` (not owned, and not to be used by others while the
  // stream lives) `chunk_size` bytes at a time, holding at most `max_chunks`
  // chunks and reading up to `read_ahead` more, besides one for each reader
  // to fill.
  // `readers` threads read at once where the source allows it, one otherwise.
  // `source_lock`, when given, is held for every read of the source that
  // others may make too.
  TXSweepStream(plat::TStream& source, int64_t chunk_size, int max_chunks, int read_ahead = 3,
                int readers = 1, std::mutex* source_lock = nullptr);
  ~TXSweepStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t) override {}

  int64_t ChunkSize() const { return chunk_size_; }
  // The end of what has been read from the source so far.
  int64_t Front() const { return front_; }
  // Takes in the next chunk, waiting for the reader; false at the end of the
  // source or once the device has gone.
  bool Advance();
  // Forgets the chunks that end at or before `position`.
  void Release(int64_t position);
  // The bytes held from `position` on without a copy, and in `count` how
  // many follow in the same chunk up to the first unreadable one; nullptr
  // when `position` is not held readable.
  const uint8_t* View(int64_t position, int64_t& count);

 private:
  struct TXBad {
    int64_t From, To;  // offsets in the chunk
    int32_t Code, SubCode;
  };
  struct TXFreeAligned {
    void operator()(uint8_t* p) const;
  };
  struct TXChunk {
    int64_t Start = 0;
    int64_t Length = 0;
    std::unique_ptr<uint8_t[], TXFreeAligned> Data;
    std::vector<TXBad> Bad;
  };

  TXChunk* Find(int64_t position);
  // A reader thread: fills free chunks in order until the end, the
  // device's loss or the stream's end.
  void ReadAhead();
  // Whether the next chunk in order is ready to be taken in.
  bool NextReady() const { return !ready_.empty() && ready_.front()->Start == front_; }
  // Fills a chunk from the source; false once the device has gone.
  bool Fill(TXChunk& chunk);
  void ReadOrMark(TXChunk& chunk, int64_t from, int64_t count, bool& gone);

  plat::TStream& source_;
  TXCustomBufStream* const buffered_;  // the source, when it reads a chunk in one go
  int64_t chunk_size_;
  size_t max_chunks_;
  size_t max_buffers_;
  size_t max_ahead_;  // chunks read or being read, not yet taken in
  int64_t size_ = 0;
  int64_t position_ = 0;
  int64_t front_ = 0;                            // the end of the chunks taken in
  std::deque<std::unique_ptr<TXChunk>> chunks_;  // taken in, in order

  // Shared with the reader thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<TXChunk>> ready_;   // read, not yet taken in; by Start
  std::vector<std::unique_ptr<TXChunk>> spare_;  // free for the reader
  size_t buffers_ = 0;                           // chunks made
  size_t filling_ = 0;                           // chunks the readers are filling
  int64_t read_front_ = 0;                       // where the reader reads next
  bool stop_ = false;
  int64_t limit_ = 0;  // the end of the chunks to be taken in: the source's, or where it went
  size_t readers_done_ = 0;
  // The source is read by one thread at a time: the reader, or a read
  // outside the chunks.
  std::mutex own_source_mutex_;
  std::mutex& source_mutex_;
  bool concurrent_ = false;  // readers read positionally, outside source_mutex_
  std::vector<std::thread> readers_;
};
