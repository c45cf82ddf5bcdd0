// Turning image objects into platform pictures, and image collections into
// image lists, by the picture class names that stored data uses.
#pragma once

#include <string>

#include "core/image_containers.h"
#include "core/object_model.h"
#include "platform/graphics.h"
#include "platform/image_list.h"
#include "platform/picture.h"

// Converts into a T.
template <class T>
class IXObjectConverter : public virtual plat::IInterface {
 public:
  virtual void Convert(T& target) = 0;
};

namespace XMedia::Graphics::Converters {

// Registers the picture classes by the names stored data uses (TIcon,
// TBitmap, TMetafile, TJPEGImage, TXJPEGImage, TPngImage); done on first use
// of this unit, and harmless to repeat.
void RegisterPictureClasses();

// The picture class registered under a name; none when there is none.
plat::TGraphicClass FindPictureClass(const std::string& name);

// Makes the picture hold a new picture of the class unless it holds one of
// that class already (or the class is none); the platform's JPEG class
// becomes TXJPEGImage.
void ForcePictureType(plat::TPicture& picture, plat::TGraphicClass graphic_class);

}  // namespace XMedia::Graphics::Converters

// Decodes an image object (not owned) into a picture. A data class that
// names no picture class leaves the picture without graphic; data that does
// not decode leaves the picture's graphic empty. Nothing is raised.
class TXImageObjectToPictureConverter : public TXManagedObject,
                                        public virtual IXObjectConverter<plat::TPicture> {
  PLAT_CLASS(TXImageObjectToPictureConverter, TXManagedObject)

 public:
  explicit TXImageObjectToPictureConverter(const TXImageObject* image = nullptr)
      : TXManagedObject(core::rcCounted), image_(image) {}
  void Convert(plat::TPicture& picture) override;

 private:
  const TXImageObject* image_;
};

// Draws each image of a collection, stretched over the background colour,
// into an image list of the given image size.
class TXImageCollectionToImageListConverter : public TXManagedObject,
                                              public virtual IXObjectConverter<plat::TImageList> {
  PLAT_CLASS(TXImageCollectionToImageListConverter, TXManagedObject)

 public:
  TXImageCollectionToImageListConverter() = default;
  TXImageCollectionToImageListConverter(const TXImageCollection* images, int width, int height,
                                        plat::TColor background)
      : TXManagedObject(core::rcCounted),
        images_(images),
        width_(width),
        height_(height),
        background_(background) {}
  void Convert(plat::TImageList& list) override;

 private:
  const TXImageCollection* images_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  plat::TColor background_ = plat::clWhite;
};
