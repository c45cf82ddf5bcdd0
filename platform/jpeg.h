// JPEG pictures decoded and encoded with libjpeg. Decoding can scale down by
// 1/2, 1/4 or 1/8 while decoding (the thumbnails of found photos use 1/8),
// read straight from a stream with a byte budget, and bounds the memory that
// libjpeg may take, so that a damaged or hostile file costs little.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace plat {

PLAT_EXCEPTION(EJPEG, EInvalidGraphic);

enum class TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

struct TJPEGDecodeOptions {
  TJPEGScale Scale = TJPEGScale::jsFullSize;
  // Most bytes read from the source; 0 for no limit.
  int64_t MaxInputBytes = 0;
  // Largest picture (width times height before scaling) that is decoded.
  int64_t MaxSourcePixels = int64_t{1} << 28;
  // Most memory libjpeg may allocate for its working buffers.
  int64_t MaxMemory = int64_t{512} << 20;
  // A picture whose data ends early is shown as far as it goes (the rest
  // grey) instead of failing.
  bool AllowTruncated = false;
  // Entropy-coded data that stop early (a marker or the end of the data in
  // the middle of the picture) fail the decode instead of leaving the rest
  // grey: for callers that decide by the decode whether data are a picture.
  bool RejectPrematureEnd = false;
  // With a reduced Scale: a picture whose scaled width or height would come
  // out below this is decoded at full size instead (one decode where a
  // caller would otherwise throw the small one away and decode again).
  int MinScaledSide = 0;
  // Set, when given, to whether the decode ran at the reduced Scale.
  bool* Scaled = nullptr;
};

// Size of the picture after scaling, from the headers only.
bool ReadJPEGHeader(const uint8_t* data, size_t size, int& width, int& height,
                    TJPEGScale scale = TJPEGScale::jsFullSize);

// Decodes into a 32-bit opaque bitmap; false (with a reason in error, when
// given) for data that does not decode. Never reads outside [data, data+size).
bool DecodeJPEG(const uint8_t* data, size_t size, const TJPEGDecodeOptions& options,
                TBitmap& target, std::string* error = nullptr);
// The same, reading from the stream's position in chunks: at most
// options.MaxInputBytes bytes are read, and the data is never held whole.
bool DecodeJPEGStream(TStream& source, const TJPEGDecodeOptions& options, TBitmap& target,
                      std::string* error = nullptr);

// Encodes a bitmap (24 or 32 bits; alpha ignored) as a baseline JPEG with
// the quality 1..100.
void EncodeJPEG(const TBitmap& source, int quality, TStream& target);

// The class library's JPEG picture: it keeps the encoded data and decodes it
// on first use at the chosen scale.
class TJPEGImage : public TGraphic {
  PLAT_CLASS(TJPEGImage, TGraphic)

 public:
  TJPEGImage();
  ~TJPEGImage() override;

  // The size at the current scale (0 until data is loaded).
  int Width() const override;
  int Height() const override;

  TJPEGScale Scale() const { return scale_; }
  void SetScale(TJPEGScale scale);
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality) { quality_ = quality; }

  // Reads the rest of the stream; the headers must read, else EJPEG.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  // From a JPEG picture, its data; from a bitmap, encodes it.
  void Assign(const TGraphic& source) override;
  // Nothing is drawn when the data does not decode.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  // Decodes when not done yet (under the picture's own lock); the bitmap is
  // empty when decoding failed.
  TBitmap& Bitmap() const;
  // Throws EJPEG when the data does not decode.
  void DIBNeeded() const;

  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  void FreeBitmap() const;

  std::vector<uint8_t> data_;
  TJPEGScale scale_ = TJPEGScale::jsFullSize;
  int quality_ = 90;
  int width_ = 0;
  int height_ = 0;
  mutable Owned<TBitmap> bitmap_;
  mutable bool decoded_ = false;
  mutable std::string error_;
};

}  // namespace plat
