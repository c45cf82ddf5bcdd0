// Scenes of the installer's windows with a package like Keldane's.
#pragma once

namespace installer::testing {

// Keeps the scenes linked into a program that names this.
void LinkInstallerScenes();

}  // namespace installer::testing
