// The embedded English pack as the current language, for tests that read
// texts the way the programs show them.
#pragma once

namespace core::test {

// Starts the language unit when needed and loads the pack; false when the
// pack does not read.
bool LoadEnglish();

}  // namespace core::test
