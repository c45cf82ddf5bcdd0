/*
 * Picks the program for a MIME type from the mimeapps.list files of one scope and the desktop
 * entries they name. FindDefaultApplication takes the paths from MimeAppsLists, parses those that
 * open with ReadKeyFile and passes candidate ids to ProgramOfEntry until one succeeds.
 * ProgramOfEntry finds the entry, splits its Exec line and resolves the first word to an
 * executable file. The scope limits only the lists: an id named by a user's list may have its
 * entry in a system folder, and the reverse.
 */
#include "platform/mime_associations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/known_folders.h"

namespace plat {

namespace {

// Section name -> key -> value of a desktop-style key file; later keys of the
// same name replace earlier ones.
using TKeyFile = std::map<std::string, std::map<std::string, std::string>>;

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Adds to the map without clearing it, so a caller that wants one file alone passes an empty map.
// False means the file did not open; a file without usable lines still gives true.
bool ReadKeyFile(const std::string& path, TKeyFile& file) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    // A single character cannot be both brackets, so the line has at least two and size() - 2 does
    // not wrap.
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || section.empty()) continue;
    file[section][Trimmed(line.substr(0, eq))] = Trimmed(line.substr(eq + 1));
  }
  return true;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ';'))
    if (!(part = Trimmed(part)).empty()) out.push_back(part);
  return out;
}

// Absolute folders of a colon-separated variable, each ending with "/";
// the fallback when the variable is unset or empty.
std::vector<std::string> PathList(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  std::stringstream in(value && *value ? value : fallback);
  std::vector<std::string> out;
  std::string part;
  while (std::getline(in, part, ':')) {
    // Relative elements are skipped. The fallback is chosen before this, so a variable with only
    // relative elements gives an empty list.
    if (part.empty() || part.front() != '/') continue;
    if (part.back() != '/') part += '/';
    out.push_back(part);
  }
  return out;
}

// The lower-cased names of $XDG_CURRENT_DESKTOP, for "<desktop>-mimeapps.list".
std::vector<std::string> CurrentDesktops() {
  std::vector<std::string> out;
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  std::stringstream in(value ? value : "");
  std::string part;
  while (std::getline(in, part, ':')) {
    for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!part.empty() && part.find('/') == std::string::npos) out.push_back(part);
  }
  return out;
}

// Desktop lists go before the plain one, in the order of the variable: "Test:Other" gives
// test-mimeapps.list, other-mimeapps.list, mimeapps.list. The folder must end with "/", as names
// are simply appended.
void AddLists(std::vector<std::string>& lists, const std::string& folder) {
  for (const std::string& desktop : CurrentDesktops())
    lists.push_back(folder + desktop + "-mimeapps.list");
  lists.push_back(folder + "mimeapps.list");
}

std::vector<std::string> DataFolders(TAssociationScope scope) {
  if (scope == TAssociationScope::User) return {DataHomeFolder()};
  return PathList("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
}

// The regular-file test is needed because X_OK on a folder means it may be searched, and a folder
// would pass as a program.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's full path: as it is when it holds a "/", else the first
// match on PATH; empty when it is not there.
std::string ResolveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
  for (const std::string& folder : PathList("PATH", "/usr/local/bin:/usr/bin:/bin"))
    if (IsExecutableFile(folder + program)) return folder + program;
  return {};
}

// The desktop entry of an id: applications/<id>, or with the id's dashes as
// sub-folders ("kde-org.x.desktop" in applications/kde/), user's data first.
bool FindDesktopEntry(const std::string& id, TKeyFile& entry) {
  // The id comes from a list file and becomes part of a path, so one with "/" or ".." could name a
  // file outside the applications folders.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos)
    return false;
  std::vector<std::string> folders = DataFolders(TAssociationScope::User);
  for (const std::string& f : DataFolders(TAssociationScope::System)) folders.push_back(f);
  for (const std::string& folder : folders) {
    std::string name = id;
    // Dashes turn into "/" one by one from the left: a-b-c.desktop is tried as such, then as
    // a/b-c.desktop, then as a/b/c.desktop, all in one folder before the next is searched.
    for (;;) {
      if (ReadKeyFile(folder + "applications/" + name, entry)) return true;
      const size_t dash = name.find('-');
      if (dash == std::string::npos) break;
      name[dash] = '/';
    }
  }
  return false;
}

bool IsFieldCode(const std::string& word) {
  return word.size() == 2 && word[0] == '%' &&
         std::string("fFuUdDnNickvm").find(word[1]) != std::string::npos;
}

bool ProgramOfEntry(const std::string& id, std::string& program, std::string& arguments) {
  TKeyFile file;
  if (!FindDesktopEntry(id, file)) return false;
  // Indexing creates absent keys as empty strings, so an entry without Exec splits into no words
  // and fails below. The outputs are set only at the end, so a rejected entry leaves them as they
  // were.
  auto& entry = file["Desktop Entry"];
  if (entry["Hidden"] == "true") return false;
  std::vector<std::string> words = SplitExecLine(entry["Exec"]);
  if (words.empty()) return false;
  const std::string path = ResolveProgram(words.front());
  if (path.empty()) return false;
  std::string args;
  for (size_t i = 1; i < words.size(); ++i) {
    if (IsFieldCode(words[i])) continue;
    if (!args.empty()) args += ' ';
    args += words[i].find_first_of(" \t") == std::string::npos ? words[i] : "\"" + words[i] + "\"";
  }
  program = path;
  arguments = args;
  return true;
}

}  // namespace

std::string MimeTypeOfFileType(const std::string& file_type) {
  if (file_type.empty()) return {};
  if (file_type.find('/') != std::string::npos) return file_type;
  if (file_type.front() == '.') {
    // MatchExtension looks at the name alone, so the file "x.txt" need not exist. An unknown
    // extension gives the database's default type, which is reported as empty.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString("x" + file_type),
                                                           QMimeDatabase::MatchExtension);
    return type.isDefault() ? std::string() : type.name().toStdString();
  }
  return "x-scheme-handler/" + file_type;
}

std::vector<std::string> MimeAppsLists(TAssociationScope scope) {
  std::vector<std::string> lists;
  if (scope == TAssociationScope::User) {
    AddLists(lists, ConfigHomeFolder());
    AddLists(lists, DataHomeFolder() + "applications/");
    return lists;
  }
  for (const std::string& folder : PathList("XDG_CONFIG_DIRS", "/etc/xdg/"))
    AddLists(lists, folder);
  const std::vector<std::string> data = DataFolders(scope);
  for (const std::string& folder : data) AddLists(lists, folder + "applications/");
  // A loop of its own, so that the mimeapps.list files of all data folders come before the first
  // defaults.list.
  for (const std::string& folder : data) lists.push_back(folder + "applications/defaults.list");
  return lists;
}

bool FindDefaultApplication(TAssociationScope scope, const std::string& mime_type,
                            std::string& program, std::string& arguments) {
  if (mime_type.empty()) return false;
  std::vector<TKeyFile> files;
  for (const std::string& list : MimeAppsLists(scope)) {
    TKeyFile file;
    if (ReadKeyFile(list, file)) files.push_back(std::move(file));
  }
  // Defaults of every list are tried before the first added association, so a default in the last
  // list beats an addition in the first. Removals act only on the second pass and do not cancel a
  // default.
  for (TKeyFile& file : files)
    for (const std::string& id : SplitList(file["Default Applications"][mime_type]))
      if (ProgramOfEntry(id, program, arguments)) return true;
  // A list removes an association for itself and the lists after it.
  std::vector<std::string> removed;
  for (TKeyFile& file : files) {
    for (const std::string& id : SplitList(file["Removed Associations"][mime_type]))
      removed.push_back(id);
    for (const std::string& id : SplitList(file["Added Associations"][mime_type])) {
      if (std::find(removed.begin(), removed.end(), id) != removed.end()) continue;
      if (ProgramOfEntry(id, program, arguments)) return true;
    }
  }
  return false;
}

std::vector<std::string> SplitExecLine(const std::string& exec) {
  std::vector<std::string> words;
  std::string cur;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Tested before the quote state, so "%%" shrinks to "%" inside quotes too. A single "%" is
    // kept, which leaves "%u" whole for IsFieldCode.
    if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      cur += '%';
      in_word = true;
      ++i;
    } else if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        cur += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == ' ' || c == '\t') {
      // in_word, not the length of cur, decides whether a word ends here: a pair of quotes with
      // nothing between them is one empty word, while a run of blanks adds none.
      if (in_word) words.push_back(std::move(cur));
      cur.clear();
      in_word = false;
    } else if (c == '"') {
      quoted = true;
      in_word = true;
    } else {
      cur += c;
      in_word = true;
    }
  }
  // An unclosed quote is no error: the rest of the line, blanks included, becomes the last word.
  if (in_word) words.push_back(std::move(cur));
  return words;
}

}  // namespace plat
