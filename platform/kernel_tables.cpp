/*
 * Reads small system text files, folder listings and the mount table into plain strings and
 * vectors, keeping no state between calls. The readers report failure as an empty result, so a
 * caller cannot tell an unreadable path from an empty one. Mount lines are split on blanks first
 * and unescaped afterwards.
 */
#include "platform/kernel_tables.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace plat {

namespace {

// mountinfo writes blanks and a few other bytes as \ooo.
std::string UnescapeMountField(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A code needs a backslash and three octal digits: "\040" gives 0<<6 | 4<<3 | 0 = 32, a blank.
    // Anything shorter is copied as it stands.
    const bool octal = s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' &&
                       s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7';
    if (octal) {
      out +=
          static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = ::opendir(path.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  // readdir promises no order; sorting makes the listing repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::vector<TMountEntry> ReadMountTable(const std::string& path) {
  std::vector<TMountEntry> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, root, options, field;
    TMountEntry e;
    if (!(fields >> id >> parent >> e.Dev >> root >> e.MountPoint >> options)) continue;
    // Optional fields run up to the lone "-".
    while (fields >> field && field != "-") {
    }
    // The line ended without the separator, so the type and source cannot be located.
    if (field != "-") continue;
    fields >> e.FileSystemType >> e.Source;
    // Decoded only after the split: a blank restored earlier would have cut the field in two.
    e.MountPoint = UnescapeMountField(e.MountPoint);
    e.Source = UnescapeMountField(e.Source);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace plat
