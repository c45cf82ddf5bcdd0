/*
 * Finds a program's version record by walking the section table of its ELF file, without loading
 * or running it. ReadVersionRecord checks the identification bytes and picks the 32-bit or 64-bit
 * headers; FindRecord then loads the section names and looks for ours. File reads go through
 * ReadAt, which keeps them inside the file, so a truncated file gives false.
 */
#include "platform/version_info.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace plat {

namespace {

class File {
 public:
  explicit File(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // For a directory, a device or a failed open the size stays 0, so any read of at least one
    // byte fails.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = uint64_t(st.st_size);
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The whole range or nothing; ranges beyond the end fail.
  bool ReadAt(uint64_t offset, void* buf, uint64_t count) const {
    // Testing the offset first keeps the subtraction from wrapping, and offset + count is never
    // formed, so it cannot overflow. With size 100 and offset 90, a count of 20 fails because only
    // 10 bytes remain.
    if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
    auto* p = static_cast<char*>(buf);
    while (count > 0) {
      ssize_t n = ::pread(fd_, p, count, off_t(offset));
      // A file that shrank after it was opened ends here, possibly with part of the buffer filled.
      if (n <= 0) return false;
      p += n;
      offset += uint64_t(n);
      count -= uint64_t(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

struct ElfSection {
  uint32_t name;
  uint64_t offset, size;
  uint32_t link;
};

template <class Ehdr, class Shdr>
bool FindRecord(const File& f, TVersionRecord& record) {
  Ehdr eh;
  if (!f.ReadAt(0, &eh, sizeof eh) || eh.e_shoff == 0 || eh.e_shentsize < sizeof(Shdr))
    return false;
  auto read_section = [&](uint64_t index, ElfSection& s) {
    Shdr sh;
    // Steps by the entry size the file states, which may be larger than Shdr; only the known
    // fields are read.
    if (!f.ReadAt(eh.e_shoff + index * eh.e_shentsize, &sh, sizeof sh)) return false;
    s = {sh.sh_name, uint64_t(sh.sh_offset), uint64_t(sh.sh_size), sh.sh_link};
    return true;
  };
  // Files with very many sections keep the real counts in section 0.
  ElfSection first{};
  uint64_t count = eh.e_shnum;
  uint64_t names_index = eh.e_shstrndx;
  if (count == 0 || names_index == SHN_XINDEX) {
    if (!read_section(0, first)) return false;
    if (count == 0) count = first.size;
    if (names_index == SHN_XINDEX) names_index = first.link;
  }
  // The limits, 1048576 sections here and 16 MiB of names below, keep a damaged header from
  // causing a huge loop or allocation.
  if (count > 65536 * 16 || names_index >= count) return false;
  ElfSection names;
  if (!read_section(names_index, names) || names.size > (1u << 24)) return false;
  // The extra zero byte ends the last name even when the table does not, so strlen stays inside
  // the vector.
  std::vector<char> strtab(names.size + 1, '\0');
  if (!f.ReadAt(names.offset, strtab.data(), names.size)) return false;

  const size_t want = std::strlen(kVersionSection);
  // Entry 0 is reserved in ELF and names no section.
  for (uint64_t i = 1; i < count; ++i) {
    ElfSection s;
    if (!read_section(i, s)) return false;
    if (s.name >= names.size || std::strlen(&strtab[s.name]) != want ||
        std::memcmp(&strtab[s.name], kVersionSection, want) != 0)
      continue;
    // The record is filled before its magic is checked, so the caller must not use it after false.
    if (s.size < sizeof record || !f.ReadAt(s.offset, &record, sizeof record)) return false;
    return std::memcmp(record.Magic, kVersionMagic, sizeof kVersionMagic) == 0;
  }
  return false;
}

}  // namespace

bool ReadVersionRecord(const std::string& file, TVersionRecord& record) {
  File f(file);
  unsigned char ident[EI_NIDENT];
  // Headers and record are copied as raw bytes without swapping, so only little-endian files are
  // accepted.
  if (!f.ReadAt(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
      ident[EI_DATA] != ELFDATA2LSB)
    return false;
  if (ident[EI_CLASS] == ELFCLASS64) return FindRecord<Elf64_Ehdr, Elf64_Shdr>(f, record);
  if (ident[EI_CLASS] == ELFCLASS32) return FindRecord<Elf32_Ehdr, Elf32_Shdr>(f, record);
  return false;
}

}  // namespace plat
