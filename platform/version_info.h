// Version records of our own programs. Each program carries its version in a
// small record in an ELF section of its own, so that the installer and the
// update check can read the version of a program file without running it.
// The record keeps the layout of a fixed file-version block: the file and
// product versions as two 32-bit halves each, major/minor in the first half
// and release/build in the second, 16 bits each.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

struct TVersionRecord {
  char Magic[8];  // kVersionMagic
  uint32_t FileVersionMS;
  uint32_t FileVersionLS;
  uint32_t ProductVersionMS;
  uint32_t ProductVersionLS;
};

inline constexpr char kVersionMagic[8] = {'C', 'V', 'V', 'E', 'R', 'S', '1', '\0'};
inline constexpr const char* kVersionSection = ".corvane_version";

constexpr uint32_t VersionHalf(uint32_t high, uint32_t low) {
  return ((high & 0xFFFFu) << 16) | (low & 0xFFFFu);
}

// Reads the version record of a program file; false when the file cannot be
// read, is no ELF file of ours, or carries no record.
bool ReadVersionRecord(const std::string& file, TVersionRecord& record);

}  // namespace plat

// Gives the program that uses it (once, in one of its own sources) its
// version record.
#define PLAT_PROGRAM_VERSION(major, minor, release, build)      \
  extern "C" __attribute__((used, section(".corvane_version"))) \
  const ::plat::TVersionRecord corvane_program_version = {      \
      {'C', 'V', 'V', 'E', 'R', 'S', '1', '\0'},                \
      ::plat::VersionHalf(major, minor),                        \
      ::plat::VersionHalf(release, build),                      \
      ::plat::VersionHalf(major, minor),                        \
      ::plat::VersionHalf(release, build)}
