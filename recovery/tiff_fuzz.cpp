// Any input ends the tiff rules cleanly: no crash, no hang, bounded memory.
#include "platform/testing/fuzz_deadline.h"
#include "recovery/format_tiff.h"
#include "recovery/testing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  recovery::testing::FuzzFormat(TXDRScanFormatTIF::FormatClass(), data, size);
  recovery::testing::FuzzFormat(TXDRScanFormatRW2::FormatClass(), data, size);
  return 0;
}
