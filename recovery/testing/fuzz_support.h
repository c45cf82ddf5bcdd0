// Shared body of the format fuzzers: the input becomes a stream and a
// format's rules run on it from its first byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recovery/scan_format.h"

namespace recovery::testing {

// Runs FindEnd and CheckHeader of a new object of `cls` at position 0 of the
// input, and again at a later position that the input's first byte chooses.
void FuzzFormat(const TXDRScanFormatClass& cls, const uint8_t* data, size_t size);

}  // namespace recovery::testing
