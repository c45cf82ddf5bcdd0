/*
 * Recomputes the CRC-32 values inside a container so that they match its present bytes.
 * FixXQChecksums follows the chain of slots and works from the inside out: data, table, then the
 * record around them, since an outer sum covers the inner ones. The walk ends at the first slot
 * that does not fit, has another mark or does not point forward. The result tells whether a stored
 * value was changed.
 */
#include "core/testing/xq_checksums.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "core/crc32.h"
#include "core/xq_stream.h"

namespace core::test {
namespace {

// What the reader would inflate at most; beyond it the CRC stays as it is.
constexpr size_t kInflateLimit = size_t{16} << 20;

// The CRC-32 of the bytes as the reader sees them: inflated when compressed.
std::optional<uint32_t> DataCrc(const char* data, size_t size, bool compressed) {
  if (!compressed) return crc32_update(0, data, size);
  if (size == 0) return 0;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z.avail_in = static_cast<uInt>(size);
  uint32_t crc = 0;
  size_t total = 0;
  unsigned char out[65536];
  int rc;
  // A full output buffer means more may be waiting even when the input is used up, so the loop
  // goes on in that case.
  do {
    z.next_out = out;
    z.avail_out = sizeof out;
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t n = sizeof out - z.avail_out;
    crc = crc32_update(crc, out, n);
    total += n;
  } while (rc == Z_OK && total <= kInflateLimit && (z.avail_in > 0 || z.avail_out == 0));
  inflateEnd(&z);
  // A stream that stopped short of its end has no known CRC, so the caller keeps the stored one.
  if (rc != Z_STREAM_END) return std::nullopt;
  return crc;
}

class Patcher {
 public:
  explicit Patcher(std::string& bytes) : b_(bytes) {}
  bool Fits(uint64_t at, uint64_t count) const {
    // Subtracting avoids the overflow that at + count could have: with 100 bytes, at 90 and count
    // 20, 20 <= 10 fails.
    return at <= b_.size() && count <= b_.size() - at;
  }
  uint32_t U32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, &b_[at], 4);
    return v;
  }
  void Put(size_t at, uint32_t v) {
    if (U32(at) == v) return;
    std::memcpy(&b_[at], &v, 4);
    changed = true;
  }
  // A record's CRC-32 (at `at` + 4) over its body behind the prefix.
  void Record(size_t at, size_t body) { Put(at + 4, crc32_update(0, &b_[at + 8], body)); }
  const char* At(size_t at) const { return &b_[at]; }

  bool changed = false;

 private:
  std::string& b_;
};

bool Is(const char* p, const char* magic) { return std::memcmp(p, magic, 4) == 0; }

}  // namespace

bool FixXQChecksums(std::string& container) {
  Patcher p(container);
  if (!p.Fits(0, kXQFileHeaderSize)) return false;
  p.Record(0, kXQFileHeaderSize - 8);
  uint64_t slot = kXQFirstSlot;
  while (p.Fits(slot, kXQSlotSize) && Is(p.At(slot), "XXNQ")) {
    uint64_t next;
    std::memcpy(&next, p.At(slot + 8), 8);
    // Offsets must rise, which makes the loop end even on a circular chain.
    if (next <= slot) break;
    p.Put(slot + 4, crc32_update(0, p.At(slot + 8), 8));
    const uint64_t rec = slot + kXQSlotSize;
    if (p.Fits(rec, kXQGroupRecordSize) && Is(p.At(rec), "XXGQ")) {
      TXRGroupBody body;
      std::memcpy(&body, p.At(rec + 8), sizeof body);
      const uint64_t data = rec + kXQGroupRecordSize;
      if (p.Fits(data, body.DataSize))
        if (auto crc = DataCrc(p.At(data), body.DataSize, true)) p.Put(rec + 8, *crc);
      p.Record(rec, sizeof body);
    } else if (p.Fits(rec, kXQHeaderRecordSize) && Is(p.At(rec), "XXHQ")) {
      TXRHeaderBody body;
      std::memcpy(&body, p.At(rec + 8), sizeof body);
      const uint64_t table = rec + kXQHeaderRecordSize;
      if (p.Fits(table, uint64_t{body.Count} * 16)) {
        uint64_t data = table + uint64_t{body.Count} * 16;
        for (uint16_t i = 0; i < body.Count; ++i) {
          TXRResRec r;
          std::memcpy(&r, p.At(table + 16 * i), sizeof r);
          // Data blocks lie back to back, so once one does not fit, the later ones cannot be
          // located.
          if (!p.Fits(data, r.Size)) break;
          if (auto crc = DataCrc(p.At(data), r.Size, r.Kind < 0)) p.Put(table + 16 * i, *crc);
          data += r.Size;
        }
        p.Put(rec + 8, crc32_update(0, p.At(table), size_t{body.Count} * 16));
      }
      // Runs last because the body in the container may now hold a new table CRC, which the local
      // copy lacks.
      p.Record(rec, sizeof body);
    }
    slot = next;
  }
  return p.changed;
}

}  // namespace core::test
