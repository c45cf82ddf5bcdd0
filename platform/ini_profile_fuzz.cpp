// Any profile file reads without harm, and a key written into it, or a
// section replaced in it, reads back as written. The input is a section
// name, a key, a value and the file's old text, separated by NULs; the value
// also serves as the lines of the section write.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/ini_profile.h"
#include "platform/testing/fuzz_deadline.h"
#include "platform/testing/fuzz_folder.h"

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A key that a "key=value" line can carry: one line, no "=", nothing that
// trimming would take away, and no "[" that would make the line a section.
bool Writable(const std::string& key) {
  return !key.empty() && key.find_first_of("=\n") == std::string::npos && Trim(key) == key &&
         key[0] != '[';
}

const std::string& File() {
  static const std::string file = plat::testing::FuzzFolder("ini-profile-fuzz") + "/profile.ini";
  return file;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 4)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(4);
  const std::string &section = parts[0], &key = parts[1], &value = parts[2], &text = parts[3];
  const std::string& file = File();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  plat::ReadPrivateProfileString(section, key, file);

  const bool one_line = !section.empty() && section.find('\n') == std::string::npos;
  if (one_line && Writable(key) && value.find('\n') == std::string::npos) {
    Check(plat::WritePrivateProfileString(section, key, value, file));
    Check(plat::ReadPrivateProfileString(section, key, file) == Trim(value));
    Check(plat::WritePrivateProfileString(section, key, std::nullopt, file));
  }
  if (one_line) {
    // The value's lines become the section's.
    Check(plat::WritePrivateProfileSection(section, value, file));
    std::set<std::string> seen;  // keys in upper case: names ignore case
    std::string line;
    for (char c : value + '\n') {
      if (c != '\n') {
        line += c;
        continue;
      }
      const std::string t = Trim(line);
      // A line that reads as a section header begins another section.
      if (t.size() >= 2 && t.front() == '[' && t.back() == ']') break;
      const size_t eq = line.find('=');
      const std::string k = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
      std::string upper = k;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const bool first = !k.empty() && seen.insert(upper).second;
      if (first && Writable(k) && t == line)
        Check(plat::ReadPrivateProfileString(section, k, file) == Trim(line.substr(eq + 1)));
      line.clear();
    }
  }
  ::unlink(file.c_str());
  return 0;
}
