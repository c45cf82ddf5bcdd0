// Builds a setup package from a package description: object-text blocks (the
// TXInstall root first, then one per item, read by the same reader the
// installer uses, so names are checked as it checks them) and lines that
// give the package what is not text:
//   data <file> [<version> [<time stamp> [<size>]]]  bytes of the file item just above
//   text <file>                                      the text of the text item just above
//   language <file>                                  a language pack of the installer
//   topimage <file> [<class>]                        the wizard's top picture
// Blank lines and lines starting with "#" are skipped; files are relative to
// `base_folder`.
#pragma once

#include <cstdint>
#include <string>

#include "installer/install_script.h"

namespace XInstallV::Builder {

// The identity that CVSetup's language packs carry; its application wizard
// drops any other pack without a word, so the builder refuses them.
inline constexpr uint32_t kInstallerAppId = 111;
inline constexpr uint32_t kInstallerAppVer = 500;

// Fills `data`; false with a message naming the line on the first error.
bool BuildPackage(const std::string& description, const std::string& base_folder,
                  TXInstallData& data, std::string& error);
// Reads the description file and writes the package (appended after
// `program` with a locator when one is given).
bool BuildPackageFile(const std::string& description_file, const std::string& target,
                      const std::string& program, std::string& error);

}  // namespace XInstallV::Builder
