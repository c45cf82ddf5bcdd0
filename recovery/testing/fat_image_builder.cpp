/*
 * Runs mkfs.fat and the mtools programs on one image file, and edits its bytes directly for
 * layouts those tools do not make. The constructor creates the folder and formats the image; later
 * steps go back to the file itself, so each sees what the one before left. A tool that fails makes
 * its step throw with the command line and the tool's output. The free functions at the end work
 * in memory and need no image.
 */
#include "recovery/testing/fat_image_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/file_utils.h"

namespace recovery::testing {

namespace {

// Low byte first. Bits above 16 are dropped, so Put32 can pass its whole value: 0x1234ABCD becomes
// CD AB 34 12.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

std::string Join(const std::vector<std::string>& argv) {
  std::string s;
  for (const auto& a : argv) s += (s.empty() ? "" : " ") + a;
  return s;
}

}  // namespace

FatImageBuilder::FatImageBuilder(int fat_bits, uint32_t size_kb, int sectors_per_cluster,
                                 int sector_size, std::vector<std::string> more_options)
    : fat_bits_(fat_bits),
      size_kb_(size_kb),
      sectors_per_cluster_(sectors_per_cluster),
      sector_size_(sector_size),
      more_options_(std::move(more_options)) {
  // An empty TMPDIR counts as unset; otherwise the folder would land in the root directory.
  const char* tmp = std::getenv("TMPDIR");
  folder_ = plat::CreateUniqueFolder(std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-fat-");
  if (folder_.empty()) throw std::runtime_error("cannot make a temporary folder");
  image_ = folder_ + "/volume.img";
  std::vector<std::string> argv = FormatArgs();
  // With -C mkfs.fat creates the file and needs its size in KB after the file name, so the size
  // goes last. QuickFormat leaves both out and formats the file that is there.
  argv.insert(argv.begin() + 1, "-C");
  argv.push_back(std::to_string(size_kb_));
  std::string out;
  if (RunProgram(argv, {}, &out) != 0)
    throw std::runtime_error("mkfs.fat failed: " + Join(argv) + "\n" + out);
}

FatImageBuilder::~FatImageBuilder() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> FatImageBuilder::FormatArgs() const {
  std::vector<std::string> argv = {
      "mkfs.fat", "-F", std::to_string(fat_bits_), "-i", "1234ABCD", "-n", "CORVANE"};
  if (sectors_per_cluster_) {
    argv.push_back("-s");
    argv.push_back(std::to_string(sectors_per_cluster_));
  }
  if (sector_size_) {
    argv.push_back("-S");
    argv.push_back(std::to_string(sector_size_));
  }
  // Extra options go before the image path, which must end the list because the constructor
  // appends the size to it.
  argv.insert(argv.end(), more_options_.begin(), more_options_.end());
  argv.push_back(image_);
  return argv;
}

void FatImageBuilder::Mtools(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {tool, "-i", image_};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  // TZ=UTC makes mcopy turn a host file's time into DOS dates as UTC, whatever the machine's zone.
  if (RunProgram(argv, {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1", "TZ=UTC"}, &out) != 0)
    throw std::runtime_error(tool + " failed: " + Join(argv) + "\n" + out);
}

void FatImageBuilder::MakeDir(const std::string& path) { Mtools("mmd", {"::/" + path}); }

void FatImageBuilder::AddFile(const std::string& path, const std::vector<uint8_t>& bytes,
                              int64_t mtime) {
  const std::string host = folder_ + "/source-" + std::to_string(++serial_) + ".bin";
  {
    // The inner scope closes the file before its time is set and mcopy reads it; a later flush
    // would change the time.
    std::ofstream f(host, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + host);
  }
  std::vector<std::string> args;
  if (mtime) {
    std::error_code ec;
    std::filesystem::last_write_time(
        host,
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(mtime))),
        ec);
    // Without -m mcopy stamps the copy with the current time.
    args.push_back("-m");
  }
  args.push_back(host);
  args.push_back("::/" + path);
  Mtools("mcopy", args);
  std::filesystem::remove(host);
}

void FatImageBuilder::Delete(const std::string& path) { Mtools("mdel", {"::/" + path}); }

void FatImageBuilder::DeleteTree(const std::string& path) { Mtools("mdeltree", {"::/" + path}); }

void FatImageBuilder::QuickFormat() {
  std::vector<std::string> argv = FormatArgs();
  std::string out;
  if (RunProgram(argv, {}, &out) != 0)
    throw std::runtime_error("mkfs.fat failed: " + Join(argv) + "\n" + out);
}

std::vector<uint8_t> FatImageBuilder::ReadImage() const {
  std::ifstream f(image_, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void FatImageBuilder::WriteImage(const std::vector<uint8_t>& bytes) const {
  std::ofstream f(image_, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + image_);
}

void FatImageBuilder::Patch(int64_t offset, const std::vector<uint8_t>& bytes) const {
  // Opening for input as well keeps the existing contents; output alone would empty the file.
  std::fstream f(image_, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot patch " + image_);
}

TXBootSector FatImageBuilder::Boot() const {
  TXBootSector boot{};
  std::ifstream f(image_, std::ios::binary);
  f.read(reinterpret_cast<char*>(boot.data()), boot.size());
  return boot;
}

// Works on a copy of the image and writes it back last, so the throw for a used cluster leaves the
// file unchanged. Directory entries are not touched, which is why a file's first cluster cannot be
// moved.
void FatImageBuilder::MoveCluster(uint32_t from, uint32_t to) const {
  namespace fat = XDR::Work::F::FAT;
  const TXBootSector boot = Boot();
  const bool fat32 = fat::FATKind(boot) == 4;
  const uint32_t width = fat32 ? 4 : 2;
  const uint32_t mask = fat32 ? 0x0FFFFFFF : 0xFFFF;
  std::vector<uint8_t> image = ReadImage();
  auto entry = [&](uint32_t n, uint32_t c) -> uint8_t* {
    return image.data() + fat::FATOffset(boot, n) + uint64_t{c} * width;
  };
  auto get = [&](const uint8_t* p) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v & mask;
  };
  auto put = [&](uint8_t* p, uint32_t v) {
    for (uint32_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const uint32_t count = static_cast<uint32_t>(fat::FATSize(boot) / width);
  for (uint32_t n = 0; n < fat::NumberOfFATs(boot); ++n) {
    if (get(entry(n, to)) != 0)
      throw std::runtime_error("cluster " + std::to_string(to) + " is in use");
    // Entries 0 and 1 stand for no cluster, so the search starts at 2. In the chain 5, 6, 7,
    // moving 6 to 20 points entry 5 at 20, gives entry 20 the link to 7 and then clears entry 6;
    // clearing it sooner would lose the link.
    for (uint32_t c = 2; c < count; ++c)
      if (get(entry(n, c)) == from) put(entry(n, c), to);
    put(entry(n, to), get(entry(n, from)));
    put(entry(n, from), 0);
  }
  const uint32_t size = fat::ClusterSize(boot);
  std::copy_n(image.begin() + fat::ClusterOffset(boot, from), size,
              image.begin() + fat::ClusterOffset(boot, to));
  WriteImage(image);
}

std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = seed * 2654435761u + 12345;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // x % 254 is 0 to 253, so the bytes run from 1 to 254 and leave out 00 and FF.
    b = static_cast<uint8_t>(1 + x % 254);
  }
  return out;
}

TXBootSector MakeBootSector(const FatGeometry& g) {
  TXBootSector b{};
  b[0] = 0xEB;
  b[1] = 0x3C;
  b[2] = 0x90;
  std::memcpy(&b[3], "MSWIN4.1", 8);
  Put16(&b[11], g.BytesPerSector);
  b[13] = g.SectorsPerCluster;
  Put16(&b[14], g.ReservedSectors);
  b[16] = g.NumberOfFATs;
  Put16(&b[17], g.MaxRootEntries);
  b[21] = 0xF8;
  // The 16-bit total at offset 19 stays 0, which sends a reader to this field even for small
  // volumes.
  Put32(&b[32], g.TotalSectors);
  // FAT32 has its table size at 36 and leaves the 16-bit one at 22 as 0. MaxRootEntries is written
  // as given in both cases, so a regular FAT32 volume needs the caller to set it to 0.
  if (g.FAT32) {
    Put32(&b[36], g.SectorsPerFAT);
    Put32(&b[44], g.RootCluster);
    Put32(&b[67], 0x1234ABCD);
    std::memcpy(&b[71], "NO NAME    ", 11);
    std::memcpy(&b[82], "FAT32   ", 8);
  } else {
    Put16(&b[22], g.SectorsPerFAT);
    Put32(&b[39], 0x1234ABCD);
    std::memcpy(&b[43], "NO NAME    ", 11);
    std::memcpy(&b[54], "FAT16   ", 8);
  }
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

std::vector<uint8_t> MakeDirEntry(const std::string& name11, uint8_t attributes,
                                  uint32_t first_cluster, uint32_t size, uint16_t date,
                                  uint16_t time) {
  std::vector<uint8_t> e(32, 0);
  // Short names are padded with spaces and longer ones cut at 11 bytes; a dot would be stored like
  // any character.
  std::memset(e.data(), ' ', 11);
  std::memcpy(e.data(), name11.data(), std::min<size_t>(11, name11.size()));
  e[11] = attributes;
  Put16(&e[14], time);
  Put16(&e[16], date);
  Put16(&e[18], date);
  // The first cluster is split: 0x00012345 puts 0x0001 here and 0x2345 at 26.
  Put16(&e[20], first_cluster >> 16);
  Put16(&e[22], time);
  Put16(&e[24], date);
  Put16(&e[26], first_cluster & 0xFFFF);
  Put32(&e[28], size);
  return e;
}

}  // namespace recovery::testing
