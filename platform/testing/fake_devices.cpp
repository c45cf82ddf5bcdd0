/*
 * Implements an in-memory device layer with faults on demand, and helpers that make FAT images and
 * temporary files. Tests register devices by path, and Open hands out files that share the
 * device's state with the layer, so a fault set later also reaches files already open. One mutex,
 * owned by the layer, guards the devices, their faults and their read logs.
 */
#include "platform/testing/fake_devices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/testing/run_program.h"

namespace plat::test {

// Held by shared pointer from the layer's map and from each open file, so it lives on when its
// path is given a new device.
struct TFakeDeviceLayer::Device {
  std::vector<uint8_t> bytes;
  std::string file;  // read from this real file when set
  uint32_t sector_size = 512;
  struct Fault {
    int64_t offset, length;
    int err;
  };
  std::vector<Fault> read_faults, seek_faults;
  bool vanished = false;
  std::vector<TDeviceRead> reads;
};

namespace {

// True when the half-open ranges [a, a + n) and [b, b + m) overlap. Ranges that only meet do not
// count: a read of 512 bytes at 0 misses a fault at 512, since 512 < 0 + 512 is false.
bool Touches(int64_t a, int64_t n, int64_t b, int64_t m) { return a < b + m && b < a + n; }

// Keeps references to the layer and its mutex, so the layer must outlive every file it opens.
class TFakeFile : public TDeviceFile {
 public:
  TFakeFile(TFakeDeviceLayer& layer, std::string path, std::shared_ptr<TFakeDeviceLayer::Device> d,
            std::mutex& lock)
      : layer_(layer), path_(std::move(path)), d_(std::move(d)), lock_(lock) {
    // Runs inside the layer's Open with the lock already held, so nothing here may take it again.
    if (!d_->file.empty()) {
      int err = 0;
      backing_ = SystemDeviceLayer().Open(d_->file, err);
    }
  }

  int64_t Seek(int64_t offset, int& err) override {
    std::lock_guard<std::mutex> g(lock_);
    // The checks run in order of precedence: a vanished device, then a set fault, then a negative
    // offset. A failure leaves the position as it was. Seeking past the end succeeds, and a read
    // there gives 0 bytes.
    if (d_->vanished) return Fail(ENODEV, err);
    for (const auto& f : d_->seek_faults)
      if (offset >= f.offset && offset < f.offset + f.length) return Fail(f.err, err);
    if (offset < 0) return Fail(EINVAL, err);
    pos_ = offset;
    return pos_;
  }

  int64_t Read(void* buffer, int64_t count, int& err) override {
    // Called before the lock is taken, because the hook may call Vanish or another method of the
    // layer that locks the same non-recursive mutex.
    if (layer_.BeforeRead) layer_.BeforeRead(path_, pos_, count);
    std::lock_guard<std::mutex> g(lock_);
    const int64_t n = ReadLocked(pos_, buffer, count, err);
    // Moves on by the bytes delivered, so a failed read can be repeated at the same place.
    if (n > 0) pos_ += n;
    return n;
  }

  // Positional reads as a real file has them, under the same faults.
  bool PositionalReads() const override { return true; }
  // Leaves the position of Seek and Read untouched.
  int64_t ReadAt(int64_t offset, void* buffer, int64_t count, int& err) override {
    if (layer_.BeforeRead) layer_.BeforeRead(path_, offset, count);
    std::lock_guard<std::mutex> g(lock_);
    if (offset < 0) return Fail(EINVAL, err);
    return ReadLocked(offset, buffer, count, err);
  }

  int64_t Size() override {
    std::lock_guard<std::mutex> g(lock_);
    return SizeLocked();
  }
  uint32_t SectorSize() override { return d_->sector_size; }
  bool Gone() override {
    std::lock_guard<std::mutex> g(lock_);
    return d_->vanished;
  }

 private:
  // The caller holds the lock. The request is logged before any check, so failed reads appear in
  // the log too.
  int64_t ReadLocked(int64_t at, void* buffer, int64_t count, int& err) {
    d_->reads.push_back({at, count});
    if (d_->vanished) return Fail(ENODEV, err);
    // Faults are tested against the count asked for, before it is cut at the end of the device.
    // One bad byte in the range fails the whole read, with no partial result.
    for (const auto& f : d_->read_faults)
      if (Touches(at, count, f.offset, f.length)) return Fail(f.err, err);
    const int64_t size = SizeLocked();
    // Cut to what is left: with 1000 bytes, a read of 512 at 900 gives 100, and a read at or past
    // 1000 gives 0.
    const int64_t n = std::max<int64_t>(0, std::min(count, size - at));
    if (n > 0) {
      if (backing_) {
        int e = 0;
        // The count already fits the file's size, so a short read is an error. EIO stands in when
        // the real file reports no code.
        if (backing_->ReadAt(at, buffer, n, e) != n) return Fail(e ? e : EIO, err);
      } else {
        std::memcpy(buffer, d_->bytes.data() + at, static_cast<size_t>(n));
      }
    }
    return n;
  }
  int64_t SizeLocked() {
    return backing_ ? backing_->Size() : static_cast<int64_t>(d_->bytes.size());
  }
  static int64_t Fail(int e, int& err) {
    err = e;
    return -1;
  }

  TFakeDeviceLayer& layer_;
  std::string path_;
  std::shared_ptr<TFakeDeviceLayer::Device> d_;
  std::mutex& lock_;
  std::unique_ptr<TDeviceFile> backing_;
  int64_t pos_ = 0;
};

}  // namespace

// Replaces any device at the path. Files opened before keep the old one.
void TFakeDeviceLayer::AddDevice(const std::string& path, std::vector<uint8_t> bytes,
                                 uint32_t sector_size) {
  auto d = std::make_shared<Device>();
  d->bytes = std::move(bytes);
  d->sector_size = sector_size;
  std::lock_guard<std::mutex> g(lock_);
  devices_[path] = d;
}

void TFakeDeviceLayer::AddFileDevice(const std::string& path, const std::string& file,
                                     uint32_t sector_size) {
  auto d = std::make_shared<Device>();
  d->file = file;
  d->sector_size = sector_size;
  std::lock_guard<std::mutex> g(lock_);
  devices_[path] = d;
}

// Kept by path and not in the device, so it also works for a path that has no device.
void TFakeDeviceLayer::FailOpen(const std::string& path, int err) {
  std::lock_guard<std::mutex> g(lock_);
  open_faults_[path] = err;
}

// The caller must hold the lock. Null for an unknown path, which the methods that set faults then
// quietly ignore.
TFakeDeviceLayer::Device* TFakeDeviceLayer::Find(const std::string& path) const {
  auto it = devices_.find(path);
  return it == devices_.end() ? nullptr : it->second.get();
}

void TFakeDeviceLayer::FailReads(const std::string& path, int64_t offset, int64_t length, int err) {
  std::lock_guard<std::mutex> g(lock_);
  if (Device* d = Find(path)) d->read_faults.push_back({offset, length, err});
}

void TFakeDeviceLayer::FailSeeks(const std::string& path, int64_t offset, int64_t length, int err) {
  std::lock_guard<std::mutex> g(lock_);
  if (Device* d = Find(path)) d->seek_faults.push_back({offset, length, err});
}

void TFakeDeviceLayer::Vanish(const std::string& path) {
  std::lock_guard<std::mutex> g(lock_);
  if (Device* d = Find(path)) d->vanished = true;
}

// Clears the device's read and seek faults and plugs it back in. The read log stays.
void TFakeDeviceLayer::Heal(const std::string& path) {
  std::lock_guard<std::mutex> g(lock_);
  if (Device* d = Find(path)) {
    d->read_faults.clear();
    d->seek_faults.clear();
    d->vanished = false;
  }
}

std::vector<TDeviceRead> TFakeDeviceLayer::Reads(const std::string& path) const {
  std::lock_guard<std::mutex> g(lock_);
  const Device* d = Find(path);
  return d ? d->reads : std::vector<TDeviceRead>{};
}

void TFakeDeviceLayer::ClearReads(const std::string& path) {
  std::lock_guard<std::mutex> g(lock_);
  if (Device* d = Find(path)) d->reads.clear();
}

int TFakeDeviceLayer::Opens() const {
  std::lock_guard<std::mutex> g(lock_);
  return opens_;
}

std::unique_ptr<TDeviceFile> TFakeDeviceLayer::Open(const std::string& path, int& err) {
  std::lock_guard<std::mutex> g(lock_);
  // Counted before the checks, so that refused opens are included.
  ++opens_;
  // A set open fault wins over a missing or vanished device.
  if (auto f = open_faults_.find(path); f != open_faults_.end()) {
    err = f->second;
    return nullptr;
  }
  auto it = devices_.find(path);
  if (it == devices_.end()) {
    err = ENOENT;
    return nullptr;
  }
  if (it->second->vanished) {
    err = ENODEV;
    return nullptr;
  }
  return std::make_unique<TFakeFile>(*this, path, it->second, lock_);
}

// --- mkfs.fat images

std::string MkfsFatPath() {
  for (const char* p : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/bin/mkfs.fat"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

bool MakeFatImage(const std::string& path, const TFatImageOptions& options, std::string* message) {
  const std::string mkfs = MkfsFatPath();
  if (mkfs.empty()) {
    if (message) *message = "mkfs.fat is not installed";
    return false;
  }
  ::unlink(path.c_str());
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08X", options.Serial);
  // With -C mkfs.fat creates the file itself and refuses an existing one, hence the unlink above.
  // It also needs the size in KiB, passed last, after the path.
  std::vector<std::string> args = {mkfs, "-C", "-F", std::to_string(options.FatBits), "-i", serial};
  if (!options.Label.empty()) {
    args.push_back("-n");
    args.push_back(options.Label);
  }
  if (options.SectorsPerCluster > 0) {
    args.push_back("-s");
    args.push_back(std::to_string(options.SectorsPerCluster));
  }
  args.push_back(path);
  args.push_back(std::to_string(options.SizeKiB));
  std::string out;
  const bool ok = plat::test::RunProgram(args, {}, &out) == 0;
  if (!ok && message) *message = out;
  return ok;
}

// --- files

TTempDir::TTempDir() {
  // mkdtemp writes the unique name over the six X's, so it needs a writable string, which then
  // holds the path.
  std::string templ = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) std::abort();
  path_ = templ;
}

TTempDir::~TTempDir() {
  // The error_code form reports a failed removal without throwing a filesystem error out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// The stream flushes and closes as it goes out of scope, before the caller can open the file.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace plat::test
