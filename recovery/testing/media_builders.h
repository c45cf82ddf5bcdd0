// Byte builders for the carving tests: TIFF files in either byte order with
// the directories a test names, MRW headers, AVI chunks, QuickTime boxes and
// JPEG segment skeletons. Offsets are chosen by the test, so a fixture reads
// like the file's map.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace recovery::testing {

// TIFF field types used by the tests.
enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };

struct TiffEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  // Written as the type stores it in the entry (16-bit types left-justified);
  // two SHORTs in the entry: the first in the low half, the second in the high.
  uint32_t value;
};

class TiffWriter {
 public:
  // Starts a file with the byte-order mark, 42 and the first directory's
  // offset. `head` replaces the first four bytes (IIRO, IIU\0) when given.
  TiffWriter(bool little_endian, uint32_t first_directory, std::string_view head = {});

  void U16(size_t at, uint16_t v);
  void U32(size_t at, uint32_t v);
  void Directory(size_t at, const std::vector<TiffEntry>& entries, uint32_t next = 0);
  // The text and its terminating zero.
  void Text(size_t at, std::string_view text);
  void Longs(size_t at, const std::vector<uint32_t>& values);
  void Shorts(size_t at, const std::vector<uint16_t>& values);
  void Raw(size_t at, const std::vector<uint8_t>& bytes);
  // Grows the file to at least Size bytes.
  void Pad(size_t size);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void Grow(size_t end);
  bool le_;
  std::vector<uint8_t> bytes_;
};

// A plain TIFF: one directory with one strip of `strip_bytes` at 200; the
// file ends with the strip.
std::vector<uint8_t> TiffWithStrip(bool little_endian, uint32_t strip_bytes);
// A TIFF as many writers lay it out: its one strip of `strip_bytes` first,
// the directory after it and, with `texts`, the values that do not fit in
// their entries (a software name and a date) after that. The file ends with
// the date's terminating zero, or without `texts` with the directory itself.
std::vector<uint8_t> TiffDataFirst(bool little_endian, uint32_t strip_bytes, bool texts);
// A camera raw file: IFD0 names the maker and points at a JPEG preview
// (tags 513 and 514, at offset 301) and at a sub-directory whose one strip of
// `raw_bytes` follows the preview; `dng` adds the DNG version tag. The file
// ends with the raw strip.
std::vector<uint8_t> RawWithPreview(std::string_view make, const std::vector<uint8_t>& preview,
                                    uint32_t raw_bytes, bool dng = false);
// A QuickTime file: a 24-byte "ftyp" box of brand "qt  ", then "moov" and
// "mdat" boxes of the given sizes.
std::vector<uint8_t> QuickTimeFile(uint32_t moov_size, uint32_t mdat_size);

// A Minolta raw file as the camera lays it out: the MRM block with its PRD
// (sensor height and width, bits per sample) and WBG blocks, then the raw
// data (12-bit samples packed, 16-bit ones whole) when `data` is set.
std::vector<uint8_t> MrwFile(uint16_t width, uint16_t height, uint8_t bits, bool data = true);

// A RIFF chunk of type "AVI " whose size field says `riff_size`; the bytes
// are padded to `length`.
std::vector<uint8_t> AviFile(uint32_t riff_size, size_t length);

// A QuickTime box: 32-bit size and type, then `content` (size = 8 + content).
std::vector<uint8_t> Box(std::string_view type, const std::vector<uint8_t>& content);
// A box with a given size field whose content is `length` zero bytes.
std::vector<uint8_t> BoxOfSize(std::string_view type, uint32_t size, size_t length);
// An "ftyp" box with a brand and compatible brands.
std::vector<uint8_t> FtypBox(std::string_view brand, std::vector<std::string_view> compatible = {});
std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts);

// A JPEG skeleton: FF D8, each segment as FF code, length and payload, then
// `scan` bytes of entropy-coded data (no FF in them) and FF D9 when `end`.
struct JpegSegment {
  uint8_t code;
  uint16_t payload;
};
std::vector<uint8_t> JpegSkeleton(const std::vector<JpegSegment>& segments, size_t scan,
                                  bool end = true);

}  // namespace recovery::testing
