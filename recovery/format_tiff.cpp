#include "recovery/format_tiff.h"

#include <algorithm>
#include <unordered_set>

#include "recovery/byte_order.h"

namespace {

// Ends the walk: a field could not be read or the work was stopped.
struct walk_failed {};

// A directory that points back at itself or an ancestor ends where it was
// first met; these bound what a hostile file can make the walk do.
constexpr int kMaxDepth = 16;
constexpr int kMaxDirectories = 1024;
// Element reads per candidate: no sound file needs more, and a hostile
// array shared by many candidates must not cost each of them a fortune.
constexpr int64_t kMaxElementReads = 1 << 20;
// Array elements read with one window read.
constexpr uint32_t kElementChunk = 1024;
constexpr int64_t kMaxText = 64 * 1024;
constexpr uint32_t kA100Length = 20534752;

// Bytes per element of the TIFF field types 1 to 13.
constexpr uint8_t kTypeSize[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// One walk over a candidate's directories, with the state it shares across
// them.
class TXDRScanFormatTIF::Walk {
 public:
  Walk(TXDRScanFormatTIF& format, TXSearch& search, int64_t position, bool little_endian)
      : format_(format),
        search_(search),
        p_(position),
        le_(little_endian),
        rw2_(format.ClassRef().FormatID == TXDRScanFormatRW2::FormatClass().FormatID),
        size_(search.Size()),
        budget_(std::min(kMaxElementReads, std::max<int64_t>(size_ - position, 0) / 2 + 1024)) {}

  int64_t Run();

 private:
  // A field that is one number or an array of them: in the entry itself when
  // its data take at most four bytes, else at its value offset.
  struct Array {
    bool set = false;
    bool in_entry = true;
    bool single = false;  // element 0 is `value` itself (the RW2 strip tag)
    uint32_t value = 0;   // the value field as a number
    uint32_t count = 0;
    int elem = 4;  // bytes per element as read: 1, 2 or 4
    uint8_t raw[4] = {};
  };
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
    uint64_t bytes;
    bool in_entry;
    uint8_t raw[4];
  };

  void Read(void* buffer, int64_t count, int64_t offset) {
    if (offset < 0 || !search_.ReadBytes(buffer, count, p_ + offset)) throw walk_failed{};
  }
  uint16_t U16(int64_t offset) {
    uint8_t b[2];
    Read(b, 2, offset);
    return le_ ? recovery::get_le16(b) : recovery::get_be16(b);
  }
  uint32_t U32(int64_t offset) {
    uint8_t b[4];
    Read(b, 4, offset);
    return le_ ? recovery::get_le32(b) : recovery::get_be32(b);
  }
  bool Enter(uint32_t offset) {
    if (offset == 0 || directories_ >= kMaxDirectories) return false;
    if (!visited_.insert(offset).second) return false;
    ++directories_;
    return true;
  }
  void Spend(int64_t reads) {
    budget_ -= reads;
    if (budget_ < 0) throw walk_failed{};
  }

  Array MakeArray(const Entry& e) const;
  // Element k of the array; elements past an in-entry array read as 0.
  uint32_t Element(const Array& a, uint32_t k);
  uint32_t Decode(const uint8_t* p, int elem) const;
  // Elements [first, first + count) of an array stored outside its entry.
  void Elements(const Array& a, uint32_t first, uint32_t count, uint32_t* out);
  // Raises Extent to every nonzero start k plus its length k.
  void ExtendByPairs(const Array& starts, const Array& lengths, int64_t& extent);
  // The array's first Count elements must lie in the stream.
  void CheckFits(const Array& a, uint64_t count) const;
  std::string Text(const Entry& e, int64_t& extent);
  // Width x height x 2 of the sensor, no larger than the stream.
  uint64_t SensorBytes() const;
  int64_t Directory(uint32_t offset, uint32_t& next, int depth);

  TXDRScanFormatTIF& format_;
  TXSearch& search_;
  const int64_t p_;
  const bool le_;
  const bool rw2_;
  const int64_t size_;

  bool strips_seen_ = false;
  int64_t strip_bytes_ = 0;
  uint32_t a100_ = 0;
  uint32_t exif_ = 0, gps_ = 0, interop_ = 0;
  int64_t jpeg_ = 0;
  uint32_t sensor_width_ = 0, sensor_height_ = 0;
  std::unordered_set<uint32_t> visited_;
  int directories_ = 0;
  int64_t budget_;
};

TXDRScanFormatTIF::Walk::Array TXDRScanFormatTIF::Walk::MakeArray(const Entry& e) const {
  Array a;
  a.set = true;
  a.in_entry = e.in_entry;
  a.value = e.value;
  a.count = e.count;
  const uint8_t size = e.type < 14 ? kTypeSize[e.type] : 0;
  a.elem = size == 1 || size == 2 ? size : 4;
  std::copy(e.raw, e.raw + 4, a.raw);
  return a;
}

uint32_t TXDRScanFormatTIF::Walk::Decode(const uint8_t* p, int elem) const {
  if (elem == 1) return p[0];
  if (elem == 2) return le_ ? recovery::get_le16(p) : recovery::get_be16(p);
  return le_ ? recovery::get_le32(p) : recovery::get_be32(p);
}

uint32_t TXDRScanFormatTIF::Walk::Element(const Array& a, uint32_t k) {
  if (!a.set) return 0;
  if (a.single) return k == 0 ? a.value : 0;
  if (a.in_entry) {
    if (k >= a.count) return 0;
    // Elements stored in the entry lie one after the other in its value field.
    return int64_t{k + 1} * a.elem <= 4 ? Decode(a.raw + k * a.elem, a.elem) : 0;
  }
  uint32_t v;
  Elements(a, k, 1, &v);
  return v;
}

void TXDRScanFormatTIF::Walk::Elements(const Array& a, uint32_t first, uint32_t count,
                                       uint32_t* out) {
  uint8_t bytes[kElementChunk * 4];
  const int64_t at = int64_t{a.value} + int64_t{first} * a.elem;
  Read(bytes, int64_t{count} * a.elem, at);
  for (uint32_t i = 0; i < count; ++i) out[i] = Decode(bytes + size_t{i} * a.elem, a.elem);
}

void TXDRScanFormatTIF::Walk::ExtendByPairs(const Array& starts, const Array& lengths,
                                            int64_t& extent) {
  CheckFits(starts, starts.count);
  CheckFits(lengths, starts.count);
  Spend(starts.count);
  uint32_t s[kElementChunk], n[kElementChunk];
  for (uint32_t k = 0; k < starts.count; k += kElementChunk) {
    const uint32_t chunk = std::min(kElementChunk, starts.count - k);
    for (const auto& [array, out] : {std::pair{&starts, s}, std::pair{&lengths, n}}) {
      if (array->set && !array->in_entry && !array->single) {
        Elements(*array, k, chunk, out);
      } else {
        for (uint32_t i = 0; i < chunk; ++i) out[i] = Element(*array, k + i);
      }
    }
    for (uint32_t i = 0; i < chunk; ++i)
      if (s[i] != 0) extent = std::max(extent, int64_t{s[i]} + n[i]);
  }
}

void TXDRScanFormatTIF::Walk::CheckFits(const Array& a, uint64_t count) const {
  if (!a.set || a.in_entry || a.single) return;
  const int64_t need = p_ + int64_t{a.value} + static_cast<int64_t>(count) * a.elem;
  if (need > size_) throw walk_failed{};
}

uint64_t TXDRScanFormatTIF::Walk::SensorBytes() const {
  const uint64_t cap = static_cast<uint64_t>(std::max<int64_t>(size_, 0));
  const uint64_t w = sensor_width_, h = sensor_height_;
  if (w == 0 || h == 0) return 0;
  if (h > cap / 2 / w) return cap;  // also keeps the product from overflowing
  return w * h * 2;
}

std::string TXDRScanFormatTIF::Walk::Text(const Entry& e, int64_t& extent) {
  if (e.in_entry && e.count <= 4) {
    return recovery::ascii_upper(std::string(reinterpret_cast<const char*>(e.raw), e.count));
  }
  if (p_ + int64_t{e.value} + int64_t{e.count} > size_) throw walk_failed{};
  // The maker's names are short; a huge count is read only in part.
  std::string text(static_cast<size_t>(std::min<int64_t>(e.count, kMaxText)), '\0');
  Read(text.data(), static_cast<int64_t>(text.size()), e.value);
  extent = std::max(extent, int64_t{e.value} + e.count);
  return recovery::ascii_upper(text);
}

int64_t TXDRScanFormatTIF::Walk::Directory(uint32_t offset, uint32_t& next, int depth) {
  const uint16_t n = U16(offset);
  Spend(n);
  int64_t extent = 0;
  Array strips, counts, tiles, tile_counts, subdirs;

  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b[12];
    Read(b, 12, int64_t{offset} + 2 + 12 * int64_t{i});
    Entry e;
    e.tag = le_ ? recovery::get_le16(b) : recovery::get_be16(b);
    e.type = le_ ? recovery::get_le16(b + 2) : recovery::get_be16(b + 2);
    e.count = le_ ? recovery::get_le32(b + 4) : recovery::get_be32(b + 4);
    e.value = le_ ? recovery::get_le32(b + 8) : recovery::get_be32(b + 8);
    std::copy(b + 8, b + 12, e.raw);
    const unsigned type_size = e.type < 14 ? kTypeSize[e.type] : 0;
    e.bytes = uint64_t{type_size} * e.count;
    e.in_entry = e.bytes <= 4;
    // A 16-bit value stored in the entry of a big-endian file sits in the
    // field's first two bytes.
    if (!le_ && type_size == 2 && e.in_entry) e.value = recovery::get_be16(e.raw);

    switch (e.tag) {
      case 2: sensor_width_ = e.value; break;
      case 3: sensor_height_ = e.value; break;
      case 46:
        if (rw2_ && format_.EmbeddedOffset == 0) format_.EmbeddedOffset = e.value;
        break;
      case 271: format_.make_ = Text(e, extent); break;
      case 272: format_.model_ = Text(e, extent); break;
      case 273:
      case 513:
        if (e.tag == 273 && e.value == 0xFFFFFFFF) break;
        strips = MakeArray(e);
        strips_seen_ = true;
        if (e.tag == 513) {
          CheckFits(strips, 1);
          jpeg_ = e.count ? Element(strips, 0) : 0;
          if (format_.EmbeddedOffset == 0) format_.EmbeddedOffset = jpeg_;
        } else if (format_.EmbeddedOffset == 0) {
          CheckFits(strips, 1);
          format_.EmbeddedOffset = e.count ? Element(strips, 0) : 0;
        }
        break;
      case 279:
      case 514:
        counts = MakeArray(e);
        if (e.in_entry && e.value != 0) strip_bytes_ = e.value;
        break;
      case 280:
        if (rw2_) {
          strips_seen_ = true;
          strips = MakeArray(e);
          strips.single = true;
          strips.count = 1;
        }
        break;
      case 324: tiles = MakeArray(e); break;
      case 325: tile_counts = MakeArray(e); break;
      case 330:
        if (Contains(format_.model_, "DSLR-A100")) {
          a100_ = e.value;
        } else {
          subdirs = MakeArray(e);
          subdirs.elem = 4;
          subdirs.in_entry = e.count <= 1;
        }
        break;
      case 34665: exif_ = e.value; break;
      case 34853: gps_ = e.value; break;
      case 40965: interop_ = e.value; break;
      case 50706: format_.FormatID = TXDRScanFormatDNG::FormatClass().FormatID; break;
      default:
        // A text's count already holds its terminating zero.
        if (!e.in_entry)
          extent = std::max(extent, int64_t{e.value} + static_cast<int64_t>(e.bytes));
        break;
    }
  }
  next = U32(int64_t{offset} + 2 + 12 * int64_t{n});
  // A writer that puts the directory after the data ends the file with it.
  extent = std::max(extent, int64_t{offset} + 2 + 12 * int64_t{n} + 4);

  if (strips.set && strips.count == 1 && (strips.in_entry || strips.single)) {
    // One strip: an RW2 file may leave its length to the sensor's size.
    const uint32_t start = Element(strips, 0);
    CheckFits(counts, 1);
    uint64_t count = Element(counts, 0);
    if (rw2_ && count == 0) count = SensorBytes();
    if (start != 0) extent = std::max(extent, int64_t{start} + static_cast<int64_t>(count));
  } else if (strips.set) {
    ExtendByPairs(strips, counts, extent);
  }

  if (tiles.set) ExtendByPairs(tiles, tile_counts, extent);

  if (subdirs.set && depth < kMaxDepth) {
    CheckFits(subdirs, subdirs.count);
    Spend(subdirs.count);
    for (uint32_t k = 0; k < subdirs.count; ++k) {
      const uint32_t sub = Element(subdirs, k);
      uint32_t ignored;
      if (Enter(sub)) extent = std::max(extent, Directory(sub, ignored, depth + 1));
    }
  }
  return extent;
}

int64_t TXDRScanFormatTIF::Walk::Run() {
  int64_t end = 0;
  uint32_t next = 0;
  for (uint32_t d = U32(4); Enter(d); d = next) {
    end = std::max(end, Directory(d, next, 0));
  }

  const std::string& make = format_.make_;
  const std::string& model = format_.model_;
  if (format_.FormatID == 1) {
    if (Contains(make, "NIKON")) {
      format_.FormatID = 4;
    } else if (Contains(make, "PENTAX")) {
      format_.FormatID = 6;
    } else if (Contains(make, "CANON")) {
      format_.FormatID = 3;
    } else if (Contains(make, "SONY")) {
      if (Contains(model, "DSLR-A")) {
        format_.FormatID = 8;
      } else if (Contains(model, "DSC-R1")) {
        format_.FormatID = 10;
      } else if (!strips_seen_ && strip_bytes_ != 0) {
        format_.FormatID = 9;
      }
    } else {
      uint8_t head[4];
      Read(head, 4, 0);
      if (head[0] == 'I' && head[1] == 'I' && head[2] == 'U' && head[3] == 0) {
        format_.FormatID = 13;
      } else if (head[0] == 'I' && head[1] == 'I' && head[2] == 'R' && head[3] == 'O') {
        format_.FormatID = 5;
      }
    }
  }

  // The EXIF directory usually holds the interoperability offset: each is
  // looked up only when its turn comes.
  for (uint32_t* dir : {&exif_, &gps_, &interop_}) {
    uint32_t ignored;
    if (*dir != 0 && Enter(*dir)) end = std::max(end, Directory(*dir, ignored, 0));
  }

  if (a100_ != 0) {
    format_.FormatID = 7;
    if (end < a100_) end = kA100Length;
  }
  if (!strips_seen_ && strip_bytes_ != 0) end += strip_bytes_;

  switch (format_.FormatID) {
    case 1:
    case 2: format_.EmbeddedOffset = 0; break;
    case 4:
    case 6: format_.EmbeddedOffset = jpeg_; break;
    default: break;
  }
  if (search_.Terminated() || end <= 0) return -1;
  return p_ + end - 1;
}

int64_t TXDRScanFormatTIF::FindEnd(TXSearch& search, int64_t position) {
  FormatID = 1;
  EmbeddedOffset = 0;
  make_.clear();
  model_.clear();
  try {
    uint8_t order[2];
    if (!search.ReadBytes(order, 2, position)) return -1;
    bool little_endian;
    if (order[0] == 'I' && order[1] == 'I') {
      little_endian = true;
    } else if (order[0] == 'M' && order[1] == 'M') {
      little_endian = false;
    } else {
      return -1;
    }
    Walk walk(*this, search, position, little_endian);
    const int64_t end = walk.Run();
    if (end == -1) EmbeddedOffset = 0;
    return end;
  } catch (const walk_failed&) {
  } catch (const plat::Exception&) {
  }
  EmbeddedOffset = 0;
  return -1;
}

bool TXDRScanFormatTIF::CheckHeader(TXSearch& search, int64_t position) {
  return FindEnd(search, position) != -1;
}

bool TXDRScanFormatTIF::MakeThumbnail(TXSize size, TXSize& dims, plat::TStream& data,
                                      plat::TBitmap& image) {
  dims.Clear();
  image.SetSize(0, 0);
  if (EmbeddedOffset == 0) return false;
  TXSize decoded;
  return recovery::make_jpeg_thumbnail(size, decoded, data, EmbeddedOffset, image);
}
