/*
 * Moves bytes between memory, POSIX descriptors and named files behind one virtual interface. The
 * base class builds its whole-or-raise transfers and its copying on the Read, Write and Seek that
 * subclasses supply. The memory stream keeps a vector and a position that may lie outside it,
 * which Read and Write check when they run. Handle streams keep their position in the descriptor
 * itself, and a file stream adds opening in the constructor and closing in the destructor.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {

int64_t TStream::GetSize() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) {}

// Read may move fewer bytes than asked, so the loop goes on until count is used up. When it
// raises, the bytes already read stay in the buffer and the position has moved past them.
void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Read(p, count);
    if (n <= 0) throw EReadError("Stream read error");
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Write(p, count);
    if (n <= 0) throw EWriteError("Stream write error");
    p += n;
    count -= n;
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr int64_t kChunk = 1 << 20;
  // The buffer holds one chunk at most: copying 2.5 MiB takes rounds of 1, 1 and 0.5 MiB. Chunks
  // already written stay written if a later read raises.
  std::vector<uint8_t> buf(static_cast<size_t>(std::min(count, kChunk)));
  int64_t done = 0;
  while (done < count) {
    const int64_t n = std::min(count - done, kChunk);
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    done += n;
  }
  return done;
}

// --- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0 || position_ >= GetSize()) return 0;
  const int64_t n = std::min(count, GetSize() - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  // A gap behind the end reads as zeros; what is appended is copied once,
  // not zero-filled first (streams of tens of megabytes grow this way).
  if (position_ > GetSize()) data_.resize(static_cast<size_t>(position_));
  // With ABCDEF held and xyz written at 4, in_place is 2: xy replaces EF and z is appended. Once a
  // gap has been filled, in_place is 0 and all bytes are appended.
  const int64_t in_place = std::min(count, GetSize() - position_);
  if (in_place > 0) std::memcpy(data_.data() + position_, bytes, static_cast<size_t>(in_place));
  data_.insert(data_.end(), bytes + in_place, bytes + count);
  position_ += count;
  return count;
}

void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity > 0) data_.reserve(static_cast<size_t>(capacity));
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = GetSize() + offset; break;
  }
  return position_;
}

void TMemoryStream::SetSize(int64_t new_size) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(new_size, 0)));
  // Shrinking would otherwise leave the position behind the end, and the next Write would fill
  // that gap with zeros.
  if (position_ > new_size) position_ = new_size;
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t n = source.Size();
  data_.resize(static_cast<size_t>(n));
  if (n) source.ReadBuffer(data_.data(), n);
  position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (!data_.empty()) target.WriteBuffer(data_.data(), GetSize());
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const std::string& path) {
  TFileStream f(path, fmCreate);
  SaveToStream(f);
}

// --- THandleStream

int64_t THandleStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle_, p + done, static_cast<size_t>(count - done));
    // An interrupted call has moved nothing and is repeated. At the end, or on another error, the
    // count so far is returned.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto* p = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  return ::lseek(handle_, offset, whence);
}

int64_t THandleStream::GetSize() {
  struct stat st {};
  // fstat leaves the descriptor's position alone; what is not a regular file is measured by
  // seeking.
  if (::fstat(handle_, &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  return TStream::GetSize();
}

void THandleStream::SetSize(int64_t new_size) {
  if (::ftruncate(handle_, new_size) != 0) throw EStreamError(std::strerror(errno));
}

// --- TFileStream

TFileStream::TFileStream(const std::string& path, uint16_t mode) : path_(path) {
  int flags = O_CLOEXEC;
  // The create modes are compared whole before the low bits are looked at: fmCreate is 0xFF00, and
  // 0xFF00 & 3 is 0, which would open read-only. fmShareDenyNone (0x0040) drops out of the mask in
  // the same way.
  if (mode == fmCreate) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else if (mode == fmCreateNew) {
    flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  } else {
    switch (mode & 3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  handle_ = ::open(path.c_str(), flags, 0644);
  if (handle_ < 0) {
    // Saved first, because building the message can change errno.
    errno_ = errno;
    if (mode == fmCreate || mode == fmCreateNew)
      throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno_), errno_);
    throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno_), errno_);
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

}  // namespace plat
