#include "recovery/format_mrw.h"

#include "recovery/byte_order.h"

int64_t TXDRScanFormatMRW::FindEnd(TXSearch& search, int64_t position) {
  try {
    uint8_t h[33];
    if (!search.ReadBytes(h, sizeof h, position)) return -1;
    if (h[0] != 0x00 || h[1] != 'M' || h[2] != 'R' || h[3] != 'M') return -1;
    // The size field of the MRM block counts from the end of its own
    // 8-byte header; the raw data follow the block.
    const int64_t data_start = 8 + int64_t{recovery::get_be32(h + 4)};
    // The picture block stores the height before the width.
    const uint16_t height = recovery::get_be16(h + 24);
    const uint16_t width = recovery::get_be16(h + 26);
    if (width == 0 || height == 0) return -1;
    Width = width;
    Height = height;
    const int64_t pixels = int64_t{width} * height;
    // 16-bit samples are stored whole; 12-bit ones two to three bytes.
    const int64_t data_size = h[32] == 16 ? (pixels & ~int64_t{1}) * 2 : (pixels / 2) * 3;
    return position + data_start + data_size - 1;
  } catch (const plat::Exception&) {
    return -1;
  }
}

bool TXDRScanFormatMRW::CheckHeader(TXSearch& search, int64_t position) {
  return FindEnd(search, position) != -1;
}
