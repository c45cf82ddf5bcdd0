#include "platform/volume_identity.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "platform/kernel_tables.h"

namespace plat {

namespace {

std::string DevNumber(dev_t dev) {
  return std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The path itself when it exists, else its nearest existing ancestor; empty
// when not even the root can be asked.
std::string NearestExisting(const std::string& path, struct stat& st) {
  std::string p = path;
  while (!p.empty()) {
    if (::stat(p.c_str(), &st) == 0) return p;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
      p = p == "." ? "" : ".";
    else
      p = slash == 0 ? (p == "/" ? "" : "/") : p.substr(0, slash);
  }
  return {};
}

// The sysfs name of the device numbered `number`; empty when none has it.
std::string NameOfNumber(const std::string& number, const TVolumeRoots& roots) {
  for (const std::string& name : ListDir(roots.SysBlock))
    if (ReadSmallFile(roots.SysBlock + "/" + name + "/dev") == number) return name;
  return {};
}

// The sysfs name of the block device `path` names ("/dev/sdb1", a udev link
// to it, or a node of another name); empty when it names none.
std::string BlockDeviceName(const std::string& path, const TVolumeRoots& roots) {
  if (path.empty() || path[0] != '/') return {};  // "tmpfs", "overlay": no device
  std::string node = path;
  if (node.rfind("/dev/", 0) == 0 && roots.Dev != "/dev") node = roots.Dev + node.substr(4);
  const std::string real = RealPath(node);
  const std::string named = real.empty() ? node : real;
  // Only a node under the device folder is known by its name: an image file
  // called "sda" is not the disk.
  const std::string dev_root = RealPath(roots.Dev).empty() ? roots.Dev : RealPath(roots.Dev);
  const std::string name = BaseName(named);
  if (named.rfind(dev_root + "/", 0) == 0 && PathExists(roots.SysBlock + "/" + name + "/dev"))
    return name;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
    return NameOfNumber(DevNumber(st.st_rdev), roots);
  return {};
}

// A device and every device `next` leads to from it, however deep.
std::vector<std::string> Reach(
    const std::string& name,
    const std::function<std::vector<std::string>(const std::string&)>& next) {
  std::vector<std::string> names;
  std::deque<std::string> pending{name};
  while (!pending.empty()) {
    const std::string n = pending.front();
    pending.pop_front();
    if (n.empty() || std::find(names.begin(), names.end(), n) != names.end()) continue;
    names.push_back(n);
    for (const std::string& further : next(n)) pending.push_back(further);
  }
  return names;
}

// The names of a device's drive: itself, its partitions, what is stacked on them.
std::vector<std::string> DriveNames(const std::string& name, const TVolumeRoots& roots) {
  return Reach(name, [&](const std::string& n) {
    const std::string dir = roots.SysBlock + "/" + n;
    std::vector<std::string> further = ListDir(dir + "/holders");
    for (const std::string& sub : ListDir(dir))
      if (PathExists(dir + "/" + sub + "/partition")) further.push_back(sub);
    return further;
  });
}

TDeviceNumbers NumbersOf(const std::vector<std::string>& names, const TVolumeRoots& roots) {
  TDeviceNumbers out;
  for (const std::string& n : names) {
    const std::string number = ReadSmallFile(roots.SysBlock + "/" + n + "/dev");
    if (!number.empty()) out.insert(number);
  }
  return out;
}

// The file a loop device reads (for a partition of one, its disk's); empty
// for any other device.
std::string LoopBackingFile(const std::string& name, const TVolumeRoots& roots) {
  if (name.empty()) return {};
  std::string dir = RealPath(roots.SysBlock + "/" + name);
  if (dir.empty()) return {};
  if (PathExists(dir + "/partition")) dir = dir.substr(0, dir.rfind('/'));
  std::string backing = ReadSmallFile(dir + "/loop/backing_file");
  // A backing file removed since is still read through the loop; its folder
  // still tells the file system.
  const std::string deleted = " (deleted)";
  if (backing.size() > deleted.size() &&
      backing.compare(backing.size() - deleted.size(), deleted.size(), deleted) == 0)
    backing.resize(backing.size() - deleted.size());
  return backing;
}

// Whether a loop device among `devices` (or the disk of a partition of one)
// reads the file `source`.
bool LoopBackedBy(const TDeviceNumbers& devices, const std::string& source,
                  const TVolumeRoots& roots) {
  const std::string real_source = RealPath(source);
  for (const std::string& number : devices) {
    const std::string backing = LoopBackingFile(NameOfNumber(number, roots), roots);
    if (!backing.empty() && RealPath(backing) == real_source) return true;
  }
  return false;
}

// A device and the devices it is stacked on (sysfs slaves), however deep.
std::vector<std::string> LowerNames(const std::string& name, const TVolumeRoots& roots) {
  return Reach(name,
               [&](const std::string& n) { return ListDir(roots.SysBlock + "/" + n + "/slaves"); });
}

// Whether writing `target` writes a file that a loop device of the source's
// drive reads: the file itself, or anything on the file system that holds
// it (that file system is where the drive's bytes live).
bool OnLoopBackingFile(const std::string& target, const TDeviceNumbers& written,
                       const std::string& source_name, const TVolumeRoots& roots) {
  std::vector<std::string> names = DriveNames(source_name, roots);
  for (const std::string& lower : LowerNames(source_name, roots))
    if (std::find(names.begin(), names.end(), lower) == names.end()) names.push_back(lower);
  struct stat t {};
  const bool target_exists = ::stat(target.c_str(), &t) == 0;
  for (const std::string& name : names) {
    const std::string backing = LoopBackingFile(name, roots);
    if (backing.empty()) continue;
    struct stat b {};
    if (target_exists && ::stat(backing.c_str(), &b) == 0 && b.st_dev == t.st_dev &&
        b.st_ino == t.st_ino)
      return true;
    for (const std::string& number : PathDevices(backing, roots))
      if (written.count(number)) return true;
  }
  return false;
}

}  // namespace

std::string FileSystemDevice(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return DevNumber(st.st_dev);
}

TDeviceNumbers PathDevices(const std::string& path, const TVolumeRoots& roots) {
  TDeviceNumbers out;
  struct stat st {};
  if (path.empty() || NearestExisting(path, st).empty()) return out;
  const std::string fs = DevNumber(st.st_dev);
  out.insert(fs);
  if (S_ISBLK(st.st_mode)) {
    const TDeviceNumbers drive =
        NumbersOf(DriveNames(NameOfNumber(DevNumber(st.st_rdev), roots), roots), roots);
    out.insert(drive.begin(), drive.end());
    out.insert(DevNumber(st.st_rdev));
  }
  // FUSE and btrfs mounts have numbers of their own; their source names the device.
  for (const TMountEntry& m : ReadMountTable(roots.MountInfo)) {
    if (m.Dev != fs) continue;
    const std::string name = BlockDeviceName(m.Source, roots);
    if (!name.empty()) out.insert(ReadSmallFile(roots.SysBlock + "/" + name + "/dev"));
  }
  out.erase(std::string());
  return out;
}

TDeviceNumbers DriveDevices(const std::string& device_path, const TVolumeRoots& roots) {
  return NumbersOf(DriveNames(BlockDeviceName(device_path, roots), roots), roots);
}

bool IsOnSourceDrive(const std::string& target, const std::string& source,
                     const TVolumeRoots& roots) {
  if (target.empty() || source.empty()) return false;
  struct stat src {};
  struct stat t {};
  const bool source_exists = ::stat(source.c_str(), &src) == 0;
  if (source_exists && ::stat(target.c_str(), &t) == 0 && t.st_dev == src.st_dev &&
      t.st_ino == src.st_ino)
    return true;
  const TDeviceNumbers written = PathDevices(target, roots);
  const std::string source_name = BlockDeviceName(source, roots);
  const TDeviceNumbers drive = NumbersOf(DriveNames(source_name, roots), roots);
  for (const std::string& number : written)
    if (drive.count(number)) return true;
  if (OnLoopBackingFile(target, written, source_name, roots)) return true;
  // A disk-image file is changed through a loop device that reads it.
  return drive.empty() && source_exists && S_ISREG(src.st_mode) &&
         LoopBackedBy(written, source, roots);
}

std::string FolderMountPoint(const std::string& folder, const TVolumeRoots& roots) {
  struct stat st {};
  const std::string existing = NearestExisting(folder, st);
  if (existing.empty()) return {};
  const std::string real = RealPath(existing);
  const std::string fs = DevNumber(st.st_dev);
  auto within = [&](const std::string& mount) {
    return mount == "/" || real == mount || real.rfind(mount + "/", 0) == 0;
  };
  // The deepest mount of that file system over the folder; any mount over it
  // when the table names none of that number.
  std::string best, any;
  for (const TMountEntry& m : ReadMountTable(roots.MountInfo)) {
    if (!within(m.MountPoint)) continue;
    if (m.MountPoint.size() >= any.size()) any = m.MountPoint;
    if (m.Dev == fs && m.MountPoint.size() >= best.size()) best = m.MountPoint;
  }
  return best.empty() ? any : best;
}

bool FolderFreeSpace(const std::string& folder, int64_t& free_bytes) {
  struct stat st {};
  const std::string existing = NearestExisting(folder, st);
  struct statvfs sv {};
  if (existing.empty() || ::statvfs(existing.c_str(), &sv) != 0) return false;
  const uint64_t unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  free_bytes = static_cast<int64_t>(sv.f_bavail * unit);
  return true;
}

}  // namespace plat
