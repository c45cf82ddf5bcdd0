// Test devices: a device layer whose sources live in memory (or pass through
// to real files) and fail, slow down or vanish on demand, and FAT volume
// images made by mkfs.fat, so tests of reading, scanning and imaging run
// without real hardware or root.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/volumes.h"

namespace plat::test {

// One read as the device saw it.
struct TDeviceRead {
  int64_t Offset;
  int64_t Count;
  friend bool operator==(const TDeviceRead&, const TDeviceRead&) = default;
};

class TFakeDeviceLayer : public TDeviceLayer {
 public:
  // A device with these bytes.
  void AddDevice(const std::string& path, std::vector<uint8_t> bytes, uint32_t sector_size = 512);
  // A device that reads the real file `file` (an image made by mkfs.fat).
  void AddFileDevice(const std::string& path, const std::string& file, uint32_t sector_size = 512);
  // Opening `path` fails with `err` (ENOENT, EACCES, ...).
  void FailOpen(const std::string& path, int err);
  // Every read that touches [offset, offset + length) fails with `err`.
  void FailReads(const std::string& path, int64_t offset, int64_t length, int err = 5 /*EIO*/);
  // Seeking to a position in [offset, offset + length) fails with `err`.
  void FailSeeks(const std::string& path, int64_t offset, int64_t length, int err = 22);
  // From now on the device is unplugged: reads and seeks fail with ENODEV
  // and Gone() answers true.
  void Vanish(const std::string& path);
  // Forgets the faults of `path`.
  void Heal(const std::string& path);

  // Every open asked of this layer so far, successful or not, of any path.
  int Opens() const;
  // Every read made on `path` so far, in order.
  std::vector<TDeviceRead> Reads(const std::string& path) const;
  void ClearReads(const std::string& path);
  // Called before each read of any device (a test advances its clock here,
  // or vanishes a device after so many reads).
  std::function<void(const std::string& path, int64_t offset, int64_t count)> BeforeRead;

  std::unique_ptr<TDeviceFile> Open(const std::string& path, int& err) override;

  struct Device;

 private:
  Device* Find(const std::string& path) const;
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<Device>> devices_;
  std::map<std::string, int> open_faults_;
  int opens_ = 0;
};

// Path of mkfs.fat (it lives in /usr/sbin, which a user's PATH may lack);
// empty when it is not installed.
std::string MkfsFatPath();

struct TFatImageOptions {
  int FatBits = 16;  // 12, 16 or 32
  int64_t SizeKiB = 20480;
  std::string Label;  // empty: none
  uint32_t Serial = 0x12345678;
  int SectorsPerCluster = 0;  // 0: mkfs.fat's choice
};

// Makes a FAT image file at `path` (replacing it); false with mkfs.fat's
// output in `message` when that fails.
bool MakeFatImage(const std::string& path, const TFatImageOptions& options,
                  std::string* message = nullptr);

// A folder under the temporary folder, removed with its contents at the end.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes `bytes` to `path`, replacing it.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFileText(const std::string& path, const std::string& text);

}  // namespace plat::test
