// The class library's picture: a holder of one picture of any class, loaded
// from a file whose extension chooses the class.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace plat {

class TPicture : public TObject {
  PLAT_CLASS(TPicture, TObject)

 public:
  // None while the picture is empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes the picture over; none empties the holder.
  void SetGraphic(Owned<TGraphic> graphic) { graphic_ = std::move(graphic); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  // Raises EInvalidGraphic for an unknown extension or data that does not
  // decode (the holder is then empty), and stream errors for files that
  // cannot be read.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;
  // A copy of the other picture's graphic.
  void Assign(const TPicture& source);

 private:
  Owned<TGraphic> graphic_;
};

}  // namespace plat
