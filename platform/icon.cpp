/*
 * Reads, writes and draws Windows icon files. Loading goes through ReadIconDirectory, which checks
 * the table of images, then NearestEntry, which picks one, then DecodeIconImage, which turns its
 * PNG or bitmap bytes into 32-bit pixels with alpha. TIcon keeps the file's bytes and directory
 * beside the decoded image, so that saving returns the same bytes and drawing at another size can
 * decode a better entry. An icon made from a picture has neither, and its file is built when it is
 * saved. data_ and entries_ must change together, since the entries hold offsets into the data.
 */
#include "platform/icon.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/graphics_qt.h"

namespace plat {

namespace {

// Built byte by byte, so it works at any alignment and on any host byte order. The caller has to
// check that the bytes exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, static_cast<uint16_t>(x));
  Put16(v, static_cast<uint16_t>(x >> 16));
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// 64 MiB, the limit handed to ReadRest when an icon is loaded.
constexpr size_t kMaxIconFile = size_t{64} << 20;

// The n bytes at p hold a header, a palette, the colour rows and the mask rows, in that order. All
// sizes are checked before a pixel is read; `out` counts only when the answer is true.
bool DecodeDib(const uint8_t* p, uint64_t n, const TIconDirEntry& entry, QImage& out) {
  if (n < 40) return false;
  const uint32_t header = U32(p);
  if (header < 40 || header > n) return false;
  const int32_t w = S32(p + 4);
  const int32_t h2 = S32(p + 8);
  const uint16_t planes = U16(p + 12);
  const uint16_t bits = U16(p + 14);
  const uint32_t compression = U32(p + 16);
  const uint32_t used = U32(p + 32);
  // The header counts the colour and the mask rows together.
  if (w != entry.PixelWidth() || h2 != 2 * entry.PixelHeight()) return false;
  if (planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int h = h2 / 2;
  uint64_t colours = 0;
  if (bits <= 8) {
    // A count of 0 stands for the full table, for example 16 colours at 4 bits.
    colours = used ? used : (uint64_t{1} << bits);
    if (colours > (uint64_t{1} << bits)) return false;
  }
  // Rows are padded to whole 4-byte units. At 4 bits a row 20 pixels wide needs 10 bytes and takes
  // (80 + 31) / 32 * 4 = 12; its mask row takes 4.
  const uint64_t xor_stride = ((static_cast<uint64_t>(w) * bits + 31) / 32) * 4;
  const uint64_t and_stride = ((static_cast<uint64_t>(w) + 31) / 32) * 4;
  const uint64_t palette_at = header;
  // The sums stay far from overflow: w and h equal the entry's size, at most 256, and the header
  // is no longer than n.
  const uint64_t xor_at = palette_at + colours * 4;
  const uint64_t and_at = xor_at + xor_stride * static_cast<uint64_t>(h);
  const uint64_t end = and_at + and_stride * static_cast<uint64_t>(h);
  if (and_at > n) return false;
  // 32-bit images carry their own alpha; their mask may be left out.
  const bool has_mask = end <= n;
  if (!has_mask && bits != 32) return false;

  out = QImage(w, h, QImage::Format_ARGB32);
  if (out.isNull()) return false;
  const uint8_t* palette = p + palette_at;
  // Some 32-bit images leave every alpha byte at 0. Taken literally they would be invisible, so
  // they are treated like images without alpha and the mask decides.
  bool any_alpha = false;
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom-up.
    const uint8_t* src = p + xor_at + xor_stride * static_cast<uint64_t>(h - 1 - y);
    auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      uint32_t argb = 0;
      if (bits == 32) {
        const uint8_t* px = src + 4 * x;
        argb = (static_cast<uint32_t>(px[3]) << 24) | (px[2] << 16) | (px[1] << 8) | px[0];
        if (px[3]) any_alpha = true;
      } else if (bits == 24) {
        const uint8_t* px = src + 3 * x;
        argb = 0xFF000000u | (px[2] << 16) | (px[1] << 8) | px[0];
      } else {
        // Pixels are packed from the high bits down. At 4 bits, x = 3 is in byte 1 with shift 8 -
        // 4 * 2 = 0, the low half.
        const int per_byte = 8 / bits;
        const uint8_t byte = src[x / per_byte];
        const int shift = 8 - bits * (x % per_byte + 1);
        const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        if (index < colours) {
          const uint8_t* c = palette + 4 * index;
          argb = 0xFF000000u | (c[2] << 16) | (c[1] << 8) | c[0];
        } else {
          argb = 0xFF000000u;  // an index past the table reads as black
        }
      }
      dst[x] = argb;
    }
  }
  // Without alpha bytes, the mask decides: a set bit is transparent.
  if (bits != 32 || !any_alpha) {
    for (int y = 0; y < h; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
      const uint8_t* mask =
          has_mask ? p + and_at + and_stride * static_cast<uint64_t>(h - 1 - y) : nullptr;
      for (int x = 0; x < w; ++x) {
        const bool clear = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
        // Without a mask each pixel becomes opaque. A masked pixel loses its colour too, not only
        // its alpha.
        dst[x] = clear ? 0u : (dst[x] | 0xFF000000u);
      }
    }
  }
  return true;
}

// The entry nearest to the wanted size; the deeper one among equals.
size_t NearestEntry(const std::vector<TIconDirEntry>& entries, int want_w, int want_h) {
  // An empty list also answers 0, so callers must make sure there is an entry before they use the
  // index.
  size_t best = 0;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  int best_bits = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Width and height differences are added: for 32 x 32, a 24 x 24 entry is 16 away and a 48 x
    // 48 one 32. When distance and depth are both equal, the earlier entry stays.
    const int64_t d =
        std::abs(entries[i].PixelWidth() - want_w) + std::abs(entries[i].PixelHeight() - want_h);
    if (d < best_distance || (d == best_distance && entries[i].BitCount > best_bits)) {
      best = i;
      best_distance = d;
      best_bits = entries[i].BitCount;
    }
  }
  return best;
}

}  // namespace

bool ReadIconDirectory(const uint8_t* data, size_t size, std::vector<TIconDirEntry>& entries) {
  entries.clear();
  if (!data || size < 6) return false;
  if (U16(data) != 0 || U16(data + 2) != 1) return false;
  const uint16_t count = U16(data + 4);
  if (count == 0 || 6 + uint64_t{16} * count > size) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + 16 * i;
    TIconDirEntry entry;
    entry.Width = e[0];
    entry.Height = e[1];
    entry.ColorCount = U16(e + 2);
    entry.Planes = U16(e + 4);
    entry.BitCount = U16(e + 6);
    entry.BytesInRes = U32(e + 8);
    entry.ImageOffset = U32(e + 12);
    // Added in 64 bits: an offset of 0xFFFFFFF0 plus a size of 32 would wrap to 16 in 32 bits and
    // pass. One bad entry rejects the whole directory.
    if (entry.BytesInRes == 0 || uint64_t{entry.ImageOffset} + entry.BytesInRes > size) {
      entries.clear();
      return false;
    }
    entries.push_back(entry);
  }
  return true;
}

bool DecodeIconImage(const uint8_t* data, size_t size, const TIconDirEntry& entry,
                     TBitmap& target) {
  // Checked again because the entry comes from the caller and need not belong to this data.
  if (!data || uint64_t{entry.ImageOffset} + entry.BytesInRes > size) return false;
  const uint8_t* p = data + entry.ImageOffset;
  const uint64_t n = entry.BytesInRes;
  QImage image;
  // The content decides the format, since the directory has no field for it.
  if (n >= sizeof kPngSignature && std::memcmp(p, kPngSignature, sizeof kPngSignature) == 0) {
    if (!image.loadFromData(p, static_cast<int>(n), "PNG")) return false;
    if (image.width() != entry.PixelWidth() || image.height() != entry.PixelHeight()) return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
  } else if (!DecodeDib(p, n, entry, image)) {
    return false;
  }
  // The target is touched only from here on, so a failed decode leaves it as it was.
  target.SetPixelFormat(TPixelFormat::pf32bit);
  target.SetAlphaFormat(TAlphaFormat::afDefined);
  target.SetImage(image);
  return true;
}

// --- TIcon

TIcon::TIcon() : image_(MakeOwned<TBitmap>()) {
  image_->SetPixelFormat(TPixelFormat::pf32bit);
  image_->SetAlphaFormat(TAlphaFormat::afDefined);
}

TIcon::~TIcon() = default;

int TIcon::Width() const { return image_->Width(); }
int TIcon::Height() const { return image_->Height(); }

// The old file data is dropped, otherwise saving and drawing would still use the previous icon. A
// picture that is not transparent is made opaque first, so its alpha bytes cannot hide it.
void TIcon::SetImage(const TBitmap& image) {
  data_.clear();
  entries_.clear();
  image_->SetImage(image.Transparent() ? image.Image() : detail::Opaque(image.Image()));
  image_->SetAlphaFormat(TAlphaFormat::afDefined);
}

// The icon is emptied first and data_ and entries_ are filled last, so a load that throws leaves
// no file data behind.
void TIcon::LoadFromStream(TStream& stream) {
  data_.clear();
  entries_.clear();
  image_->SetSize(0, 0);
  const QByteArray bytes = detail::ReadRest(stream, kMaxIconFile);
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  std::vector<TIconDirEntry> entries;
  if (!ReadIconDirectory(data.data(), data.size(), entries))
    throw EInvalidGraphic("Icon image is not valid");
  const int size = GetSystemMetrics(SM_CXICON);
  const TIconDirEntry& pick = entries[NearestEntry(entries, size, size)];
  if (!DecodeIconImage(data.data(), data.size(), pick, *image_))
    throw EInvalidGraphic("Icon image is not valid");
  // `pick` refers into `entries`, so the move has to wait until the decoding is done.
  data_ = std::move(data);
  entries_ = std::move(entries);
}

void TIcon::SaveToStream(TStream& stream) const {
  if (!data_.empty()) {
    stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
    return;
  }
  const int w = image_->Width(), h = image_->Height();
  // An empty icon writes nothing at all, and reading that back fails for want of a header.
  if (w == 0 || h == 0) return;
  if (w > 256 || h > 256) throw EInvalidGraphic("Icon too large");
  const uint32_t and_stride = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
  // For 32 x 32 this gives 40 + 4096 + 128 = 4264 bytes: header, colours and mask.
  const uint32_t image_bytes =
      40 + static_cast<uint32_t>(w * h * 4) + and_stride * static_cast<uint32_t>(h);
  std::vector<uint8_t> v;
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, 1);
  // The size fields are one byte each, so 256 is stored as 0.
  v.push_back(static_cast<uint8_t>(w == 256 ? 0 : w));
  v.push_back(static_cast<uint8_t>(h == 256 ? 0 : h));
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, 32);
  Put32(v, image_bytes);
  // The image starts right after the 6-byte file header and one 16-byte entry.
  Put32(v, 22);
  Put32(v, 40);
  Put32(v, static_cast<uint32_t>(w));
  // Doubled because the colour and mask rows are counted together; DecodeDib insists on it.
  Put32(v, static_cast<uint32_t>(2 * h));
  Put16(v, 1);
  Put16(v, 32);
  // The remaining 24 of the header's 40 bytes. Zero here also means no compression and no palette
  // count.
  for (int i = 0; i < 6; ++i) Put32(v, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image_->ScanLine(y));
    for (int x = 0; x < w; ++x) Put32(v, row[x]);
  }
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image_->ScanLine(y));
    std::vector<uint8_t> mask(and_stride, 0);
    // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1. The mask matters when reading
    // back a wholly transparent picture, whose alpha bytes are all 0 and therefore ignored.
    for (int x = 0; x < w; ++x)
      if ((row[x] >> 24) == 0) mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    v.insert(v.end(), mask.begin(), mask.end());
  }
  stream.WriteBuffer(v.data(), static_cast<int64_t>(v.size()));
}

// The file data is copied along with the image, so the copy saves and scales like its source.
// Other kinds of graphic are left to the base class.
void TIcon::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (auto* i = dynamic_cast<const TIcon*>(&source)) {
    data_ = i->data_;
    entries_ = i->entries_;
    image_->Assign(*i->image_);
    return;
  }
  TGraphic::Assign(source);
}

// At its own size the decoded image is used as it is. At any other size the nearest entry is
// decoded anew on each call, and if that fails the current image is scaled instead.
void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
  if (!entries_.empty() && (rect.Width() != Width() || rect.Height() != Height())) {
    const TIconDirEntry& pick = entries_[NearestEntry(entries_, rect.Width(), rect.Height())];
    TBitmap other;
    if (DecodeIconImage(data_.data(), data_.size(), pick, other)) {
      other.Draw(canvas, rect);
      return;
    }
  }
  image_->Draw(canvas, rect);
}

}  // namespace plat
