// The shell's image list: one shared list per size of the pictures of files
// and folders, taken from the desktop's icon theme, with the style's standard
// folder and file pictures where no theme is installed. Each picture is kept
// once, so every item of a kind shares its index.
#pragma once

#include <string>

#include "platform/image_list.h"
#include "platform/volumes.h"

namespace plat {

// The shared list: 32x32 when large, else 16x16.
TImageList& ShellImages(bool large);

// The index in ShellImages(large) of the picture for the item at path: a
// folder's (its open picture when open) or the file's by its type.
int ShellImageIndex(const std::string& path, bool large, bool open);
// The index in ShellImages(large) of the picture for a drive of that kind:
// the theme's, else the style's drive picture.
int DriveImageIndex(TVolumeKind kind, bool large);

}  // namespace plat
