/*
 * Finds a JPEG's end in two steps, a walk over its segment headers and then a pattern search
 * through the scan data. CheckHeader needs just the walk, so it also accepts a picture without an
 * end marker. FindEnd runs both steps without a limit, and exceptions count as no match.
 */
#include "recovery/format_jpeg.h"

#include <limits>

#include "recovery/byte_order.h"

int64_t TXDRScanFormatJPG::FindScanData(TXSearch& search, int64_t position) {
  uint8_t soi[2];
  if (!search.ReadBytes(soi, 2, position) || soi[0] != 0xFF || soi[1] != 0xD8) return -1;
  int64_t offset = 2;
  bool first = true;
  for (;;) {
    uint8_t h[4];
    if (!search.ReadBytes(h, 4, position + offset)) return -1;
    int code = 0;
    int64_t next = -1;
    if (h[0] == 0xFF || h[1] != 0) {
      code = h[1];
      // The length counts its own two bytes but not the marker: 16 at offset 2 leads to offset 20.
      // Even a length of 0 moves on by 2, so the walk cannot stand still.
      next = offset + 2 + recovery::get_be16(h + 2);
    }
    // A JPEG starts with an application segment; anything else is some other
    // FF D8 in the data.
    if (first && (code < 0xE0 || code > 0xEF)) return -1;
    first = false;
    if (code == 0xDA) return position + next;
    if (next == -1 || search.Terminated()) return -1;
    offset = next;
  }
}

bool TXDRScanFormatJPG::CheckHeader(TXSearch& search, int64_t position) {
  try {
    return FindScanData(search, position) != -1;
  } catch (const plat::Exception&) {
    return false;
  }
}

int64_t TXDRScanFormatJPG::FindEnd(TXSearch& search, int64_t position) {
  int64_t scan;
  return FindEndWithin(search, position, std::numeric_limits<int64_t>::max(), scan);
}

int64_t TXDRScanFormatJPG::FindEndWithin(TXSearch& search, int64_t position, int64_t limit,
                                         int64_t& scan) {
  try {
    scan = FindScanData(search, position);
  } catch (const plat::Exception&) {
    scan = -1;
  }
  return scan == -1 ? -1 : EndAfterScan(search, scan, limit);
}

int64_t TXDRScanFormatJPG::EndAfterScan(TXSearch& search, int64_t scan, int64_t limit) {
  static const uint8_t kEndOfImage[] = {0xFF, 0xD9};
  try {
    const int64_t end = search.FindPatternWithin(kEndOfImage, scan, limit);
    // A negative result passes unchanged, which keeps kBeyondLimit distinct from -1. Otherwise the
    // match is at FF, and the last byte is the D9 after it.
    return end < 0 ? end : end + 1;
  } catch (const plat::Exception&) {
    return -1;
  }
}

bool TXDRScanFormatJPG::MakeThumbnail(TXSize size, TXSize& dims, plat::TStream& data,
                                      plat::TBitmap& image) {
  return recovery::make_jpeg_thumbnail(size, dims, data, 0, image);
}
