// Feeds arbitrary bytes to the RTF reader, which reads help, licence and
// catalogue texts that arrive from outside.
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

#include "platform/rtf_reader_qt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QTextDocument doc;
  plat::detail::ReadRtf(reinterpret_cast<const char*>(data), size, doc);
  return 0;
}
