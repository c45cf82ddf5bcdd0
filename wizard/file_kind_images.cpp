#include "wizard/file_kind_images.h"

#include <algorithm>
#include <cctype>

#include "platform/themes.h"
#include "recovery/scan_format.h"

namespace wizard {

const std::vector<std::string>& FileKindExtensions() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out(3);
    for (auto group : {ImageExtensions(), VideoExtensions(), AudioExtensions()})
      for (const char* ext : group) out.emplace_back(ext);
    return out;
  }();
  return list;
}

int FileKindIndex(std::string_view extension) {
  if (extension.empty()) return kKindUnknown;
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto& list = FileKindExtensions();
  const auto it = std::find(list.begin() + 3, list.end(), lower);
  return it == list.end() ? kKindUnknown : static_cast<int>(it - list.begin());
}

plat::TColor FileKindBackground() {
  // Only the system style exists, so this is the window colour for now.
  return plat::clWindow;
}

void BuildSmallExtImages(IXDRSkin&, TXImageCollection& images, int, int, plat::TColor) { images.Clear(); }

void BuildLargeExtImages(IXDRSkin&, TXImageCollection& images, int, int, plat::TColor) { images.Clear(); }

}  // namespace wizard
