#include "recovery/format_mov.h"

#include <cstring>
#include <limits>

#include "recovery/byte_order.h"

namespace {

bool KnownBoxType(const uint8_t* type) {
  static const char* const kTypes[] = {"ftyp", "skip", "mdat", "moov", "free", "uuid"};
  for (const char* t : kTypes) {
    if (std::memcmp(type, t, 4) == 0) return true;
  }
  return false;
}

}  // namespace

int64_t TXDRScanFormatMOV::ReadMovBox(TXSearch& search, int64_t offset) {
  uint8_t h[16];
  if (!search.ReadBytes(h, 8, offset)) return 0;
  int64_t size = recovery::get_be32(h);
  int64_t header = 8;
  if (size == 1) {
    if (!search.ReadBytes(h + 8, 8, offset + 8)) return 0;
    const uint64_t large = recovery::get_be64(h + 8);
    if (large > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return 0;
    size = static_cast<int64_t>(large);
    header = 16;
  }
  if (!KnownBoxType(h + 4)) return 0;
  // A box smaller than its own header would walk back or stand still.
  if (size < header) return 0;
  if (std::memcmp(h + 4, "ftyp", 4) == 0 && size > 8) {
    static const uint8_t kMp4[] = {'m', 'p', '4'};
    // A damaged 64-bit size may reach past any offset: the search ends at the card's end anyway.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t last = size - 1 > kMax - offset ? kMax : offset + (size - 1);
    if (search.FindBytes(kMp4, last, offset + 8) != -1) FormatID = 16;
  }
  return size;
}

int64_t TXDRScanFormatMOV::FindEnd(TXSearch& search, int64_t position) {
  try {
    FormatID = 15;
    bool signed_ok = false;
    for (int n = kSigFtyp24; n <= kSigSkip280 && !signed_ok; ++n) {
      const auto& sig = Signature(n);
      signed_ok = search.SameBytes(sig, static_cast<int>(sig.size()) - 1, position);
    }
    if (!signed_ok) return -1;
    int64_t t = 0;
    for (;;) {
      if (search.Terminated()) return -1;
      const int64_t size = ReadMovBox(search, position + t);
      if (size == 0) return position + t - 1;
      int64_t next;
      if (__builtin_add_overflow(t, size, &next) ||
          next > std::numeric_limits<int64_t>::max() - position) {
        return position + t - 1;
      }
      t = next;
    }
  } catch (const plat::Exception&) {
    return -1;
  }
}

bool TXDRScanFormatMOV::CheckHeader(TXSearch& search, int64_t position) {
  // The carving signatures name the usual "ftyp" sizes only. A file that a
  // directory entry names may begin with another (QuickTime writes one of
  // 20 bytes): there a first box of a known type and a sane size will do.
  try {
    return FindEnd(search, position) != -1 || ReadMovBox(search, position) > 0;
  } catch (const plat::Exception&) {
    return false;
  }
}
