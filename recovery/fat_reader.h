// The file-system side of the quick FAT pass: the boot-sector geometry of a
// FAT16 or FAT32 volume, the tests and decoding of 32-byte directory entries,
// the allocation table read once into a compact array of cluster states, and
// the entries that the directory pass builds from directory clusters.
//
// Everything here treats the volume as hostile: a boot sector, a table or a
// directory cluster may hold any bytes, and nothing may divide by zero, read
// outside the volume or follow a chain forever.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/disk_info.h"
#include "core/object_model.h"
#include "platform/object.h"
#include "platform/stream.h"

// The boot sector of a FAT volume, its first 512 bytes.
using TXBootSector = std::array<uint8_t, 512>;

// The state of one cluster as the allocation table gives it.
enum TXClusterState : uint8_t {
  clAvailable = 0,
  clStart = 1,
  clBad = 2,
  clNext = 3,
  clLast = 4,
  clAvailableFolder = 5,  // a free cluster found to hold a directory
};

// One cluster of the table: `Value` is the next cluster for `clNext`, else 0.
struct TXClusterRecord {
  uint32_t Value = 0;
  TXClusterState State = clAvailable;
  friend bool operator==(const TXClusterRecord&, const TXClusterRecord&) = default;
};

// The cluster states of a whole volume, indexed by cluster number. A 64 GB
// card has millions of clusters, so a record is kept in 4 bytes (the state in
// the top 4 bits above the 28-bit value) with a bitmap of the free clusters
// beside it, which makes the search for the next free cluster a word scan.
class TXClusterArray {
 public:
  uint32_t Count() const { return static_cast<uint32_t>(cells_.size()); }
  bool Contains(uint32_t cluster) const { return cluster < cells_.size(); }
  // (0, clAvailable) outside the array.
  TXClusterRecord operator[](uint32_t cluster) const;
  TXClusterState State(uint32_t cluster) const { return (*this)[cluster].State; }

  void Clear();
  void Resize(uint32_t count);  // new records are (0, clAvailable)
  void Set(uint32_t cluster, TXClusterRecord record);

  // Records from raw table entries, starting at record `first`: 16-bit
  // entries (kind 3) or 32-bit entries masked to their 28 bits (kind 4).
  // Records 0 and 1 always get (0, clStart).
  void DecodeEntries(uint8_t kind, const uint8_t* raw, uint32_t first, uint32_t count);

  // The cluster after `cluster` in its chain; 0 when the chain ends there,
  // when `cluster` is not `clNext`, or when the step leaves the data clusters
  // of the volume (below 2 or beyond the array).
  uint32_t Next(uint32_t cluster) const;
  // The first cluster above `cluster` in state `clAvailable`; 0 when none.
  uint32_t NextAvailable(uint32_t cluster) const;

 private:
  static constexpr uint32_t kValueMask = 0x0FFFFFFF;
  void SetAvailableBit(uint32_t cluster, bool on);

  std::vector<uint32_t> cells_;
  std::vector<uint64_t> available_;
};

// Boot-sector geometry and directory-entry tests.
namespace XDR::Work::F::FAT {

// Bytes of one directory entry; a unit of a directory cluster is 512 bytes.
inline constexpr uint32_t kEntrySize = 32;
inline constexpr uint32_t kUnitSize = 512;
inline constexpr uint32_t kEntriesPerUnit = kUnitSize / kEntrySize;

uint16_t BytesPerSector(const TXBootSector& boot);
uint8_t SectorsPerCluster(const TXBootSector& boot);
uint16_t ReservedSectors(const TXBootSector& boot);
uint8_t NumberOfFATs(const TXBootSector& boot);
uint16_t MaxRootEntries(const TXBootSector& boot);
// The 16-bit total, or the 32-bit one when that is 0.
uint32_t TotalSectors(const TXBootSector& boot);

// 2 FAT12, 3 FAT16, 4 FAT32 by the type texts at 54 and 82; 0 otherwise, and
// 0 as well when the sector size or the sectors per cluster are 0, since no
// position on such a volume can be computed.
uint8_t FATKind(const TXBootSector& boot);
uint32_t ClusterSize(const TXBootSector& boot);
uint64_t FATSize(const TXBootSector& boot);
uint64_t FATOffset(const TXBootSector& boot, uint32_t n);
uint64_t RootOffset(const TXBootSector& boot);
uint32_t RootSize(const TXBootSector& boot);
uint64_t DataOffset(const TXBootSector& boot);
// Signed: cluster numbers below 2 lie before the data area.
int64_t ClusterOffset(const TXBootSector& boot, uint32_t n);
// Records of the table, the two reserved ones included; 0 for an unusable
// geometry.
uint32_t FATEntryCount(const TXBootSector& boot);
uint32_t RootCluster(const TXBootSector& boot);
void DumpBoot(const TXBootSector& boot, std::vector<std::string>& lines);

// Tests of one 32-byte directory entry.
bool IsLongNameEntry(const uint8_t* entry);
bool IsEnd(const uint8_t* entry);
bool IsDeleted(const uint8_t* entry);
bool IsDot(const uint8_t* entry);
bool IsSubdirectory(const uint8_t* entry);
bool IsValidShortEntry(const uint8_t* entry);
bool IsValidEntry(const uint8_t* entry);
bool IsFileEntry(const uint8_t* entry);

uint32_t EntryFirstCluster(const uint8_t* entry, bool fat32);
uint32_t EntrySize(const uint8_t* entry);
// name + "." + extension, blanks trimmed from both, as UTF-8 from the OEM
// code page 437; a deleted entry's first byte E5 shows as "!", and a first
// byte 05 stands for E5.
std::string EntryName(const uint8_t* entry);
// Day counts since 1899-12-30; 0 for a long-name entry or a date or time that
// names no moment (month 0, 30 February, 25 o'clock).
double EntryCreated(const uint8_t* entry);
double EntryModified(const uint8_t* entry);
double EntryAccessed(const uint8_t* entry);

// A DOS date and time as a day count; false when either field is out of range.
bool DosDateTimeToDateTime(uint16_t date, uint16_t time, double& value);
// The engine's date text, year-month-dayThour:minute:second; empty for 0.
std::string DateTimeText(double value);

}  // namespace XDR::Work::F::FAT

class TXFileSystemEntryList;

// A file or a folder as a directory entry describes it.
class TXFileSystemEntry : public TXObject {
  PLAT_CLASS(TXFileSystemEntry, TXObject)

 public:
  enum : uint8_t { efFound = 1, efDeleted = 2, efFolder = 4 };

  std::string Name;
  int64_t Size = 0;
  double Created = 0;
  double Modified = 0;
  double Accessed = 0;
  uint32_t FirstCluster = 0;
  uint8_t Flags = 0;

  bool Deleted() const { return Flags & efDeleted; }
  bool Folder() const { return Flags & efFolder; }
  bool Found() const { return Flags & efFound; }
  // The extension with its dot as written ("." for none).
  std::string Extension() const;

  // The entry's children; a plain entry has none.
  virtual const TXFileSystemEntryList& GetEntries() const;
  // One line per entry and, depth first, per child.
  void Dump(std::vector<std::string>& lines) const;
};

// Owns its entries.
class TXFileSystemEntryList : public TXObjectList<TXFileSystemEntry> {
  PLAT_CLASS(TXFileSystemEntryList, TXObjectList<TXFileSystemEntry>)

 public:
  TXFileSystemEntry* operator[](int index) const { return Items(index); }
};

class TXFileSystemFolderEntry : public TXFileSystemEntry {
  PLAT_CLASS(TXFileSystemFolderEntry, TXFileSystemEntry)

 public:
  TXFileSystemEntryList Entries;
  const TXFileSystemEntryList& GetEntries() const override { return Entries; }
};

// A file system as the quick pass sees it.
class IXFileSystem : public virtual plat::IInterface {
 public:
  virtual bool GetValid() const = 0;
  virtual void Attach(plat::TStream* stream, const TXDiskInfoRecord& disk_info) = 0;
};

// A file system attached to a source stream (not owned).
class TXFileSystem : public TXManagedObject, public virtual IXFileSystem {
  PLAT_CLASS(TXFileSystem, TXManagedObject)

 public:
  plat::TStream* Stream = nullptr;
  TXDiskInfoRecord DiskInfo;
  TXFileSystemEntryList Entries;

  bool GetValid() const override { return Stream != nullptr; }
  void Attach(plat::TStream* stream, const TXDiskInfoRecord& disk_info) override {
    Stream = stream;
    DiskInfo = disk_info;
  }
};

class TXUnknownFileSystem : public TXFileSystem {
  PLAT_CLASS(TXUnknownFileSystem, TXFileSystem)
};

// A FAT16 or FAT32 volume: its boot sector and its first allocation table.
class TXFAT : public TXFileSystem {
  PLAT_CLASS(TXFAT, TXFileSystem)

 public:
  uint8_t Kind = 0;  // 3 FAT16, 4 FAT32, 0 not yet read
  TXBootSector Boot{};
  TXClusterArray Clusters;

  void Clear();
  // Attaches and reads the first table into `Clusters`, with `Boot` already
  // filled. Raises when the boot sector is not FAT16 or FAT32 or the table
  // cannot be read.
  void Open(plat::TStream* stream, const TXDiskInfoRecord& disk_info);

  // Geometry of `Boot`; kept from Open on, since chains ask for it at every
  // cluster.
  uint32_t ClusterSize() const {
    return Kind ? cluster_size_ : XDR::Work::F::FAT::ClusterSize(Boot);
  }
  int64_t ClusterOffset(uint32_t n) const {
    if (!Kind) return XDR::Work::F::FAT::ClusterOffset(Boot, n);
    return data_offset_ + (static_cast<int64_t>(n) - 2) * cluster_size_;
  }
  // A data cluster the table describes (2 up to the last record).
  bool IsDataCluster(uint32_t n) const { return n >= 2 && Clusters.Contains(n); }

 private:
  int64_t data_offset_ = 0;
  uint32_t cluster_size_ = 0;
};
