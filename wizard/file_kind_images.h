// The results list's file-kind icons. The view gear keeps an extension list:
// three group entries (empty names), then every image, video and audio
// extension of the file-type filter in its order. Two image collections
// follow it entry for entry, one of small icons for the details view and one
// of large icons for the thumbnails view; the results frame converts them
// into its image lists (TXImageCollectionToImageListConverter), so that
// list image index i stands for entry i of the extension list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/image_containers.h"
#include "platform/colors.h"
#include "recovery/recovery_engine.h"

namespace wizard {

// Entries of the extension list that are not extensions.
inline constexpr int kKindSortAscending = 0;  // small list: the column header's arrows
inline constexpr int kKindSortDescending = 1;
inline constexpr int kKindUnknown = 2;  // the generic picture: files of no listed kind

// Three empty group entries, then the 46 image, 17 video and 10 audio
// extensions (lower case, with the dot); 76 entries in all.
const std::vector<std::string>& FileKindExtensions();

// The entry of an extension in the list, in any case (FAT names are upper
// case); kKindUnknown for an empty or unlisted one.
int FileKindIndex(std::string_view extension);

// The colour the icons are drawn on: the list-view colour of the active
// style when a custom style is active, else the window colour.
plat::TColor FileKindBackground();

// Fills `images` (cleared first) with one 32-bit bitmap of width x height per
// entry of the extension list, from the skin's small file-kind images:
// entries 0 and 1 are the skin's small images 0 and 1 as they are (the sort
// arrows; empty entries when the skin lacks them), entry 2 the skin picture
// "simage" drawn at 0,0 on the background colour, each extension its small
// image of that name drawn at 0,0 over its kind's background ("simage",
// "svideo" or "saudio" on the colour); an extension without an image shows
// the kind's background alone. The wizard calls it with 22 x 16. A failure
// part way leaves the entries made so far and is not passed on.
void BuildSmallExtImages(IXDRSkin& skin, TXImageCollection& images, int width, int height,
                         plat::TColor background = FileKindBackground());

// The same for the large icons (the wizard's thumbnail size, 72 x 72 scaled
// to the screen): entries 0 and 1 the plain background, entry 2 the skin
// picture "image" stretched over it, each extension its large image
// stretched over its kind's background ("image", "video" or "audio"
// stretched on the colour). Stretching uses the Lanczos resampler.
void BuildLargeExtImages(IXDRSkin& skin, TXImageCollection& images, int width, int height,
                         plat::TColor background = FileKindBackground());

}  // namespace wizard
