// Devices and volumes: the recovery source opened read-only (a block device or
// a disk-image file), its size, sector size and geometry, what its boot
// sector says about the file system, and the volumes of the machine as the
// kernel lists them. Every device access goes through one replaceable layer,
// so tests can make reads fail, slow down or lose the device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace plat {

// The framework's failure codes that device access produces (the same numbers
// as the error registry's).
enum : int32_t {
  kDeviceOpenFailed = 4,
  kDeviceAccessDenied = 10,
  kDeviceNotReady = 11,
  kDeviceSeekFailed = 13,
  kFileNotFound = 31,
  kFileAccessDenied = 33,
  kDeviceReadFailed = 44,
};

enum class TDeviceOp { Open, Seek, Read };

// The one place where errno becomes a framework code: a missing or vanished
// device is 11 whatever the operation; a denied open 10, any other open 4; a
// failed seek 13; a failed read 44. `gone` says the device has disappeared
// since it was opened (a read error then is 11).
int32_t DeviceErrorCode(int err, TDeviceOp op, bool gone = false);
// errno values that mean the device is missing or not ready.
bool IsDeviceGoneErrno(int err);
// A file that could not be opened: 31 when it or its folder is missing, 33
// when denied, 4 for anything else.
int32_t FileOpenErrorCode(int err);
// The system's own words for an errno.
std::string SystemErrorText(int err);

// Drive geometry in the form the framework's disk queries expect. Linux has no
// real geometry, so one is chosen whose product is the exact size.
struct TDiskGeometry {
  int64_t Cylinders = 0;
  uint32_t MediaType = 12;  // fixed media
  uint32_t TracksPerCylinder = 0;
  uint32_t SectorsPerTrack = 0;
  uint32_t BytesPerSector = 0;
};

// Geometry for `size` bytes of `sector_size`-byte sectors: the usual 255 x 63
// translation when it divides the size, else one track per cylinder with the
// largest power-of-two track (up to 64 sectors) that divides it.
TDiskGeometry GeometryForSize(int64_t size, uint32_t sector_size);

// An open source, read-only. Failing calls answer -1 and leave errno in `err`.
class TDeviceFile {
 public:
  virtual ~TDeviceFile() = default;
  // Positions the next read at `offset` from the beginning.
  virtual int64_t Seek(int64_t offset, int& err) = 0;
  // Reads up to `count` bytes; fewer only at the end of the source.
  virtual int64_t Read(void* buffer, int64_t count, int& err) = 0;
  // Bytes (BLKGETSIZE64 for a device, the length of a file); -1 unknown.
  virtual int64_t Size() = 0;
  // BLKSSZGET for a device, 512 for a file.
  virtual uint32_t SectorSize() = 0;
  // True once the device node has disappeared (unplugged card).
  virtual bool Gone() { return false; }
  // Whether ReadAt may run on several threads at once, beside each other
  // and beside Seek and Read.
  virtual bool PositionalReads() const { return false; }
  // Reads up to `count` bytes at `offset` without moving the position of
  // Seek and Read; -1 with ENOTSUP in `err` where PositionalReads is false.
  virtual int64_t ReadAt(int64_t offset, void* buffer, int64_t count, int& err);
  // The descriptor, for diagnostics; -1 for simulated devices.
  virtual int Handle() const { return -1; }
};

// Opens sources. The process has one current layer; tests install their own.
class TDeviceLayer {
 public:
  virtual ~TDeviceLayer() = default;
  // Opens `path` read-only (never anything else); nullptr with errno in `err`.
  virtual std::unique_ptr<TDeviceFile> Open(const std::string& path, int& err) = 0;
};

// The layer that opens real files and devices. A block device the user may
// not open is asked of udisks2 (see udisks_access.h): a probe finds it
// openable when the desktop could authorise it, a read waits for the desktop
// to ask; refused, it fails with EACCES.
TDeviceLayer& SystemDeviceLayer();
// The source open as the read-only descriptor `fd` (taken over); nullptr when
// `fd` is not one.
std::unique_ptr<TDeviceFile> DeviceFileForDescriptor(int fd, const std::string& path);
// Tests run as root, whom the kernel never refuses. While set, a direct open
// of a path this answers an errno for (0: not refused) fails with it, and the
// path counts as a block device, so the system layer goes the way it goes
// for a desktop user. nullptr: the kernel decides.
using TDirectOpenRefusal = int (*)(const std::string& path);
TDirectOpenRefusal SetDirectOpenRefusal(TDirectOpenRefusal refusal);
// The current layer.
TDeviceLayer& DeviceLayer();
// Installs `layer` (nullptr: the system's) and answers the one it replaced.
TDeviceLayer* SetDeviceLayer(TDeviceLayer* layer);

// Installs a layer for as long as it lives.
class TScopedDeviceLayer {
 public:
  explicit TScopedDeviceLayer(TDeviceLayer& layer) : previous_(SetDeviceLayer(&layer)) {}
  ~TScopedDeviceLayer() { SetDeviceLayer(previous_); }
  TScopedDeviceLayer(const TScopedDeviceLayer&) = delete;
  TScopedDeviceLayer& operator=(const TScopedDeviceLayer&) = delete;

 private:
  TDeviceLayer* previous_;
};

// Reads exactly `count` bytes at `offset` through the current layer's file;
// false with errno in `err` (0 for a short read).
bool ReadExactAt(TDeviceFile& file, int64_t offset, void* buffer, int64_t count, int& err);

// What a boot sector (and, for the label, the root directory) tells about a
// volume. File-system names are the Windows ones: "FAT", "FAT32", "exFAT",
// "NTFS"; empty when none is recognised.
struct TVolumeFileSystem {
  std::string FileSystemName;
  int FatBits = 0;  // 12, 16 or 32 for FAT volumes
  std::string Label;
  uint32_t Serial = 0;
  uint32_t MaxComponentLength = 0;
  uint32_t FileSystemFlags = 0;  // the Windows FILE_* flags of that file system
  uint32_t BytesPerSector = 0;
  uint32_t SectorsPerCluster = 0;
  int64_t TotalClusters = 0;
  int64_t FreeClusters = -1;  // -1 when the volume does not say
};

// Recognises the file system of the first sectors of a volume; false when
// none is. Reads the root directory through `file` for the label (and the FAT
// for FAT12/16 free space) when it is given.
bool ParseBootSector(const uint8_t* sector, size_t size, TVolumeFileSystem& fs,
                     TDeviceFile* file = nullptr);

// Everything known about one source.
struct TVolumeInfo {
  int64_t Size = 0;
  uint32_t SectorSize = 0;
  TVolumeFileSystem FileSystem;
  bool Recognised = false;  // a file system was found in the boot sector
  std::string MountPoint;   // empty when not mounted
  int64_t FreeBytes = -1;   // free to the caller, from the mounted file system
};

// Where the kernel's tables are read; tests point these at a fake tree.
struct TVolumeRoots {
  std::string SysBlock = "/sys/class/block";
  std::string MountInfo = "/proc/self/mountinfo";
  std::string Dev = "/dev";
  std::string UdevData = "/run/udev/data";  // udev's record of each device, "b8:17"
};

// Opens `path` through the current layer and reads what it says about itself.
// False with the framework code in `code` (and errno in `err`) when it cannot
// be opened or read; an unrecognised file system is not a failure.
bool QueryVolume(const std::string& path, TVolumeInfo& info, int32_t& code, int& err,
                 const TVolumeRoots& roots = {});

// The same for a source already open as `file`: its size from the kernel and
// its first sector only, unless `details` asks for the label in the root
// directory and the free clusters the FAT counts (reads a dying card may take
// long over, so they wait until an image trailer needs them).
bool QueryOpenVolume(TDeviceFile& file, const std::string& path, bool details, TVolumeInfo& info,
                     int32_t& code, int& err, const TVolumeRoots& roots = {});

// Free and total bytes of the file system mounted at `mount_point` (statvfs);
// false when it cannot be asked.
bool MountFreeSpace(const std::string& mount_point, int64_t& free_bytes, int64_t& total_bytes,
                    uint32_t& block_size);

// The kind of a volume, in the Windows drive-type sense, in the order the
// drive list shows them.
enum class TVolumeKind { Removable, Fixed, CDRom, RamDisk, Remote };

struct TVolumeEntry {
  std::string Name;  // "sdb1"
  std::string Path;  // "/dev/sdb1"
  TVolumeKind Kind = TVolumeKind::Fixed;
  int64_t Size = 0;            // bytes
  std::string Label;           // udev's record of the file system; empty when none
  std::string FileSystemName;  // "FAT32", "exFAT", "NTFS", ... or udev's own name
  std::string MountPoint;      // empty when not mounted
  std::string DevNumber;       // "8:17"
};

// The volumes of the machine: partitions, and whole disks without partitions;
// removable first, then fixed, optical, RAM and remote, each kind by name.
// Nothing is opened: the kernel's and udev's records describe each. Empty
// devices, eMMC boot areas and sizes that do not parse are left out.
std::vector<TVolumeEntry> ListVolumes(const TVolumeRoots& roots = {});

// The first mount point of the device numbered `dev_number` ("8:17") in a
// mountinfo table; empty when it is not mounted.
std::string FindMountPoint(const std::string& mountinfo_path, const std::string& dev_number);

}  // namespace plat

namespace plat {

// A read-only stream over an open source. Failures raise: EReadError and
// EStreamError carry the errno (ENODEV once the device has gone), writes
// raise EWriteError.
class TDeviceStream : public TStream {
  PLAT_CLASS(TDeviceStream, TStream)

 public:
  TDeviceStream() = default;
  explicit TDeviceStream(std::unique_ptr<TDeviceFile> file) : file_(std::move(file)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  TDeviceFile* File() const { return file_.get(); }

 private:
  std::unique_ptr<TDeviceFile> file_;
  int64_t position_ = 0;
  int64_t device_position_ = -1;  // where the next device read lands; -1 unknown
};

}  // namespace plat
