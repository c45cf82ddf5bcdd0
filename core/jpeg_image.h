// The framework's JPEG picture: thumbnails are decoded on work threads and
// drawn on the main thread, so drawing holds the decoded bitmap's canvas lock.
#pragma once

#include "platform/jpeg.h"

class TXJPEGImage : public plat::TJPEGImage {
  PLAT_CLASS(TXJPEGImage, plat::TJPEGImage)

 public:
  void Draw(plat::TCanvas& canvas, const plat::TRect& rect) const override;
};
