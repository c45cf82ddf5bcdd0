#include "platform/file_utils.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace plat {

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileOrDirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

bool CreateDir(const std::string& path) {
  return !path.empty() && ::mkdir(ExcludeTrailingPathDelimiter(path).c_str(), 0777) == 0;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string dir = ExcludeTrailingPathDelimiter(path);
  if (DirectoryExists(dir)) return true;
  size_t slash = dir.rfind('/');
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(dir.substr(0, slash)))
    return false;
  if (::mkdir(dir.c_str(), 0777) == 0) return true;
  return errno == EEXIST && DirectoryExists(dir);
}

bool RemoveDir(const std::string& path) {
  return !path.empty() && ::rmdir(ExcludeTrailingPathDelimiter(path).c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

std::string SysBlock(dev_t dev) {
  return "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
}

std::string FirstLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The whole disk that holds a partition; the device itself otherwise.
dev_t WholeDisk(dev_t dev) {
  const std::string node = RealPath(SysBlock(dev));
  if (node.empty() || ::access((node + "/partition").c_str(), F_OK) != 0) return dev;
  const std::string parent = FirstLine(node.substr(0, node.rfind('/')) + "/dev");
  unsigned maj = 0, min = 0;
  if (std::sscanf(parent.c_str(), "%u:%u", &maj, &min) != 2) return dev;
  return makedev(maj, min);
}

// Whether a block device (a file system's st_dev, or a device node's
// st_rdev) lies on the drive `src` stands for.
bool DeviceOnDrive(dev_t dev, const struct stat& src, const std::string& source) {
  if (S_ISBLK(src.st_mode)) {
    const dev_t drive = src.st_rdev;
    return dev == drive || WholeDisk(dev) == drive || WholeDisk(drive) == dev;
  }
  // A source file attached as a loop device is changed through that device.
  const std::string backing = FirstLine(SysBlock(WholeDisk(dev)) + "/loop/backing_file");
  return !backing.empty() && RealPath(backing) == RealPath(source);
}

}  // namespace

bool IsOnSourceDrive(const std::string& target, const std::string& source) {
  struct stat src {};
  if (target.empty() || source.empty() || ::stat(source.c_str(), &src) != 0) return false;
  struct stat t {};
  if (::stat(target.c_str(), &t) == 0) {
    if (t.st_dev == src.st_dev && t.st_ino == src.st_ino) return true;
    if (S_ISBLK(t.st_mode) && DeviceOnDrive(t.st_rdev, src, source)) return true;
    return DeviceOnDrive(t.st_dev, src, source);
  }
  // Not there yet: its folder's file system decides.
  std::string folder = ExtractFilePath(target);
  if (folder.empty()) folder = ".";
  return ::stat(folder.c_str(), &t) == 0 && DeviceOnDrive(t.st_dev, src, source);
}

bool CreateNewFile(const std::string& path) {
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool ClearFileAttributes(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return true;
  return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool SameFileName(const std::string& a, const std::string& b) { return a == b; }

std::string ShortPathName(const std::string& path) { return path; }

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == PathDelim) p.pop_back();
  return p;
}

std::string ExtractFilePath(const std::string& path) {
  size_t slash = path.rfind(PathDelim);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t slash = path.rfind(PathDelim);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
  size_t slash = path.rfind(PathDelim);
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::string old = ExtractFileExt(path);
  return path.substr(0, path.size() - old.size()) + ext;
}

}  // namespace plat
