// Feeds the FAT reader and both FAT passes a small volume made of fuzzed
// bytes: boot sector, tables and directory clusters. Every value is hostile;
// the passes must end without a crash, a hang or unbounded memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/testing/fuzz_deadline.h"
#include "recovery/fat_directory_pass.h"

namespace {

// The fuzzed bytes as a read-only volume, with its boot sector patched and,
// when asked, zeros behind the bytes up to a larger size; nothing is copied.
class FuzzVolume : public plat::TStream {
 public:
  FuzzVolume(const uint8_t* data, size_t size, int64_t padded_size, const uint8_t* boot)
      : data_(data),
        size_(static_cast<int64_t>(size)),
        total_(std::max(padded_size, size_)),
        boot_(boot) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::clamp<int64_t>(total_ - position_, 0, count);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t done = 0; done < n;) {
      const int64_t at = position_ + done;
      int64_t run;
      if (at < 512) {
        run = std::min(n - done, 512 - at);
        std::memcpy(out + done, boot_ + at, static_cast<size_t>(run));
      } else if (at < size_) {
        run = std::min(n - done, size_ - at);
        std::memcpy(out + done, data_ + at, static_cast<size_t>(run));
      } else {
        run = n - done;
        std::memset(out + done, 0, static_cast<size_t>(run));
      }
      done += run;
    }
    position_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override {
    const int64_t base = origin == plat::TSeekOrigin::soBeginning ? 0
                         : origin == plat::TSeekOrigin::soCurrent ? position_
                                                                  : total_;
    position_ = base + offset;
    return position_;
  }
  int64_t GetSize() override { return total_; }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t total_;
  const uint8_t* boot_;
  int64_t position_ = 0;
};

// Takes everything, reads the start of every block it is given, and traces
// into nothing (when asked to: tracing writes the whole table out).
class FuzzHost : public TXFATPassHost {
 public:
  FuzzHost(plat::TStream& s, bool tracing) : stream_(s), tracing_(tracing) {}
  bool FoundFile(const TXFATFoundFile& f) override {
    uint8_t head[64];
    for (const TXBlock& b : *f.Blocks) {
      stream_.SetPosition(b.Start);
      stream_.Read(head, std::min<int64_t>(b.Length, sizeof head));
    }
    return true;
  }
  bool Tracing() override { return tracing_; }
  void Trace(const std::string&) override {}

 private:
  plat::TStream& stream_;
  bool tracing_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  if (size < 1 || size > (1 << 20)) return 0;
  // The first byte: bit 0 chooses the type text, bit 1 pads the volume with
  // zeros (so that geometry pointing past the fuzzed bytes still finds
  // something to read), bit 2 turns the trace on.
  const uint8_t mode = data[0];
  ++data;
  --size;
  // The type text is given, so that the fuzzer spends its time on geometry,
  // tables and entries.
  uint8_t boot[512] = {};
  std::memcpy(boot, data, std::min<size_t>(size, sizeof boot));
  if (mode & 1) {
    std::memcpy(&boot[54], "FAT16   ", 8);
  } else {
    std::memset(&boot[54], 0, 8);
    std::memcpy(&boot[82], "FAT32   ", 8);
  }

  FuzzVolume volume(data, size, (mode & 2) ? 256 * 1024 : 512, boot);
  FuzzHost host(volume, mode & 4);
  auto disk = plat::MakeOwned<TXDRFATDisk>();
  TXDiskInfoRecord info;
  if (!disk->Open(volume, info, host)) return 0;
  TXBlocks used;
  disk->ScanFATFiles(used);
  disk->ScanLostFiles();
  used.Normalize();
  return 0;
}
