// The share frame as the main window's command row holds it, the mouse over
// its second button.
#pragma once

namespace wizard::testing {

// Keeps the scene linked into a program that names this.
void LinkShareScenes();

}  // namespace wizard::testing
