/*
 * Wraps POSIX file calls for whole-file reads, atomic replacement, folder listing, deletion and
 * dates. Failure of a call comes back as false, 0 or an empty list. Functions that must see a link
 * itself use lstat, while those that read contents or dates follow it. DateTimes turns day counts
 * into timestamps for both the writer and SetFileModifiedDate, and FileModifiedDate goes the other
 * way.
 */
#include "platform/install_files.h"

#include "platform/clock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat {

namespace {

// Access and modification times both set to the day count.
void DateTimes(double date, timespec ts[2]) {
  // A date of kUnixEpochDays + 1.5 gives 129600 seconds. The floor matters before the epoch: -0.5
  // becomes -1, where a plain cast would give 0.
  const double secs = (date - kUnixEpochDays) * 86400.0;
  ts[0].tv_sec = ts[1].tv_sec = static_cast<time_t>(std::floor(secs));
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
}

unsigned ModeFor(const std::string& bytes) {
  // The literal is split because E is a hex digit and would otherwise join the \x7F escape.
  // Contents shorter than the prefix simply compare unequal.
  if (bytes.compare(0, 4,
                    "\x7F"
                    "ELF") == 0 ||
      bytes.compare(0, 2, "#!") == 0)
    return 0755;
  return 0644;
}
}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& bytes, double date,
                        unsigned force_mode) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // The temporary file must share the target's file system, or rename would fail. "a/b.txt" gives
  // "a/.cvsetup-XXXXXX", and a bare "b.txt" gives "./.cvsetup-XXXXXX".
  std::string tmp = (slash == std::string::npos ? std::string("./") : folder) + ".cvsetup-XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner only, and fchmod ignores the umask, so the mode comes
  // out exactly as chosen.
  bool ok = fchmod(fd, force_mode ? force_mode : ModeFor(bytes)) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // Set after the last write, since each write would renew the modification time.
  if (ok && date != 0) {
    timespec ts[2];
    DateTimes(date, ts);
    futimens(fd, ts);  // a date that cannot be set is no failure
  }
  // Some file systems report a failed write only at close, so this is checked before the rename.
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  // An empty file sets the fail bit on the output stream, not on this one, so it still reads as
  // success.
  if (in.bad()) return false;
  bytes = std::move(all).str();
  return true;
}

bool ReadFileRange(const std::string& path, int64_t offset, int64_t count, std::string& bytes) {
  if (offset < 0 || count < 0) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.assign(static_cast<size_t>(count), '\0');
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, bytes.data() + done, static_cast<size_t>(count - done),
                            static_cast<off_t>(offset + done));
    if (n <= 0) break;
    done += n;
  }
  close(fd);
  // After a short read the string keeps its full length, with zeros where nothing was read.
  return done == count;
}

std::vector<TFolderEntry> ListFolderEntries(const std::string& folder) {
  std::vector<TFolderEntry> out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // An entry can vanish between readdir and lstat; it is then left out.
    if (lstat((base + name).c_str(), &st) != 0) continue;
    out.push_back({name, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)});
  }
  closedir(dir);
  std::sort(out.begin(), out.end(),
            [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
  return out;
}

bool DeleteEntryNoFollow(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

bool IsLinkEntry(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

double FileModifiedDate(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return kUnixEpochDays + static_cast<double>(st.st_mtim.tv_sec) / 86400.0;
}

bool SetFileModifiedDate(const std::string& path, double date) {
  timespec ts[2];
  DateTimes(date, ts);
  return utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0;
}

bool IsAdministrator() { return geteuid() == 0; }

}  // namespace plat
