/*
 * Appends blocks of bytes to a nameless temporary file and reads them back by offset. end_ moves
 * only after a whole block is written, so bytes below it are never rewritten and Get needs the
 * lock just to read the size. pread and pwrite carry their own offsets, so threads share no file
 * position.
 */
#include "platform/spill_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/known_folders.h"

namespace plat {

namespace {

// Without O_TMPFILE (an older kernel, a file system without it) a private
// file is made and unlinked at once.
int OpenNameless(const std::string& folder) {
  // O_EXCL beside O_TMPFILE keeps the file from being given a name later.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/corvane-spill-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return -1;
  ::unlink(name.c_str());
  return named;
}

}  // namespace

std::unique_ptr<TSpillFile> TSpillFile::Create(const std::string& folder) {
  std::string where = folder.empty() ? TempFolder() : folder;
  while (where.size() > 1 && where.back() == '/') where.pop_back();
  const int fd = OpenNameless(where);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TSpillFile>(new TSpillFile(fd));
}

TSpillFile::~TSpillFile() { ::close(fd_); }

bool TSpillFile::Put(const void* data, size_t size, uint64_t& offset) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    // pwrite may take fewer bytes than asked, so each round goes on from done.
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(end_ + done));
    if (n < 0 && errno == EINTR) continue;
    // A part written lies past the end, for the next bytes to overwrite.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  offset = end_;
  end_ += size;
  return true;
}

bool TSpillFile::Get(uint64_t offset, void* data, size_t size) const {
  // Compared by subtraction because offset + size could wrap around; the first test keeps Size() -
  // offset from going below zero.
  if (offset > Size() || size > Size() - offset) return false;
  auto* bytes = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

uint64_t TSpillFile::Size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return end_;
}

}  // namespace plat
