// Small helpers that only the installer uses: folder and command-line texts,
// the decimal scaling of registry fractions and version ranges of the
// install script's search items.
#pragma once

#include <string>
#include <vector>

namespace XInstallV::Helpers {

// The path up to and including its last separator ("\" or "/"), a trailing
// separator ignored; empty when there is none.
std::string ParentFolder(const std::string& path);

// The text behind `name` in the first parameter that begins with it (ASCII
// case ignored), with enclosing double quotes removed; empty when absent.
// The first entry is the program itself and is not searched.
std::string ParamValue(const std::vector<std::string>& params, const std::string& name);

// n divided by 10 until it is below 1: 5 gives 0.5, 123 gives 0.123.
double ScaleBelowOne(double n);

// low <= version <= high in the framework's version order; the pair form
// compares (major, minor) only.
bool VersionInRange(const std::string& version, const std::string& low, const std::string& high);
bool VersionPairInRange(const std::string& version, const std::string& low,
                        const std::string& high);

}  // namespace XInstallV::Helpers
