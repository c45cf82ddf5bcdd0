/*
 * Keeps the fixed tables of signatures, format classes and extensions, and the look-ups that join
 * them. BuildSignatureList turns a format mask into the patterns to look for, SignatureOfIndex
 * takes a place in that list back to a signature number, and FormatOfSignature takes the number to
 * the first format that uses it. The tables work by position, so an entry's place is its id or
 * mask bit. Checks and pictures of a found file go through a stream laid over its blocks, where a
 * platform exception becomes a false result.
 */
#include "recovery/scan_format.h"

#include <algorithm>

#include "core/resampling.h"
#include "core/streams.h"
#include "platform/jpeg.h"

#include "recovery/format_avi.h"
#include "recovery/format_jpeg.h"
#include "recovery/format_mov.h"
#include "recovery/format_mrw.h"
#include "recovery/format_tiff.h"

namespace {

// In the order of TXDRSignature.
const recovery::signature_list& Signatures() {
  // Built on the first call. A row's index is its bit in the formats' signature masks, so swapping
  // two rows would make a mask select the wrong bytes while still compiling.
  static const recovery::signature_list list = {
      {0xFF, 0xD8},                                      // kSigJPEG
      {0x49, 0x49, 0x2A, 0x00},                          // kSigTIFFLittle
      {0x4D, 0x4D, 0x00, 0x2A},                          // kSigTIFFBig
      {0x49, 0x49, 0x52, 0x4F},                          // kSigORF
      {0x49, 0x49, 0x55, 0x00},                          // kSigRW2
      {0x00, 0x4D, 0x52, 0x4D},                          // kSigMRW
      {0x52, 0x49, 0x46, 0x46},                          // kSigRIFF
      {0x00, 0x00, 0x00, 0x18, 0x66, 0x74, 0x79, 0x70},  // kSigFtyp24
      {0x00, 0x00, 0x00, 0x20, 0x66, 0x74, 0x79, 0x70},  // kSigFtyp32
      {0x00, 0x00, 0x00, 0x1C, 0x66, 0x74, 0x79, 0x70},  // kSigFtyp28
      {0x00, 0x00, 0x01, 0x18, 0x73, 0x6B, 0x69, 0x70},  // kSigSkip280
  };
  return list;
}

using ClassFn = const TXDRScanFormatClass& (*)();

// By id: a format's place here is its id.
constexpr ClassFn kFormats[] = {
    &TXDRScanFormatJPG::FormatClass,    &TXDRScanFormatTIF::FormatClass,
    &TXDRScanFormatDNG::FormatClass,    &TXDRScanFormatCR2::FormatClass,
    &TXDRScanFormatNEF::FormatClass,    &TXDRScanFormatORF::FormatClass,
    &TXDRScanFormatPEF::FormatClass,    &TXDRScanFormatARW::FormatClass,
    &TXDRScanFormatARWTIF::FormatClass, &TXDRScanFormatSRF::FormatClass,
    &TXDRScanFormatSR2::FormatClass,    &TXDRScanFormatRAW::FormatClass,
    &TXDRScanFormatMRW::FormatClass,    &TXDRScanFormatRW2::FormatClass,
    &TXDRScanFormatAVI::FormatClass,    &TXDRScanFormatMOV::FormatClass,
    &TXDRScanFormatMP4::FormatClass,
};
// ScanFormatClassOf checks an id against kFormatCount before it indexes the table, so the two must
// agree. This compares the counts but not the order, which the table test covers.
static_assert(std::size(kFormats) == kFormatCount);

// Entries need their dot and lower case, because ExtensionGroup folds only its argument before
// comparing.
constexpr const char* kImageExtensions[] = {
    ".jpg", ".arw", ".cr2", ".dng", ".nef", ".orf", ".pef", ".raf", ".raw", ".tif", ".3fr", ".ari",
    ".bay", ".bmp", ".cap", ".crw", ".dcr", ".dcs", ".drf", ".eip", ".erf", ".fff", ".gif", ".iiq",
    ".jp2", ".jps", ".k25", ".kdc", ".mef", ".mos", ".mpo", ".mrw", ".nrw", ".pcd", ".png", ".pns",
    ".psd", ".ptx", ".pxn", ".r3d", ".rw1", ".rw2", ".rwz", ".srf", ".sr2", ".x3f"};
constexpr const char* kVideoExtensions[] = {".avi", ".mov", ".mp4", ".mpg", ".3g2", ".3gp",
                                            ".cam", ".flv", ".m1v", ".m2t", ".m2v", ".m4v",
                                            ".mpe", ".mts", ".rm",  ".qt",  ".wmv"};
constexpr const char* kAudioExtensions[] = {".mp3", ".wma", ".aif", ".amr", ".m4a",
                                            ".m4b", ".mid", ".mp2", ".ra",  ".wav"};

// An entry lost or added by an edit stops the build here; the counts are repeated in the
// ExtensionGroups test and change together with the list.
static_assert(std::size(kImageExtensions) == 46);
static_assert(std::size(kVideoExtensions) == 17);
static_assert(std::size(kAudioExtensions) == 10);

}  // namespace

// The creation hook, DoCreate, runs after construction, when ClassRef already reaches the derived
// class. A format made with plain new would keep FormatID 0, the id of JPEG.
plat::Owned<TXDRScanFormat> TXDRScanFormatClass::Create() const {
  return plat::Owned<TXDRScanFormat>(plat::Finish(NewInstance()));
}

void TXDRScanFormat::DoCreate() {
  TXObject::DoCreate();
  FormatID = ClassRef().FormatID;
}

// Succeeds without touching its arguments; when called through MakeSized, the image and the dims
// have been emptied already.
bool TXDRScanFormat::MakeThumbnail(TXSize, TXSize&, plat::TStream&, plat::TBitmap&) { return true; }

int64_t TXDRScanFormat::FindEnd(TXSearch&, int64_t) { return -1; }

// Accepts any position, so for a format without a check of its own ValidateBlocks fails only on an
// exception.
bool TXDRScanFormat::CheckHeader(TXSearch&, int64_t) { return true; }

// Looks up the id held now, not ClassRef, so a TIF object whose FormatID was changed to 4 answers
// ".nef".
std::string TXDRScanFormat::DetectedExtension() const {
  return ScanFormatClassOf(FormatID).Extension;
}

// The block stream makes scattered blocks read as one file, so position 0 is the first byte of the
// found file, not of the source. Both source and blocks are only borrowed and must outlive the
// call.
bool TXDRScanFormat::ValidateBlocks(plat::TStream& source, const TXBlocks& blocks) {
  try {
    plat::Owned<TXBlockStream> stream(TXBlockStream::CreateUnowned(&source, &blocks));
    TXSearch search(stream.get());
    return CheckHeader(search, 0);
  } catch (const plat::Exception&) {
    return false;
  }
}

// Dims and image are emptied before the HasThumbnail test, so a caller that reuses them for the
// next file doesn't keep the previous picture when the format draws none.
bool TXDRScanFormat::MakeSized(TXSize size, TXSize& dims, plat::TBitmap& image,
                               const TXBlocks& blocks, plat::TStream& source) {
  dims.Clear();
  try {
    image.SetSize(0, 0);
    if (!HasThumbnail()) return true;
    plat::Owned<TXBlockStream> stream(TXBlockStream::CreateUnowned(&source, &blocks));
    return MakeThumbnail(size, dims, *stream, image);
  } catch (const plat::Exception&) {
    return false;
  }
}

bool TXDRScanFormat::MakeSmallThumbnail(TXSize& dims, plat::TBitmap& image, const TXBlocks& blocks,
                                        plat::TStream& source) {
  return MakeSized(ThumbnailSize, dims, image, blocks, source);
}

bool TXDRScanFormat::MakePreview(TXSize& dims, plat::TBitmap& image, const TXBlocks& blocks,
                                 plat::TStream& source) {
  return MakeSized(PreviewSize, dims, image, blocks, source);
}

// A number outside the table raises std::out_of_range; a negative one becomes a huge size_t and
// fails the same way.
const recovery::byte_pattern& Signature(int number) {
  return Signatures().at(static_cast<size_t>(number));
}

// The top bit is dropped before the range test: 0x84 gives 4, NEF, while 200 gives 72, which is
// past the last id and falls back to JPEG.
const TXDRScanFormatClass& ScanFormatClassOf(uint8_t id) {
  id &= 0x7F;
  if (id < 1 || id >= kFormatCount) return TXDRScanFormatJPG::FormatClass();
  return kFormats[id]();
}

// The lowest id wins where formats share an extension: ".arw" gives id 7, not 8. The pointer
// refers to a function-local static, so the caller never frees it.
const TXDRScanFormatClass* ScanFormatClassByExtension(std::string_view ext) {
  const std::string lower = recovery::ascii_lower(ext);
  for (ClassFn fn : kFormats) {
    if (lower == fn().Extension) return &fn();
  }
  return nullptr;
}

// The masks are joined first, so a signature shared by several formats is listed once. Formats 0
// and 15 give 1 | 1920 = 1921, bits 0 and 7 to 10, which land at list indexes 0 to 4. Mask bits
// beyond the last format are ignored, and a mask of 0 gives an empty list.
void BuildSignatureList(recovery::signature_list& signatures,
                        std::array<int, kSignatureCount>& index_map, uint32_t format_mask) {
  signatures.clear();
  index_map.fill(-1);
  uint32_t bits = 0;
  for (int id = 0; id < kFormatCount; ++id) {
    if (format_mask & (1u << id)) bits |= kFormats[id]().SignatureMask;
  }
  for (int n = 0; n < kSignatureCount; ++n) {
    if (!(bits & (1u << n))) continue;
    // Taken before the push, the list's size is the index that the pattern is about to get.
    index_map[static_cast<size_t>(n)] = static_cast<int>(signatures.size());
    signatures.push_back(Signatures()[static_cast<size_t>(n)]);
  }
}

// The index must belong to the list built together with this map. A miss can't be told from a hit
// on JPEG, whose signature number is 0 too.
int SignatureOfIndex(const std::array<int, kSignatureCount>& index_map, int list_index) {
  for (int n = 0; n < kSignatureCount; ++n) {
    if (index_map[static_cast<size_t>(n)] == list_index) return n;
  }
  return 0;
}

// The order of ids settles shared signatures: number 1 gives TIF although NEF and others also have
// bit 1, and number 7 gives MOV ahead of MP4.
const TXDRScanFormatClass& FormatOfSignature(int number) {
  for (ClassFn fn : kFormats) {
    // The range is tested before the shift, since shifting a 32-bit value by a negative count or
    // by 32 and more is undefined.
    if (number >= 0 && number < 32 && (fn().SignatureMask & (1u << number))) return fn();
  }
  return TXDRScanFormatJPG::FormatClass();
}

std::span<const char* const> ImageExtensions() { return kImageExtensions; }
std::span<const char* const> VideoExtensions() { return kVideoExtensions; }
std::span<const char* const> AudioExtensions() { return kAudioExtensions; }

// The result is the place in groups plus one, so reordering them changes the numbers callers get:
// ".MTS" becomes ".mts", is found in the second group and gives 2.
int ExtensionGroup(std::string_view ext) {
  const std::string lower = recovery::ascii_lower(ext);
  const std::span<const char* const> groups[] = {kImageExtensions, kVideoExtensions,
                                                 kAudioExtensions};
  for (int g = 0; g < 3; ++g) {
    for (const char* e : groups[g]) {
      if (lower == e) return g + 1;
    }
  }
  return 0;
}

namespace recovery {

namespace {

// Pictures above this are not decoded for a thumbnail (a hostile header can
// claim 65535 x 65535), and the decoder's own buffers stay within this much
// memory: a scaled baseline decode needs little, and a progressive header
// that claims a huge picture must not take hundreds of megabytes.
constexpr int64_t kMaxThumbnailSourcePixels = int64_t{1} << 27;
// In numbers, 1 << 27 is 134,217,728 pixels, where 65535 x 65535 would be about 4.29 billion, and
// 32 << 20 is 32 MiB.
constexpr int64_t kMaxThumbnailDecoderMemory = int64_t{32} << 20;

// A thumbnail is made from the eighth-size picture only when that is at
// least this large both ways; a smaller one is decoded at full size.
constexpr int kMinEighthSide = 200;

// A caller that asks for a scaled decode passes eighth to learn which size it got; without it the
// true picture size can't be worked out from the bitmap.
bool Decode(plat::TStream& data, int64_t offset, plat::TJPEGScale scale, plat::TBitmap& target,
            bool* eighth = nullptr) {
  plat::TJPEGDecodeOptions options;
  options.Scale = scale;
  if (eighth) {
    options.MinScaledSide = kMinEighthSide;
    options.Scaled = eighth;
  }
  // Counted from offset, so the bytes ahead of an embedded preview are left out of the limit.
  options.MaxInputBytes = std::max<int64_t>(data.Size() - offset, 1);
  options.MaxSourcePixels = kMaxThumbnailSourcePixels;
  options.MaxMemory = kMaxThumbnailDecoderMemory;
  // The decode also decides whether carved bytes are a picture at all.
  options.RejectPrematureEnd = true;
  data.SetPosition(offset);
  return plat::DecodeJPEGStream(data, options, target);
}

}  // namespace

// For a 72 x 72 thumbnail, a 4000 x 3000 JPEG decodes to 500 x 375; both sides reach 200, so the
// factor is 8 and dims is 4000 x 3000 again. One of 1200 x 1600 would give 150 x 200, so it is
// decoded in full with factor 1. With factor 8 dims is a multiple of 8, hence approximate for
// other sizes.
bool make_jpeg_thumbnail(TXSize size, TXSize& dims, plat::TStream& data, int64_t offset,
                         plat::TBitmap& image) {
  dims.Clear();
  image.SetSize(0, 0);
  try {
    if (offset < 0 || data.Size() <= offset) return false;
    plat::TBitmap decoded;
    bool eighth = false;
    // One side of 200 or more is enough for a full decode: PreviewSize goes this way,
    // ThumbnailSize the other.
    if (size.Width > 199 || size.Height > 199) {
      if (!Decode(data, offset, plat::TJPEGScale::jsFullSize, decoded)) return false;
    } else {
      if (!Decode(data, offset, plat::TJPEGScale::jsEighth, decoded, &eighth)) return false;
    }
    const int factor = eighth ? 8 : 1;
    const TXSize fit =
        XMedia::Types::FitSize(decoded.Width(), decoded.Height(), size.Width, size.Height);
    // With an empty fit there is nothing to draw; image and dims are still empty here.
    if (fit.IsEmpty()) return false;
    XMedia::Graphics::Filters::ResizeBitmap32(decoded, image, fit.Width, fit.Height, nullptr);
    dims.Create(decoded.Width() * factor, decoded.Height() * factor);
    return true;
  } catch (const plat::Exception&) {
    dims.Clear();
    return false;
  }
}

// Fixed ranges keep the result independent of the locale and leave bytes above 127 as they are,
// which tolower on a signed char would not guarantee.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace recovery
