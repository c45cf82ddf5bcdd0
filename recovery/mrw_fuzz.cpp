// Any input ends the mrw rules cleanly: no crash, no hang, bounded memory.
#include "platform/testing/fuzz_deadline.h"
#include "recovery/format_mrw.h"
#include "recovery/testing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  recovery::testing::FuzzFormat(TXDRScanFormatMRW::FormatClass(), data, size);
  return 0;
}
