// PNG pictures with an alpha channel. Whatever the file's layout (palette,
// grey, 16-bit), the pixels are held as 8-bit blue, green, red and alpha, so
// that the resampler reads every PNG the same way.
#pragma once

#include <memory>

#include "platform/graphics.h"

namespace plat {

class TPngImage : public TGraphic {
  PLAT_CLASS(TPngImage, TGraphic)

 public:
  TPngImage();
  ~TPngImage() override;

  // A blank picture of the size, fully transparent when alpha is set.
  void CreateBlank(int width, int height, bool alpha);

  int Width() const override;
  int Height() const override;
  void SetSize(int width, int height) override;
  // Whether the picture has an alpha channel (or a transparent colour).
  bool HasAlpha() const { return alpha_; }
  bool Transparent() const override { return alpha_; }

  // Row y as 0xAARRGGBB values (alpha 255 when the picture has no alpha).
  uint32_t* ScanLine(int y);
  const uint32_t* ScanLine(int y) const;

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Assign(const TGraphic& source) override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  const QImage& Image() const { return *image_; }
  void SetImage(const QImage& image);

 private:
  std::unique_ptr<QImage> image_;
  bool alpha_ = false;
};

}  // namespace plat
