// Version numbers of programs and packages, the ranges the catalogue states
// them in, and the reader of a program file's version.
#pragma once

#include <cstdint>
#include <string>

struct TXVersion {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Release = 0;
  int32_t Build = 0;

  // The first four "."-separated parts as decimal numbers; a missing or
  // unreadable part counts 0.
  static TXVersion Parse(const std::string& text);
  std::string ToText() const;

  // -1, 0 or 1. The build number decides first, then major, minor and
  // release: stored catalogues and update checks are ordered this way.
  static int Compare(const TXVersion& a, const TXVersion& b);
  static bool GreaterOrEqual(const TXVersion& a, const TXVersion& b) { return Compare(a, b) >= 0; }
  static bool LessOrEqual(const TXVersion& a, const TXVersion& b) { return Compare(a, b) <= 0; }

  bool IsEmpty() const { return Major == 0 && Minor == 0 && Release == 0 && Build == 0; }
  void Clear() { *this = TXVersion(); }

  friend bool operator==(const TXVersion&, const TXVersion&) = default;
};

// A low and a high version; an empty bound is open.
struct TXVersionRange {
  TXVersion Low;
  TXVersion High;

  // Low <= v <= High, both bounds taken as they are.
  bool Contains(const TXVersion& v) const;
  // As Contains, with empty bounds open: both empty accepts every version.
  bool Includes(const TXVersion& v) const;
};
