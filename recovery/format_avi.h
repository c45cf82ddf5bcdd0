// AVI video: the file is its first RIFF chunk.
#pragma once

#include "recovery/scan_format.h"

class TXDRScanFormatAVI : public TXDRScanFormat {
  XDR_SCAN_FORMAT(TXDRScanFormatAVI, TXDRScanFormat, 14, ".avi", 64)

 public:
  int64_t FindEnd(TXSearch& search, int64_t position) override;
  bool CheckHeader(TXSearch& search, int64_t position) override;
};
