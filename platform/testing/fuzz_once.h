// Set-up that a fuzz target does once: libFuzzer calls the target for every
// input in one process, but a unit registers its classes only once.
#pragma once

namespace plat::testing {

// Runs Initialize the first time it is called in the process.
template <void (*Initialize)()>
void InitializeOnce() {
  static const bool done = (Initialize(), true);
  (void)done;
}

}  // namespace plat::testing
