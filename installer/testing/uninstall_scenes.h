// Scenes of the uninstaller's two messages: the question before anything is
// removed and the report of an end where some things stayed.
#pragma once

namespace installer::testing {

// Keeps the scenes linked into a program that names this.
void LinkUninstallScenes();

}  // namespace installer::testing
