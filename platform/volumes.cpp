#include "platform/volumes.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/kernel_tables.h"
#include "platform/text.h"
#include "platform/udisks_access.h"

namespace plat {

// --- errors

bool IsDeviceGoneErrno(int err) {
  return err == ENOENT || err == ENXIO || err == ENODEV || err == ENOMEDIUM;
}

int32_t DeviceErrorCode(int err, TDeviceOp op, bool gone) {
  if (gone || IsDeviceGoneErrno(err)) return kDeviceNotReady;
  switch (op) {
    case TDeviceOp::Open:
      return (err == EACCES || err == EPERM) ? kDeviceAccessDenied : kDeviceOpenFailed;
    case TDeviceOp::Seek: return kDeviceSeekFailed;
    case TDeviceOp::Read: return kDeviceReadFailed;
  }
  return kDeviceReadFailed;
}

int32_t FileOpenErrorCode(int err) {
  if (err == ENOENT || err == ENOTDIR) return kFileNotFound;
  if (err == EACCES || err == EPERM) return kFileAccessDenied;
  return kDeviceOpenFailed;
}

std::string SystemErrorText(int err) { return std::strerror(err); }

// --- geometry

TDiskGeometry GeometryForSize(int64_t size, uint32_t sector_size) {
  TDiskGeometry g;
  if (sector_size == 0) sector_size = 512;
  g.BytesPerSector = sector_size;
  const int64_t sectors = size / sector_size;
  if (sectors > 0 && sectors % (255 * 63) == 0) {
    g.TracksPerCylinder = 255;
    g.SectorsPerTrack = 63;
    g.Cylinders = sectors / (255 * 63);
    return g;
  }
  uint32_t track = 64;
  while (track > 1 && sectors % track != 0) track /= 2;
  g.TracksPerCylinder = 1;
  g.SectorsPerTrack = track;
  g.Cylinders = sectors / track;
  return g;
}

// --- the system's devices

namespace {

class TSystemDeviceFile : public TDeviceFile {
 public:
  TSystemDeviceFile(int fd, std::string path, const struct stat& st)
      : fd_(fd), path_(std::move(path)), block_(S_ISBLK(st.st_mode)), rdev_(st.st_rdev) {}
  ~TSystemDeviceFile() override { ::close(fd_); }

  int64_t Seek(int64_t offset, int& err) override {
    const off_t r = ::lseek(fd_, offset, SEEK_SET);
    if (r < 0) err = errno;
    if (r != position_) advised_ = -1;  // a jump: no longer a sweep
    position_ = r;
    return r;
  }

  int64_t Read(void* buffer, int64_t count, int& err) override {
    ReadAhead(count);
    const int64_t done = ReadFully(buffer, count, std::nullopt, err);
    if (done < 0) {
      position_ = -1;
      return -1;
    }
    if (position_ >= 0) position_ += done;
    return done;
  }

  int64_t Size() override {
    if (block_) {
      uint64_t bytes = 0;
      if (::ioctl(fd_, BLKGETSIZE64, &bytes) == 0) return static_cast<int64_t>(bytes);
      return -1;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
  }

  uint32_t SectorSize() override {
    if (block_) {
      int bytes = 0;
      if (::ioctl(fd_, BLKSSZGET, &bytes) == 0 && bytes > 0) return static_cast<uint32_t>(bytes);
    }
    return 512;
  }

  // An unplugged card's node disappears from /dev, or a new device takes its name.
  bool Gone() override {
    if (!block_) return false;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return IsDeviceGoneErrno(errno);
    return !S_ISBLK(st.st_mode) || st.st_rdev != rdev_;
  }

  int Handle() const override { return fd_; }

  bool PositionalReads() const override { return true; }

  int64_t ReadAt(int64_t offset, void* buffer, int64_t count, int& err) override {
    AdviseAhead(count);
    return ReadFully(buffer, count, offset, err);
  }

 private:
  // Reads until `count` bytes or the end, at `offset` when given, else at
  // the descriptor's position; -1 with errno in `err` on a failure.
  int64_t ReadFully(void* buffer, int64_t count, std::optional<int64_t> offset, int& err) const {
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
      const size_t want = static_cast<size_t>(count - done);
      const ssize_t n =
          offset ? ::pread(fd_, p + done, want, *offset + done) : ::read(fd_, p + done, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = errno;
        return -1;
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  // Positional reads of a sweep come from several threads in about the
  // order of the source: the kernel's own read-ahead, widened, keeps the
  // device busy ahead of them. (Asking for ranges ahead as well proved
  // slower: those requests queue before the ones the readers wait for.)
  void AdviseAhead(int64_t count) {
    if (count < (64 << 10) || sequential_.exchange(true)) return;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }

  // A sweep reads large buffers one after the other: the kernel is asked to
  // fetch the next few of them while the caller works on this one, so that
  // the device never waits for the probe. Only a hint; reading is unchanged.
  void ReadAhead(int64_t count) {
    constexpr int64_t kAhead = 16 << 20;
    if (position_ < 0 || count < (64 << 10)) return;
    if (advised_ < 0) {
      advised_ = position_ + count;  // the first read of a sweep: no hint yet
      return;
    }
    const int64_t want = position_ + count + kAhead;
    if (want - advised_ < kAhead / 2) return;
    const int64_t from = std::max(advised_, position_ + count);
    ::posix_fadvise(fd_, from, want - from, POSIX_FADV_WILLNEED);
    advised_ = want;
  }

  int fd_;
  std::string path_;
  bool block_;
  dev_t rdev_;
  int64_t position_ = 0;
  int64_t advised_ = -1;                 // the end of what the kernel was asked to fetch
  std::atomic<bool> sequential_{false};  // asked for a wider read-ahead
};

// A block device udisks2 would open once the desktop has asked the user:
// openable, so the disk page offers it, but nothing is read until a worker
// opens it for real. Its size is the kernel's record.
class TAuthorisableDeviceFile : public TDeviceFile {
 public:
  explicit TAuthorisableDeviceFile(int64_t size) : size_(size) {}
  int64_t Seek(int64_t offset, int& err) override {
    if (offset < 0) err = EINVAL;
    return offset < 0 ? -1 : offset;
  }
  int64_t Read(void*, int64_t, int& err) override {
    err = EACCES;
    return -1;
  }
  int64_t Size() override { return size_; }
  uint32_t SectorSize() override { return 512; }

 private:
  int64_t size_;
};

// The kernel's size of the block device `rdev`; -1 unknown.
int64_t SysfsDeviceSize(dev_t rdev) {
  int64_t sectors = -1;
  const std::string text = ReadSmallFile("/sys/dev/block/" + std::to_string(major(rdev)) + ":" +
                                         std::to_string(minor(rdev)) + "/size");
  const auto r = std::from_chars(text.data(), text.data() + text.size(), sectors);
  return r.ec == std::errc() && sectors >= 0 && sectors <= INT64_MAX / 512 ? sectors * 512 : -1;
}

std::atomic<TDirectOpenRefusal> g_refusal{nullptr};

class TSystemDeviceLayer : public TDeviceLayer {
 public:
  std::unique_ptr<TDeviceFile> Open(const std::string& path, int& err) override {
    const TDirectOpenRefusal refusal = g_refusal.load();
    const int refused = refusal ? refusal(path) : 0;
    // Sources are sacred: read-only, whatever the caller asked for.
    int fd = refused ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      err = refused ? refused : errno;
      struct stat node {};
      if ((err != EACCES && err != EPERM) || ::stat(path.c_str(), &node) != 0 ||
          !(S_ISBLK(node.st_mode) || refused))
        return nullptr;
      // A desktop user: the system's disk service may open it for them.
      switch (OpenWithUdisks(path, CurrentUdisksRequest(), fd)) {
        case TUdisksResult::Opened: break;
        case TUdisksResult::CanObtain:
          return std::make_unique<TAuthorisableDeviceFile>(
              S_ISBLK(node.st_mode) ? SysfsDeviceSize(node.st_rdev) : node.st_size);
        case TUdisksResult::Cancelled: err = ECANCELED; return nullptr;
        default: err = EACCES; return nullptr;
      }
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      err = S_ISDIR(st.st_mode) ? EISDIR : errno;
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<TSystemDeviceFile>(fd, path, st);
  }
};

std::atomic<TDeviceLayer*> g_layer{nullptr};

}  // namespace

std::unique_ptr<TDeviceFile> DeviceFileForDescriptor(int fd, const std::string& path) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::make_unique<TSystemDeviceFile>(fd, path, st);
}

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

// UTF-16LE up to the first NUL unit.
std::string Utf16LeToUtf8(const uint8_t* p, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = Le16(p + 2 * i);
    if (c == 0) break;
    text += c;
  }
  return Utf16ToUtf8(text);
}

// FAT labels are 11 OEM bytes padded with blanks; bytes above ASCII are kept
// as Latin-1 so the text stays valid UTF-8.
std::string FatLabel(const uint8_t* p) {
  size_t n = 11;
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
  std::string out;
  for (size_t i = 0; i < n; ++i) AppendUtf8(out, p[i]);
  return out;
}

bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Whether [offset, offset + count) lies within the volume, so that no table a
// boot sector claims is allocated or read beyond what the volume holds. A
// source of unknown size takes the claim as it is.
bool WithinVolume(TDeviceFile& file, int64_t offset, int64_t count) {
  if (offset < 0 || count < 0) return false;
  const int64_t size = file.Size();
  if (size < 0) return offset <= INT64_MAX - count;
  return offset <= size && count <= size - offset;
}

constexpr uint32_t kFatFlags = 0x00000006;  // case-preserved names, Unicode on disk
constexpr uint32_t kNtfsFlags = 0x000700FF;
constexpr uint64_t kMaxNtfsCluster = 2 << 20;  // the largest cluster NTFS formats

// The label entry of a FAT root directory held in `dir`; false at its end
// marker without one, true with `found` when it was met.
bool ScanFatDirForLabel(const uint8_t* dir, size_t size, std::string& label, bool& ended) {
  for (size_t off = 0; off + 32 <= size; off += 32) {
    const uint8_t* e = dir + off;
    if (e[0] == 0) {
      ended = true;
      return false;
    }
    if (e[0] == 0xE5) continue;
    const uint8_t attr = e[11];
    if (attr == 0x0F) continue;
    if ((attr & 0x08) && !(attr & 0x10)) {
      label = FatLabel(e);
      return true;
    }
  }
  return false;
}

bool ParseFat(const uint8_t* s, TVolumeFileSystem& fs, TDeviceFile* file) {
  const uint32_t bps = Le16(s + 11);
  const uint32_t spc = s[13];
  const uint32_t reserved = Le16(s + 14);
  const uint32_t fats = s[16];
  const uint32_t root_entries = Le16(s + 17);
  const uint32_t total16 = Le16(s + 19);
  const uint32_t fat16_size = Le16(s + 22);
  const uint32_t total32 = Le32(s + 32);
  if (bps < 512 || bps > 4096 || !IsPowerOfTwo(bps)) return false;
  if (!IsPowerOfTwo(spc) || reserved == 0 || fats == 0) return false;
  if (s[0] != 0xEB && s[0] != 0xE9) return false;
  const uint32_t fat_size = fat16_size ? fat16_size : Le32(s + 36);
  const int64_t total = total16 ? total16 : total32;
  const int64_t root_sectors = (static_cast<int64_t>(root_entries) * 32 + bps - 1) / bps;
  const int64_t meta = reserved + static_cast<int64_t>(fats) * fat_size + root_sectors;
  if (fat_size == 0 || total <= meta) return false;
  const int64_t clusters = (total - meta) / spc;
  fs.FatBits = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
  fs.FileSystemName = fs.FatBits == 32 ? "FAT32" : "FAT";
  fs.BytesPerSector = bps;
  fs.SectorsPerCluster = spc;
  fs.TotalClusters = clusters;
  fs.MaxComponentLength = 255;
  fs.FileSystemFlags = kFatFlags;
  const uint8_t* ext = fs.FatBits == 32 ? s + 64 : s + 36;  // extended boot record
  const bool has_ext = ext[2] == 0x29 || ext[2] == 0x28;
  if (has_ext) fs.Serial = Le32(ext + 3);
  std::string bpb_label;
  if (ext[2] == 0x29) {
    bpb_label = FatLabel(ext + 7);
    if (bpb_label == "NO NAME") bpb_label.clear();
  }
  fs.Label = bpb_label;
  if (!file) return true;

  // Windows takes the label from the root directory, not the boot sector.
  const int64_t fat_start = static_cast<int64_t>(reserved) * bps;
  const int64_t cluster_bytes = static_cast<int64_t>(spc) * bps;
  int err = 0;
  bool found = false;
  std::string label;
  bool ended = false;
  bool readable = true;
  if (fs.FatBits != 32) {
    const int64_t at = (reserved + static_cast<int64_t>(fats) * fat_size) * bps;
    readable = WithinVolume(*file, at, root_sectors * bps);
    std::vector<uint8_t> dir(readable ? static_cast<size_t>(root_sectors * bps) : 0);
    if (readable)
      readable = ReadExactAt(*file, at, dir.data(), static_cast<int64_t>(dir.size()), err);
    if (readable) found = ScanFatDirForLabel(dir.data(), dir.size(), label, ended);
  } else {
    const int64_t data_start = (reserved + static_cast<int64_t>(fats) * fat_size) * bps;
    uint32_t cluster = Le32(s + 44);
    std::vector<uint8_t> dir(static_cast<size_t>(cluster_bytes));
    for (int steps = 0; steps < 64 && !found && !ended; ++steps) {
      if (cluster < 2 || cluster >= clusters + 2) break;
      if (!ReadExactAt(*file, data_start + (static_cast<int64_t>(cluster) - 2) * cluster_bytes,
                       dir.data(), cluster_bytes, err)) {
        readable = false;
        break;
      }
      found = ScanFatDirForLabel(dir.data(), dir.size(), label, ended);
      uint8_t next[4];
      if (!ReadExactAt(*file, fat_start + static_cast<int64_t>(cluster) * 4, next, 4, err)) break;
      cluster = Le32(next) & 0x0FFFFFFF;
    }
  }
  if (readable) fs.Label = found ? label : std::string();

  // Free clusters: FAT32 keeps a count in its information sector; the small
  // FATs are counted.
  if (fs.FatBits == 32) {
    const uint32_t info_sector = Le16(s + 48);
    std::vector<uint8_t> info(bps);
    if (info_sector &&
        ReadExactAt(*file, static_cast<int64_t>(info_sector) * bps, info.data(), bps, err) &&
        Le32(info.data()) == 0x41615252 && Le32(info.data() + 484) == 0x61417272) {
      const uint32_t free = Le32(info.data() + 488);
      if (free != 0xFFFFFFFF && free <= clusters) fs.FreeClusters = free;
    }
  } else {
    // Only the entries of the volume's clusters are counted, so only they are
    // read, however large the boot sector says its table is.
    const int64_t entries = clusters + 2;
    const int64_t needed = fs.FatBits == 16 ? entries * 2 : (entries * 3 + 1) / 2;
    const int64_t bytes = std::min(needed, static_cast<int64_t>(fat_size) * bps);
    if (!WithinVolume(*file, fat_start, bytes)) return true;
    std::vector<uint8_t> fat(static_cast<size_t>(bytes));
    if (ReadExactAt(*file, fat_start, fat.data(), bytes, err)) {
      int64_t free = 0;
      for (int64_t c = 2; c < clusters + 2; ++c) {
        uint32_t v;
        if (fs.FatBits == 16) {
          if (static_cast<size_t>(c * 2 + 2) > fat.size()) break;
          v = Le16(&fat[static_cast<size_t>(c * 2)]);
        } else {
          const size_t at = static_cast<size_t>(c + c / 2);
          if (at + 2 > fat.size()) break;
          const uint32_t pair = Le16(&fat[at]);
          v = (c & 1) ? pair >> 4 : pair & 0x0FFF;
        }
        if (v == 0) ++free;
      }
      fs.FreeClusters = free;
    }
  }
  return true;
}

bool ParseExFat(const uint8_t* s, TVolumeFileSystem& fs, TDeviceFile* file) {
  const uint32_t bps_shift = s[108];
  const uint32_t spc_shift = s[109];
  if (bps_shift < 9 || bps_shift > 12 || spc_shift > 25 - bps_shift) return false;
  fs.FileSystemName = "exFAT";
  fs.BytesPerSector = 1u << bps_shift;
  fs.SectorsPerCluster = 1u << spc_shift;
  fs.TotalClusters = Le32(s + 92);
  fs.Serial = Le32(s + 100);
  fs.MaxComponentLength = 255;
  fs.FileSystemFlags = kFatFlags;
  if (!file) return true;
  const int64_t heap = static_cast<int64_t>(Le32(s + 88)) << bps_shift;
  const uint32_t root = Le32(s + 96);
  const int64_t cluster_bytes = int64_t{1} << (bps_shift + spc_shift);
  if (root < 2) return true;
  std::vector<uint8_t> dir(static_cast<size_t>(std::min<int64_t>(cluster_bytes, 1 << 16)));
  int err = 0;
  if (!ReadExactAt(*file, heap + (static_cast<int64_t>(root) - 2) * cluster_bytes, dir.data(),
                   static_cast<int64_t>(dir.size()), err))
    return true;
  for (size_t off = 0; off + 32 <= dir.size(); off += 32) {
    const uint8_t* e = &dir[off];
    if (e[0] == 0) break;
    if (e[0] == 0x83) {
      fs.Label = Utf16LeToUtf8(e + 2, std::min<size_t>(e[1], 11));
      break;
    }
  }
  return true;
}

bool ParseNtfs(const uint8_t* s, TVolumeFileSystem& fs, TDeviceFile* file) {
  const uint32_t bps = Le16(s + 11);
  if (bps < 256 || bps > 4096 || !IsPowerOfTwo(bps)) return false;
  // Above 0x80 the byte is a negative power of two: 0xF4 is 2^12 sectors.
  const uint32_t raw_spc = s[13];
  const uint32_t spc_shift = raw_spc > 0x80 ? 256 - raw_spc : 0;
  if (spc_shift > 12) return false;
  const uint32_t spc = raw_spc > 0x80 ? 1u << spc_shift : raw_spc;
  if (!IsPowerOfTwo(spc) || static_cast<uint64_t>(spc) * bps > kMaxNtfsCluster) return false;
  fs.FileSystemName = "NTFS";
  fs.BytesPerSector = bps;
  fs.SectorsPerCluster = spc;
  fs.TotalClusters = static_cast<int64_t>(std::min<uint64_t>(Le64(s + 40) / spc, INT64_MAX));
  fs.Serial = Le32(s + 72);  // Windows reports the low half of the 64-bit number
  fs.MaxComponentLength = 255;
  fs.FileSystemFlags = kNtfsFlags;
  if (!file) return true;

  // The label is the $VOLUME_NAME attribute of MFT record 3 ($Volume).
  const int64_t cluster_bytes = static_cast<int64_t>(spc) * bps;
  const int8_t per_record = static_cast<int8_t>(s[64]);
  const int64_t record_size =
      per_record < 0 ? int64_t{1} << std::min(-per_record, 20) : per_record * cluster_bytes;
  if (record_size < 512 || record_size > (1 << 20)) return true;
  const uint64_t mft_cluster = Le64(s + 48);
  if (mft_cluster > static_cast<uint64_t>((INT64_MAX - 4 * record_size) / cluster_bytes))
    return true;
  const int64_t volume_record = static_cast<int64_t>(mft_cluster) * cluster_bytes + 3 * record_size;
  if (!WithinVolume(*file, volume_record, record_size)) return true;
  std::vector<uint8_t> rec(static_cast<size_t>(record_size));
  int err = 0;
  if (!ReadExactAt(*file, volume_record, rec.data(), record_size, err)) return true;
  if (std::memcmp(rec.data(), "FILE", 4) != 0) return true;
  const size_t usa = Le16(&rec[4]);
  const size_t usa_count = Le16(&rec[6]);
  if (usa + usa_count * 2 > rec.size()) return true;
  for (size_t i = 1; i < usa_count; ++i) {
    const size_t at = i * 512 - 2;
    if (at + 2 > rec.size()) break;
    rec[at] = rec[usa + 2 * i];
    rec[at + 1] = rec[usa + 2 * i + 1];
  }
  size_t off = Le16(&rec[20]);
  while (off + 24 <= rec.size()) {
    const uint32_t type = Le32(&rec[off]);
    const uint32_t len = Le32(&rec[off + 4]);
    if (type == 0xFFFFFFFF || len < 24 || off + len > rec.size()) break;
    if (type == 0x60 && rec[off + 8] == 0) {
      const uint32_t value_len = Le32(&rec[off + 16]);
      const uint32_t value_off = Le16(&rec[off + 20]);
      if (value_len <= len && value_off <= len - value_len)
        fs.Label = Utf16LeToUtf8(&rec[off + value_off], value_len / 2);
      break;
    }
    off += len;
  }
  return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// udev writes bytes unsafe in its records as \xHH.
std::string DecodeUdevText(const std::string& s) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hex(s[i + 2]) >= 0 &&
        hex(s[i + 3]) >= 0) {
      out += static_cast<char>(hex(s[i + 2]) * 16 + hex(s[i + 3]));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Label and file system of a device as udev recorded them when it probed the
// device, so that listing never opens one (a dying card would stall the list,
// and a desktop user may not open it at all). File systems take the Windows
// names where there is one.
void ReadUdevRecord(const std::string& udev_data, const std::string& dev_number, TVolumeEntry& e) {
  std::string label, label_enc, type, version;
  std::istringstream in(ReadSmallFile(udev_data + "/b" + dev_number));
  std::string line;
  while (std::getline(in, line)) {
    if (StartsWith(line, "E:ID_FS_LABEL="))
      label = line.substr(14);
    else if (StartsWith(line, "E:ID_FS_LABEL_ENC="))
      label_enc = DecodeUdevText(line.substr(18));
    else if (StartsWith(line, "E:ID_FS_TYPE="))
      type = line.substr(13);
    else if (StartsWith(line, "E:ID_FS_VERSION="))
      version = line.substr(16);
  }
  e.Label = label_enc.empty() ? label : label_enc;  // the plain one has blanks as "_"
  if (type == "vfat")
    e.FileSystemName = version == "FAT32" ? "FAT32" : "FAT";
  else if (type == "exfat")
    e.FileSystemName = "exFAT";
  else if (type == "ntfs" || type == "ntfs3")
    e.FileSystemName = "NTFS";
  else if (type == "iso9660")
    e.FileSystemName = "CDFS";
  else if (type == "udf")
    e.FileSystemName = "UDF";
  else if (type == "hfs" || type == "hfsplus")
    e.FileSystemName = "HFS";
  else
    e.FileSystemName = type;
}

// Sectors of 512 bytes as sysfs writes them; -1 for anything that is not a
// whole number of bytes an int64 holds.
int64_t SysfsSizeBytes(const std::string& text) {
  int64_t sectors = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto r = std::from_chars(first, last, sectors);
  if (r.ec != std::errc() || r.ptr != last || sectors < 0 || sectors > INT64_MAX / 512) return -1;
  return sectors * 512;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// eMMC boot areas ("mmcblk0boot0") and its replay-protected block
// ("mmcblk0rpmb") belong to the chip, not to any volume.
bool IsMmcHardwarePart(const std::string& name) {
  if (!StartsWith(name, "mmcblk")) return false;
  const size_t boot = name.find("boot", 6);
  if (boot != std::string::npos)
    return AllDigits(name.substr(6, boot - 6)) && AllDigits(name.substr(boot + 4));
  return name.size() > 10 && name.compare(name.size() - 4, 4, "rpmb") == 0 &&
         AllDigits(name.substr(6, name.size() - 10));
}

TVolumeKind KindOfDisk(const std::string& disk, const std::string& disk_dir) {
  if (StartsWith(disk, "sr") || ReadSmallFile(disk_dir + "/device/type") == "5")
    return TVolumeKind::CDRom;
  if (StartsWith(disk, "ram") || StartsWith(disk, "zram")) return TVolumeKind::RamDisk;
  if (StartsWith(disk, "nbd") || StartsWith(disk, "rbd")) return TVolumeKind::Remote;
  if (StartsWith(disk, "mmcblk")) {
    // The mmc card's type tells a soldered eMMC from an SD card in a slot.
    const std::string type = ReadSmallFile(disk_dir + "/device/type");
    if (type == "MMC") return TVolumeKind::Fixed;
    return TVolumeKind::Removable;
  }
  if (ReadSmallFile(disk_dir + "/removable") == "1" || disk_dir.find("/usb") != std::string::npos)
    return TVolumeKind::Removable;
  return TVolumeKind::Fixed;
}

// Names with their numbers compared as numbers: sdb2 before sdb10.
bool NameLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = a[i] >= '0' && a[i] <= '9';
    const bool db = b[j] >= '0' && b[j] <= '9';
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
      while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
      const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      const size_t za = na.find_first_not_of('0'), zb = nb.find_first_not_of('0');
      const std::string ta = za == std::string::npos ? "" : na.substr(za);
      const std::string tb = zb == std::string::npos ? "" : nb.substr(zb);
      if (ta.size() != tb.size()) return ta.size() < tb.size();
      if (ta != tb) return ta < tb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

}  // namespace

TDeviceLayer& SystemDeviceLayer() {
  static TSystemDeviceLayer layer;
  return layer;
}

TDeviceLayer& DeviceLayer() {
  TDeviceLayer* l = g_layer.load();
  return l ? *l : SystemDeviceLayer();
}

TDeviceLayer* SetDeviceLayer(TDeviceLayer* layer) { return g_layer.exchange(layer); }

TDirectOpenRefusal SetDirectOpenRefusal(TDirectOpenRefusal refusal) {
  return g_refusal.exchange(refusal);
}

bool ReadExactAt(TDeviceFile& file, int64_t offset, void* buffer, int64_t count, int& err) {
  err = 0;
  if (file.Seek(offset, err) != offset) return false;
  return file.Read(buffer, count, err) == count;
}

// --- boot sectors

bool ParseBootSector(const uint8_t* sector, size_t size, TVolumeFileSystem& fs, TDeviceFile* file) {
  fs = TVolumeFileSystem();
  if (size < 512) return false;
  bool ok = false;
  if (std::memcmp(sector + 3, "EXFAT   ", 8) == 0) {
    ok = ParseExFat(sector, fs, file);
  } else if (std::memcmp(sector + 3, "NTFS    ", 8) == 0) {
    ok = ParseNtfs(sector, fs, file);
  } else if (sector[510] == 0x55 && sector[511] == 0xAA) {
    ok = ParseFat(sector, fs, file);
  }
  if (!ok) fs = TVolumeFileSystem();
  return ok;
}

bool QueryVolume(const std::string& path, TVolumeInfo& info, int32_t& code, int& err,
                 const TVolumeRoots& roots) {
  info = TVolumeInfo();
  code = 0;
  err = 0;
  std::unique_ptr<TDeviceFile> file = DeviceLayer().Open(path, err);
  if (!file) {
    code = DeviceErrorCode(err, TDeviceOp::Open);
    return false;
  }
  return QueryOpenVolume(*file, path, true, info, code, err, roots);
}

bool QueryOpenVolume(TDeviceFile& file, const std::string& path, bool details, TVolumeInfo& info,
                     int32_t& code, int& err, const TVolumeRoots& roots) {
  info = TVolumeInfo();
  code = 0;
  err = 0;
  info.Size = file.Size();
  info.SectorSize = file.SectorSize();
  // The first sector of the device holds every boot sector field read here.
  const int64_t sector = std::clamp<int64_t>(info.SectorSize, 512, 4096);
  const int64_t want = std::min<int64_t>(details ? 4096 : sector, info.Size < 0 ? 4096 : info.Size);
  std::vector<uint8_t> boot(4096);
  if (want >= 512) {
    if (!ReadExactAt(file, 0, boot.data(), want, err)) {
      code = DeviceErrorCode(err, TDeviceOp::Read, file.Gone());
      return false;
    }
    info.Recognised = ParseBootSector(boot.data(), static_cast<size_t>(want), info.FileSystem,
                                      details ? &file : nullptr);
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
    const std::string dev =
        std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    info.MountPoint = FindMountPoint(roots.MountInfo, dev);
    int64_t total = 0;
    uint32_t block = 0;
    if (!info.MountPoint.empty()) MountFreeSpace(info.MountPoint, info.FreeBytes, total, block);
  }
  return true;
}

bool MountFreeSpace(const std::string& mount_point, int64_t& free_bytes, int64_t& total_bytes,
                    uint32_t& block_size) {
  struct statvfs sv {};
  if (::statvfs(mount_point.c_str(), &sv) != 0) return false;
  const uint64_t unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  free_bytes = static_cast<int64_t>(sv.f_bavail * unit);
  total_bytes = static_cast<int64_t>(sv.f_blocks * unit);
  block_size = static_cast<uint32_t>(unit);
  return true;
}

// --- the machine's volumes

std::string FindMountPoint(const std::string& mountinfo_path, const std::string& dev_number) {
  for (const TMountEntry& m : ReadMountTable(mountinfo_path))
    if (m.Dev == dev_number) return m.MountPoint;
  return {};
}

std::vector<TVolumeEntry> ListVolumes(const TVolumeRoots& roots) {
  std::vector<TVolumeEntry> out;
  for (const std::string& name : ListDir(roots.SysBlock)) {
    if (IsMmcHardwarePart(name)) continue;
    const std::string dir = roots.SysBlock + "/" + name;
    const bool partition = PathExists(dir + "/partition");
    if (!partition) {
      bool has_partitions = false;
      for (const std::string& sub : ListDir(dir))
        if (PathExists(dir + "/" + sub + "/partition")) has_partitions = true;
      if (has_partitions) continue;
    }
    TVolumeEntry e;
    e.Name = name;
    e.Path = roots.Dev + "/" + name;
    e.DevNumber = ReadSmallFile(dir + "/dev");
    // One entry the kernel writes oddly must not hide the others.
    e.Size = SysfsSizeBytes(ReadSmallFile(dir + "/size"));
    if (e.Size <= 0) continue;

    // A partition's disk is the directory above it.
    std::string disk_dir = RealPath(dir);
    if (disk_dir.empty())
      disk_dir = dir;
    else if (partition)
      disk_dir = disk_dir.substr(0, disk_dir.rfind('/'));
    e.Kind = KindOfDisk(disk_dir.substr(disk_dir.rfind('/') + 1), disk_dir);
    e.MountPoint = FindMountPoint(roots.MountInfo, e.DevNumber);
    ReadUdevRecord(roots.UdevData, e.DevNumber, e);
    out.push_back(std::move(e));
  }
  // Cards and sticks first, where the user looks for them.
  std::stable_sort(out.begin(), out.end(), [](const TVolumeEntry& a, const TVolumeEntry& b) {
    if (a.Kind != b.Kind) return static_cast<int>(a.Kind) < static_cast<int>(b.Kind);
    return NameLess(a.Name, b.Name);
  });
  return out;
}

}  // namespace plat

namespace plat {

// --- TDeviceStream

int64_t TDeviceFile::ReadAt(int64_t, void*, int64_t, int& err) {
  err = ENOTSUP;
  return -1;
}

int64_t TDeviceStream::Read(void* buffer, int64_t count) {
  if (!file_ || count <= 0) return 0;
  int err = 0;
  if (device_position_ != position_) {
    device_position_ = -1;
    if (file_->Seek(position_, err) < 0) {
      if (file_->Gone()) err = ENODEV;
      throw EStreamError("Stream seek error", err);
    }
  }
  const int64_t n = file_->Read(buffer, count, err);
  if (n < 0) {
    device_position_ = -1;
    if (file_->Gone()) err = ENODEV;
    throw EReadError("Stream read error", err);
  }
  position_ += n;
  device_position_ = position_;
  return n;
}

int64_t TDeviceStream::Write(const void*, int64_t count) {
  if (count <= 0) return 0;
  throw EWriteError("Stream write error", EBADF);
}

int64_t TDeviceStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = position_ + offset;
  if (origin == TSeekOrigin::soEnd) target = GetSize() + offset;
  if (target < 0) throw EStreamError("Stream seek error", EINVAL);
  position_ = target;
  return position_;
}

int64_t TDeviceStream::GetSize() { return file_ ? std::max<int64_t>(file_->Size(), 0) : 0; }

}  // namespace plat
