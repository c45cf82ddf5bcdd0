// AVI video: the file is its first RIFF chunk.
#pragma once

#include "recovery/scan_format.h"

class TXDRScanFormatAVI : public TXDRScanFormat {
  PLAT_CLASS(TXDRScanFormatAVI, TXDRScanFormat)

 public:
  XDR_SCAN_FORMAT(TXDRScanFormatAVI, 14, ".avi", SigMask(kSigRIFF))

  int64_t FindEnd(TXSearch& search, int64_t position) override;
  bool CheckHeader(TXSearch& search, int64_t position) override;
};
