// The GUI application that tests of fonts, text and windows need: made on
// first use on Qt's offscreen platform (unless the environment names
// another) and kept for the rest of the test program.
#pragma once

namespace plat::test {

void EnsureGuiApplication();

}  // namespace plat::test
