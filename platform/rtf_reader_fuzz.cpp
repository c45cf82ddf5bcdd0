// Feeds arbitrary bytes to the RTF reader, which reads help, licence and
// catalogue texts that arrive from outside, and takes the document's text
// the way callers without a window do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  plat::RtfToPlainText(reinterpret_cast<const char*>(data), size, text);
  return 0;
}
