// Keldane's package as the repo describes it, for the tests and scenes that
// need its script but not its programs: the description read from the source
// tree with its "data" lines left out (file items without bytes) and its
// licence from the wizard's documents.
#pragma once

#include <string>

#include "installer/install_script.h"

namespace installer_testing {

// The description's text, as in the repo.
std::string KeldanePackageDescription();
// The package built from it without file bytes, plus `extra` lines (such as
// "language <file>" lines, files relative to `extra_base`); none when it
// does not build (a test failure says why).
plat::Owned<TXInstallData> KeldanePackageWithoutFiles(const std::string& extra = {},
                                                      const std::string& extra_base = {});

}  // namespace installer_testing
