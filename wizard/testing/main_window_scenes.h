// The wizard's main window on its first page: the header with the program's
// title, the welcome frame docked, the mode box and the share row shown.
#pragma once

namespace wizard::testing {

// Keeps the scene linked into a program that names this.
void LinkMainWindowScenes();

}  // namespace wizard::testing
