/*
 * Builds folder paths as strings, each ending in "/", from environment variables with fixed
 * fallbacks, and reads the names of the computer and the user. The program and data folders are
 * derived from HomeFolder, directly or through DataHomeFolder. UserDirFolder also parses the
 * user's user-dirs.dirs, and RuntimeFolder is the one call here that creates anything on disk.
 * Nothing is cached, so each call reflects the environment of that moment.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace plat {

namespace {

// An empty path becomes "/"; the empty test must come first because back() on an empty string is
// undefined.
std::string WithDelimiter(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// An XDG variable counts only when it holds an absolute path.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v && v[0] == '/') return WithDelimiter(v);
  return {};
}

// One value of user-dirs.dirs: "$HOME/x" or "/abs/path", in double quotes,
// with backslash escapes as the shell reads them.
std::string ParseUserDirValue(const std::string& raw, const std::string& home) {
  std::string v = raw;
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
  // The size test rejects a lone quote, which would otherwise count as both the opening and the
  // closing one.
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return {};
  v = v.substr(1, v.size() - 2);
  std::string out;
  size_t i = 0;
  // The character after $HOME must be "/" or the end, so "$HOMEWORK/x" is not taken for a path
  // below home.
  if (v.compare(0, 5, "$HOME") == 0 && (v.size() == 5 || v[5] == '/')) {
    // `home` must end in "/", which is dropped here because the rest of the value brings its own:
    // "/home/ann/" and "$HOME/x" give "/home/ann/x/".
    out = home.substr(0, home.size() - 1);
    i = 5;
  } else if (v.empty() || v[0] != '/') {
    return {};
  }
  for (; i < v.size(); ++i) {
    // A backslash is skipped and the next character copied as it stands; one at the very end has
    // nothing to escape and is kept.
    if (v[i] == '\\' && i + 1 < v.size()) ++i;
    out += v[i];
  }
  return WithDelimiter(out);
}

const char* UserDirKey(TUserDir dir) {
  switch (dir) {
    case TUserDir::Desktop: return "XDG_DESKTOP_DIR";
    case TUserDir::Documents: return "XDG_DOCUMENTS_DIR";
    case TUserDir::Download: return "XDG_DOWNLOAD_DIR";
    case TUserDir::Music: return "XDG_MUSIC_DIR";
    case TUserDir::Pictures: return "XDG_PICTURES_DIR";
    case TUserDir::Videos: return "XDG_VIDEOS_DIR";
    case TUserDir::Templates: return "XDG_TEMPLATES_DIR";
    case TUserDir::PublicShare: return "XDG_PUBLICSHARE_DIR";
  }
  return "";
}

}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return WithDelimiter(home);
  // getpwuid may answer from storage that its next call overwrites, so the path is copied into a
  // string at once.
  if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return WithDelimiter(pw->pw_dir);
  return "/";
}

std::string ConfigHomeFolder() {
  std::string v = AbsoluteEnv("XDG_CONFIG_HOME");
  return v.empty() ? HomeFolder() + ".config/" : v;
}

std::string DataHomeFolder() {
  std::string v = AbsoluteEnv("XDG_DATA_HOME");
  return v.empty() ? HomeFolder() + ".local/share/" : v;
}

std::string TempFolder() {
  std::string v = AbsoluteEnv("TMPDIR");
  return v.empty() ? "/tmp/" : v;
}

std::string RuntimeFolder() {
  const std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  const std::string folder = !runtime.empty()
                                 ? runtime + "corvane"
                                 : TempFolder() + "corvane-" + std::to_string(::geteuid());
  ::mkdir(folder.c_str(), 0700);
  // In a shared temporary folder someone else may have made the name first,
  // or planted a link: only a private folder of our own will do.
  struct stat st;
  // lstat describes a link itself, so a link fails the directory test. The path has no "/" at its
  // end yet, since with one lstat would follow the link. The mask rejects access for group or
  // others: 0750 & 077 leaves 050.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return folder + "/";
}

std::string ProgramsFolder() { return DataHomeFolder() + "applications/"; }

std::string ProgramFilesFolder() { return HomeFolder() + ".local/lib/"; }

std::string WindowsFolder() { return "/"; }

std::string SystemFolder() { return "/usr/lib/"; }

std::string UserDirFolder(TUserDir dir) {
  const std::string home = HomeFolder();
  const std::string key = UserDirKey(dir);
  std::ifstream in(ConfigHomeFolder() + "user-dirs.dirs");
  std::string line, found;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // The "=" must follow the key directly, so a longer name that merely starts with the key does
    // not match.
    if (line.compare(start, key.size(), key) != 0 || line.size() <= start + key.size() ||
        line[start + key.size()] != '=')
      continue;
    // An unusable later entry also replaces a good earlier one with an empty string, which leads
    // to the fallback below.
    found = ParseUserDirValue(line.substr(start + key.size() + 1), home);  // the last one wins
  }
  if (!found.empty()) return found;
  return dir == TUserDir::Desktop ? home + "Desktop/" : home;
}

std::string ComputerName() {
  char buf[256] = {};
  // The last byte of the zeroed buffer is held back, so the name stays terminated even when it is
  // cut.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string name = buf;
  if (name.size() > 15) name.resize(15);
  return name;
}

std::string UserName() {
  if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

}  // namespace plat
