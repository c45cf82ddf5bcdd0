#include "recovery/sweep_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/error_registry.h"
#include "core/streams.h"
#include "platform/exceptions.h"

namespace {

constexpr int64_t kRetryPiece = 64 * 1024;
constexpr int64_t kSectorSize = 512;
// Chunks start on page boundaries, as direct device reads want them.
constexpr size_t kAlign = 4096;

}  // namespace

void TXSweepStream::TXFreeAligned::operator()(uint8_t* p) const {
  ::operator delete[](p, std::align_val_t(kAlign));
}

TXSweepStream::TXSweepStream(plat::TStream& source, int64_t chunk_size, int max_chunks,
                             int read_ahead, int readers, std::mutex* source_lock)
    : source_(source),
      buffered_(dynamic_cast<TXCustomBufStream*>(&source)),
      chunk_size_(std::max<int64_t>(chunk_size - chunk_size % kSectorSize, kSectorSize)),
      max_chunks_(static_cast<size_t>(std::max(max_chunks, 2))),
      size_(std::max<int64_t>(source.Size(), 0)),
      source_mutex_(source_lock ? *source_lock : own_source_mutex_) {
  concurrent_ = buffered_ && buffered_->ConcurrentDirect();
  const int count = concurrent_ ? std::max(readers, 1) : 1;
  // Every reader has a chunk of its own to fill beside those read ahead.
  max_ahead_ = static_cast<size_t>(std::max(read_ahead, 1) + count);
  max_buffers_ = max_chunks_ + max_ahead_;
  limit_ = size_;
  for (int i = 0; i < count; ++i) readers_.emplace_back([this] { ReadAhead(); });
}

TXSweepStream::~TXSweepStream() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& reader : readers_) reader.join();
}

int64_t TXSweepStream::Seek(int64_t offset, plat::TSeekOrigin origin) {
  switch (origin) {
    case plat::TSeekOrigin::soBeginning: position_ = offset; break;
    case plat::TSeekOrigin::soCurrent: position_ += offset; break;
    case plat::TSeekOrigin::soEnd: position_ = size_ + offset; break;
  }
  position_ = std::clamp<int64_t>(position_, 0, size_);
  return position_;
}

TXSweepStream::TXChunk* TXSweepStream::Find(int64_t position) {
  for (auto& c : chunks_)
    if (position >= c->Start && position < c->Start + c->Length) return c.get();
  return nullptr;
}

bool TXSweepStream::Advance() {
  std::unique_ptr<TXChunk> chunk;
  {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] {
      return NextReady() || front_ >= limit_ || readers_done_ == readers_.size();
    });
    if (!NextReady() || front_ >= limit_) return false;
    chunk = std::move(ready_.front());
    ready_.pop_front();
  }
  // A reader may read one more ahead.
  changed_.notify_all();
  front_ = chunk->Start + chunk->Length;
  chunks_.push_back(std::move(chunk));
  return true;
}

void TXSweepStream::Release(int64_t position) {
  std::lock_guard<std::mutex> hold(mutex_);
  bool freed = false;
  while (!chunks_.empty() && chunks_.front()->Start + chunks_.front()->Length <= position) {
    spare_.push_back(std::move(chunks_.front()));
    chunks_.pop_front();
    freed = true;
  }
  if (freed) changed_.notify_all();
}

void TXSweepStream::ReadAhead() {
  // Failures are kept with the chunks: the reader's own error entry keeps
  // the work thread's untouched.
  TXOwnErrorEntry entry;
  for (;;) {
    std::unique_ptr<TXChunk> chunk;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      // No further ahead than asked: chunks made for the passes' needs stay
      // spare rather than hold pages read far ahead.
      changed_.wait(hold, [this] {
        return stop_ || (ready_.size() + filling_ < max_ahead_ &&
                         (!spare_.empty() || buffers_ < max_buffers_));
      });
      if (stop_ || read_front_ >= limit_) break;
      if (!spare_.empty()) {
        chunk = std::move(spare_.back());
        spare_.pop_back();
      } else {
        chunk = std::make_unique<TXChunk>();
        chunk->Data.reset(static_cast<uint8_t*>(
            ::operator new[](static_cast<size_t>(chunk_size_), std::align_val_t(kAlign))));
        ++buffers_;
      }
      chunk->Start = read_front_;
      chunk->Length = std::min(chunk_size_, size_ - read_front_);
      chunk->Bad.clear();
      read_front_ += chunk->Length;
      ++filling_;
    }
    const bool ok = Fill(*chunk);
    std::lock_guard<std::mutex> hold(mutex_);
    --filling_;
    // Readers finish out of order; the chunks are taken in by Start.
    auto at = ready_.end();
    while (at != ready_.begin() && (*std::prev(at))->Start > chunk->Start) --at;
    if (!ok) limit_ = std::min(limit_, chunk->Start + chunk->Length);
    ready_.insert(at, std::move(chunk));
    changed_.notify_all();
    if (!ok) break;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  ++readers_done_;
  changed_.notify_all();
}

void TXSweepStream::ReadOrMark(TXChunk& chunk, int64_t from, int64_t count, bool& gone) {
  uint8_t* target = chunk.Data.get() + from;
  if (gone) {
    std::memset(target, 0, static_cast<size_t>(count));
    chunk.Bad.push_back({from, from + count, errDeviceNotReady, 0});
    return;
  }
  bool seeking = true;
  try {
    const int64_t at = chunk.Start + from;
    if (source_.Seek(at, plat::TSeekOrigin::soBeginning) != at) {
      XCore::Errors::ReplaceError(errSeek);
      XCore::Errors::RaiseCurrentError();
    }
    seeking = false;
    int64_t got = 0;
    while (got < count) {
      const int64_t n = source_.Read(target + got, count - got);
      if (n <= 0) break;
      got += n;
    }
    // What lies past the source's end reads as zeros, as the search makes it.
    if (got < count) std::memset(target + got, 0, static_cast<size_t>(count - got));
    return;
  } catch (const plat::Exception& e) {
    TXBad bad{from, from + count, 0, 0};
    core::failure_from(e, seeking, bad.Code, bad.SubCode);
    if (count > kSectorSize && bad.Code != errDeviceNotReady) {
      // Smaller reads find the sectors that fail.
      const int64_t step = count > kRetryPiece ? kRetryPiece : kSectorSize;
      for (int64_t off = 0; off < count; off += step)
        ReadOrMark(chunk, from + off, std::min(step, count - off), gone);
      return;
    }
    std::memset(target, 0, static_cast<size_t>(count));
    if (bad.Code == errDeviceNotReady) {
      gone = true;
      bad.To = chunk.Length;
      std::memset(chunk.Data.get() + from, 0, static_cast<size_t>(chunk.Length - from));
    }
    if (!chunk.Bad.empty() && chunk.Bad.back().To == bad.From && chunk.Bad.back().Code == bad.Code)
      chunk.Bad.back().To = bad.To;
    else
      chunk.Bad.push_back(bad);
  }
}

bool TXSweepStream::Fill(TXChunk& chunk) {
  bool gone = false;
  if (concurrent_ && buffered_->ReadDirectAt(chunk.Start, chunk.Data.get(), chunk.Length))
    return true;
  std::lock_guard<std::mutex> hold(source_mutex_);
  try {
    // The whole chunk in one device read when it can be read; otherwise
    // piece by piece and sector by sector.
    if (!concurrent_ && buffered_ &&
        buffered_->ReadDirect(chunk.Start, chunk.Data.get(), chunk.Length))
      return true;
    ReadOrMark(chunk, 0, chunk.Length, gone);
  } catch (...) {
    // Nothing may leave the reader thread: what could not be read is zeros
    // that raise when met.
    std::memset(chunk.Data.get(), 0, static_cast<size_t>(chunk.Length));
    chunk.Bad.assign(1, {0, chunk.Length, errRead, 0});
  }
  return !gone;
}

const uint8_t* TXSweepStream::View(int64_t position, int64_t& count) {
  count = 0;
  TXChunk* chunk = Find(position);
  if (!chunk) return nullptr;
  const int64_t off = position - chunk->Start;
  int64_t end = chunk->Length;
  for (const TXBad& b : chunk->Bad)
    if (b.To > off) end = std::min(end, b.From);
  if (end <= off) return nullptr;
  count = end - off;
  return chunk->Data.get() + off;
}

int64_t TXSweepStream::Read(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count && position_ < size_) {
    TXChunk* chunk = Find(position_);
    // Ahead of the pass within the chunks it may still take in: read on to
    // there (a file's end is often looked for more than a chunk ahead).
    if (!chunk && position_ >= front_ && chunks_.size() < max_chunks_ &&
        position_ - front_ < static_cast<int64_t>(max_chunks_ - chunks_.size()) * chunk_size_ &&
        Advance())
      continue;
    const int64_t want = std::min(count - done, size_ - position_);
    if (!chunk) {
      // Behind the pass or far ahead of it: the source itself.
      int64_t n;
      {
        std::lock_guard<std::mutex> hold(source_mutex_);
        source_.Seek(position_, plat::TSeekOrigin::soBeginning);
        n = source_.Read(out + done, want);
      }
      if (n <= 0) break;
      done += n;
      position_ += n;
      continue;
    }
    const int64_t off = position_ - chunk->Start;
    const int64_t n = std::min(want, chunk->Length - off);
    for (const TXBad& b : chunk->Bad) {
      if (off < b.To && b.From < off + n) {
        XCore::Errors::ReplaceError(b.Code, b.SubCode);
        XCore::Errors::RaiseCurrentError();
      }
    }
    std::memcpy(out + done, chunk->Data.get() + off, static_cast<size_t>(n));
    done += n;
    position_ += n;
  }
  return done;
}
