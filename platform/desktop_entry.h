// Shortcuts as freedesktop Desktop Entries: the launcher files that menus and
// desktops read, quoted by the Desktop Entry rules so that a
// blank, quote, "%" or "$" in a path stays part of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plat {

struct TDesktopEntry {
  std::string Name;
  std::string Comment;
  std::string Program;
  std::vector<std::string> Arguments;
  std::string WorkingFolder;
  std::string Icon;
  // Keys of the writer's own ("X-..."), written after the standard ones.
  std::vector<std::pair<std::string, std::string>> Extra;
};

// The file's text (a [Desktop Entry] group of an Application).
std::string DesktopEntryText(const TDesktopEntry& entry);
// The Exec value: each argument quoted when it needs it, "%" as "%%", then
// escaped as a string value.
std::string DesktopExecValue(const std::string& program, const std::vector<std::string>& args);
// Reads back an Exec value into the program and its arguments; false when
// malformed. The value is taken as DesktopEntryValue answers it, its string
// escapes undone: what is left is the quoting of the arguments, as the
// desktops read it.
bool ParseDesktopExec(const std::string& value, std::vector<std::string>& argv);
// The value of a key of the [Desktop Entry] group, unescaped; empty if none.
std::string DesktopEntryValue(const std::string& text, const std::string& key);

}  // namespace plat
