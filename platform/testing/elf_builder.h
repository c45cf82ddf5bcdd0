// Small ELF files made in code: the sections a version record is looked for
// in, without a linker, for the version reader's tests and fuzz seeds. Kept
// in this header so that the test support of any folder can use it.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/version_info.h"

namespace plat::testing {

struct TElfSection {
  std::string Name;
  std::string Data;
};

namespace detail {

template <class T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class Ehdr, class Shdr>
std::string Make(unsigned char elf_class, const std::vector<TElfSection>& sections, bool extended) {
  // The sections' bytes, then the names, then the section table.
  std::string body, names(1, '\0');
  std::vector<Shdr> table(1);
  for (const TElfSection& s : sections) {
    Shdr sh{};
    sh.sh_name = static_cast<decltype(sh.sh_name)>(names.size());
    sh.sh_type = SHT_PROGBITS;
    sh.sh_offset = sizeof(Ehdr) + body.size();
    sh.sh_size = s.Data.size();
    table.push_back(sh);
    names += s.Name + '\0';
    body += s.Data;
  }
  Shdr strtab{};
  strtab.sh_name = static_cast<decltype(strtab.sh_name)>(names.size());
  names += std::string(".shstrtab") + '\0';
  strtab.sh_type = SHT_STRTAB;
  strtab.sh_offset = sizeof(Ehdr) + body.size();
  strtab.sh_size = names.size();
  table.push_back(strtab);
  body += names;

  Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = elf_class;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof(Ehdr);
  eh.e_shoff = sizeof(Ehdr) + body.size();
  eh.e_shentsize = sizeof(Shdr);
  const auto count = static_cast<uint32_t>(table.size());
  if (extended) {
    table[0].sh_size = count;
    table[0].sh_link = count - 1;
    eh.e_shnum = 0;
    eh.e_shstrndx = SHN_XINDEX;
  } else {
    eh.e_shnum = static_cast<uint16_t>(count);
    eh.e_shstrndx = static_cast<uint16_t>(count - 1);
  }
  std::string out;
  Append(out, eh);
  out += body;
  for (const Shdr& sh : table) Append(out, sh);
  return out;
}

}  // namespace detail

// A little-endian ELF file of 32 or 64 bits: a null section, the sections
// given and the section-name table. With `extended` the section count and
// the name table's index stand in section 0, as in files with very many
// sections.
inline std::string MakeElf(bool elf64, const std::vector<TElfSection>& sections,
                           bool extended = false) {
  return elf64 ? detail::Make<Elf64_Ehdr, Elf64_Shdr>(ELFCLASS64, sections, extended)
               : detail::Make<Elf32_Ehdr, Elf32_Shdr>(ELFCLASS32, sections, extended);
}

// The bytes of a program's version record.
inline std::string VersionRecordBytes(uint16_t major, uint16_t minor, uint16_t release,
                                      uint16_t build) {
  TVersionRecord record{};
  std::memcpy(record.Magic, kVersionMagic, sizeof kVersionMagic);
  record.FileVersionMS = record.ProductVersionMS = VersionHalf(major, minor);
  record.FileVersionLS = record.ProductVersionLS = VersionHalf(release, build);
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

}  // namespace plat::testing
