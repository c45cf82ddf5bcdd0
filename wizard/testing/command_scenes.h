// The messages of the wizard's folder checks and of a lost disk, as the
// commands show them, for scripts/screenshots.
#pragma once

namespace wizard::testing {

// Keeps the scenes linked into a program that names this.
void LinkCommandScenes();

}  // namespace wizard::testing
