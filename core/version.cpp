/*
 * Turns dotted text or a file's version record into four numbers, and compares versions and ranges
 * by one shared order. The range checks rest on Compare, so a change to its order moves their
 * results too. One reader object serves the process: InitializeUnit makes it, CVVersion hands it
 * out and FinalizeUnit frees it.
 */
#include "core/version.h"

#include <fmt/format.h>

#include "platform/version_info.h"

namespace {

// A decimal number with an optional sign; 0 for anything else or an overflow.
int32_t DecimalOrZero(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return 0;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
    // One above INT32_MAX is let through so that -2147483648 still parses; without the minus it
    // fails the check after the sign. Testing at each digit keeps v far below the 64-bit limit.
    if (v > int64_t(INT32_MAX) + 1) return 0;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  return int32_t(v);
}

int Sign(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

TXVersion TXVersion::Parse(const std::string& text) {
  TXVersion v;
  int32_t* parts[] = {&v.Major, &v.Minor, &v.Release, &v.Build};
  size_t start = 0;
  // The <= gives a trailing dot one last empty part, which counts 0.
  for (int i = 0; i < 4 && start <= text.size(); ++i) {
    size_t dot = text.find('.', start);
    std::string part =
        text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    *parts[i] = DecimalOrZero(part);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return v;
}

std::string TXVersion::ToText() const {
  return fmt::format("{}.{}.{}.{}", Major, Minor, Release, Build);
}

int TXVersion::Compare(const TXVersion& a, const TXVersion& b) {
  if (int c = Sign(a.Build, b.Build)) return c;
  if (int c = Sign(a.Major, b.Major)) return c;
  if (int c = Sign(a.Minor, b.Minor)) return c;
  return Sign(a.Release, b.Release);
}

bool TXVersionRange::Contains(const TXVersion& v) const {
  return TXVersion::LessOrEqual(Low, v) && TXVersion::LessOrEqual(v, High);
}

bool TXVersionRange::Includes(const TXVersion& v) const {
  if (!Low.IsEmpty() && !High.IsEmpty()) return Contains(v);
  if (Low.IsEmpty() && High.IsEmpty()) return true;
  if (Low.IsEmpty()) return TXVersion::LessOrEqual(v, High);
  return TXVersion::LessOrEqual(Low, v);
}

bool TXCVVersion::GetFileVersion(const std::string& file, TXVersion& version) {
  // Cleared first, so a false return never leaves the caller's old numbers.
  version.Clear();
  plat::TVersionRecord record{};
  try {
    if (!plat::ReadVersionRecord(file, record)) return false;
  } catch (...) {
    return false;
  }
  // For example, 0x00070002 gives major 7 and minor 2.
  version.Major = int32_t(record.FileVersionMS >> 16);
  version.Minor = int32_t(record.FileVersionMS & 0xFFFF);
  version.Release = int32_t(record.FileVersionLS >> 16);
  version.Build = int32_t(record.FileVersionLS & 0xFFFF);
  return true;
}

std::string TXCVVersion::GetFileVersionText(const std::string& file) {
  TXVersion v;
  // The result can be ignored: a failed read leaves v empty, shown as 0.0.0.0.
  GetFileVersion(file, v);
  return v.ToText();
}

namespace XCore::Version {

namespace {
TXCVVersion* g_version = nullptr;
}

TXCVVersion* CVVersion() { return g_version; }

void InitializeUnit() {
  // A repeated call keeps the reader that callers may already hold.
  if (g_version) return;
  g_version = plat::New<TXCVVersion>();
  g_version->DoUpdate();
}

void FinalizeUnit() { plat::FreeAndNil(g_version); }

}  // namespace XCore::Version
