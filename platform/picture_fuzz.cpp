// Feeds arbitrary bytes to the parsers that read pictures found on disk or
// stored in documents: icon directories and images, and JPEG decoding from
// memory and from a stream with a budget.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/icon.h"
#include "platform/jpeg.h"
#include "platform/testing/fuzz_deadline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  std::vector<plat::TIconDirEntry> entries;
  if (plat::ReadIconDirectory(data, size, entries)) {
    for (const auto& e : entries) {
      plat::TBitmap image;
      plat::DecodeIconImage(data, size, e, image);
    }
  }
  plat::TJPEGDecodeOptions options;
  options.Scale = plat::TJPEGScale::jsEighth;
  options.MaxSourcePixels = 1 << 22;
  options.MaxMemory = 64 << 20;
  plat::TBitmap bitmap;
  plat::DecodeJPEG(data, size, options, bitmap);
  plat::TMemoryStream stream;
  if (size) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  options.MaxInputBytes = static_cast<int64_t>(size / 2 + 1);
  options.AllowTruncated = true;
  plat::DecodeJPEGStream(stream, options, bitmap);
  return 0;
}
