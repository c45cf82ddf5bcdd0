// Minolta raw files: a fixed header that gives the data offset and the
// sensor size, from which the file's length follows.
#pragma once

#include "recovery/scan_format.h"

class TXDRScanFormatMRW : public TXDRScanFormat {
  PLAT_CLASS(TXDRScanFormatMRW, TXDRScanFormat)

 public:
  XDR_SCAN_FORMAT(TXDRScanFormatMRW, 12, ".mrw", SigMask(kSigMRW))

  int64_t FindEnd(TXSearch& search, int64_t position) override;
  bool CheckHeader(TXSearch& search, int64_t position) override;
};
