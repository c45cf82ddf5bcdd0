// The skins' own pictures, drawn at build time by ui/tools/skin_pictures_tool
// and embedded into the window layer as PNG files: "Information",
// "Question", "Error" and "Warning" at 64 x 64, and the program's icon as
// "MAINICON16", "MAINICON32", "MAINICON48" and "MAINICON256", and the group
// panels' 15 x 15 roll-up arrows "XUARROWB" and "XDARROWB". Other libraries
// embed their own tables of the same kind.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace XPulse::Skin {

struct TXEmbeddedPicture {
  const char* Name;
  std::span<const uint8_t> Bytes;
};

std::span<const TXEmbeddedPicture> EmbeddedSkinPictures();
// The picture's PNG bytes; empty when there is none of that name.
std::span<const uint8_t> FindEmbeddedPicture(std::string_view name);
// The same in another table.
std::span<const uint8_t> FindEmbeddedPicture(std::span<const TXEmbeddedPicture> table,
                                             std::string_view name);

}  // namespace XPulse::Skin
