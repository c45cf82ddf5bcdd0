#include "ui/embedded_skin_pictures.h"

namespace XPulse::Skin {

std::span<const uint8_t> FindEmbeddedPicture(std::string_view name) {
  for (const auto& picture : EmbeddedSkinPictures())
    if (name == picture.Name) return picture.Bytes;
  return {};
}

}  // namespace XPulse::Skin
