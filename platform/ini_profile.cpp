/*
 * Reads and edits INI text by loading the whole file into a list of sections, changing that list
 * and writing it all back. Load and Save are inverses around one convention: element 0 holds the
 * lines that stand before any header, and the named sections follow in file order. Lines are kept
 * as text and split at "=" only when a key is looked up, so comments and unrelated lines survive
 * an edit. Nothing is cached between calls.
 */
#include "platform/ini_profile.h"

#include <sstream>
#include <vector>

#include "platform/install_files.h"
#include "platform/key_store.h"

namespace plat {

namespace {

struct IniSection {
  std::string Name;
  std::vector<std::string> Lines;  // as written, comments kept
};

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Cuts at the first "=", so " Path = a=b" gives "Path"; a line without "=" gives an empty string.
std::string KeyOf(const std::string& line) {
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
}

// Lines before the first section go into a section with an empty name.
std::vector<IniSection> Load(const std::string& file) {
  // Starting with one unnamed section means out.back() is valid even when the text has no header.
  std::vector<IniSection> out(1);
  std::string text;
  if (!ReadWholeFile(file, text)) return out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      out.push_back({t.substr(1, t.size() - 2), {}});
    } else {
      out.back().Lines.push_back(line);
    }
  }
  return out;
}

bool Save(const std::vector<IniSection>& sections, const std::string& file) {
  std::string text;
  for (size_t i = 0; i < sections.size(); ++i) {
    // Element 0 gets no header, or its lines would come back under "[]" on the next load.
    if (i > 0) text += "[" + sections[i].Name + "]\n";
    for (const auto& l : sections[i].Lines) text += l + "\n";
  }
  return WriteFileReplacing(file, text, 0, 0644);
}

IniSection* Find(std::vector<IniSection>& sections, const std::string& name) {
  // Starts at 1 so that the unnamed leading section is never matched.
  for (size_t i = 1; i < sections.size(); ++i)
    if (SameKeyName(sections[i].Name, name)) return &sections[i];
  return nullptr;
}

}  // namespace

bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& file) {
  if (section.empty() || file.empty()) return false;
  auto sections = Load(file);
  IniSection* s = Find(sections, section);
  if (!key) {
    if (s) sections.erase(sections.begin() + (s - sections.data()));
    return Save(sections, file);
  }
  if (!s) {
    // There is nothing to delete, so the file is left unwritten.
    if (!value) return true;
    sections.push_back({section, {}});
    s = &sections.back();
  }
  // Only the first matching line is changed. Returning straight after the erase matters, as it
  // invalidates the iterator.
  for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
    if (!SameKeyName(KeyOf(*it), *key)) continue;
    if (value)
      *it = *key + "=" + *value;
    else
      s->Lines.erase(it);
    return Save(sections, file);
  }
  if (value) s->Lines.push_back(*key + "=" + *value);
  return Save(sections, file);
}

bool WritePrivateProfileSection(const std::string& section, const std::string& lines,
                                const std::string& file) {
  if (section.empty() || file.empty()) return false;
  auto sections = Load(file);
  IniSection* s = Find(sections, section);
  if (!s) {
    sections.push_back({section, {}});
    s = &sections.back();
  }
  s->Lines.clear();
  std::string line;
  // The added line break flushes a last line that has no ending: "a=1\0b=2" stores both lines.
  // Empty pieces, as between two NULs, are dropped.
  for (char c : lines + '\n') {
    if (c == '\n' || c == '\0') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) s->Lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return Save(sections, file);
}

std::optional<std::string> ReadPrivateProfileString(const std::string& section,
                                                    const std::string& key,
                                                    const std::string& file) {
  auto sections = Load(file);
  IniSection* s = Find(sections, section);
  if (!s) return std::nullopt;
  for (const auto& l : s->Lines)
    if (SameKeyName(KeyOf(l), key)) return Trim(l.substr(l.find('=') + 1));
  return std::nullopt;
}

std::string WinIniFile() { return KeyStoreFolder() + "win.ini"; }

}  // namespace plat
