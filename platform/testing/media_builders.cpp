/*
 * Builds picture files in memory: JPEGs from a filled or ramped bitmap, PNGs through QImage, and
 * icon files written field by field. An icon's images are encoded first, because the directory in
 * front of them states their sizes and offsets. The remaining helpers put such bytes into files,
 * streams and temporary folders. Failed PNG encoding or folder creation throws.
 */
#include "platform/testing/media_builders.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/jpeg.h"

namespace plat::test {

namespace {

// Low byte first, whatever the host's byte order, and only the low 16 bits: 0x1234 gives 34 12.
void Put16(Bytes& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(Bytes& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

Bytes EncodePng(const QImage& image) {
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  if (!image.save(&buf, "PNG")) throw std::runtime_error("PNG encoding failed");
  return Bytes(data.begin(), data.end());
}

uint32_t Argb(TColor c) {
  c = ColorToRGB(c);
  // TColor keeps red in its low byte and QImage expects it in the third, so red and blue change
  // places: 0x0000FF becomes 0xFFFF0000.
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

Bytes IconDib(const IconImage& im) {
  const int w = im.Width, h = im.Height, bits = im.BitCount;
  // A palette has 2, 16 or 256 entries for 1, 4 or 8 bits; deeper images have none.
  const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
  // Rows are padded to four bytes: 17 pixels of 24 bits take 52 bytes, and their mask row takes 4.
  const uint32_t xor_stride = ((static_cast<uint32_t>(w) * bits + 31) / 32) * 4;
  const uint32_t and_stride = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
  Bytes v;
  Put32(v, 40);
  Put32(v, static_cast<uint32_t>(w));
  // An icon's header counts the colour rows and the mask rows together, hence twice the height.
  Put32(v, static_cast<uint32_t>(2 * h));
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(bits));
  // Six zero fields complete the 40-byte header.
  for (int i = 0; i < 6; ++i) Put32(v, 0);
  for (uint32_t i = 0; i < colours; ++i) Put32(v, i == 0 ? (im.Argb & 0xFFFFFF) : 0);
  for (int y = 0; y < h; ++y) {
    Bytes row(xor_stride, 0);
    for (int x = 0; x < w; ++x) {
      if (bits == 32) {
        // The low byte first gives the order blue, green, red, alpha. All rows are alike, so the
        // format's bottom-up order needs no care.
        for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<uint8_t>(im.Argb >> (8 * k));
      } else if (bits == 24) {
        for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<uint8_t>(im.Argb >> (8 * k));
      }  // palette images use index 0 everywhere: zero bytes
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  v.insert(v.end(), static_cast<size_t>(and_stride) * static_cast<size_t>(h), 0);  // all opaque
  return v;
}

}  // namespace

Bytes MakeJpeg(int width, int height, TColor color, int quality, bool gradient) {
  Owned<TBitmap> bmp = MakeBitmap(width, height, color);
  if (gradient) {
    const TColor c = ColorToRGB(color);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bmp->ScanLine(y));
      for (int x = 0; x < width; ++x) {
        // The share of the colour, from 0 at the left to 255 at the right: width 5 gives 0, 63,
        // 127, 191, 255. A single column takes the full colour and avoids dividing by zero.
        const int f = width > 1 ? x * 255 / (width - 1) : 255;
        const uint32_t r = (c & 0xFF) * f / 255, g = ((c >> 8) & 0xFF) * f / 255,
                       b = ((c >> 16) & 0xFF) * f / 255;
        row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    }
  }
  TMemoryStream out;
  EncodeJPEG(*bmp, quality, out);
  return out.Bytes();
}

Bytes MakePng(int width, int height, uint32_t argb) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(argb);
  return EncodePng(image);
}

Bytes MakeOpaquePng(int width, int height, TColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Argb(color));
  return EncodePng(image);
}

Owned<TBitmap> MakeBitmap(int width, int height, TColor color) {
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetPixelFormat(TPixelFormat::pf32bit);
  bmp->SetSize(width, height);
  bmp->Canvas().Brush.Color = color;
  bmp->Canvas().FillRect(Rect(0, 0, width, height));
  return bmp;
}

Bytes MakeIco(const std::vector<IconImage>& images) {
  std::vector<Bytes> dibs;
  for (const auto& im : images) dibs.push_back(IconDib(im));
  Bytes v;
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(images.size()));
  // Image data begins after the 6-byte header and 16 bytes per entry, at 38 for two images.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const auto& im = images[i];
    // The field is one byte, so the format writes 256 as 0.
    v.push_back(static_cast<uint8_t>(im.Width == 256 ? 0 : im.Width));
    v.push_back(static_cast<uint8_t>(im.Height == 256 ? 0 : im.Height));
    Put16(v, im.ColorCount);
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(im.BitCount));
    Put32(v, static_cast<uint32_t>(dibs[i].size()));
    Put32(v, offset);
    offset += static_cast<uint32_t>(dibs[i].size());
  }
  for (const auto& d : dibs) v.insert(v.end(), d.begin(), d.end());
  return v;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  TFileStream f(path, fmCreate);
  f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

Owned<TMemoryStream> StreamOf(const Bytes& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing left the position at the end; readers start at the front.
  s->SetPosition(0);
  return s;
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-test-XXXXXX";
  // mkdtemp writes the chosen name into the string itself, so it is the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // The folders go when the test program ends.
  static std::mutex guard;
  static std::vector<std::string> made;
  std::lock_guard<std::mutex> hold(guard);
  // Registered once, after the list exists: exit handlers run in reverse order, so the folders are
  // removed before the list is destroyed.
  if (made.empty())
    std::atexit([] {
      std::error_code ec;
      for (const std::string& folder : made) std::filesystem::remove_all(folder, ec);
    });
  made.push_back(pattern);
  return pattern;
}

}  // namespace plat::test
