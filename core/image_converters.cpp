/*
 * Maps picture class names from stored data to platform graphic classes, and turns image objects
 * into pictures and collections into image lists. Name lookup registers the classes first, so its
 * callers need no setup call. The image-list path draws through the stream routines, which use the
 * picture converter here for anything but icons.
 */
#include "core/image_converters.h"

#include <mutex>

#include "core/image_drawing.h"
#include "core/jpeg_image.h"
#include "platform/icon.h"
#include "platform/jpeg.h"
#include "platform/png.h"

namespace XMedia::Graphics::Converters {

void RegisterPictureClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const plat::TClass* c : {&plat::TIcon::StaticClass(), &plat::TBitmap::StaticClass(),
                                  &plat::TMetafile::StaticClass(), &plat::TJPEGImage::StaticClass(),
                                  &TXJPEGImage::StaticClass(), &plat::TPngImage::StaticClass()})
      plat::RegisterGraphicClass(*c);
  });
}

plat::TGraphicClass FindPictureClass(const std::string& name) {
  RegisterPictureClasses();
  return name.empty() ? nullptr : plat::FindGraphicClass(name);
}

void ForcePictureType(plat::TPicture& picture, plat::TGraphicClass graphic_class) {
  if (!graphic_class) return;
  // Swapped before the class check below, so a picture that already holds a TXJPEGImage is kept
  // when TJPEGImage is asked for.
  if (graphic_class == &plat::TJPEGImage::StaticClass())
    graphic_class = &TXJPEGImage::StaticClass();
  if (picture.Graphic() && &picture.Graphic()->ClassType() == graphic_class) return;
  picture.SetGraphic(plat::NewGraphic(graphic_class));
}

}  // namespace XMedia::Graphics::Converters

void TXImageObjectToPictureConverter::Convert(plat::TPicture& picture) {
  // A picture that does not decode is shown as nothing.
  if (image_) image_->AssignToPicture(picture);
}

void TXImageCollectionToImageListConverter::Convert(plat::TImageList& list) {
  list.Clear();
  list.SetSize(width_, height_);
  if (!images_) return;
  plat::TBitmap bitmap;
  bitmap.SetPixelFormat(plat::TPixelFormat::pf32bit);
  bitmap.SetSize(width_, height_);
  bitmap.Canvas().Brush.Color = background_;
  const plat::TRect all = plat::Rect(0, 0, width_, height_);
  for (int i = 0; i < images_->Count(); ++i) {
    // One bitmap serves all items; without this fill, an item that draws nothing or has
    // transparent parts would show the pixels of the item before it.
    bitmap.Canvas().FillRect(all);
    XMedia::VCL::Graphics::DrawStreamImageStretched(bitmap.Canvas(), all, images_->Items(i)->Data(),
                                                    nullptr);
    list.Add(bitmap);
  }
}
