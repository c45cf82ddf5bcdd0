// The recovery skin's contact sheets for scripts/screenshots: every picture
// with its name, the small ones also at four times their size, the overlays
// laid over their kind backgrounds as the wizard shows them, and the header
// as the tile and the top build it.
#pragma once

namespace wizard::testing {

// Keeps the skin's scenes linked into a program that names this.
void LinkSkinScenes();

}  // namespace wizard::testing
