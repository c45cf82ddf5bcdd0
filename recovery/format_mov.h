// QuickTime and MP4 video: a run of top-level boxes of known types; the file
// ends before the first box that is not one of them. An "ftyp" brand naming
// mp4 makes the file an MP4.
#pragma once

#include <string>

#include "recovery/scan_format.h"

// The box signatures at which a QuickTime or MP4 file begins.
inline constexpr uint32_t kMovSignatures = SigMask(kSigFtyp24, kSigFtyp32, kSigFtyp28, kSigSkip280);

class TXDRScanFormatMOV : public TXDRScanFormat {
  PLAT_CLASS(TXDRScanFormatMOV, TXDRScanFormat)

 public:
  XDR_SCAN_FORMAT(TXDRScanFormatMOV, 15, ".mov", kMovSignatures)

  int64_t FindEnd(TXSearch& search, int64_t position) override;
  bool CheckHeader(TXSearch& search, int64_t position) override;

 protected:
  // The size of the box at Offset, 0 when the walk ends before it (a type
  // not among the known ones, an unreadable header, a size that cannot be).
  int64_t ReadMovBox(TXSearch& search, int64_t offset);
};

class TXDRScanFormatMP4 : public TXDRScanFormatMOV {
  PLAT_CLASS(TXDRScanFormatMP4, TXDRScanFormatMOV)

 public:
  XDR_SCAN_FORMAT(TXDRScanFormatMP4, 16, ".mp4", kMovSignatures)
};
