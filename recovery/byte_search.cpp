#include "recovery/byte_search.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/error_registry.h"

namespace {

// Reads go to the stream in ranges aligned to this size.
constexpr int64_t kPiece = 64 * 1024;
constexpr int64_t kSector = 512;
// What a random access (a header field) reads ahead.
constexpr int64_t kRandomWant = kPiece;
// What a sequential search reads at a time.
constexpr int64_t kSequentialWant = 16 * kPiece;
constexpr int64_t kCapacity = kSequentialWant + kPiece;

constexpr int64_t kMaxInt64 = std::numeric_limits<int64_t>::max();

// The outcome of one aligned candidate.
enum : int { kRejected = -1, kStop = -2 };

// Decides one candidate the way the aligned probe reads it: byte j of every
// signature still matching is compared with the stream's byte j, until one
// signature is complete or none matches any more. `byte_at(j)` answers the
// byte or -1 (stop the search); `full_match(s)` compares signature s whole.
template <class ByteAt, class FullMatch>
int DecideCandidate(const recovery::signature_list& sigs, std::vector<char>& active,
                    ByteAt&& byte_at, FullMatch&& full_match) {
  const size_t n = sigs.size();
  std::fill(active.begin(), active.end(), 1);
  for (size_t j = 0;; ++j) {
    const int b = byte_at(j);
    if (b < 0) return kStop;
    bool any = false;
    for (size_t s = 0; s < n; ++s) {
      if (!active[s] || sigs[s].size() <= j) continue;
      if (sigs[s][j] != b) {
        active[s] = 0;
        continue;
      }
      any = true;
      if (j + 1 == sigs[s].size()) {
        // A longer signature of lower index that matches in full wins.
        for (size_t t = 0; t < s; ++t) {
          if (active[t] && sigs[t].size() > j && full_match(t)) return static_cast<int>(t);
        }
        return static_cast<int>(s);
      }
    }
    if (!any) return kRejected;
  }
}

}  // namespace

TXSearch::TXSearch() = default;

TXSearch::TXSearch(plat::TStream* stream, recovery::terminated_test terminated)
    : stream_(stream), terminated_(std::move(terminated)) {}

TXSearch::TXSearch(plat::TStream* stream, const plat::IRef<IXWorker>& worker)
    : stream_(stream), worker_(worker) {}

TXSearch::~TXSearch() = default;

void TXSearch::SetStream(plat::TStream* stream) {
  stream_ = stream;
  Invalidate();
}

void TXSearch::Invalidate() {
  memo_.valid = false;
  win_start_ = 0;
  win_len_ = 0;
  size_ = -1;
}

int64_t TXSearch::StreamSize() {
  if (size_ < 0) size_ = stream_ ? std::max<int64_t>(stream_->Size(), 0) : 0;
  return size_;
}

bool TXSearch::ReadPiece(int64_t position, uint8_t* target, int64_t count) {
  int64_t got = 0;
  try {
    stream_->Seek(position, plat::TSeekOrigin::soBeginning);
    while (got < count) {
      const int64_t n = stream_->Read(target + got, count - got);
      if (n <= 0) break;
      got += n;
    }
  } catch (const plat::Exception&) {
    // An unreadable piece reads as zeros; the error entry decides whether
    // the work stops (device gone, cancelled).
    std::memset(target, 0, static_cast<size_t>(count));
    XCore::Errors::CheckError();
    return false;
  }
  if (got < count) std::memset(target + got, 0, static_cast<size_t>(count - got));
  return true;
}

void TXSearch::ReadRange(int64_t position, uint8_t* target, int64_t count) {
  // One read for the whole range; when it fails, piece by piece and then
  // sector by sector, so that only the sectors that cannot be read turn to
  // zeros (as single-byte reads would find them).
  if (ReadPiece(position, target, count)) return;
  for (int64_t done = 0; done < count;) {
    const int64_t at = position + done;
    const int64_t n = std::min(kPiece - at % kPiece, count - done);
    if (!ReadPiece(at, target + done, n)) {
      for (int64_t s = 0; s < n;) {
        const int64_t m = std::min(kSector - (at + s) % kSector, n - s);
        ReadPiece(at + s, target + done + s, m);
        s += m;
      }
    }
    done += n;
  }
}

void TXSearch::Reserve(int64_t count) {
  // Small streams (a found file's header, a test) get a small window.
  if (count <= capacity_) return;
  const int64_t capacity = std::min(kCapacity, std::max(count, 2 * capacity_));
  std::unique_ptr<uint8_t[]> grown(new uint8_t[static_cast<size_t>(capacity)]);
  if (win_len_) std::memcpy(grown.get(), window_.get(), static_cast<size_t>(win_len_));
  window_ = std::move(grown);
  capacity_ = capacity;
}

bool TXSearch::Fill(int64_t position, int64_t want, int64_t bound) {
  if (!stream_) return false;
  if (!InWindow(position)) size_ = -1;  // a miss takes the size afresh
  const int64_t size = StreamSize();
  if (position < 0 || position >= size) return false;
  const int64_t win_end = win_start_ + win_len_;
  if (InWindow(position) && (win_end - position >= want || win_end >= size)) return true;
  if (view_) {
    int64_t count = 0;
    const uint8_t* seen = view_(position, count);
    count = std::min(count, size - position);
    if (seen && count >= std::min(want, size - position)) {
      data_ = seen;
      win_start_ = position;
      win_len_ = count;
      return true;
    }
  }
  if (data_ != window_.get()) win_len_ = 0;  // nothing seen in place is kept
  data_ = window_.get();
  if (InWindow(position)) {
    // Keep what is already here and read on from its end.
    const int64_t keep = win_end - position;
    std::memmove(window_.get(), window_.get() + (position - win_start_), static_cast<size_t>(keep));
    win_start_ = position;
    win_len_ = keep;
  } else {
    win_start_ = position - position % kPiece;
    win_len_ = 0;
  }
  want = std::min(want, kSequentialWant);
  const int64_t at = win_start_ + win_len_;
  int64_t target = std::min(size, position + want);
  if (target % kPiece) target = std::min(size, target + (kPiece - target % kPiece));
  target = std::min({target, win_start_ + kCapacity, std::max(bound, position + 1)});
  if (target > at) {
    Reserve(target - win_start_);
    data_ = window_.get();
    ReadRange(at, window_.get() + win_len_, target - at);
    win_len_ += target - at;
  }
  return InWindow(position);
}

bool TXSearch::ReadByte(uint8_t& b, int64_t position) {
  if (Terminated()) return false;
  if (!InWindow(position) && !Fill(position, kRandomWant)) return false;
  b = data_[position - win_start_];
  return true;
}

bool TXSearch::ReadBytes(void* buffer, int64_t count, int64_t position) {
  if (count <= 0) return !Terminated();
  if (Terminated() || !stream_ || position < 0) return false;
  if (!InWindow(position)) size_ = -1;
  if (count > StreamSize() - position) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (!InWindow(position) && !Fill(position, std::min(count, kSequentialWant))) return false;
    const int64_t n = std::min(count, win_start_ + win_len_ - position);
    std::memcpy(out, data_ + (position - win_start_), static_cast<size_t>(n));
    out += n;
    position += n;
    count -= n;
  }
  return true;
}

bool TXSearch::SameBytes(std::span<const uint8_t> pattern, int high, int64_t position) {
  if (high < 0) return true;
  const size_t n = std::min(static_cast<size_t>(high) + 1, pattern.size());
  for (size_t i = 0; i < n; ++i) {
    const int64_t at = position + static_cast<int64_t>(i);
    if (!InWindow(at) && !Fill(at, kRandomWant)) return false;
    if (data_[at - win_start_] != pattern[i]) return false;
  }
  return true;
}

bool TXSearch::AllBytesEqual(uint8_t value, int64_t count, int64_t position) {
  if (count > 0 && Terminated()) return false;
  while (count > 0) {
    if (!InWindow(position) && !Fill(position, std::min(count, kSequentialWant))) return false;
    const int64_t n = std::min(count, win_start_ + win_len_ - position);
    const uint8_t* p = data_ + (position - win_start_);
    for (int64_t i = 0; i < n; ++i) {
      if (p[i] != value) return false;
    }
    position += n;
    count -= n;
  }
  return true;
}

int64_t TXSearch::FindBytes(std::span<const uint8_t> pattern, int64_t limit, int64_t start) {
  if (!stream_ || start < 0) return -1;
  if (!InWindow(start)) size_ = -1;
  const int64_t size = StreamSize();
  limit = std::min(limit, size);
  if (start > limit) return -1;
  const int64_t n = static_cast<int64_t>(pattern.size());
  if (n == 0) {
    uint8_t b;
    return ReadByte(b, start) ? start : -1;
  }
  // Every byte of a match must lie before the end of the stream and at or
  // before Limit.
  const int64_t last = std::min(limit, size - 1) - (n - 1);
  const int64_t bound = last + n;  // a match needs nothing from here on
  const uint8_t first = pattern[0];
  int64_t p = start;
  while (p <= last) {
    if (Terminated()) return -1;
    if (!Fill(p, std::max(kSequentialWant / 2, n), bound)) return -1;
    const int64_t win_end = win_start_ + win_len_;
    const int64_t scan_end = std::min(win_end, last + 1);
    const uint8_t* w = data_;
    int64_t q = p;
    while (q < scan_end) {
      const void* hit = std::memchr(w + (q - win_start_), first, static_cast<size_t>(scan_end - q));
      if (!hit) {
        q = scan_end;
        break;
      }
      q = win_start_ + (static_cast<const uint8_t*>(hit) - w);
      if (q + n > win_end) break;  // the rest of a match lies past the window
      if (std::memcmp(w + (q - win_start_), pattern.data(), static_cast<size_t>(n)) == 0) return q;
      ++q;
    }
    if (q < scan_end) {
      // A candidate at the window's end: read on from it.
      if (n > kSequentialWant) {
        // A pattern larger than the window is compared byte by byte.
        bool same = true;
        for (int64_t i = 0; i < n && same; ++i) {
          uint8_t b;
          if (!ReadByte(b, q + i)) return -1;
          same = b == pattern[static_cast<size_t>(i)];
        }
        if (same) return q;
        p = q + 1;
        continue;
      }
      if (!Fill(q, std::max(kSequentialWant / 2, n), bound)) return -1;
      if (win_start_ + win_len_ - q < n) return -1;
      if (std::memcmp(data_ + (q - win_start_), pattern.data(), static_cast<size_t>(n)) == 0) {
        return q;
      }
      p = q + 1;
    } else {
      p = q;
    }
  }
  return -1;
}

int64_t TXSearch::FindPattern(std::span<const uint8_t> pattern, int64_t start) {
  return FindPatternWithin(pattern, start, kMaxInt64);
}

int64_t TXSearch::FindPatternWithin(std::span<const uint8_t> pattern, int64_t start,
                                    int64_t limit) {
  // A later start inside what the last search covered has the same answer,
  // or goes on from where it stopped. Carving asks this for every candidate,
  // so without it a source full of headers without an end would be read to
  // its end once per header.
  int64_t from = start;
  int64_t search_from = start;
  const bool same =
      memo_.valid && start >= memo_.from && stream_ &&
      std::equal(pattern.begin(), pattern.end(), memo_.pattern.begin(), memo_.pattern.end()) &&
      StreamSize() == memo_.size && !Terminated();
  if (same) {
    if (memo_.found != -1 && start <= memo_.found) return memo_.found;
    if (memo_.found == -1 && start <= memo_.to) {
      if (memo_.to == kMaxInt64) return -1;
      from = memo_.from;
      search_from = memo_.to;
    }
  }
  const int64_t n = static_cast<int64_t>(pattern.size());
  const int64_t found = FindBytes(pattern, limit, search_from);
  if (found == -1 && Terminated()) return -1;
  memo_.valid = stream_ != nullptr;
  memo_.pattern.assign(pattern.begin(), pattern.end());
  memo_.from = from;
  memo_.found = found;
  memo_.size = size_;
  if (found != -1) {
    memo_.to = found;
    return found;
  }
  if (limit >= memo_.size - 1) {
    memo_.to = kMaxInt64;
    return -1;
  }
  memo_.to = std::max(search_from, limit - n + 2);
  return kBeyondLimit;
}

int64_t TXSearch::FindAligned(const recovery::signature_list& signatures, int& index, int64_t step,
                              int64_t base, int64_t end, int64_t start) {
  index = -1;
  if (!stream_ || step < 1) return -1;
  int64_t mod = (start - base) % step;
  if (mod < 0) mod += step;
  int64_t c = start;
  if (mod != 0 && __builtin_add_overflow(start, step - mod, &c)) return -1;
  if (c > end || c < 0) return -1;

  // Which signatures can start with a given byte; most candidates end there.
  bool first[256] = {};
  int64_t max_len = 1;
  for (const auto& s : signatures) {
    if (s.empty()) continue;
    first[s[0]] = true;
    max_len = std::max<int64_t>(max_len, static_cast<int64_t>(s.size()));
  }
  std::vector<char> active(signatures.size());
  const int64_t end_excl = end == kMaxInt64 ? end : end + 1;

  while (c <= end) {
    if (Terminated()) return -1;
    if (!InWindow(c)) size_ = -1;
    const int64_t size = StreamSize();
    if (c >= size) return -1;
    if (!InWindow(c) || (win_start_ + win_len_ - c < max_len && win_start_ + win_len_ < size)) {
      // Bytes seen in place serve however few follow: the probe needs one
      // signature's worth.
      if (!Fill(c, view_ ? max_len : kSequentialWant)) return -1;
    }
    const int64_t lim = std::min({win_start_ + win_len_, end_excl, size});
    if (c + max_len > lim) {
      // Near End or the end of the stream: byte by byte, as the probe reads.
      const int64_t cand = c;
      const int r = DecideCandidate(
          signatures, active,
          [&](size_t j) -> int {
            uint8_t b;
            const int64_t at = cand + static_cast<int64_t>(j);
            if (!ReadByte(b, at) || at > end) return -1;
            return b;
          },
          [&](size_t t) {
            const auto& sig = signatures[t];
            for (size_t k = 0; k < sig.size(); ++k) {
              uint8_t b;
              if (!ReadByte(b, cand + static_cast<int64_t>(k)) || b != sig[k]) return false;
            }
            return true;
          });
      if (r == kStop) return -1;
      if (r >= 0) {
        index = r;
        return c;
      }
      if (__builtin_add_overflow(c, step, &c)) return -1;
      continue;
    }
    const uint8_t* w = data_;
    const int64_t ws = win_start_;
    while (c + max_len <= lim) {
      const uint8_t* p = w + (c - ws);
      if (first[*p]) {
        const int r = DecideCandidate(
            signatures, active, [p](size_t j) -> int { return p[j]; },
            [p, &signatures](size_t t) {
              return std::memcmp(p, signatures[t].data(), signatures[t].size()) == 0;
            });
        if (r >= 0) {
          index = r;
          return c;
        }
      }
      if (__builtin_add_overflow(c, step, &c)) return -1;
    }
  }
  return -1;
}
