// Small ELF files made in code: the sections a version record is looked for
// in, without a linker, for the version reader's fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::testing {

struct TElfSection {
  std::string Name;
  std::string Data;
};

// A little-endian ELF file of 32 or 64 bits: a null section, the sections
// given and the section-name table. With `extended` the section count and
// the name table's index stand in section 0, as in files with very many
// sections.
std::string MakeElf(bool elf64, const std::vector<TElfSection>& sections, bool extended = false);

// The bytes of a program's version record.
std::string VersionRecordBytes(uint16_t major, uint16_t minor, uint16_t release, uint16_t build);

}  // namespace plat::testing
