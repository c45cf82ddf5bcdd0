// A text id as code asks the language table for it, with the number of
// arguments its callers format the text with (0: shown as it stands). Each
// folder declares its own ids in its own `<folder>_texts.h`, one entry a line
// as `kName{0x8600DE2A, 1}`, so that the pack tool and the English texts test
// can read every table from the sources and check its patterns against the
// texts without the folders below including the ones above.
#pragma once

#include <cstdint>

namespace core {

struct TXText {
  uint32_t Id;
  int Args;
  constexpr operator uint32_t() const { return Id; }
};

}  // namespace core
