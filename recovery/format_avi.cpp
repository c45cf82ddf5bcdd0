/*
 * Takes an AVI's end from the size in its RIFF header; CheckHeader runs that same search, so both
 * accept the same candidates.
 */
#include "recovery/format_avi.h"

#include <cstring>

#include "recovery/byte_order.h"

int64_t TXDRScanFormatAVI::FindEnd(TXSearch& search, int64_t position) {
  try {
    uint8_t h[12];
    if (!search.ReadBytes(h, sizeof h, position)) return -1;
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0) return -1;
    const int64_t size = recovery::get_le32(h + 4);
    if (size == 0) return -1;
    // The size counts from byte 8, so 1000 puts the last byte at 1007.
    return position + size + 7;
  } catch (const plat::Exception&) {
    return -1;
  }
}

bool TXDRScanFormatAVI::CheckHeader(TXSearch& search, int64_t position) {
  return FindEnd(search, position) != -1;
}
