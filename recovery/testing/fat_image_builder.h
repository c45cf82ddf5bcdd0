// Test volumes for the FAT passes: real FAT16 and FAT32 images made by
// mkfs.fat and filled with mtools (never mounted), and hand-made boot sectors
// and directory entries for the cases that no tool produces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/run_program.h"
#include "recovery/fat_reader.h"

namespace recovery::testing {

using plat::test::RunProgram;

// An image file in a private temporary folder, removed with the builder.
class FatImageBuilder {
 public:
  // `fat_bits` 16 or 32; `size_kb` the image size; `sectors_per_cluster` as
  // mkfs.fat's -s and `sector_size` its -S (0: its defaults); `more_options`
  // go to mkfs.fat as they are ({"-f", "1"}: one table).
  FatImageBuilder(int fat_bits, uint32_t size_kb, int sectors_per_cluster = 0, int sector_size = 0,
                  std::vector<std::string> more_options = {});
  ~FatImageBuilder();
  FatImageBuilder(const FatImageBuilder&) = delete;
  FatImageBuilder& operator=(const FatImageBuilder&) = delete;

  const std::string& ImagePath() const { return image_; }
  const std::string& Folder() const { return folder_; }

  // DOS paths such as "DCIM/100CANON/IMG_0001.JPG". Each step throws
  // std::runtime_error when its tool fails.
  void MakeDir(const std::string& path);
  // Copies `bytes` in as `path`; `mtime` (seconds since 1970, UTC) becomes
  // the file's dates when not 0.
  void AddFile(const std::string& path, const std::vector<uint8_t>& bytes, int64_t mtime = 0);
  void Delete(const std::string& path);
  void DeleteTree(const std::string& path);
  // Formats again with the same options: new tables and root, the data
  // clusters left as they were (a quick format).
  void QuickFormat();

  std::vector<uint8_t> ReadImage() const;
  void WriteImage(const std::vector<uint8_t>& bytes) const;
  // Overwrites bytes of the image in place.
  void Patch(int64_t offset, const std::vector<uint8_t>& bytes) const;
  TXBootSector Boot() const;
  // Splits a file in two: the data of cluster `from` (not a file's first)
  // moves to the free cluster `to`, every table links `to` in its place and
  // `from` becomes free. mtools never leaves a file in pieces.
  void MoveCluster(uint32_t from, uint32_t to) const;

 private:
  void Mtools(const std::string& tool, const std::vector<std::string>& args);
  std::vector<std::string> FormatArgs() const;

  int fat_bits_;
  uint32_t size_kb_;
  int sectors_per_cluster_;
  int sector_size_;
  std::vector<std::string> more_options_;
  std::string folder_;
  std::string image_;
  int serial_ = 0;
};

// A pattern file of `size` bytes that differs for every `seed`, with no run of
// zeros or FF.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed);

// Hand-made boot sectors.
struct FatGeometry {
  uint16_t BytesPerSector = 512;
  uint8_t SectorsPerCluster = 4;
  uint16_t ReservedSectors = 4;
  uint8_t NumberOfFATs = 2;
  uint16_t MaxRootEntries = 512;
  uint32_t TotalSectors = 0;  // stored in the 32-bit field
  uint32_t SectorsPerFAT = 0;
  uint32_t RootCluster = 2;  // FAT32 only
  bool FAT32 = false;
};
TXBootSector MakeBootSector(const FatGeometry& g);

// A 32-byte directory entry: an 11-byte 8.3 name ("IMG_0001JPG"), attributes,
// first cluster, size; dates (DOS date and time words) optional.
std::vector<uint8_t> MakeDirEntry(const std::string& name11, uint8_t attributes,
                                  uint32_t first_cluster, uint32_t size, uint16_t date = 0,
                                  uint16_t time = 0);

}  // namespace recovery::testing
