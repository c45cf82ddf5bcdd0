// The TIFF-based camera formats (TIFF, DNG and the raw files of several
// makers) share one walk over the TIFF directories: the largest end of any
// data they point at is the file's length, and the maker's texts and a few
// tags tell the formats apart afterwards. An embedded JPEG preview, when
// found, gives the thumbnail.
#pragma once

#include <string>

#include "recovery/scan_format.h"

// The two byte orders' signatures, at which most of the family begin.
inline constexpr uint32_t kTiffSignatures = SigMask(kSigTIFFLittle, kSigTIFFBig);

class TXDRScanFormatTIF : public TXDRScanFormat {
  PLAT_CLASS(TXDRScanFormatTIF, TXDRScanFormat)

 public:
  XDR_SCAN_FORMAT(TXDRScanFormatTIF, 1, ".tif", kTiffSignatures)

  // The offset within the file of a JPEG preview; 0 when none.
  int64_t EmbeddedOffset = 0;

  bool HasThumbnail() override { return true; }
  int64_t FindEnd(TXSearch& search, int64_t position) override;
  bool CheckHeader(TXSearch& search, int64_t position) override;
  // The embedded JPEG preview, decoded by the JPEG rule; Dims stay 0 x 0.
  bool MakeThumbnail(TXSize size, TXSize& dims, plat::TStream& data, plat::TBitmap& image) override;

  // What the walk read of the maker (upper case), for diagnostics and tests.
  const std::string& Make() const { return make_; }
  const std::string& Model() const { return model_; }

 private:
  class Walk;
  std::string make_;
  std::string model_;
};

// A format of the family that only its id, extension and signatures tell
// apart: a whole class, public throughout.
#define XDR_TIFF_FORMAT(Name, Id, Ext, Mask) \
  class Name : public TXDRScanFormatTIF {    \
    PLAT_CLASS(Name, TXDRScanFormatTIF)      \
                                             \
   public:                                   \
    XDR_SCAN_FORMAT(Name, Id, Ext, Mask)     \
  }

XDR_TIFF_FORMAT(TXDRScanFormatDNG, 2, ".dng", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatCR2, 3, ".cr2", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatNEF, 4, ".nef", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatORF, 5, ".orf", SigMask(kSigORF));
XDR_TIFF_FORMAT(TXDRScanFormatPEF, 6, ".pef", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatARW, 7, ".arw", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatARWTIF, 8, ".arw", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatSRF, 9, ".srf", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatSR2, 10, ".sr2", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatRAW, 11, ".raw", kTiffSignatures);
XDR_TIFF_FORMAT(TXDRScanFormatRW2, 13, ".rw2", SigMask(kSigRW2));

#undef XDR_TIFF_FORMAT
