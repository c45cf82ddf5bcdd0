// The kernel's small text tables as the volume code reads them: sysfs
// attribute files, folder listings and the mount table. One reader, so the
// drive list and the same-drive check see the same machine.
#pragma once

#include <string>
#include <vector>

namespace plat {

// A sysfs attribute: the file's text without its trailing newline; empty
// when it cannot be read.
std::string ReadSmallFile(const std::string& path);
// The names in a folder, sorted; empty when it cannot be listed.
std::vector<std::string> ListDir(const std::string& path);
bool PathExists(const std::string& path);
// The path with every link resolved; empty when it does not exist.
std::string RealPath(const std::string& path);

// One line of /proc/self/mountinfo.
struct TMountEntry {
  std::string Dev;         // "8:17"; FUSE and btrfs mounts get anonymous "0:n"
  std::string MountPoint;  // unescaped
  std::string FileSystemType;
  std::string Source;  // "/dev/sdb1", or whatever the file system calls its source
};

// Every mount of the table at `path`; lines that do not parse are skipped.
std::vector<TMountEntry> ReadMountTable(const std::string& path);

}  // namespace plat
