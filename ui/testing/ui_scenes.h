// The window layer's scenes for scripts/screenshots: the skinned buttons,
// check boxes and radio buttons in their states, and the skin pictures at
// every size.
#pragma once

namespace ui::testing {

// Keeps the window layer's scenes linked into a program that names this.
void LinkUIScenes();

}  // namespace ui::testing
