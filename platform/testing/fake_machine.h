// A machine's kernel tables made in a temporary folder: sysfs block devices,
// the mount table and udev's records, as the volume list and the same-drive
// check read them. Tests build the devices they need, or take the sample
// machine every drive-list test shares.
#pragma once

#include <string>

#include "platform/testing/fake_devices.h"
#include "platform/volumes.h"

namespace plat::test {

class TFakeMachine {
 public:
  // `dev_root` names the device folder the entries' paths start with; empty:
  // one inside the fake tree (the same-drive check resolves nodes there).
  explicit TFakeMachine(const std::string& dev_root = {});
  TFakeMachine(const TFakeMachine&) = delete;
  TFakeMachine& operator=(const TFakeMachine&) = delete;

  const TVolumeRoots& Roots() const { return roots_; }
  // A path inside the fake tree.
  std::string File(const std::string& name) const { return dir_.File(name); }

  // A whole disk at sys/devices/`where` (its name is the last part), with
  // its number ("8:16"), size in sectors as sysfs writes it, the removable
  // flag and, for an mmc card, the card's type ("SD", "MMC").
  void Disk(const std::string& where, const std::string& number,
            const std::string& sectors = "1000", bool removable = false,
            const std::string& mmc_type = "");
  // A partition `name` of the disk at `disk_where`.
  void Partition(const std::string& disk_where, const std::string& name, const std::string& number,
                 const std::string& sectors);
  // `upper` is stacked on `lower` (sysfs holders and slaves), both by name.
  void Holds(const std::string& lower, const std::string& upper);
  // Adds a line to the mount table.
  void Mount(const std::string& number, const std::string& mount_point, const std::string& fs_type,
             const std::string& source);
  // udev's record of the device numbered `number`.
  void Udev(const std::string& number, const std::string& record);
  // Forgets every device and mount.
  void Clear();

  // A system disk of two partitions (the second mounted at "/"), a USB stick
  // named "TESTCARD" (8 GB), an SD card, an eMMC with its boot areas and
  // RPMB, a CD drive, an empty loop device, a RAM disk, a network block
  // device, a stick named "LOCKED" (for a test to refuse), and two disks
  // whose sizes sysfs writes oddly.
  void AddSampleMachine();

 private:
  std::string SysDevice(const std::string& where) const;
  TTempDir dir_;
  TVolumeRoots roots_;
};

}  // namespace plat::test
