// The source of every scan, restore and image copy: a volume of the computer
// or a disk-image file made earlier by the program, read through a buffered
// stream, with a description of the volume and the kind of its file system
// (which decides whether the FAT pass runs).
//
// A disk-image file is the volume's raw bytes followed directly by the
// volume's description as UTF-8 tagged text ("<xml>" ... "</xml>"); a reader
// finds it as the first "<xml>" within the file's last 32 KiB. A file
// without one is still a source: only its size is known then.
#pragma once

#include <cstdint>
#include <string>

#include "core/disk_info.h"
#include "core/notifications.h"
#include "core/object_model.h"
#include "core/streams.h"
#include "platform/component.h"
#include "platform/interfaces.h"

// The drive chosen on the disk page.
class TXDiskAspect : public TXCustomAspect {
  PLAT_CLASS(TXDiskAspect, TXCustomAspect)

 public:
  TXDiskAspect() = default;
  TXDiskAspect(std::string path, int64_t size, uint8_t open_failed)
      : Path(std::move(path)), Size(size), OpenFailed(open_failed) {}
  // Copies the three fields from another disk aspect; true for any source.
  bool AssignFrom(TXObject* source) override;

  std::string Path;
  int64_t Size = 0;        // bytes; 0 when unknown
  uint8_t OpenFailed = 0;  // 1 when the drive could not be opened
};

class IXStreamIO : public virtual plat::IInterface {
  PLAT_INTERFACE(IXStreamIO, "{D8CF6B0E-EEE3-4C50-AAFD-94F09AF25198}")

 public:
  virtual plat::TStream* GetStream() = 0;
  virtual bool Open(const std::string& path, uint8_t flags) = 0;
  virtual bool Reopen() = 0;
  virtual void Close() = 0;
  virtual bool SaveToStream(plat::TStream& dest) = 0;
  virtual bool SaveToFile(const std::string& file_name) = 0;
};

// Open flags: the recovery engine always reads.
enum : uint8_t { xioRead = 4, xioWrite = 8 };

// The size of the source's buffers.
inline constexpr int32_t kSourceBufferSize = 262144;

class TXStreamIO : public plat::TComponent, public virtual IXStreamIO {
  PLAT_CLASS(TXStreamIO, plat::TComponent)

 public:
  // Not counted: the component's owner frees it.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  plat::TStream* GetStream() override { return stream_.get(); }
  TXCustomBufStream* Stream() const { return stream_.get(); }
  const std::string& Path() const { return path_; }
  uint8_t OpenFlags() const { return open_flags_; }

  // Never raises: false with the reason in the thread's error entry (4, 10,
  // 11, 31, 33).
  bool Open(const std::string& path, uint8_t flags) override;
  bool Reopen() override;
  // Every failure swallowed.
  void Close() override;
  // Copies the whole source to Dest at Dest's position; false on any failure.
  bool SaveToStream(plat::TStream& dest) override;
  // Creates (replaces) the file and saves into it.
  bool SaveToFile(const std::string& file_name) override;

  void BeforeDestruction() override;

 protected:
  virtual void DoOpen() {}
  virtual bool DoReopen() { return true; }
  virtual void DoClose();

  plat::Owned<TXCustomBufStream> stream_;

 private:
  std::string path_;
  uint8_t open_flags_ = xioRead;
};

// File-system kinds.
enum : uint8_t {
  fskUnknown = 0,
  fskFAT = 1,  // FAT of unknown width
  fskFAT12 = 2,
  fskFAT16 = 3,
  fskFAT32 = 4,
  fskExFAT = 5,
  fskNTFS = 6,
  fskCDFS = 7,
  fskHFS = 9,
};

class TXCustomDiskIO : public TXStreamIO {
  PLAT_CLASS(TXCustomDiskIO, TXStreamIO)

 public:
  TXDiskInfoRecord DiskInfo;
  uint8_t FileSystemKind = fskUnknown;

  // Sets FileSystemKind from the description's file-system name, then from
  // the boot sector's texts; leaves no error behind that was not there.
  void DetectFileSystem();
  // Adds to DiskInfo of an open volume what opening leaves out (the label of
  // its root directory, the free clusters its FAT counts), for a trailer.
  void ReadVolumeDetails();
};

// A disk-image file.
class TXFileDiskIO : public TXCustomDiskIO {
  PLAT_CLASS(TXFileDiskIO, TXCustomDiskIO)

 protected:
  void DoOpen() override;
};

// A volume of the computer.
class TXDiskIO : public TXCustomDiskIO {
  PLAT_CLASS(TXDiskIO, TXCustomDiskIO)

 public:
  // The whole volume, then the trailer that describes it.
  bool SaveToStream(plat::TStream& dest) override;
  void WriteTrailer(plat::TStream& dest);

 protected:
  void DoOpen() override;
  bool DoReopen() override;
};

namespace recovery {

// How far from a disk image's end its trailer may start.
inline constexpr int64_t kTrailerWindow = 32768;

// Reads the trailer of the image in `image` into `info` (the sizes are set
// from the stream whatever it holds). False when there is none or it cannot
// be read; `info` then holds only the sizes.
bool read_image_trailer(plat::TStream& image, TXDiskInfoRecord& info);

}  // namespace recovery
