// What the system knows about a volume, in one record: filled from the volume
// itself (its boot sector, its mount) or from the drive's geometry, written as
// the tagged trailer that ends every disk-image file and read back from it,
// and listed as readable lines for the diagnostic trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/volumes.h"

// Bits of the file-system flag set, in the order Describe names them.
enum TXFileSystemFlag : uint8_t {
  fsIsReadOnly,
  fsIsCompressed,
  fsPreserveACLS,
  fsFilePreserveCase,
  fsSupportsCaseSensitive,
  fsSupportsFileCompression,
  fsSupportsNamedStreams,
  fsSupportsSequentialWriteOnce,
  fsSupportsEFS,
  fsSupportsObjectIDs,
  fsSupportsReParsePoints,
  fsSupportsSparseFiles,
  fsSupportsTransactions,
  fsSupportsUnicode,
  fsSupportsQuotas,
};
using TXFileSystemFlags = uint16_t;  // bit n = TXFileSystemFlag n

struct TXDiskInfoRecord {
  std::string RootPath;  // the volume path, with a trailing delimiter
  uint32_t VolumeSerial = 0;
  uint32_t FileSystemFlags = 0;
  uint32_t MaxComponentLength = 0;
  std::string VolumeName;
  std::string FileSystemName;  // "NTFS", "FAT32", "FAT", "exFAT", ...
  uint32_t BytesPerSector = 0;
  uint32_t SectorsPerCluster = 0;
  uint32_t ClusterSize = 0;
  int64_t TotalClusters = 0;
  int64_t TotalSize = 0;  // the file system's clusters, in bytes
  int64_t FreeClusters = 0;
  int64_t FreeSize = 0;
  int64_t DiskSize = 0;  // the length of the source

  void Clear() { *this = TXDiskInfoRecord(); }

  // Reads the volume at `path` (a device or an image file): the file system
  // from its boot sector, free space from its mount when mounted. False when
  // it cannot be opened or no file system is recognised (TotalSize stays 0).
  // DiskSize is the whole source, which is larger than the file system's
  // clusters by its reserved areas.
  bool ReadVolume(const std::string& path);
  // The same for the source `path` already open as `file`, opening nothing:
  // only its first sector, unless `details` asks for the label of its root
  // directory and the free clusters its FAT counts.
  bool ReadOpenVolume(const std::string& path, plat::TDeviceFile& file, bool details);
  // Fills the sizes from the drive's geometry; false (the record unchanged)
  // when the device cannot be asked.
  bool ReadGeometry(const std::string& device_path);
  bool ReadGeometry(plat::TDeviceFile& file);

  // ClusterSize, or 1024 when it is unknown.
  uint32_t GetClusterSize() const { return ClusterSize ? ClusterSize : 1024; }

  // The disk-image trailer: "<xml>", CR LF, eight elements, CR LF, "</xml>",
  // as UTF-8 bytes.
  std::string SaveToXML() const;
  // Fills the record from such a trailer (RootPath stays empty).
  void LoadFromXML(const std::string& bytes);

  // Appends readable lines for the diagnostic trace.
  void Describe(std::vector<std::string>& lines) const;
  TXFileSystemFlags FileSystemFlagSet() const;

  friend bool operator==(const TXDiskInfoRecord&, const TXDiskInfoRecord&) = default;

 private:
  bool Fill(const plat::TVolumeInfo& info);
  void FillGeometry(const plat::TDiskGeometry& geometry);
};

namespace XCore::IO::Disk {

// The geometry of the device or image at `device_path`; false when it cannot
// be opened or asked.
bool GetDriveGeometry(plat::TDiskGeometry& geometry, const std::string& device_path);

}  // namespace XCore::IO::Disk
