// Any pattern formats or comes back unchanged, and any bytes survive the code
// page conversions: no crash, no out-of-range read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/testing/fuzz_deadline.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Language packs hold the patterns: one of each argument kind.
  const plat::TFormatArg args[] = {7,           -3,  2.5, "text",
                                   int64_t{-1}, 'c', 3u,  static_cast<const void*>(data)};
  std::string out;
  if (!plat::TryFormat(input, args, plat::kInvariantFormatSettings, out) && out != input) abort();

  const std::string utf8 = plat::SanitizeUtf8(input);
  if (!plat::IsValidUtf8(utf8)) abort();
  if (plat::Utf8ToAnsi(plat::AnsiToUtf8(input)) != input) abort();
  if (plat::Utf16ToUtf8(plat::Utf8ToUtf16(utf8)) != utf8) abort();

  int64_t i;
  plat::TryStrToInt64(input, i);
  double d;
  plat::TryStrToFloat(input, d, plat::kInvariantFormatSettings);
  return 0;
}
