// The deep scan's one pass over its source: the source read once, from start
// to end, in large chunks that every reader following the pass is served
// from (the lost-folder search, the carving of free space and of the used
// area), so that each byte comes from the device once however many passes
// look at it. Reads outside the chunks held go to the source itself.
//
// Unreadable sectors of a chunk are re-read one by one; those that still
// fail read as zeros and raise, like the buffered source streams, when a
// read touches them, with the failure the device gave.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/stream.h"

class TXSweepStream : public plat::TStream {
  PLAT_CLASS(TXSweepStream, plat::TStream)

 public:
  // Reads `source` (not owned) `chunk_size` bytes at a time, holding at most
  // `max_chunks` chunks.
  TXSweepStream(plat::TStream& source, int64_t chunk_size, int max_chunks);
  ~TXSweepStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t) override {}

  int64_t ChunkSize() const { return chunk_size_; }
  // The end of what has been read from the source so far.
  int64_t Front() const { return front_; }
  // Reads the next chunk; false at the end of the source or once the device
  // has gone.
  bool Advance();
  // Forgets the chunks that end at or before `position`.
  void Release(int64_t position);

 private:
  struct TXBad {
    int64_t From, To;  // offsets in the chunk
    int32_t Code, SubCode;
  };
  struct TXChunk {
    int64_t Start = 0;
    int64_t Length = 0;
    std::vector<uint8_t> Data;
    std::vector<TXBad> Bad;
  };

  TXChunk* Find(int64_t position);
  // Fills the chunk at Front from the source, leaving the caller's error
  // entry as it was; false once the device has gone.
  bool Fill(TXChunk& chunk);
  void ReadOrMark(TXChunk& chunk, int64_t from, int64_t count, bool& gone);

  plat::TStream& source_;
  int64_t chunk_size_;
  size_t max_chunks_;
  int64_t size_ = 0;
  int64_t position_ = 0;
  int64_t front_ = 0;
  bool gone_ = false;
  std::deque<std::unique_ptr<TXChunk>> chunks_;
  std::vector<std::unique_ptr<TXChunk>> spare_;
};
