// Feeds arbitrary volumes to the boot-sector reader that every card and image
// goes through. The input is the volume's start; the reader sees it as a
// volume of that size, as one of unknown size, and as the start of a 1 TiB
// volume whose rest reads as zeros, so that every bound on a claimed table is
// tried against each kind of source.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/testing/fuzz_deadline.h"
#include "platform/volumes.h"

namespace {

class TFuzzVolume : public plat::TDeviceFile {
 public:
  TFuzzVolume(const uint8_t* data, size_t size, int64_t claimed)
      : data_(data), size_(static_cast<int64_t>(size)), claimed_(claimed) {}

  int64_t Seek(int64_t offset, int& err) override {
    if (offset < 0) {
      err = EINVAL;
      return -1;
    }
    position_ = offset;
    return offset;
  }

  int64_t Read(void* buffer, int64_t count, int&) override {
    const int64_t end = claimed_ < 0 ? size_ : std::max(size_, claimed_);
    const int64_t n = std::clamp<int64_t>(end - position_, 0, count);
    if (n == 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t from_data = std::clamp<int64_t>(size_ - position_, 0, n);
    if (from_data > 0) std::memcpy(out, data_ + position_, static_cast<size_t>(from_data));
    std::memset(out + from_data, 0, static_cast<size_t>(n - from_data));
    position_ += n;
    return n;
  }

  int64_t Size() override { return claimed_ < 0 ? -1 : std::max(size_, claimed_); }
  uint32_t SectorSize() override { return 512; }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t claimed_;  // -1: the source does not say
  int64_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  for (int64_t claimed : {int64_t{0}, int64_t{-1}, int64_t{1} << 40}) {
    TFuzzVolume volume(data, size, claimed);
    plat::TVolumeFileSystem fs;
    plat::ParseBootSector(data, size, fs, &volume);
  }
  return 0;
}
