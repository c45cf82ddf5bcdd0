/*
 * Thin wrappers over POSIX calls that report failure through the return value (false, -1 or an
 * empty string), next to path helpers that work on the text alone and never touch the disk. Checks
 * made with stat judge what a link points to, those made with lstat the link itself. Nothing is
 * kept between calls, so an answer holds only for the moment it was taken.
 */
#include "platform/file_utils.h"

#include "platform/volume_identity.h"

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
  // A folder gives -1 as well, so 0 always means an empty file.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

bool CreateDir(const std::string& path) {
  return !path.empty() && ::mkdir(ExcludeTrailingPathDelimiter(path).c_str(), 0777) == 0;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  // With the end slash gone, the last slash left marks the parent: "/a/b/" becomes "/a/b", whose
  // parent is "/a".
  std::string dir = ExcludeTrailingPathDelimiter(path);
  if (DirectoryExists(dir)) return true;
  // The recursion ends at "/a" (slash at 0) or a bare "a" (no slash), whose parent is the root or
  // the current folder.
  size_t slash = dir.rfind('/');
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(dir.substr(0, slash)))
    return false;
  if (::mkdir(dir.c_str(), 0777) == 0) return true;
  // Another process may have made the folder since the check above, which counts as success; a
  // file of that name does not. errno is read first because the stat in DirectoryExists may change
  // it.
  return errno == EEXIST && DirectoryExists(dir);
}

bool RemoveDir(const std::string& path) {
  return !path.empty() && ::rmdir(ExcludeTrailingPathDelimiter(path).c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
  struct stat st;
  // A link to a folder is seen as a link here, so the link goes and the folder stays.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    // No system call has failed at this point, so errno is set by hand to give callers the reason.
    errno = EISDIR;
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

bool IsOnSourceDrive(const std::string& target, const std::string& source) {
  return IsOnSourceDrive(target, source, TVolumeRoots{});
}

bool CreateNewFile(const std::string& path) {
  if (path.empty()) return false;
  // O_EXCL makes the test and the creation one step, and refuses a link of that name even if it
  // dangles.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool ClearFileAttributes(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  // chmod would follow a link and change its target, so links are left alone and reported as done.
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
  // A dot before the last slash belongs to a folder: in "/a.b/c" the dot is at 2 and the slash at
  // 4, so there is no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::string old = ExtractFileExt(path);
  return path.substr(0, path.size() - old.size()) + ext;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  // write may take fewer bytes than offered: if 60 of 100 go out, the next round starts at offset
  // 60 with 40 left.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
  // This has to be asked before open, which creates the file and so hides whether it was there.
  const bool existed = FileOrDirectoryExists(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text);
  // Some write errors surface only when the file is closed.
  if (::close(fd) != 0) ok = false;
  if (!ok && !existed) ::unlink(path.c_str());
  return ok;
}

std::string CreateUniqueFolder(const std::string& prefix) {
  std::string pattern = prefix + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

int FilePermissions(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 0777);
}

bool SetFilePermissions(const std::string& path, int mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

}  // namespace plat
