// JPEG carving: a file starts with FF D8 and an application segment, its
// segment headers lead to the scan data, and the first FF D9 after them is
// its last marker.
#pragma once

#include "recovery/scan_format.h"

class TXDRScanFormatJPG : public TXDRScanFormat {
  PLAT_CLASS(TXDRScanFormatJPG, TXDRScanFormat)

 public:
  XDR_SCAN_FORMAT(TXDRScanFormatJPG, 0, ".jpg", SigMask(kSigJPEG))

  bool HasThumbnail() override { return true; }
  bool ThumbnailReadsWhole() override { return true; }
  int64_t FindEnd(TXSearch& search, int64_t position) override;
  bool CheckHeader(TXSearch& search, int64_t position) override;
  bool MakeThumbnail(TXSize size, TXSize& dims, plat::TStream& data, plat::TBitmap& image) override;

  // The position of the first byte of entropy-coded data, or -1: the segment
  // walk from FF D8 (first segment E0 to EF) up to the start of scan (DA).
  int64_t FindScanData(TXSearch& search, int64_t position);
  // FindEnd for a search that sees the source only up to `limit`
  // (inclusive): TXSearch::kBeyondLimit when the end marker is not at or
  // before it, `scan` then telling where EndAfterScan goes on.
  int64_t FindEndWithin(TXSearch& search, int64_t position, int64_t limit, int64_t& scan);
  // The end of a JPEG whose scan data begin at `scan`, as FindEndWithin.
  static int64_t EndAfterScan(TXSearch& search, int64_t scan, int64_t limit);
};
