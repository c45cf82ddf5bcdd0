// Any input ends the disk-image trailer reader cleanly.
#include <cstring>

#include "platform/stream.h"
#include "platform/testing/fuzz_deadline.h"
#include "recovery/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  plat::TMemoryStream image;
  image.SetSize(static_cast<int64_t>(size));
  // An empty input may come with a null pointer, which memcpy must not be given even for zero
  // bytes; the image then stays empty.
  if (size) std::memcpy(image.Memory(), data, size);
  TXDiskInfoRecord info;
  recovery::read_image_trailer(image, info);
  return 0;
}
