// Makes every checksum of an XQ container right again, walking its chain as
// the reader does, so that the fuzzers' changes reach what lies behind the
// checks instead of ending at the first CRC-32.
#pragma once

#include <string>

namespace core::test {

// False when nothing needed mending.
bool FixXQChecksums(std::string& container);

}  // namespace core::test
