// The maker's web addresses, in one place: the home page, the support page
// and the sharing pages the main window's share buttons open.
#pragma once

#include <string>
#include <string_view>

namespace wizard {

// Scheme and host of the maker's site, without a closing "/".
inline constexpr std::string_view kMakerSite = "https://corvane.example";

inline std::string HomeAddress() { return std::string(kMakerSite) + "/"; }
inline std::string SupportAddress() { return std::string(kMakerSite) + "/support"; }
// A sharing page by its path ("share-vlm-fb").
inline std::string ShareAddress(std::string_view path) {
  return std::string(kMakerSite) + "/" + std::string(path);
}

}  // namespace wizard
