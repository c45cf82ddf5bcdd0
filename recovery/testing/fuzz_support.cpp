/*
 * Runs a scan format's FindEnd and then CheckHeader over the fuzz input, with a new format object
 * for each start so that no object state carries over.
 */
#include "recovery/testing/fuzz_support.h"

#include <cstdlib>
#include <cstring>

#include "platform/stream.h"

namespace recovery::testing {

void FuzzFormat(const TXDRScanFormatClass& cls, const uint8_t* data, size_t size) {
  plat::TMemoryStream stream;
  stream.SetSize(static_cast<int64_t>(size));
  if (size) std::memcpy(stream.Memory(), data, size);
  TXSearch search(&stream);
  // A first byte of 0x25 gives a second start of 5, which may lie past the end of a short input.
  const int64_t starts[] = {0, size ? static_cast<int64_t>(data[0] % 16) : 0};
  for (int64_t start : starts) {
    auto format = cls.Create();
    const int64_t end = format->FindEnd(search, start);
    // The one negative result allowed is -1; the abort turns a lower one into a crash the fuzzer
    // reports.
    if (end < -1) std::abort();
    format->CheckHeader(search, start);
  }
}

}  // namespace recovery::testing
