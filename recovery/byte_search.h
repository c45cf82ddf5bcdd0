// Byte-pattern search over a source stream: single bytes at given positions,
// one pattern from a start position, and the first of several signatures at
// positions aligned to a step (the carving probe). The signature formats read
// their candidates through it and the disk-image reader finds its trailer
// with it.
//
// Reads go through a window of the stream kept here, so that probing a
// volume at 512-byte steps and looking for an end marker work on whole
// buffers (memchr, memcmp, a first-byte table) instead of one virtual read
// per byte. Unreadable bytes read as 0, as the safe reads of the framework
// make them; a stopped worker makes every search answer "not found".
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "core/worker.h"
#include "platform/interfaces.h"
#include "platform/object.h"
#include "platform/stream.h"

namespace recovery {

using byte_pattern = std::vector<uint8_t>;
// Indexed from 0; the aligned search answers the index of the one it found.
using signature_list = std::vector<byte_pattern>;

// Asked before the search reads: true once the work was stopped.
using terminated_test = std::function<bool()>;

}  // namespace recovery

class TXSearch : public plat::TObject {
  PLAT_CLASS(TXSearch, plat::TObject)

 public:
  TXSearch();
  explicit TXSearch(plat::TStream* stream, recovery::terminated_test terminated = {});
  TXSearch(plat::TStream* stream, const plat::IRef<IXWorker>& worker);
  ~TXSearch() override;

  // The data searched; not owned. Setting it forgets what was read before.
  plat::TStream* Stream() const { return stream_; }
  void SetStream(plat::TStream* stream);
  // The work whose termination stops every read.
  const plat::IRef<IXWorker>& Worker() const { return worker_; }
  void SetWorker(const plat::IRef<IXWorker>& worker) { worker_ = worker; }
  // A further test, for callers without a worker.
  void SetTerminatedTest(recovery::terminated_test test) { terminated_ = std::move(test); }
  bool Terminated() const {
    return (worker_ && worker_->GetTerminated()) || (terminated_ && terminated_());
  }

  // The stream's size (0 without a stream).
  int64_t Size() { return StreamSize(); }

  // Forgets the bytes kept from the stream (call after the stream changed).
  void Invalidate();

  // Where the stream's bytes can be seen in place: the bytes from a
  // position and in `count` how many follow, or nullptr. The search then
  // works on them without copying, until ForgetWindow.
  using view_function = std::function<const uint8_t*(int64_t position, int64_t& count)>;
  void SetView(view_function view) {
    view_ = std::move(view);
    ForgetWindow();
  }
  // Drops a window seen in place (call before that memory changes).
  void ForgetWindow() {
    if (data_ != window_.get()) win_len_ = 0;
  }

  // False when the work is stopped or Position lies outside the stream; a
  // failed read gives 0 and true (the failure stays in the error entry).
  bool ReadByte(uint8_t& b, int64_t position);
  // Count bytes from Position under the same rules as ReadByte: false when
  // stopped or when any of them lies outside the stream.
  bool ReadBytes(void* buffer, int64_t count, int64_t position);

  // The High + 1 first bytes of Pattern equal the stream's from Position
  // (true for High < 0).
  bool SameBytes(std::span<const uint8_t> pattern, int high, int64_t position);
  // The Count bytes from Position all equal Value (true for Count 0).
  bool AllBytesEqual(uint8_t value, int64_t count, int64_t position);

  // The first occurrence of Pattern at or after Start whose bytes all lie at
  // positions up to Limit (inclusive, lowered to the stream size); -1 when
  // none, when Start > Limit, or when the work is stopped.
  int64_t FindBytes(std::span<const uint8_t> pattern, int64_t limit, int64_t start);
  // FindBytes to the end of the stream. It remembers its last answer, so
  // that searches from later starts inside the range that it covered cost
  // nothing: the cost over many candidates stays linear in the stream.
  int64_t FindPattern(std::span<const uint8_t> pattern, int64_t start);
  // FindPattern for a caller that sees the stream a stretch at a time: it
  // reads nothing past Limit (inclusive). It answers a match at or before
  // Limit (or one an earlier search found), -1 when there is none to the end
  // of the stream, and kBeyondLimit when there is none up to Limit and the
  // stream goes on. A later call with a later Start or Limit goes on from
  // where this one stopped.
  static constexpr int64_t kBeyondLimit = -2;
  int64_t FindPatternWithin(std::span<const uint8_t> pattern, int64_t start, int64_t limit);

  // The first position P >= Start with P - Base a multiple of Step at which
  // one of Signatures begins; Index is the lowest index among the signatures
  // found there. Every byte that decides a candidate must lie at or before
  // End. -1 (Index -1) when none is found before End, the end of the stream,
  // or the worker's termination.
  int64_t FindAligned(const recovery::signature_list& signatures, int& index, int64_t step,
                      int64_t base, int64_t end, int64_t start);

 private:
  // Makes the window hold Position, reading at least `want` bytes from it
  // when the stream has them; false when Position lies outside the stream.
  // Nothing at or after `bound` is read from the stream.
  bool Fill(int64_t position, int64_t want, int64_t bound = std::numeric_limits<int64_t>::max());
  void Reserve(int64_t count);
  bool ReadPiece(int64_t position, uint8_t* target, int64_t count);
  void ReadRange(int64_t position, uint8_t* target, int64_t count);
  bool InWindow(int64_t position) const {
    return position >= win_start_ && position < win_start_ + win_len_;
  }
  int64_t StreamSize();

  plat::TStream* stream_ = nullptr;
  plat::IRef<IXWorker> worker_;
  recovery::terminated_test terminated_;
  std::unique_ptr<uint8_t[]> window_;
  const uint8_t* data_ = nullptr;  // the window's bytes: window_, or seen in place
  view_function view_;
  int64_t capacity_ = 0;
  int64_t win_start_ = 0;
  int64_t win_len_ = 0;
  int64_t size_ = -1;
  // The last pattern search: no match starts in [from, found) when found,
  // else in [from, to) (to the end of the stream when `to` is the largest).
  struct {
    bool valid = false;
    std::vector<uint8_t> pattern;
    int64_t from = 0;
    int64_t found = -1;
    int64_t to = 0;
    int64_t size = -1;
  } memo_;
};
