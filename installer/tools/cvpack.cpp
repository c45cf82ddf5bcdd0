// cvpack: builds a setup package from a package description.
//   cvpack <description> <package> [<program>]
// With a program, the output is a copy of it with the package appended and
// a locator at the end.
#include <cstdio>

#include "installer/install_script.h"
#include "installer/package_builder.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: cvpack <description> <package> [<program>]\n");
    return 2;
  }
  XInstallV::Classes::InitializeUnit();
  std::string error;
  const bool ok =
      XInstallV::Builder::BuildPackageFile(argv[1], argv[2], argc == 4 ? argv[3] : "", error);
  XInstallV::Classes::FinalizeUnit();
  if (!ok) {
    std::fprintf(stderr, "cvpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
