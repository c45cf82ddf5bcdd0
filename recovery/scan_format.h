// The kinds of file that the carving pass recognises. Each is a class derived
// from TXDRScanFormat: it names its format id, its extension and the
// signatures at which such a file begins, checks a candidate, finds where the
// file ends and makes a thumbnail. This unit holds the base class, the
// signatures, the table of the formats by id, the look-ups between them, and
// the extension groups of the file-type filter.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/block_list.h"
#include "core/image_geometry.h"
#include "core/object_model.h"
#include "platform/graphics.h"
#include "platform/object.h"
#include "recovery/byte_search.h"

class TXDRScanFormat;

// The signatures at which carved files begin, numbered as the carving pass
// and the formats' signature masks count them (bit n of a mask: signature n).
// Signature(n) gives the bytes. The numbers are kept: a new one goes last.
enum TXDRSignature : uint8_t {
  kSigJPEG,        // FF D8, JPEG start of image
  kSigTIFFLittle,  // "II*" 00, little-endian TIFF
  kSigTIFFBig,     // "MM" 00 "*", big-endian TIFF
  kSigORF,         // "IIRO", Olympus raw
  kSigRW2,         // "IIU" 00, Panasonic raw
  kSigMRW,         // 00 "MRM", Minolta raw
  kSigRIFF,        // "RIFF"
  kSigFtyp24,      // an "ftyp" box of 24 bytes
  kSigFtyp32,      // of 32 bytes
  kSigFtyp28,      // of 28 bytes
  kSigSkip280,     // a "skip" box of 280 bytes
  kSignatureEnd
};
inline constexpr int kSignatureCount = kSignatureEnd;

// The signature mask of the signatures given: SigMask(kSigTIFFLittle, kSigTIFFBig) is 6.
template <std::same_as<TXDRSignature>... S>
constexpr uint32_t SigMask(S... signatures) {
  return ((uint32_t{1} << signatures) | ...);
}

// What the framework's class references of the formats carry: the class
// functions (id, extension, signature mask) and a factory.
struct TXDRScanFormatClass {
  uint8_t FormatID;
  const char* Extension;   // with its dot, lower case
  uint32_t SignatureMask;  // bit n: signature n starts files of this format
  const plat::TClass& (*Class)();
  TXDRScanFormat* (*NewInstance)();

  // A new format object with its creation hook run.
  plat::Owned<TXDRScanFormat> Create() const;
  const std::string& ClassName() const { return Class().ClassName(); }
};

// A format class's class reference: its id, extension and signature mask. It
// adds two public members and no access label: write it under "public:",
// after the class's PLAT_CLASS, e.g.
//   class TXDRScanFormatMRW : public TXDRScanFormat {
//     PLAT_CLASS(TXDRScanFormatMRW, TXDRScanFormat)
//    public:
//     XDR_SCAN_FORMAT(TXDRScanFormatMRW, 12, ".mrw", SigMask(kSigMRW))
#define XDR_SCAN_FORMAT(Name, Id, Ext, Mask)                                              \
  static const TXDRScanFormatClass& FormatClass() {                                       \
    static const TXDRScanFormatClass cls{Id, Ext, Mask, &Name::StaticClass,               \
                                         []() -> TXDRScanFormat* { return new Name(); }}; \
    return cls;                                                                           \
  }                                                                                       \
  const TXDRScanFormatClass& ClassRef() const override { return FormatClass(); }

class TXDRScanFormat : public TXObject {
  PLAT_CLASS(TXDRScanFormat, TXObject)

 public:
  // The detected format: the class's id at creation, changed by some rules
  // (a TIFF that turns out to be a Nikon file becomes a NEF).
  uint8_t FormatID = 0;
  // The picture's size when the format reads it.
  int32_t Width = 0;
  int32_t Height = 0;

  virtual const TXDRScanFormatClass& ClassRef() const = 0;

  virtual bool HasThumbnail() { return false; }
  // Whether making the thumbnail reads the file from end to end (a JPEG is
  // decoded whole, perhaps twice), so that holding it in memory first spares
  // the source the repeated reads.
  virtual bool ThumbnailReadsWhole() { return false; }
  // Draws the picture held in Data, fitted into at most Size, into Image;
  // Dims is the picture's own size when the format knows it. True here.
  virtual bool MakeThumbnail(TXSize size, TXSize& dims, plat::TStream& data, plat::TBitmap& image);
  // The position of the file's last byte when a file of this format begins at
  // Position; -1 otherwise. Never raises.
  virtual int64_t FindEnd(TXSearch& search, int64_t position);
  virtual bool CheckHeader(TXSearch& search, int64_t position);

  // The extension of the format now detected.
  std::string DetectedExtension() const;

  // CheckHeader at the start of a found file given by its blocks on Source;
  // false on any failure.
  bool ValidateBlocks(plat::TStream& source, const TXBlocks& blocks);
  // The results page's thumbnail (ThumbnailSize) and preview (PreviewSize) of
  // a found file: true at once, with nothing drawn, for a format without
  // thumbnails. The file is read from Source through its blocks as the
  // decoder asks for it, never copied whole.
  bool MakeSmallThumbnail(TXSize& dims, plat::TBitmap& image, const TXBlocks& blocks,
                          plat::TStream& source);
  bool MakePreview(TXSize& dims, plat::TBitmap& image, const TXBlocks& blocks,
                   plat::TStream& source);

  void DoCreate() override;

 private:
  bool MakeSized(TXSize size, TXSize& dims, plat::TBitmap& image, const TXBlocks& blocks,
                 plat::TStream& source);
};

// The sizes of the results page's thumbnails and of its preview.
inline TXSize ThumbnailSize{72, 72};
inline TXSize PreviewSize{600, 600};

// The number of format ids (0 to kFormatCount - 1), and every format's bit.
inline constexpr int kFormatCount = 17;
inline constexpr uint32_t AllFormatsMask = (1u << kFormatCount) - 1;

// The bytes of a signature, by number.
const recovery::byte_pattern& Signature(int number);

// The class of an id (its low 7 bits); an id of no format gives the JPEG class,
// as 0 does.
const TXDRScanFormatClass& ScanFormatClassOf(uint8_t id);
// The class of the first id whose extension equals Ext in lower case; none
// when no format has it.
const TXDRScanFormatClass* ScanFormatClassByExtension(std::string_view ext);
// The signatures of the formats in FormatMask, in signature order;
// IndexMap[number] is a signature's index in the list, -1 when left out.
void BuildSignatureList(recovery::signature_list& signatures,
                        std::array<int, kSignatureCount>& index_map, uint32_t format_mask);
// The signature number whose list index is ListIndex; 0 when none.
int SignatureOfIndex(const std::array<int, kSignatureCount>& index_map, int list_index);
// The first format that a signature starts.
const TXDRScanFormatClass& FormatOfSignature(int number);

// The extension groups of the file-type filter, in their order.
std::span<const char* const> ImageExtensions();
std::span<const char* const> VideoExtensions();
std::span<const char* const> AudioExtensions();
// 1 image, 2 video, 3 audio, 0 none (Ext in any case).
int ExtensionGroup(std::string_view ext);

namespace recovery {

// The JPEG thumbnail rule, for JPEG files and the previews inside raw files:
// the JPEG that starts at Offset of Data is decoded at one eighth when that
// still gives at least 200 x 200 pixels and Size is below 200, else at full
// size, and drawn fitted into a 32-bit bitmap of at most Size. Dims is the
// decoded size (times 8 when the eighth was kept). The decoder reads Data in
// chunks, so memory stays bounded whatever the file's length.
bool make_jpeg_thumbnail(TXSize size, TXSize& dims, plat::TStream& data, int64_t offset,
                         plat::TBitmap& image);

// ASCII lower case (extensions and texts of file headers are ASCII).
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace recovery
