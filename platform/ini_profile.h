// Profile (INI) files written by the Windows rules the install scripts were
// made for: section and key names ignore case, a missing file or section is
// created, no value deletes the key and no key the whole section, and a
// section write replaces the section. Files are replaced whole, never left
// half written.
#pragma once

#include <optional>
#include <string>

namespace plat {

// A key write; no key deletes the section, no value the key.
bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& file);
// Replaces the section by the "key=value" lines of `lines` (separated by
// line breaks or NULs).
bool WritePrivateProfileSection(const std::string& section, const std::string& lines,
                                const std::string& file);
// The value, or none when the file, section or key is missing.
std::optional<std::string> ReadPrivateProfileString(const std::string& section,
                                                    const std::string& key,
                                                    const std::string& file);
// "win.ini" in the key-store folder.
std::string WinIniFile();

}  // namespace plat
