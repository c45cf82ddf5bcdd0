/*
 * Imitates the kernel's device tables with plain files, folders and symlinks under one temporary
 * folder. Disk and Partition make a device's folder and link it by name into one flat class
 * folder; Holds finds its devices through those links, so it has to come after them. Mount and
 * Udev name a device by its number alone and do not check that it was made. AddSampleMachine goes
 * through these same calls, so a test can add to the sample afterwards.
 */
#include "platform/testing/fake_machine.h"

#include <filesystem>
#include <fstream>

namespace plat::test {

namespace fs = std::filesystem;

TFakeMachine::TFakeMachine(const std::string& dev_root) {
  roots_.SysBlock = dir_.File("sys/class/block");
  roots_.MountInfo = dir_.File("mountinfo");
  roots_.Dev = dev_root.empty() ? dir_.File("dev") : dev_root;
  roots_.UdevData = dir_.File("udev");
  // The roots must be set by now, as Clear makes the folders and the empty mount table at these
  // paths.
  Clear();
}

std::string TFakeMachine::SysDevice(const std::string& where) const {
  return dir_.File("sys/devices/" + where);
}

void TFakeMachine::Clear() {
  // The links go together with the device folders: create_symlink throws when the name is taken,
  // so a link left behind would stop the next Disk of that name.
  fs::remove_all(dir_.File("sys"));
  fs::remove_all(roots_.UdevData);
  fs::create_directories(roots_.SysBlock);
  fs::create_directories(roots_.UdevData);
  // A prefix test: a device folder inside the temporary tree is emptied, but one given from
  // outside, such as "/dev", must not be deleted.
  if (roots_.Dev.rfind(dir_.Path(), 0) == 0) {
    fs::remove_all(roots_.Dev);
    fs::create_directories(roots_.Dev);
  }
  WriteFileText(roots_.MountInfo, "");
}

void TFakeMachine::Disk(const std::string& where, const std::string& number,
                        const std::string& sectors, bool removable, const std::string& mmc_type) {
  const std::string d = SysDevice(where);
  fs::create_directories(d + "/holders");
  WriteFileText(d + "/dev", number + "\n");
  WriteFileText(d + "/size", sectors + "\n");
  WriteFileText(d + "/removable", removable ? "1\n" : "0\n");
  if (!mmc_type.empty()) {
    fs::create_directories(d + "/device");
    WriteFileText(d + "/device/type", mmc_type + "\n");
  }
  // The link is named by the last part: "pci/ata1/block/sda" gives "sda". Without a slash, npos +
  // 1 wraps to 0 and the whole text is the name.
  fs::create_symlink(d, roots_.SysBlock + "/" + where.substr(where.rfind('/') + 1));
}

void TFakeMachine::Partition(const std::string& disk_where, const std::string& name,
                             const std::string& number, const std::string& sectors) {
  // The partition's folder lies inside its disk's, so the parent folder leads from sda1 back to
  // sda.
  const std::string d = SysDevice(disk_where + "/" + name);
  fs::create_directories(d + "/holders");
  WriteFileText(d + "/dev", number + "\n");
  WriteFileText(d + "/size", sectors + "\n");
  WriteFileText(d + "/partition", "1\n");
  fs::create_symlink(d, roots_.SysBlock + "/" + name);
}

void TFakeMachine::Holds(const std::string& lower, const std::string& upper) {
  // canonical follows the class link to the folder under sys/devices and throws when the device
  // was not made.
  const std::string target = fs::canonical(roots_.SysBlock + "/" + upper).string();
  fs::create_directories(roots_.SysBlock + "/" + lower + "/holders");
  fs::create_symlink(target, roots_.SysBlock + "/" + lower + "/holders/" + upper);
  fs::create_directories(roots_.SysBlock + "/" + upper + "/slaves");
  fs::create_symlink(fs::canonical(roots_.SysBlock + "/" + lower),
                     roots_.SysBlock + "/" + upper + "/slaves/" + lower);
}

void TFakeMachine::Mount(const std::string& number, const std::string& mount_point,
                         const std::string& fs_type, const std::string& source) {
  // mountinfo writes a blank as \040.
  std::string escaped;
  // "/mnt/my disk" becomes "/mnt/my\040disk", which keeps the blank-separated fields of the line
  // in their places.
  for (char c : mount_point) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
  // The stream is a temporary, closed at the end of the statement, so the line is in the file when
  // Mount returns.
  std::ofstream(roots_.MountInfo, std::ios::app)
      << "36 1 " << number << " / " << escaped << " rw - " << fs_type << " " << source << " rw\n";
}

void TFakeMachine::Udev(const std::string& number, const std::string& record) {
  WriteFileText(roots_.UdevData + "/b" + number, record);
}

void TFakeMachine::AddSampleMachine() {
  Disk("pci/ata1/block/sda", "8:0", "2000000");
  Partition("pci/ata1/block/sda", "sda1", "8:1", "1000000");
  Partition("pci/ata1/block/sda", "sda2", "8:2", "999000");
  // At 512 bytes a sector, 15625000 sectors are 8,000,000,000 bytes.
  Disk("pci/usb1/1-1/block/sdb", "8:16", "15625000", true);
  Partition("pci/usb1/1-1/block/sdb", "sdb1", "8:17", "15518720");
  Disk("mmc1/mmc1:aaaa/block/mmcblk1", "179:32", "15523840", false, "SD");
  Partition("mmc1/mmc1:aaaa/block/mmcblk1", "mmcblk1p1", "179:33", "15515648");
  Disk("mmc0/mmc0:0001/block/mmcblk0", "179:0", "30535680", false, "MMC");
  Partition("mmc0/mmc0:0001/block/mmcblk0", "mmcblk0p1", "179:1", "30000000");
  for (const char* area : {"mmcblk0boot0", "mmcblk0boot1", "mmcblk0rpmb"})
    Disk(std::string("mmc0/mmc0:0001/block/mmcblk0/") + area, "179:8", "8192");
  Disk("ata2/block/sr0", "11:0", "1000", true);
  Disk("virtual/block/loop0", "7:0", "0");
  Disk("virtual/block/zram0", "252:0", "8192");
  Disk("virtual/block/nbd0", "43:0", "4096");
  Disk("pci/usb2/2-1/block/sdc", "8:32", "4096", true);
  Disk("pci/ata3/block/sdd", "8:48", "abc");
  // Twenty nines are more than 64 bits hold (at most 18446744073709551615), while the size before
  // it is no number at all.
  Disk("pci/ata4/block/sde", "8:64", "99999999999999999999");
  Mount("8:2", "/", "ext4", "/dev/sda2");
  Mount("8:1", "/mnt/my disk", "ext4", "/dev/sda1");
  Mount("8:1", "/other", "ext4", "/dev/sda1");
  Mount("179:33", "/media/card", "vfat", "/dev/mmcblk1p1");
  Udev("8:17",
       "E:ID_FS_LABEL=TESTCARD\nE:ID_FS_LABEL_ENC=TESTCARD\nE:ID_FS_TYPE=vfat\n"
       "E:ID_FS_VERSION=FAT32\n");
  Udev("179:33", "E:ID_FS_LABEL=MY_CARD\nE:ID_FS_LABEL_ENC=MY\\x20CARD\nE:ID_FS_TYPE=exfat\n");
  Udev("8:1", "E:ID_FS_TYPE=ext4\n");
  Udev("8:32", "E:ID_FS_LABEL=LOCKED\nE:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT16\n");
}

}  // namespace plat::test
