/*
 * Checks the format table, the signature look-ups and the extension groups against values written
 * out by hand, so that a moved row, id or signature fails here. No source stream is read; formats
 * are created only to see their id, extension and ancestry.
 */
#include "recovery/scan_format.h"

#include <gtest/gtest.h>

#include "recovery/format_jpeg.h"
#include "recovery/format_mov.h"
#include "recovery/format_tiff.h"

// Masks stand as plain numbers, not SigMask calls, so renumbering a signature shows up: 6 is bits
// 1 and 2, and 1920 is 128 + 256 + 512 + 1024, bits 7 to 10.
TEST(ScanFormats, TheTableNamesEveryFormatById) {
  struct Row {
    uint8_t id;
    const char* cls;
    const char* ext;
    uint32_t mask;
  };
  const Row rows[] = {
      {0, "TXDRScanFormatJPG", ".jpg", 1},     {1, "TXDRScanFormatTIF", ".tif", 6},
      {2, "TXDRScanFormatDNG", ".dng", 6},     {3, "TXDRScanFormatCR2", ".cr2", 6},
      {4, "TXDRScanFormatNEF", ".nef", 6},     {5, "TXDRScanFormatORF", ".orf", 8},
      {6, "TXDRScanFormatPEF", ".pef", 6},     {7, "TXDRScanFormatARW", ".arw", 6},
      {8, "TXDRScanFormatARWTIF", ".arw", 6},  {9, "TXDRScanFormatSRF", ".srf", 6},
      {10, "TXDRScanFormatSR2", ".sr2", 6},    {11, "TXDRScanFormatRAW", ".raw", 6},
      {12, "TXDRScanFormatMRW", ".mrw", 32},   {13, "TXDRScanFormatRW2", ".rw2", 16},
      {14, "TXDRScanFormatAVI", ".avi", 64},   {15, "TXDRScanFormatMOV", ".mov", 1920},
      {16, "TXDRScanFormatMP4", ".mp4", 1920},
  };
  for (const auto& r : rows) {
    const auto& cls = ScanFormatClassOf(r.id);
    EXPECT_EQ(cls.ClassName(), r.cls);
    EXPECT_EQ(cls.FormatID, r.id);
    EXPECT_STREQ(cls.Extension, r.ext);
    EXPECT_EQ(cls.SignatureMask, r.mask);
    auto format = cls.Create();
    EXPECT_EQ(format->FormatID, r.id) << "set at creation";
    EXPECT_EQ(format->DetectedExtension(), r.ext);
  }
  // NEF must remain a kind of TIF, and MP4 a kind of MOV.
  EXPECT_TRUE(ScanFormatClassOf(4).Create()->Is<TXDRScanFormatTIF>());
  EXPECT_TRUE(ScanFormatClassOf(16).Create()->Is<TXDRScanFormatMOV>());
}

TEST(ScanFormats, OutOfRangeIdsGiveJpegAndOnlyTheLowSevenBitsCount) {
  // Class references are compared by address, as each format has a single static one. 17 is the
  // first id past the table, and 200 keeps 72 in its low seven bits.
  EXPECT_EQ(&ScanFormatClassOf(17), &TXDRScanFormatJPG::FormatClass());
  EXPECT_EQ(&ScanFormatClassOf(200), &TXDRScanFormatJPG::FormatClass());
  EXPECT_EQ(&ScanFormatClassOf(0x80 | 4), &TXDRScanFormatNEF::FormatClass());
}

TEST(ScanFormats, LooksUpClassesByExtensionInAnyCase) {
  EXPECT_EQ(ScanFormatClassByExtension(".ARW"), &TXDRScanFormatARW::FormatClass());
  EXPECT_EQ(ScanFormatClassByExtension(".Mp4"), &TXDRScanFormatMP4::FormatClass());
  EXPECT_EQ(ScanFormatClassByExtension(".bmp"), nullptr);
  // The dot is part of the extension, so a bare name finds nothing.
  EXPECT_EQ(ScanFormatClassByExtension("jpg"), nullptr);
}

// The object stays a TIF; only its id changes, as when a rule recognises a Nikon file.
TEST(ScanFormats, DetectedExtensionFollowsTheFormatIdNowSet) {
  auto format = TXDRScanFormatTIF::FormatClass().Create();
  format->FormatID = 4;
  EXPECT_EQ(format->DetectedExtension(), ".nef");
}

TEST(ScanFormats, BuildsSignatureListsForAFormatMask) {
  recovery::signature_list sigs;
  std::array<int, kSignatureCount> map;
  // With all formats selected no signature is left out, so list index and signature number
  // coincide.
  BuildSignatureList(sigs, map, AllFormatsMask);
  ASSERT_EQ(sigs.size(), 11u);
  for (int i = 0; i < kSignatureCount; ++i) {
    EXPECT_EQ(map[static_cast<size_t>(i)], i);
    EXPECT_EQ(sigs[static_cast<size_t>(i)], Signature(i));
  }
  // JPEG and MOV only: signatures 0 and 7 to 10.
  BuildSignatureList(sigs, map, 1u << 0 | 1u << 15);
  ASSERT_EQ(sigs.size(), 5u);
  // Signatures 1 to 6 are skipped, so number 7 moves up to index 1; going back, index 2 is number
  // 8, and index 9, past the list's end, gives 0.
  EXPECT_EQ(map, (std::array<int, 11>{0, -1, -1, -1, -1, -1, -1, 1, 2, 3, 4}));
  EXPECT_EQ(SignatureOfIndex(map, 2), 8);
  EXPECT_EQ(SignatureOfIndex(map, 9), 0);
  EXPECT_EQ(Signature(10), (recovery::byte_pattern{0, 0, 1, 0x18, 's', 'k', 'i', 'p'}));
}

TEST(ScanFormats, EachSignatureStartsItsFirstFormat) {
  // Indexed by signature number: both TIFF byte orders lead to TIF, and the last four to MOV,
  // since its id is below that of MP4.
  const uint8_t want[] = {0, 1, 1, 5, 13, 12, 14, 15, 15, 15, 15};
  for (int n = 0; n < kSignatureCount; ++n) {
    EXPECT_EQ(FormatOfSignature(n).FormatID, want[n]) << n;
  }
}

TEST(ScanFormats, ExtensionGroups) {
  EXPECT_EQ(ImageExtensions().size(), 46u);
  EXPECT_EQ(VideoExtensions().size(), 17u);
  EXPECT_EQ(AudioExtensions().size(), 10u);
  // Mixed case and an extension of no group are covered along with one hit in each list.
  EXPECT_EQ(ExtensionGroup(".MTS"), 2);
  EXPECT_EQ(ExtensionGroup(".x3f"), 1);
  EXPECT_EQ(ExtensionGroup(".wav"), 3);
  EXPECT_EQ(ExtensionGroup(".txt"), 0);
}
