/*
 * Stateless helpers: parameter names are matched with ASCII case folding that no locale can
 * change, and version texts are parsed on each call and compared whole or as (major, minor).
 */
#include "installer/install_helpers.h"

#include <utility>

#include "core/string_utils.h"
#include "core/version.h"

namespace XInstallV::Helpers {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

std::pair<int32_t, int32_t> Pair(const TXVersion& v) { return {v.Major, v.Minor}; }

}  // namespace

std::string ParentFolder(const std::string& path) {
  size_t end = path.size();
  // One trailing separator is dropped before the scan: "/home/u/x/" shrinks to "/home/u/x" and
  // then to "/home/u/", while "/" shrinks to nothing.
  if (end > 0 && IsSeparator(path[end - 1])) --end;
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string ParamValue(const std::vector<std::string>& params, const std::string& name) {
  for (size_t i = 1; i < params.size(); ++i) {
    if (StartsWithNoCase(params[i], name)) {
      // The prefix match ensures that substr starts within the text.
      return XCore::Strings::DequoteText(std::string_view(params[i]).substr(name.size()), '"');
    }
  }
  return {};
}

double ScaleBelowOne(double n) {
  while (n >= 1) n /= 10;
  return n;
}

bool VersionInRange(const std::string& version, const std::string& low, const std::string& high) {
  const TXVersion v = TXVersion::Parse(version);
  return TXVersion::LessOrEqual(TXVersion::Parse(low), v) &&
         TXVersion::LessOrEqual(v, TXVersion::Parse(high));
}

bool VersionPairInRange(const std::string& version, const std::string& low,
                        const std::string& high) {
  const auto v = Pair(TXVersion::Parse(version));
  return Pair(TXVersion::Parse(low)) <= v && v <= Pair(TXVersion::Parse(high));
}

}  // namespace XInstallV::Helpers
