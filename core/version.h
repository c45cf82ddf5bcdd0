// Version numbers of programs and packages, the ranges the catalogue states
// them in, and the reader of a program file's version.
#pragma once

#include <cstdint>
#include <string>

#include "core/object_model.h"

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

// The file-version reader: the version record of one of our program files.
class TXCVVersion : public TXObject {
  PLAT_CLASS(TXCVVersion, TXObject)

 public:
  // Called once after creation at start-up; nothing here.
  virtual void DoUpdate() {}

  // Major and minor from the high and low 16 bits of the record's first
  // half, release and build from its second; false and the empty version
  // when the file has no record or cannot be read.
  bool GetFileVersion(const std::string& file, TXVersion& version);
  std::string GetFileVersionText(const std::string& file);
};

namespace XCore::Version {

// The process-wide reader; none before start-up or after shut-down.
TXCVVersion* CVVersion();
void InitializeUnit();
void FinalizeUnit();

}  // namespace XCore::Version
