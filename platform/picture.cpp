/*
 * Loads, saves and copies the one graphic a picture holds, filling each new graphic before moving
 * it in.
 */
#include "platform/picture.h"

namespace plat {

void TPicture::LoadFromFile(const std::string& path) {
  // A dot counts only after the last slash: "a.b/c" has no extension, "a.b.png" gives ".png".
  const size_t dot = path.find_last_of("./");
  const std::string ext =
      dot != std::string::npos && path[dot] == '.' ? path.substr(dot) : std::string();
  TGraphicClass cls = GraphicClassForExtension(ext);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  Owned<TGraphic> fresh = NewGraphic(cls);
  // Dropped before the read, so a read that throws leaves the holder empty.
  graphic_.reset();
  fresh->LoadFromFile(path);
  graphic_ = std::move(fresh);
}

void TPicture::SaveToFile(const std::string& path) const {
  if (graphic_) graphic_->SaveToFile(path);
}

void TPicture::Assign(const TPicture& source) {
  if (&source == this) return;
  if (!source.graphic_) {
    graphic_.reset();
    return;
  }
  Owned<TGraphic> copy = NewGraphic(&source.graphic_->ClassType());
  if (!copy) throw EConvertError("Cannot copy a " + source.graphic_->ClassName());
  copy->Assign(*source.graphic_);
  graphic_ = std::move(copy);
}

}  // namespace plat
