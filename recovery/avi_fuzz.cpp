// Any input ends the avi rules cleanly: no crash, no hang, bounded memory.
#include "platform/testing/fuzz_deadline.h"
#include "recovery/format_avi.h"
#include "recovery/testing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  recovery::testing::FuzzFormat(TXDRScanFormatAVI::FormatClass(), data, size);
  return 0;
}
