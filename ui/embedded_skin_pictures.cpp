/*
 * Looks up an embedded picture by its exact name; the first match wins, and an unknown name gives
 * an empty span.
 */
#include "ui/embedded_skin_pictures.h"

namespace XPulse::Skin {

std::span<const uint8_t> FindEmbeddedPicture(std::span<const TXEmbeddedPicture> table,
                                             std::string_view name) {
  for (const auto& picture : table)
    if (name == picture.Name) return picture.Bytes;
  return {};
}

std::span<const uint8_t> FindEmbeddedPicture(std::string_view name) {
  return FindEmbeddedPicture(EmbeddedSkinPictures(), name);
}

}  // namespace XPulse::Skin
