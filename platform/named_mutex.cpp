#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/known_folders.h"

namespace plat {

namespace {

// A file name for any mutex name ("Local\Corvane Velmora"): letters, digits
// and a few safe marks stay, every other byte becomes %XX.
std::string LockFileName(const std::string& name) {
  const std::string folder = RuntimeFolder();
  if (folder.empty() || name.empty()) return {};
  static const char hex[] = "0123456789ABCDEF";
  std::string file = "mutex-";
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
        c == '.' || c == '-' || c == '_') {
      file += char(c);
    } else {
      file += '%';
      file += hex[c >> 4];
      file += hex[c & 15];
    }
  }
  if (file.size() > 200) {
    // Too long for a file name: keep the start and tell names apart by a hash.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    std::string tail = "~";
    for (int i = 0; i < 16; ++i) tail += hex[(h >> (60 - 4 * i)) & 15];
    file = file.substr(0, 180) + tail;
  }
  return folder + file;
}

}  // namespace

TNamedMutex::~TNamedMutex() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

TNamedMutex* TNamedMutex::Create(const std::string& name, bool& already_exists) {
  already_exists = false;
  const std::string file = LockFileName(name);
  if (file.empty()) return nullptr;
  // Close-on-exec: a program we start must not hold our mutex after we end.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  // Exists() holds the lock for an instant: only a lock that stays is a holder.
  for (int attempt = 0;; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK || attempt == 2) {
      already_exists = errno == EWOULDBLOCK;
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto* mutex = New<TNamedMutex>();
  mutex->name_ = name;
  mutex->fd_ = fd;
  return mutex;
}

bool TNamedMutex::Exists(const std::string& name) {
  const std::string file = LockFileName(name);
  if (file.empty()) return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace plat
