// QuickTime and MP4 video: a run of top-level boxes of known types; the file
// ends before the first box that is not one of them. An "ftyp" brand naming
// mp4 makes the file an MP4.
#pragma once

#include <string>

#include "recovery/scan_format.h"

class TXDRScanFormatMOV : public TXDRScanFormat {
  XDR_SCAN_FORMAT(TXDRScanFormatMOV, TXDRScanFormat, 15, ".mov", 1920)

 public:
  int64_t FindEnd(TXSearch& search, int64_t position) override;
  bool CheckHeader(TXSearch& search, int64_t position) override;

 protected:
  // The size of the box at Offset, 0 when the walk ends before it (a type
  // not among the known ones, an unreadable header, a size that cannot be).
  int64_t ReadMovBox(TXSearch& search, int64_t offset);
};

class TXDRScanFormatMP4 : public TXDRScanFormatMOV {
  XDR_SCAN_FORMAT(TXDRScanFormatMP4, TXDRScanFormatMOV, 16, ".mp4", 1920)
};
