/*
 * Builds small media files as byte vectors. TiffWriter puts values at offsets the caller chooses
 * and grows the buffer with zeros, so parts can be written in any order, gaps read as 0 and a
 * later write replaces an earlier one. The other formats are filled in directly or joined from
 * boxes. Payload bytes come from fixed formulas, so equal arguments give equal files.
 */
#include "recovery/testing/media_builders.h"

#include <algorithm>
#include <cstddef>

namespace recovery::testing {

// The byte order of later numbers follows little_endian even when a head is given. Four bytes of
// the head are read, so one that contains a zero needs a view with an explicit length.
TiffWriter::TiffWriter(bool little_endian, uint32_t first_directory, std::string_view head)
    : le_(little_endian) {
  Grow(8);
  if (head.empty()) {
    bytes_[0] = bytes_[1] = little_endian ? 'I' : 'M';
    U16(2, 42);
  } else {
    std::copy(head.begin(), head.begin() + 4, bytes_.begin());
  }
  U32(4, first_directory);
}

void TiffWriter::Grow(size_t end) {
  if (bytes_.size() < end) bytes_.resize(end);
}

// In big-endian order 0x1234 at 10 puts 12 at 10 and 34 at 11.
void TiffWriter::U16(size_t at, uint16_t v) {
  Grow(at + 2);
  bytes_[at + (le_ ? 0 : 1)] = static_cast<uint8_t>(v);
  bytes_[at + (le_ ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
}

void TiffWriter::U32(size_t at, uint32_t v) {
  Grow(at + 4);
  for (int i = 0; i < 4; ++i) {
    bytes_[at + static_cast<size_t>(le_ ? i : 3 - i)] = static_cast<uint8_t>(v >> (8 * i));
  }
}

void TiffWriter::Directory(size_t at, const std::vector<TiffEntry>& entries, uint32_t next) {
  U16(at, static_cast<uint16_t>(entries.size()));
  size_t e = at + 2;
  for (const auto& entry : entries) {
    U16(e, entry.tag);
    U16(e + 2, entry.type);
    U32(e + 4, entry.count);
    const bool short_in_entry = (entry.type == kShort) && entry.count <= 2;
    // A single SHORT of 64 in big-endian order must read 00 40 00 00, while U32 would give 00 00
    // 00 40. The four bytes are cleared first so that an unused half is 0. Other types go through
    // U32, so the caller packs BYTE values to suit the byte order.
    if (short_in_entry) {
      U32(e + 8, 0);
      U16(e + 8, static_cast<uint16_t>(entry.value));
      if (entry.count == 2) U16(e + 10, static_cast<uint16_t>(entry.value >> 16));
    } else {
      U32(e + 8, entry.value);
    }
    e += 12;
  }
  U32(e, next);
}

void TiffWriter::Text(size_t at, std::string_view text) {
  Grow(at + text.size() + 1);
  std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  bytes_[at + text.size()] = 0;
}

void TiffWriter::Longs(size_t at, const std::vector<uint32_t>& values) {
  for (size_t i = 0; i < values.size(); ++i) U32(at + 4 * i, values[i]);
}

void TiffWriter::Shorts(size_t at, const std::vector<uint16_t>& values) {
  for (size_t i = 0; i < values.size(); ++i) U16(at + 2 * i, values[i]);
}

void TiffWriter::Raw(size_t at, const std::vector<uint8_t>& bytes) {
  Grow(at + bytes.size());
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
}

void TiffWriter::Pad(size_t size) { Grow(size); }

namespace {

// Writes the low n bytes of v, high byte first. It does not grow b, which must already hold at + n
// bytes.
void PutBE(std::vector<uint8_t>& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
}

}  // namespace

std::vector<uint8_t> MrwFile(uint16_t width, uint16_t height, uint8_t bits, bool data) {
  // The MRM block holds a PRD block (24 bytes of content) and a WBG block
  // (12); its size field counts them, not its own 8-byte header.
  constexpr size_t kRawStart = 60;
  // The 60 bytes are the MRM header (8), PRD with its header (32) and WBG with its header (20).
  std::vector<uint8_t> b(kRawStart, 0);
  std::copy_n("\0MRM", 4, b.begin());
  PutBE(b, 4, kRawStart - 8, 4);
  std::copy_n("\0PRD", 4, b.begin() + 8);
  PutBE(b, 12, 24, 4);
  std::copy_n("21810002", 8, b.begin() + 16);
  PutBE(b, 24, height, 2);  // sensor height, then width
  PutBE(b, 26, width, 2);
  PutBE(b, 28, height, 2);  // image height, then width
  PutBE(b, 30, width, 2);
  b[32] = bits;  // bits per sample as stored
  b[33] = bits == 16 ? 16 : 12;
  b[34] = bits == 16 ? 0x52 : 0x59;  // unpacked or packed
  std::copy_n("\0WBG", 4, b.begin() + 40);
  PutBE(b, 44, 12, 4);
  if (!data) return b;
  const uint64_t pixels = uint64_t{width} * height;
  // Packed samples take 3 bytes a pair, and an odd last pixel is dropped in both forms: 3 by 3
  // pixels give 16 bytes at 16 bits and 12 bytes otherwise.
  const uint64_t bytes = bits == 16 ? (pixels & ~uint64_t{1}) * 2 : pixels / 2 * 3;
  b.resize(kRawStart + bytes);
  for (uint64_t i = 0; i < bytes; ++i) b[kRawStart + i] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}

std::vector<uint8_t> TiffWithStrip(bool little_endian, uint32_t strip_bytes) {
  TiffWriter w(little_endian, 8);
  w.Directory(8, {{256, kLong, 1, 64},
                  {257, kLong, 1, 32},
                  {273, kLong, 1, 200},
                  {279, kLong, 1, strip_bytes}});
  std::vector<uint8_t> strip(strip_bytes);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 13 + 5);
  // The directory ends at 62, so the bytes from there to 200 stay 0.
  w.Raw(200, strip);
  return w.Bytes();
}

std::vector<uint8_t> TiffDataFirst(bool little_endian, uint32_t strip_bytes, bool texts) {
  // TIFF wants directories at even offsets: a strip of 5 bytes ends at 13 and the directory starts
  // at 14.
  const uint32_t dir = 8 + (strip_bytes + 1) / 2 * 2;
  TiffWriter w(little_endian, dir);
  std::vector<uint8_t> strip(strip_bytes);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 7 + 3);
  w.Raw(8, strip);
  std::vector<TiffEntry> entries = {
      {256, kShort, 1, 64}, {257, kShort, 1, 32}, {273, kLong, 1, 8}, {279, kLong, 1, strip_bytes}};
  if (!texts) {
    w.Directory(dir, entries);
    return w.Bytes();
  }
  // The first byte after the directory: a 2-byte count, six 12-byte entries and the 4-byte next
  // offset. The 6 counts the two entries added below and must change with them.
  const uint32_t values = dir + 2 + 6 * 12 + 4;
  entries.push_back({305, kAscii, 12, values});
  entries.push_back({306, kAscii, 20, values + 12});
  w.Directory(dir, entries);
  w.Text(values, "Corvane 7.1");
  w.Text(values + 12, "2024:05:01 12:00:00");
  return w.Bytes();
}

std::vector<uint8_t> RawWithPreview(std::string_view make, const std::vector<uint8_t>& preview,
                                    uint32_t raw_bytes, bool dng) {
  TiffWriter w(true, 8);
  const auto len = static_cast<uint32_t>(preview.size());
  // Three zero bytes separate the preview from the raw strip.
  const uint32_t raw_at = 301 + len + 3;
  std::vector<TiffEntry> ifd0 = {{271, kAscii, static_cast<uint32_t>(make.size() + 1), 160},
                                 {330, kLong, 1, 220},
                                 {513, kLong, 1, 301},
                                 {514, kLong, 1, len}};
  if (dng) ifd0.push_back({50706, kByte, 4, 0x00000401});
  w.Directory(8, ifd0);
  // The maker's name needs 4 to 59 characters: with its zero, a shorter one would be read from the
  // entry itself and a longer one would run into the directory at 220.
  w.Text(160, make);
  w.Directory(220, {{273, kLong, 1, raw_at}, {279, kLong, 1, raw_bytes}});
  w.Raw(301, preview);
  std::vector<uint8_t> raw(raw_bytes);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 29 + 1);
  w.Raw(raw_at, raw);
  return w.Bytes();
}

std::vector<uint8_t> QuickTimeFile(uint32_t moov_size, uint32_t mdat_size) {
  return Concat({FtypBox("qt  ", {"qt  ", "    "}), BoxOfSize("moov", moov_size, moov_size),
                 BoxOfSize("mdat", mdat_size, mdat_size)});
}

// The size field is little-endian, unlike that of the boxes, and is independent of length; a
// matching one is length - 8. The result has at least 12 bytes.
std::vector<uint8_t> AviFile(uint32_t riff_size, size_t length) {
  std::vector<uint8_t> b(std::max<size_t>(length, 12), 0);
  std::copy_n("RIFF", 4, b.begin());
  for (int i = 0; i < 4; ++i)
    b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riff_size >> (8 * i));
  std::copy_n("AVI ", 4, b.begin() + 8);
  return b;
}

std::vector<uint8_t> Box(std::string_view type, const std::vector<uint8_t>& content) {
  std::vector<uint8_t> b(8);
  PutBE(b, 0, 8 + content.size(), 4);
  std::copy_n(type.begin(), 4, b.begin() + 4);
  b.insert(b.end(), content.begin(), content.end());
  return b;
}

// Here length is that of the whole result, 8-byte header included, and at least 8. The size field
// is written as given, so a box can claim more than it holds.
std::vector<uint8_t> BoxOfSize(std::string_view type, uint32_t size, size_t length) {
  std::vector<uint8_t> b(std::max<size_t>(length, 8), 0);
  PutBE(b, 0, size, 4);
  std::copy_n(type.begin(), 4, b.begin() + 4);
  return b;
}

std::vector<uint8_t> FtypBox(std::string_view brand, std::vector<std::string_view> compatible) {
  std::vector<uint8_t> content(brand.begin(), brand.end());
  // A brand has four characters; the resize adds a minor version of 0.
  content.resize(8, 0);  // brand and minor version
  for (auto c : compatible) content.insert(content.end(), c.begin(), c.end());
  return Box("ftyp", content);
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> JpegSkeleton(const std::vector<JpegSegment>& segments, size_t scan, bool end) {
  std::vector<uint8_t> b = {0xFF, 0xD8};
  for (const auto& s : segments) {
    // The length field counts its own two bytes: a payload of 10 is stored as 00 0C.
    const uint16_t length = static_cast<uint16_t>(s.payload + 2);
    b.insert(b.end(),
             {0xFF, s.code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    for (uint16_t i = 0; i < s.payload; ++i) b.push_back(static_cast<uint8_t>(i % 0xF0));
  }
  // The values run from 0x11 to 0xF0, so no byte can be taken for the start of a marker.
  for (size_t i = 0; i < scan; ++i) b.push_back(static_cast<uint8_t>(0x11 + i % 0xE0));
  if (end) b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

}  // namespace recovery::testing
