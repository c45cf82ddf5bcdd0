// Windows icon files (.ico) read by our own parser: the directory of images,
// each a device-independent bitmap with its transparency mask or a PNG. Every
// offset and size is checked against the data before it is used, so that a
// damaged file fails instead of reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace plat {

// One directory entry as stored (16 bytes). Width and Height 0 mean 256.
struct TIconDirEntry {
  uint8_t Width = 0;
  uint8_t Height = 0;
  uint16_t ColorCount = 0;  // the colour-count byte and the reserved byte
  uint16_t Planes = 0;
  uint16_t BitCount = 0;
  uint32_t BytesInRes = 0;
  uint32_t ImageOffset = 0;

  int PixelWidth() const { return Width ? Width : 256; }
  int PixelHeight() const { return Height ? Height : 256; }
};

// The directory of an icon file; false unless the header says "icon", there
// is at least one entry and every entry's image lies inside the data.
bool ReadIconDirectory(const uint8_t* data, size_t size, std::vector<TIconDirEntry>& entries);

// Decodes one entry's image into a 32-bit bitmap with alpha; false when the
// image is malformed, does not fit its entry's bytes, or its header's size
// disagrees with the entry.
bool DecodeIconImage(const uint8_t* data, size_t size, const TIconDirEntry& entry, TBitmap& target);

// An icon: the whole .ico data when loaded from a file, and one image (the
// one nearest the standard icon size, or the one given to SetImage).
class TIcon : public TGraphic {
  PLAT_CLASS(TIcon, TGraphic)

 public:
  TIcon();
  ~TIcon() override;

  int Width() const override;
  int Height() const override;
  bool Transparent() const override { return true; }

  // Makes the icon from one picture with alpha (the platform's CreateIcon).
  void SetImage(const TBitmap& image);
  // The current image, 32 bits with alpha.
  const TBitmap& Image() const { return *image_; }

  void LoadFromStream(TStream& stream) override;
  // The loaded file as it was; an icon made from a picture is written as a
  // file with one 32-bit image.
  void SaveToStream(TStream& stream) const override;
  void Assign(const TGraphic& source) override;
  // Draws the image whose size is nearest to the rectangle's, scaled to it.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

 private:
  std::vector<uint8_t> data_;
  std::vector<TIconDirEntry> entries_;
  Owned<TBitmap> image_;
};

}  // namespace plat
