/*
 * Loads the skin's pictures from those embedded in the program. Construct lets the base class run,
 * fills the general box, and then passes the two extension boxes to one helper, which tells them
 * apart by a name prefix.
 */
#include "wizard/dova_vlm_skin.h"

#include <string>

#include "recovery/scan_format.h"
#include "wizard/embedded_recovery_pictures.h"

namespace {

// The sort arrows, then an overlay per extension, named by the extension.
void AddExtensionPictures(TXImagesBox& box, const std::string& prefix) {
  TXImageCollection& images = *box.Images();
  // The arrows go in first because BuildSmallExtImages copies them by position, as items 0 and 1,
  // while it finds the overlays by name.
  wizard::AddEmbeddedPicture(images, "ascend", "ascend", "TIcon");
  wizard::AddEmbeddedPicture(images, "descend", "descend", "TIcon");
  // Items are named by the bare extension in both boxes; only the lookup carries the prefix, so
  // ".jpg" in the large box comes from "large.jpg".
  for (auto group : {ImageExtensions(), VideoExtensions(), AudioExtensions()})
    for (const char* extension : group)
      wizard::AddEmbeddedPicture(images, extension, prefix + extension, "TPngImage");
}

}  // namespace

void TXDovaVLMSkinData::Construct() {
  TXCustomDRSkinData::Construct();
  const struct {
    const char* name;
    const char* data_class;
  } images[] = {{"start", "TPngImage"},  {"tile", "TBitmap"},    {"top", "TBitmap"},
                {"smiley", "TPngImage"}, {"arrow", "TPngImage"}, {"image", "TPngImage"},
                {"video", "TPngImage"},  {"audio", "TPngImage"}, {"simage", "TPngImage"},
                {"svideo", "TPngImage"}, {"saudio", "TPngImage"}};
  for (const auto& picture : images)
    wizard::AddEmbeddedPicture(*ImagesBox()->Images(), picture.name, picture.name,
                               picture.data_class);
  // A picture that is missing or does not decode adds no item, so the tile may be absent.
  if (TXImageItem* tile = ImagesBox()->Images()->FindByName("tile"))
    tile->Data()->SetCompressed(true);
  AddExtensionPictures(*LargeExtImagesBox(), "large");
  AddExtensionPictures(*SmallExtImagesBox(), "small");
}
