/*
 * Turns the repo's description of Keldane's package into an in-memory package without its
 * programs' bytes. The text is filtered and extended line by line, then handed to the package
 * builder in one go.
 */
#include "installer/testing/keldane_package.h"

#include <gtest/gtest.h>

#include <sstream>

#include "installer/package_builder.h"
#include "installer/testing/install_fixtures.h"

namespace installer_testing {

std::string KeldanePackageDescription() { return ReadFile(CORVANE_KELDANE_PACKAGE); }

plat::Owned<TXInstallData> KeldanePackageWithoutFiles(const std::string& extra,
                                                      const std::string& extra_base) {
  std::istringstream in(KeldanePackageDescription());
  std::string description, line;
  while (std::getline(in, line))
    if (line.rfind("data ", 0) != 0) description += line + "\n";
  // The licence's "text" line names a file beside the wizard's documents;
  // extra lines name theirs absolutely.
  std::istringstream more(extra);
  // Extra lines go after the description's own. With extra_base "/p/", "language de.pack" becomes
  // "language /p/de.pack"; the base is joined as it stands, so it must end in "/". Absolute paths
  // and lines without a space pass unchanged.
  while (std::getline(more, line)) {
    const size_t space = line.find(' ');
    if (space != std::string::npos && !extra_base.empty() && line[space + 1] != '/')
      line = line.substr(0, space + 1) + extra_base + line.substr(space + 1);
    description += line + "\n";
  }
  auto data = plat::MakeOwned<TXInstallData>();
  std::string error;
  if (!XInstallV::Builder::BuildPackage(description, CORVANE_WIZARD_DOCUMENTS, *data, error)) {
    ADD_FAILURE() << "Keldane's package: " << error;
    return nullptr;
  }
  return data;
}

}  // namespace installer_testing
