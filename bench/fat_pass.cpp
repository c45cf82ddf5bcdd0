// Measures the FAT pass on a synthetic 64 GB FAT32 card: reading and decoding
// the table, walking the chains of every file, and the search of the free
// clusters for lost directories. The card is generated as it is read, so the
// program needs no disk space.
//
//   fat_pass [CLUSTER_KB]   (default 32)
//
// The last line reads "open=N ms files=N ms lost=N ms clusters=N".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recovery/fat_directory_pass.h"

namespace {

constexpr int64_t kCardBytes = int64_t{64} << 30;
constexpr uint32_t kReserved = 32;
// Files of 100 clusters one after another; every third one deleted.
constexpr uint32_t kFileClusters = 100;

double Millis(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// The card: its boot sector, its table generated entry by entry, zeros
// elsewhere.
class SyntheticCard : public plat::TStream {
 public:
  explicit SyntheticCard(uint32_t sectors_per_cluster) {
    const uint64_t sectors = kCardBytes / 512;
    clusters_ = static_cast<uint32_t>(sectors / sectors_per_cluster);
    fat_sectors_ = (clusters_ + 2) * 4 / 512 + 1;
    std::memcpy(&boot_[3], "BENCH   ", 8);
    Put(11, 512, 2);
    boot_[13] = static_cast<uint8_t>(sectors_per_cluster);
    Put(14, kReserved, 2);
    boot_[16] = 2;
    Put(32, static_cast<uint32_t>(sectors), 4);
    Put(36, fat_sectors_, 4);
    Put(44, 2, 4);
    std::memcpy(&boot_[82], "FAT32   ", 8);
  }

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::clamp<int64_t>(kCardBytes - position_, 0, count);
    auto* out = static_cast<uint8_t*>(buffer);
    std::memset(out, 0, static_cast<size_t>(n));
    const int64_t fat_start = int64_t{kReserved} * 512;
    const int64_t fat_end = fat_start + int64_t{fat_sectors_} * 512;
    for (int64_t i = 0; i < n;) {
      const int64_t at = position_ + i;
      if (at < 512) {
        out[i] = boot_[at];
        ++i;
      } else if (at >= fat_start && at < fat_end && (at - fat_start) % 4 == 0 && i + 4 <= n) {
        const uint32_t e = Entry(static_cast<uint32_t>((at - fat_start) / 4));
        std::memcpy(out + i, &e, 4);
        i += 4;
      } else if (at < fat_start || (at >= fat_start && at < fat_end)) {
        ++i;
      } else {
        break;  // the data area reads as zeros
      }
    }
    position_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override {
    position_ = (origin == plat::TSeekOrigin::soBeginning ? 0
                 : origin == plat::TSeekOrigin::soCurrent ? position_
                                                          : kCardBytes) +
                offset;
    return position_;
  }
  int64_t GetSize() override { return kCardBytes; }

 private:
  void Put(int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) boot_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  uint32_t Entry(uint32_t c) const {
    if (c < 2) return 0x0FFFFFFF;
    const uint32_t file = (c - 2) / kFileClusters;
    if (file % 3 == 2) return 0;
    return (c - 2) % kFileClusters == kFileClusters - 1 ? 0x0FFFFFFF : c + 1;
  }

  uint8_t boot_[512] = {};
  uint32_t clusters_ = 0;
  uint32_t fat_sectors_ = 0;
  int64_t position_ = 0;
};

class NullHost : public TXFATPassHost {
 public:
  bool FoundFile(const TXFATFoundFile&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  const int cluster_kb = argc > 1 ? std::atoi(argv[1]) : 32;
  if (cluster_kb <= 0 || cluster_kb > 64 || (cluster_kb & (cluster_kb - 1))) {
    std::fprintf(stderr, "usage: %s [CLUSTER_KB: 1 to 64, a power of two]\n", argv[0]);
    return 2;
  }
  SyntheticCard card(static_cast<uint32_t>(cluster_kb * 2));
  NullHost host;
  auto disk = plat::MakeOwned<TXDRFATDisk>();
  TXDiskInfoRecord info;

  auto start = std::chrono::steady_clock::now();
  if (!disk->Open(card, info, host)) {
    std::fprintf(stderr, "the card was not taken for FAT32\n");
    return 1;
  }
  const double open = Millis(start);

  // Every file of the card as one entry, so that every chain is walked.
  TXFileSystemEntryList entries;
  const uint32_t count = disk->FAT.Clusters.Count();
  for (uint32_t c = 2; c + kFileClusters <= count; c += kFileClusters) {
    auto* e = plat::New<TXFileSystemEntry>();
    e->FirstCluster = c;
    e->Size = int64_t{kFileClusters} * disk->FAT.ClusterSize();
    if (disk->FAT.Clusters.State(c) == clAvailable) e->Flags |= TXFileSystemEntry::efDeleted;
    entries.Add(e);
  }
  TXBlocks used;
  start = std::chrono::steady_clock::now();
  for (TXFileSystemEntry* e : entries) {
    if (e->Deleted())
      disk->RecoverDeletedFile(*e);
    else
      disk->RecoverLiveFile(*e, used);
  }
  const double files = Millis(start);

  start = std::chrono::steady_clock::now();
  disk->FindLostDirClusters();
  const double lost = Millis(start);

  std::printf("open=%.0f ms files=%.0f ms lost=%.0f ms clusters=%u\n", open, files, lost, count);
  return 0;
}
