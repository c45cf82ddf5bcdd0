/*
 * Carries out the single steps of an installation: it expands paths, decides whether a target may
 * be touched, then changes files, shortcuts, key store entries and profiles, and prepares the
 * uninstall entry. The file writers ask IsPathAllowed, then CanWriteFile, then IsPathAllowed
 * again, because a rename answer may have changed the name. Folders, group name and admin state
 * come from the shared RunState, which must be filled before these functions run. Failure is a
 * false result, in some cases with an error set as well, and names passed by reference return as
 * the ones really used.
 */
#include "installer/install_actions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/error_registry.h"
#include "core/io.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "installer/install_asker.h"
#include "installer/install_windows.h"
#include "installer/installer_texts.h"
#include "platform/desktop_entry.h"
#include "platform/file_utils.h"
#include "platform/ini_profile.h"
#include "platform/install_files.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "platform/message_queue.h"
#include "platform/process.h"
#include "platform/version_info.h"

namespace XInstallV::Actions {

// Compares the text of both paths after normalising and looks up no links. A root counts as being
// under itself. A relative path, or one that climbs above "/", normalises to empty and gives
// false.
bool IsUnder(const std::string& path, const std::string& root) {
  const std::string r = NormalizePath(root);
  const std::string p = NormalizePath(path);
  if (r.empty() || p.empty()) return false;
  // Handled apart because adding a slash to "/" would give "//", which no normalised path begins
  // with.
  if (r == "/") return true;
  // The added slash keeps the match to whole folder names: "/opt/app" holds "/opt/app/x" but not
  // "/opt/apple".
  return p == r || p.compare(0, r.size() + 1, r + "/") == 0;
}

// Whether a folder between the root and the path's last part is a link: a
// link planted there would carry writes and deletes out of the root. The
// last part may be one; the actions replace or remove the link itself.
bool LinkedBelow(const std::string& path, const std::string& root) {
  const std::string r = NormalizePath(root);
  if (r.empty() || path.size() <= r.size()) return false;
  // The search starts behind the slash that follows the root, so the root itself is not tested.
  // The offset comes from the normalised root, so the path must be normalised too. With "/opt/app"
  // and "/opt/app/a/b" it starts at 9, finds the slash at 10 and tests "/opt/app/a"; "b" stays
  // untested.
  size_t at = r == "/" ? 1 : r.size() + 1;
  for (size_t slash = path.find('/', at); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (plat::IsLinkEntry(path.substr(0, slash))) return true;
  }
  return false;
}

namespace {

constexpr int32_t errFolder = 20;
constexpr int32_t errFile = 30;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not expanded again and the loop ends.
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

// Registering and unregistering both build their handler from this one function, so they name the
// same expander.
std::string ExpandBound(const std::string& text) { return ExpandInstallMacros(text); }

std::string Slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Whether a ".." of the path climbs out of a link: the system then goes up
// from where the link points, not to the folder the text names.
bool ClimbsOutOfLink(const std::string& path) {
  // Needs the path as it was given: NormalizePath turns "/a/link/../b" into "/a/b" and the trace
  // of the link is gone.
  for (size_t dots = path.find("/.."); dots != std::string::npos;
       dots = path.find("/..", dots + 1)) {
    const size_t end = dots + 3;
    // A name that merely begins with two dots, as in "/..cache", is an ordinary entry and climbs
    // nowhere.
    if (end < path.size() && path[end] != '/') continue;
    if (dots > 0 && plat::IsLinkEntry(path.substr(0, dots))) return true;
  }
  return false;
}

TXVersion FileVersion(const std::string& file) {
  // Each 32-bit word holds two 16-bit parts, the higher one first: 0x00020005 gives 2 and 5. A
  // file without a version record gives a default TXVersion.
  plat::TVersionRecord rec{};
  if (!plat::ReadVersionRecord(file, rec)) return {};
  return {static_cast<int32_t>(rec.FileVersionMS >> 16),
          static_cast<int32_t>(rec.FileVersionMS & 0xFFFF),
          static_cast<int32_t>(rec.FileVersionLS >> 16),
          static_cast<int32_t>(rec.FileVersionLS & 0xFFFF)};
}

// The rename answer: new names until one is free or the user gives up.
bool AskNewName(IXInstallAsker& asker, std::string& file_name) {
  const std::string folder = plat::ExtractFilePath(file_name);
  std::string proposal = plat::ExtractFileName(file_name);
  for (;;) {
    // The text stays in proposal from round to round, so a refused name can be corrected. When the
    // user gives up, file_name is unchanged.
    if (!asker.InputQuery(0x8100B3C2, 0x820099CF, proposal)) return false;
    // A name, not a path: anything else is asked again.
    const bool bare = !proposal.empty() && proposal.find('/') == std::string::npos &&
                      proposal != "." && proposal != "..";
    if (bare && !plat::FileOrDirectoryExists(folder + proposal)) break;
  }
  file_name = folder + proposal;
  return true;
}

bool Ask(TXUIFileOptions options, std::string& file_name, const TXVersion& old_v, double old_date,
         const std::string& new_version, double new_date) {
  IXInstallAsker* asker = InstallAsker();
  // With nobody to ask, the answer is no and the existing file stays.
  if (!asker) return false;
  TXFileQuestion q;
  q.FileName = file_name;
  q.OldVersion = old_v.IsEmpty() ? std::string() : old_v.ToText();
  q.NewVersion = new_version;
  q.OldDate = old_date;
  q.NewDate = new_date;
  q.NewTextId = installer::kTxtSetupPackageFile;
  // The rename question has three outcomes: overwrite keeps file_name, rename replaces it with a
  // free name in the same folder, and anything else counts as no. The other options get a plain
  // yes or no.
  if (options == optfRename) {
    q.TextId = installer::kTxtSetupNewerFile;
    q.CaptionId = 0x8100B981;
    q.Buttons = &TXCmdRenameOverwriteCancel();
    const int32_t r = asker->AskFile(q);
    if (r == mrOverwrite) return true;
    if (r == mrRename) return AskNewName(*asker, file_name);
    return false;
  }
  q.TextId = installer::kTxtSetupReplaceFile;
  q.CaptionId = 0x8100C174;
  q.Buttons = &TXCmdYesNo();
  return asker->AskFile(q) == mrYes;
}

bool Refuse(int32_t code, const std::string& path) {
  // The result is false whatever the code, so that a caller can report and return in one
  // statement. Code 0 reports nothing.
  if (code) XCore::Errors::SetError(false, code, 0, path);
  return false;
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    // The cast matters for bytes above 127: a negative char passed to isdigit is undefined
    // behaviour.
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// Reads a whole number without throwing: "-12" gives -12, while "12a", "+ 5" and an empty text
// give 0.
int64_t IntegerOf(const std::string& text) {
  const std::string t = Trimmed(text);
  const bool neg = !t.empty() && t[0] == '-';
  const std::string digits = neg || (!t.empty() && t[0] == '+') ? t.substr(1) : t;
  // Eighteen digits always fit in 64 bits, so stoll below cannot overflow; longer numbers count as
  // 0.
  if (!IsDigits(digits) || digits.size() > 18) return 0;
  const int64_t v = std::stoll(digits);
  return neg ? -v : v;
}

plat::TKeyValue DoubleValue(double d) {
  // The number is stored as its raw bytes in the machine's own order, not as text, so no digits
  // are lost to rounding.
  std::string bytes(sizeof d, '\0');
  std::memcpy(bytes.data(), &d, sizeof d);
  return plat::TKeyValue::Binary(bytes);
}

}  // namespace

// ---- Macros and paths

std::string ExpandInstallMacros(const std::string& text) {
  const TXRunState& r = RunState();
  // The macros are replaced one after the other, so an install folder that itself contains "<ui>"
  // has it expanded too, but a UI folder containing "<install>" keeps that text.
  std::string s = ReplaceAll(text, "<install>", r.InstallFolder);
  s = ReplaceAll(s, "<group>", r.GroupName);
  s = ReplaceAll(s, "<old>", r.OldFolder);
  return ReplaceAll(s, "<ui>", r.UIFolder);
}

void RegisterInstallMacros() {
  // From here on XCore::IO::ExpandMacros also knows the installation's macros;
  // UnregisterInstallMacros is the counterpart.
  XCore::IO::RegisterMacroExpander(XCore::IO::TXMacroExpander::Of(&ExpandBound));
}
void UnregisterInstallMacros() {
  XCore::IO::UnregisterMacroExpander(XCore::IO::TXMacroExpander::Of(&ExpandBound));
}

void PreparePath(std::string& path) {
  // The slashes are turned last so that backslashes brought in by macro values are caught as well.
  // The path is not normalised, which leaves ".." in place for IsPathAllowed to examine.
  path = Slashed(XCore::IO::ExpandMacros(ExpandInstallMacros(path)));
}

std::string NormalizePath(const std::string& path) {
  // An empty result means that the path cannot be used, and callers test for it. Relative paths
  // end here because they would depend on the current folder.
  if (path.empty() || path[0] != '/') return {};
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    // Without a further slash the part runs to the end of the path; i then lands beyond the size
    // and the loop stops. Empty parts from doubled or trailing slashes are dropped:
    // "/a/./b//../c/" becomes "/a/c".
    const size_t j = std::min(path.find('/', i), path.size());
    const std::string part = path.substr(i, j - i);
    if (part == "..") {
      // The system would stay at "/" here; this function refuses the path instead.
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// The gate for paths the installation changes. It admits the install and UI folders, the programs
// folder, the key store folder, the desktop folder itself and ".desktop" files directly in it.
bool IsPathAllowed(const std::string& path) {
  const std::string p = NormalizePath(path);
  // ClimbsOutOfLink gets the original text because p has already lost its "..".
  if (p.empty() || p == "/" || ClimbsOutOfLink(path)) return false;
  // Being below the root by text is not enough: no folder on the way down may be a link. An unset
  // root admits nothing.
  const auto inside = [&](const std::string& root) {
    return !root.empty() && IsUnder(p, root) && !LinkedBelow(p, root);
  };
  // The installation's own folders give room only while they are folders
  // of its own: "/" or the home as one would open everything below.
  const TXRunState& r = RunState();
  // The fault check runs on the root and not on the path, and only once the path is known to lie
  // inside.
  for (const std::string& own : {r.InstallFolder, r.UIFolder})
    if (inside(own) && InstallFolderFault(own) == 0) return true;
  if (inside(ShellFolderPath(2)) || inside(plat::KeyStoreFolder())) return true;
  // The desktop is the user's own place: the folder and links directly in it.
  const std::string desktop = NormalizePath(ShellFolderPath(0));
  if (p == desktop) return true;
  // ".desktop" has eight characters, so the size test demands a name before it: "a.desktop" passes
  // and ".desktop" alone does not.
  const std::string name = plat::ExtractFileName(p);
  return inside(desktop) && NormalizePath(plat::ExtractFilePath(p)) == desktop && name.size() > 8 &&
         strcasecmp(name.c_str() + name.size() - 8, ".desktop") == 0;
}

// A folder is protected when it is one of the standard folders or contains one. "/home" is
// protected because the user's home lies in it, while a program's own folder inside the home is
// not.
bool IsProtectedFolder(const std::string& folder) {
  const std::string f = NormalizePath(Slashed(folder));
  // A path that cannot be normalised counts as protected, so bad input is refused and not let
  // through.
  if (f.empty() || f == "/") return true;
  std::vector<std::string> standard = {plat::HomeFolder(), plat::DataHomeFolder(),
                                       plat::ConfigHomeFolder(), plat::ProgramsFolder(),
                                       plat::KeyStoreFolder()};
  for (plat::TUserDir d :
       {plat::TUserDir::Desktop, plat::TUserDir::Documents, plat::TUserDir::Download,
        plat::TUserDir::Music, plat::TUserDir::Pictures, plat::TUserDir::Videos,
        plat::TUserDir::Templates, plat::TUserDir::PublicShare})
    standard.push_back(plat::UserDirFolder(d));
  // The question runs from the standard folder up to f: s must lie under f, not f under s.
  for (const std::string& s : standard)
    if (!NormalizePath(s).empty() && IsUnder(s, f)) return true;
  return false;
}

bool IsInstallFolderText(const std::string& text) { return !text.empty() && text.front() == '/'; }

// Gives 0 when the folder may be used, else the id of the text that tells the user why not. The
// protected test comes first, so a folder with both faults is reported as protected.
uint32_t InstallFolderFault(const std::string& folder) {
  if (IsProtectedFolder(folder)) return installer::kTxtInstFolderProtected;
  // Followed, a link would carry every write of the installation elsewhere.
  if (plat::IsLinkEntry(NormalizePath(Slashed(folder)))) return installer::kTxtInstFolderLink;
  return 0;
}

// Lists the folders that must be made before the path can exist, outermost first and without the
// path itself. If only "/a" exists, "/a/b/c/f.txt" gives "/a/b" and "/a/b/c".
std::vector<std::string> MissingParents(const std::string& path) {
  std::vector<std::string> out;
  std::string f = NormalizePath(path);
  while (f.size() > 1) {
    const size_t slash = f.rfind('/');
    f = slash == 0 ? std::string("/") : f.substr(0, slash);
    // The climb ends at the first folder that exists, since its own parents then exist too.
    if (f == "/" || plat::FileOrDirectoryExists(f)) break;
    out.insert(out.begin(), f);
  }
  return out;
}

std::string ShellFolderPath(int32_t folder_id) {
  // IsPathAllowed relies on 2 and 0 here. An unknown id gives an empty path, which its checks
  // treat as no folder.
  switch (folder_id) {
    case 2: return plat::ProgramsFolder();
    case 0:
    case 0x10:
      return plat::IncludeTrailingPathDelimiter(plat::UserDirFolder(plat::TUserDir::Desktop));
    default: return {};
  }
}

std::string ShortcutPath(const std::string& link_path) {
  // Shortcuts named in the Windows way get the Linux ending: "Keldane.lnk" becomes
  // "Keldane.desktop", in whatever case the ending is written. Other names pass unchanged.
  const std::string ext = plat::ExtractFileExt(link_path);
  if (ext.size() == 4 && strcasecmp(ext.c_str(), ".lnk") == 0)
    return link_path.substr(0, link_path.size() - 4) + ".desktop";
  return link_path;
}

std::vector<std::string> FilterLines(const std::string& filter) {
  std::vector<std::string> out;
  std::string cur;
  // The added semicolon closes the last filter. Empty pieces are dropped, so "\r\n" works as one
  // break and "*.txt;;*.ini" gives two filters.
  for (char c : filter + ";") {
    if (c == ';' || c == '\n' || c == '\r') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

bool MatchesFilter(const std::string& name, const std::string& pattern) {
  // "*.*" means every name, including names without a dot, which the glob below would not match.
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative glob with one back-track point.
  auto glob = [](const std::string& n, const std::string& p) {
    // star is the place of the last asterisk in the pattern and mark the place in the name up to
    // which that asterisk has taken characters. Letters match in either case.
    size_t ni = 0, pi = 0, star = std::string::npos, mark = 0;
    while (ni < n.size()) {
      if (pi < p.size() && (p[pi] == '?' || std::tolower(static_cast<unsigned char>(p[pi])) ==
                                                std::tolower(static_cast<unsigned char>(n[ni])))) {
        ++ni;
        ++pi;
      } else if (pi < p.size() && p[pi] == '*') {
        // The asterisk first takes nothing; it grows only when the rest fails to match.
        star = pi++;
        mark = ni;
      } else if (star != std::string::npos) {
        // The last asterisk takes one more character and the pattern is tried again behind it. For
        // "*.txt" and "a.b.txt" the first dot fails at "b", so the asterisk grows until it holds
        // "a.b".
        pi = star + 1;
        ni = ++mark;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // The name is used up, so the pattern must be too, apart from trailing asterisks, which can
    // stand for nothing.
    return pi == p.size();
  };
  if (glob(name, pattern)) return true;
  // As in DOS masks, "readme.*" also matches "README": for a name without a dot the ".*" is cut
  // off and the rest is tried alone.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return glob(name, pattern.substr(0, pattern.size() - 2));
  return false;
}

bool PathExists(const std::string& path) { return plat::FileOrDirectoryExists(path); }

// ---- Folders and files

bool CreateFolder(const std::string& folder) {
  // The folder is made from its normalised form, the same one that was checked. Missing parents
  // are made along with it.
  if (!IsPathAllowed(folder) || !plat::ForceDirectories(NormalizePath(folder)))
    return Refuse(errFolder, folder);
  return true;
}

bool RemoveEmptyFolder(const std::string& folder) {
  // The trailing slash is removed before the link test because with it the system would look at
  // the link's target and not at the link.
  if (!IsPathAllowed(folder) || plat::IsLinkEntry(plat::ExcludeTrailingPathDelimiter(folder)))
    return false;
  return plat::RemoveDir(NormalizePath(folder));
}

bool IsNewerVersion(const TXVersion& existing, const TXVersion& prot, const TXVersion& nv) {
  if (!prot.IsEmpty() && TXVersion::Compare(existing, prot) > 0) {
    if (existing.Release == nv.Release) return TXVersion::Compare(nv, existing) >= 0;
    return existing.Release < nv.Release;
  }
  if (existing.Major == nv.Major && existing.Minor == nv.Minor) {
    if (nv.Release <= existing.Release) return nv.Build > existing.Build;
    return nv.Build >= existing.Build;
  }
  // Major counts before minor: 2.0 is above 1.9. Release and build play no part once these two
  // differ.
  return std::make_pair(nv.Major, nv.Minor) > std::make_pair(existing.Major, existing.Minor);
}

bool CanWriteFile(TXUIFileOptions options, std::string& file_name,
                  const std::string& protected_release, const std::string& new_version,
                  double new_date) {
  // A target that does not exist may be written under every option, even optfFailIfExists.
  if (!plat::FileOrDirectoryExists(file_name)) return true;
  const double old_date = plat::FileModifiedDate(file_name);
  const TXVersion old_v = FileVersion(file_name);
  const TXVersion new_v = TXVersion::Parse(new_version);
  const TXVersion prot = TXVersion::Parse(protected_release);
  bool yes = false;
  switch (options) {
    case optfNone: yes = true; break;
    case optfFailIfExists: yes = false; break;
    case optfConfirmOverwrite:
    case optfRename: yes = Ask(options, file_name, old_v, old_date, new_version, new_date); break;
    // Versions decide when both files have one, else the dates when both are known, else the file
    // is written. Equal dates count as new enough.
    case optfIfNewer:
    case optfConfirmIfOlder:
      if (!new_v.IsEmpty() && !old_v.IsEmpty())
        yes = IsNewerVersion(old_v, prot, new_v);
      else if (new_date != 0 && old_date != 0)
        yes = new_date >= old_date;
      else
        yes = true;
      // A no from the comparison is final for optfIfNewer; optfConfirmIfOlder lets the user
      // overrule it.
      if (!yes && options == optfConfirmIfOlder)
        yes = Ask(options, file_name, old_v, old_date, new_version, new_date);
      break;
  }
  // Attributes such as read-only could block the write that follows. After a rename answer
  // file_name is the new, still free name, so the old file keeps its attributes.
  if (yes && plat::FileExists(file_name)) plat::ClearFileAttributes(file_name);
  return yes;
}

bool CanWriteFileFrom(TXUIFileOptions options, std::string& file_name,
                      const std::string& source_file) {
  // The source file's own version and date stand for the new side of the comparison, and no
  // protected release is given.
  const TXVersion v = FileVersion(source_file);
  return CanWriteFile(options, file_name, {}, v.IsEmpty() ? std::string() : v.ToText(),
                      plat::FileModifiedDate(source_file));
}

bool DeleteInstalledFile(const std::string& file_name) {
  if (!IsPathAllowed(file_name)) return false;
  const std::string ext = plat::ExtractFileExt(file_name);
  if (strcasecmp(ext.c_str(), ".hlp") == 0) {
    // Windows help leaves index files beside a .hlp file. Both spellings are tried because file
    // names here depend on case.
    for (const char* e : {".GID", ".FTS", ".gid", ".fts"}) {
      const std::string side = plat::ChangeFileExt(file_name, e);
      if (plat::FileOrDirectoryExists(side) || plat::IsLinkEntry(side))
        plat::DeleteEntryNoFollow(side);
    }
  }
  // A file already gone counts as deleted, so the step can be repeated. The link test catches a
  // link whose target is missing.
  if (!plat::FileOrDirectoryExists(file_name) && !plat::IsLinkEntry(file_name)) return true;
  // A link is removed itself and its target stays.
  return plat::DeleteEntryNoFollow(file_name);
}

namespace {
// Whether the file may be written (the rename answer may have named another
// place); its folder made.
bool PrepareTarget(TXUIFileOptions options, const std::string& protected_release,
                   std::string& file_name, const std::string& version, double date) {
  // The check precedes CanWriteFile, which may ask the user and clear the attributes of an
  // existing file.
  if (!IsPathAllowed(file_name)) return Refuse(errFile, file_name);
  // A no from the user or from the version comparison is a decision, not a failure, so no error is
  // set.
  if (!CanWriteFile(options, file_name, protected_release, version, date)) return false;
  // The name may be a new one by now, so it passes the gate again. A folder of that name cannot be
  // replaced by a file.
  if (!IsPathAllowed(file_name) || plat::DirectoryExists(file_name))
    return Refuse(errFile, file_name);
  // The result is not tested here: if the folder is missing, the write in the caller fails and
  // reports the error.
  plat::ForceDirectories(plat::ExtractFilePath(file_name));
  return true;
}
}  // namespace

bool WriteStreamToFile(TXUIFileOptions options, const std::string& protected_release,
                       std::string& file_name, TXStreamObject& data) {
  const std::string bytes = plat::MemoryText(*data.DataStream());
  if (!PrepareTarget(options, protected_release, file_name, data.Version(), data.TimeStamp()))
    return false;
  // The file receives the package's time stamp, which CanWriteFile can compare as the old date in
  // a later installation.
  if (!plat::WriteFileReplacing(file_name, bytes, data.TimeStamp()))
    return Refuse(errFile, file_name);
  return true;
}

bool WriteTextToFile(TXUIFileOptions options, std::string& file_name, const std::string& text) {
  // With no version and a zero date there is nothing to compare, so under optfIfNewer an existing
  // file is overwritten.
  if (!PrepareTarget(options, {}, file_name, {}, 0)) return false;
  if (!XClasses::SaveStringToFile(file_name, text)) return Refuse(errFile, file_name);
  return true;
}

bool CopyFileChecked(TXUIFileOptions options, std::string& target_name,
                     const std::string& source_name) {
  std::string bytes;
  // The source is read before the user is asked anything, so an unreadable source raises no
  // question. Failures here give a plain false with no error set.
  if (!IsPathAllowed(target_name) || !plat::ReadWholeFile(source_name, bytes)) return false;
  if (!CanWriteFileFrom(options, target_name, source_name)) return false;
  // The rename answer may have changed target_name since the first check.
  if (!IsPathAllowed(target_name)) return false;
  return plat::WriteFileReplacing(target_name, bytes, plat::FileModifiedDate(source_name));
}

bool MoveFileChecked(TXUIFileOptions options, std::string& new_name, const std::string& old_name) {
  // Both ends must lie in permitted places, since a move also removes the old file.
  if (!IsPathAllowed(new_name) || !IsPathAllowed(old_name)) return false;
  // A link is not moved: the source has to be a real file.
  if (!plat::FileExists(old_name) || plat::IsLinkEntry(old_name)) return false;
  if (!CanWriteFileFrom(options, new_name, old_name) || !IsPathAllowed(new_name)) return false;
  // The target is removed first, so a target that cannot be deleted stops the move while the
  // source is still in place.
  if (plat::FileOrDirectoryExists(new_name) && !DeleteInstalledFile(new_name)) return false;
  return plat::RenameFile(old_name, new_name);
}

bool DeleteFilesByFilter(const std::string& folder, const std::vector<std::string>& filters,
                         bool sub_folders) {
  // Deletes the matching files and leaves the folders standing. The ending slash lets names be
  // appended directly.
  const std::string base = plat::IncludeTrailingPathDelimiter(folder);
  if (!IsPathAllowed(base) || plat::IsLinkEntry(plat::ExcludeTrailingPathDelimiter(base)))
    return false;
  // The call stands before "&& ok" in these loops, so the work goes on after a failure and the
  // result still remembers it.
  bool ok = true;
  const auto entries = plat::ListFolderEntries(base);
  if (sub_folders)
    for (const auto& e : entries)
      if (e.IsFolder) ok = DeleteFilesByFilter(base + e.Name, filters, true) && ok;
  // The entries were listed once before deleting. A file matching two filters comes up twice, and
  // DeleteInstalledFile reports the second time as success because the file is gone.
  for (const auto& f : filters)
    for (const auto& e : entries)
      if (!e.IsFolder && MatchesFilter(e.Name, f)) ok = DeleteInstalledFile(base + e.Name) && ok;
  return ok;
}

namespace {
// Shared walk for copying and renaming. The callback receives the filter's index, the full source
// path, the target folder with its ending slash, and the bare file name; its false makes the
// result false without ending the walk.
template <class Each>
bool WalkFilters(const std::string& target_folder, const std::string& source_folder,
                 bool sub_folders, const std::vector<std::string>& filters, Each each) {
  const std::string src = plat::IncludeTrailingPathDelimiter(source_folder);
  const std::string dst = plat::IncludeTrailingPathDelimiter(target_folder);
  // A source folder that is itself a link is not entered, which also applies to subfolders as the
  // walk reaches them.
  if (plat::IsLinkEntry(plat::ExcludeTrailingPathDelimiter(src))) return false;
  bool ok = true;
  const auto entries = plat::ListFolderEntries(src);
  if (sub_folders)
    for (const auto& e : entries)
      if (e.IsFolder) ok = WalkFilters(dst + e.Name, src + e.Name, true, filters, each) && ok;
  // The filters form the outer loop and their index is passed on, so that RenameFilesByFilter can
  // find the matching target filter.
  for (size_t i = 0; i < filters.size(); ++i) {
    bool made = false;
    for (const auto& e : entries) {
      if (e.IsFolder || e.IsLink || !MatchesFilter(e.Name, filters[i])) continue;
      // The target folder is made at the first matching file, so a source folder without matches
      // leaves no empty folder behind.
      if (!made) {
        made = true;
        // Without the target folder no file could be written, so this folder's walk ends here.
        if (!CreateFolder(dst)) return false;
      }
      ok = each(i, src + e.Name, dst, e.Name) && ok;
    }
  }
  return ok;
}
}  // namespace

bool CopyFilesByFilter(TXUIFileOptions options, const std::string& target_folder,
                       const std::string& source_folder, bool sub_folders,
                       const std::vector<std::string>& filters) {
  return WalkFilters(
      target_folder, source_folder, sub_folders, filters,
      [options](size_t, const std::string& from, const std::string& dst, const std::string& name) {
        // Each file has its own target name, so a rename answer for one does not affect the next.
        std::string to = dst + name;
        return CopyFileChecked(options, to, from);
      });
}

bool RenameFilesByFilter(TXUIFileOptions options, const std::string& target_folder,
                         const std::string& source_folder, bool sub_folders,
                         const std::vector<std::string>& source_filters,
                         const std::vector<std::string>& target_filters) {
  // The two lists are paired by position, so lists of different length are refused before a file
  // is moved.
  if (source_filters.size() != target_filters.size()) return false;
  return WalkFilters(
      target_folder, source_folder, sub_folders, source_filters,
      [&](size_t i, const std::string& from, const std::string& dst, const std::string& name) {
        // Only the extension is taken from the target filter: with "*.txt" paired to "*.bak",
        // "a.txt" becomes "a.bak".
        std::string to = dst + plat::ChangeFileExt(name, plat::ExtractFileExt(target_filters[i]));
        return MoveFileChecked(options, to, from);
      });
}

// ---- Shortcuts

bool CreateShortcut(const std::string& path, const TXShortcut& link) {
  if (!IsPathAllowed(path)) return false;
  plat::TDesktopEntry e;
  std::string name = plat::ExtractFileName(link.LinkName);
  const std::string ext = plat::ExtractFileExt(name);
  // The desktop shows this name to the user, so the four characters of ".lnk" are cut off. If no
  // name is left, the description takes its place.
  if (strcasecmp(ext.c_str(), ".lnk") == 0) name.resize(name.size() - 4);
  e.Name = !name.empty() ? name : link.Description;
  e.Comment = link.Description;
  e.Program = link.FileName;
  e.Arguments = plat::SplitParameters(link.Parameters);
  e.WorkingFolder = link.WorkingFolder;
  // A desktop shows no picture of an ELF file: a PNG of the program's name
  // beside it ("keldane.png" for "keldane") is its icon, else the theme's
  // picture of a program, never the program file itself.
  const std::string picture = plat::ChangeFileExt(link.FileName, ".png");
  // An icon index of -1 chooses the theme's picture even when a PNG is there.
  if (link.IconIndex != -1 && plat::FileExists(picture))
    e.Icon = picture;
  else
    e.Icon = "application-x-executable";
  // The entry carries the normalised UI folder as a mark of the installation it belongs to;
  // without a UI folder it has no mark.
  const std::string mark = NormalizePath(RunState().UIFolder);
  if (!mark.empty()) e.Extra.emplace_back(kShortcutMarkKey, mark);
  if (!plat::ForceDirectories(plat::ExtractFilePath(path))) return false;
  // Desktops commonly start an entry lying on the desktop only if it is executable, hence 0755
  // there; an entry in the menu needs no more than 0644.
  const bool on_desktop = IsUnder(NormalizePath(path), ShellFolderPath(0));
  return plat::WriteFileReplacing(path, plat::DesktopEntryText(e), 0, on_desktop ? 0755 : 0644);
}

// ---- Key store

uint32_t UsedRoot(uint32_t root) {
  // Without admin rights the machine's root is replaced by the user's. Creating and deleting both
  // go through here, so a deletion looks where the entry was made.
  return !RunState().IsAdmin && root == plat::HKEY_LOCAL_MACHINE ? plat::HKEY_CURRENT_USER : root;
}

namespace {
// The key above; empty for a key directly below the root.
std::string ParentKey(std::string key) {
  while (!key.empty() && key.back() == '\\') key.pop_back();
  // Trailing backslashes are gone by now; otherwise the cut would return the same key.
  // "Software\A\B\" gives "Software\A".
  const size_t cut = key.rfind('\\');
  return cut == std::string::npos ? std::string() : key.substr(0, cut);
}
}  // namespace

bool CreateRegKey(uint32_t& root, const std::string& key, bool* created, int32_t* made_parents) {
  // The results are cleared first, so they hold false and 0 on the early failures too.
  if (created) *created = false;
  if (made_parents) *made_parents = 0;
  if (Trimmed(key).empty()) return false;
  // The caller gets back the root really used.
  root = UsedRoot(root);
  plat::TKeyStore store(root);
  // This and the count below must come before CreateKey, after which the key and its parents
  // exist.
  const bool existed = store.KeyExists(key);
  int32_t missing = 0;
  // Counts the missing keys above this one. For "A\B\C\D" with only "A" present, "A\B\C" and "A\B"
  // are missing, which makes 2. RemoveEmptyParentKeys takes such a count.
  for (std::string k = ParentKey(key); !Trimmed(k).empty() && !store.KeyExists(k); k = ParentKey(k))
    ++missing;
  if (!store.CreateKey(key)) return false;
  if (created) *created = !existed;
  if (made_parents) *made_parents = missing;
  return true;
}

bool DeleteRegKey(uint32_t root, const std::string& key) {
  // An empty key would mean the root itself and is refused.
  if (Trimmed(key).empty()) return false;
  return plat::TKeyStore(UsedRoot(root)).DeleteKey(key);
}

void RemoveEmptyParentKeys(uint32_t root, const std::string& key, int32_t count) {
  plat::TKeyStore store(UsedRoot(root));
  std::string k = key;
  // The climb is limited to count steps, so with the number from CreateRegKey it does not reach
  // parents that were there before.
  for (int32_t i = 0; i < count; ++i) {
    k = ParentKey(k);
    if (Trimmed(k).empty()) return;
    if (!store.KeyExists(k)) continue;  // gone already
    // A key that still has subkeys or values ends the climb, because the keys above it then cannot
    // be empty either.
    if (!store.SubKeyNames(k).empty() || !store.ValueNames(k).empty() || !store.DeleteKey(k))
      return;
  }
}

// Reads a number with a decimal point whatever the locale. "-12.25" gives 12 plus 25/100, and the
// sign is applied last. Exponents are not understood.
double DecimalTextToFloat(const std::string& text) {
  const std::string t = Trimmed(text);
  const bool neg = !t.empty() && t[0] == '-';
  const std::string body = neg || (!t.empty() && t[0] == '+') ? t.substr(1) : t;
  const size_t dot = body.find('.');
  const std::string ip = body.substr(0, dot);
  const std::string fp = dot == std::string::npos ? std::string() : body.substr(dot + 1);
  // Fifteen digits fit exactly in a double. A part that is longer, empty or not made of digits
  // counts as 0, so ".5" gives 0.5.
  double v = IsDigits(ip) && ip.size() <= 15 ? static_cast<double>(std::stoll(ip)) : 0;
  if (IsDigits(fp) && fp.size() <= 15) v += std::stoll(fp) / std::pow(10.0, fp.size());
  return neg ? -v : v;
}

bool WriteRegValue(TXUIRegOptions options, uint32_t& root, const std::string& key,
                   TXUIRegValues value_type, const std::string& value,
                   const std::string& value_name) {
  // An exception from the store or a conversion becomes a plain false, so one bad value does not
  // end the installation.
  try {
    if (Trimmed(key).empty()) return false;
    root = UsedRoot(root);
    plat::TKeyStore store(root);
    if (!store.CreateKey(key)) return false;
    // An existing value is left as it is under this option, and the caller sees a failure.
    if (options == optrFailIfExists && store.ReadValue(key, value_name)) return false;
    plat::TKeyValue v;
    switch (value_type) {
      case optrBoolean: {
        bool b = false;
        // The first letter decides: "True" and "t" are true, "False" and "f" are false. Other text
        // is read as a number, so "2" is true while an empty text is false.
        if (!value.empty() && (value[0] == 'T' || value[0] == 't'))
          b = true;
        else if (!value.empty() && (value[0] == 'F' || value[0] == 'f'))
          b = false;
        else
          b = IntegerOf(value) != 0;
        v = plat::TKeyValue::DWord(b ? 1 : 0);
        break;
      }
      case optrString: v = plat::TKeyValue::String(value); break;
      // The low 32 bits are kept, so "-1" is stored as 4294967295.
      case optrInteger: v = plat::TKeyValue::DWord(static_cast<uint32_t>(IntegerOf(value))); break;
      case optrFloat:
      case optrDateTime: v = DoubleValue(DecimalTextToFloat(value)); break;
      // Dates are whole numbers stored as a double; text with a fraction is not an integer for
      // IntegerOf and gives 0.
      case optrDate: v = DoubleValue(static_cast<double>(IntegerOf(value))); break;
      case optrTime: {
        std::string digits;
        for (char c : value)
          if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        // The kept digits become the decimals: ".75" is stored as 0.75, and text without digits as
        // 0.
        v = DoubleValue(DecimalTextToFloat("0." + digits));
        break;
      }
    }
    return store.WriteValue(key, value_name, v);
  } catch (...) {
    return false;
  }
}

bool DeleteRegValue(uint32_t root, const std::string& key, const std::string& value_name) {
  if (Trimmed(key).empty()) return false;
  plat::TKeyStore store(UsedRoot(root));
  // With the key gone the value is gone too, which counts as success.
  if (!store.KeyExists(key)) return true;
  return store.DeleteValue(key, value_name);
}

// ---- Profiles and programs

bool WriteProfileEntry(TXUISysProfileType type, const std::string& section, const std::string& key,
                       const std::string& file_name, const std::string& value) {
  // An empty key or value is passed on as absent, not as empty text. In the Windows profile calls
  // an absent key removes the section and an absent value removes the key.
  auto opt = [](const std::string& s) {
    return s.empty() ? std::nullopt : std::optional<std::string>(s);
  };
  // The two types without "Private" ignore file_name and use the shared profile file.
  const std::string file =
      type == optProfileSection || type == optProfileString ? plat::WinIniFile() : file_name;
  if (!IsPathAllowed(file)) return false;
  switch (type) {
    case optProfileSection:
    case optPrivateProfileSection:
      if (section.empty() || value.empty() || file.empty()) return false;
      return plat::WritePrivateProfileSection(section, value, file);
    case optProfileString:
    case optPrivateProfileString:
      if (section.empty() || file.empty()) return false;
      return plat::WritePrivateProfileString(section, opt(key), opt(value), file);
  }
  return false;
}

bool SendInstallMessage(const std::string& wnd_class, const std::string& wnd_title,
                        const std::string& msg_name, bool broadcast, TXUIMessageOptions mode,
                        uint32_t timeout_ms, int32_t lparam, int32_t wparam, int32_t wnd_msg) {
  // A message name takes precedence over the number in wnd_msg. Registering the same name gives
  // the same number in every program, so no fixed number has to be agreed.
  const plat::UINT msg =
      msg_name.empty() ? static_cast<plat::UINT>(wnd_msg) : plat::RegisterWindowMessage(msg_name);
  if (msg == 0) return false;
  // A broadcast ignores the given class and title and searches with both empty.
  const auto windows = broadcast ? Windows::FindWindowsByClassCaption("", "")
                                 : Windows::FindWindowsByClassCaption(wnd_class, wnd_title);
  Windows::MessageToWindows(windows, mode, msg, static_cast<plat::WPARAM>(wparam),
                            static_cast<plat::LPARAM>(lparam), timeout_ms);
  // True means that the message was passed on, not that a window was found or answered.
  return true;
}

bool RunProcess(const std::string& file_name, const std::string& parameters,
                const std::string& folder) {
  // Without a folder the program starts in its own, so it finds files named relative to itself.
  const plat::TProcessID pid =
      plat::StartProcess(file_name, plat::SplitParameters(parameters),
                         folder.empty() ? plat::ExtractFilePath(file_name) : folder);
  if (pid <= 0) return false;
  // The wizard's windows must repaint and its Cancel be seen while the
  // program runs, so the queue keeps moving; a timer asks after the child.
  constexpr uint32_t kPollMs = 20;
  bool ended = false;
  int status = 0;
  // Once the child has ended it is not asked after again: its exit has been collected, and the
  // system may give the number to another process.
  const uintptr_t poll = plat::SetThreadTimer(
      kPollMs, [&](uintptr_t) { ended = ended || plat::ProcessEnded(pid, status); });
  const bool waited = plat::RunMessageLoopUntil([&] { return ended; });
  // The timer's function refers to local variables, so it must be stopped before this function
  // returns.
  plat::KillTimer(0, poll);
  // The program is closing: the child runs on and is reaped later.
  if (!waited) plat::ReleaseProcess(pid);
  // True means that the program was started; its exit status is not judged.
  return true;
}

// ---- Installed versions and the Add/Remove-Programs entry

bool FindInstalledVersion(TXInstall& install, const std::string& folder, TXUISearchOptions kind) {
  // Looks for a file in the folder whose version lies in the range of a search item of the given
  // kind. The first match decides, and an exception counts as not found.
  try {
    install.SplitItems();
    for (plat::TObject* o : *install.Searches()) {
      auto* item = dynamic_cast<TXUICustomSearchVersionItem*>(o);
      if (!item || item->Find != kind) continue;
      // The item itself is changed: its macros stay expanded for later searches.
      item->FileName = ExpandInstallMacros(item->FileName);
      std::string name = item->FileName;
      for (char& c : name)
        if (c == '\\') c = '/';
      // A TXUIRegSearchVersionItem keeps its path below the folder; for other items just the file
      // name is used, directly in the folder.
      const std::string file =
          plat::IncludeTrailingPathDelimiter(folder) +
          (dynamic_cast<TXUIRegSearchVersionItem*>(item) ? name : plat::ExtractFileName(name));
      if (!plat::FileExists(file)) continue;
      const TXVersion from = TXVersion::Parse(item->FromVersion);
      const TXVersion to = TXVersion::Parse(item->ToVersion);
      const TXVersion v = FileVersion(file);
      const auto mm = [](const TXVersion& x) { return std::make_pair(x.Major, x.Minor); };
      // Both ends of the range belong to it, and only major and minor count: from 1.2 to 1.5, a
      // file of version 1.5 matches whatever its build.
      bool match = mm(v) >= mm(from) && mm(v) <= mm(to);
      // The build range is an extra condition for optcBuild and is compared by itself, whichever
      // minor version the file has.
      if (match && item->Options == optcBuild) match = v.Build >= from.Build && v.Build <= to.Build;
      if (match) return true;
    }
  } catch (...) {
  }
  return false;
}

bool FindOldVersion(TXInstall& install, const std::string& folder) {
  return FindInstalledVersion(install, folder, optfOld);
}
bool FindReinstallVersion(TXInstall& install, const std::string& folder) {
  return FindInstalledVersion(install, folder, optfReinstall);
}

std::vector<std::string> GetUninstallKeys(uint32_t root) {
  plat::TKeyStore store(root);
  // A missing uninstall key gives an empty list, the same as a key with no programs.
  if (!store.KeyExists(kUninstallKey)) return {};
  return store.SubKeyNames(kUninstallKey);
}

// Takes the log's path from the command AddUninstallEntry writes: "/file:" followed by a quoted
// path. Without that part the result is empty.
std::string UninstallLogNamedBy(const std::string& uninstall_string) {
  const size_t p = uninstall_string.find("/file:\"");
  if (p == std::string::npos) return {};
  // Seven is the length of the searched text with its opening quote. If the closing quote is
  // missing, the rest of the text is taken.
  const size_t start = p + 7;
  const size_t end = uninstall_string.find('"', start);
  return uninstall_string.substr(start, end == std::string::npos ? end : end - start);
}

std::string UninstallEntryName(const TXUIAppItem& app, const std::string& log_file,
                               const std::vector<std::string>& existing_keys, uint32_t root) {
  const std::string& title = app.LogTitle;
  std::vector<std::string> candidates;
  // Candidates are keys that bear the title or begin with the title and "_i", the two forms of
  // name this function gives out.
  for (const auto& k : existing_keys)
    if (plat::SameKeyName(k, title) || XCore::Strings::PosFromIgnoreCase(title + "_i", k, 1) == 1)
      candidates.push_back(k);
  plat::TKeyStore store(root);
  // A candidate whose uninstall command names the same log belongs to this installation, so its
  // key is used again and no second entry appears.
  for (const auto& c : candidates) {
    auto v = store.ReadValue(std::string(kUninstallKey) + "\\" + c, "UninstallString");
    if (!v) continue;
    const std::string path = UninstallLogNamedBy(v->Text);
    if (!path.empty() && strcasecmp(path.c_str(), log_file.c_str()) == 0) return c;
  }
  // Looking through the candidates is enough, since the names tried below have the form that made
  // a key a candidate.
  auto taken = [&](const std::string& n) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const std::string& c) { return plat::SameKeyName(c, n); });
  };
  std::string name = title;
  // With "App" and "App_i1" taken, the result is "App_i2".
  for (int n = 1; taken(name); ++n) name = title + "_i" + std::to_string(n);
  return name;
}

std::string AddUninstallEntry(TXInstall& install, const TXUIAppItem& app, TXUndo& undo,
                              const std::vector<std::string>& existing_keys, uint32_t root) {
  // Without a saved log there is nothing to uninstall from, and in card mode no entry is made; the
  // empty result tells the caller so.
  if (!app.optSaveLog || HasCond(RunState().RunConditions, cdCardMode)) return {};
  const std::string log =
      undo.AppItems()->Count() > 0 ? undo.AppItems()->Items(0)->UILog : app.UILog;
  const std::string key =
      std::string(kUninstallKey) + "\\" + UninstallEntryName(app, log, existing_keys, root);
  namespace C = XInstallV::Classes;
  // The entry is built as items of the installation and not written to the key store here. Each
  // item carries the application's log index, and its SaveUndo flag is set as asked.
  auto add = [&](TXUICustomItem* item, bool save_undo) {
    item->LogIdx = app.LogIdx;
    item->SaveUndo = save_undo;
  };
  // The key's item is created before those of its values.
  add(C::NewRegKeyItem(root, key, optrNone, eoShow, &install), true);
  auto value = [&](const std::string& name, const std::string& text, TXUIErrorOptions eo) {
    add(C::NewRegValItem(root, key, name, text, optrString, optrNone, eo, &install), true);
  };
  value("DisplayName", app.Title, eoShow);
  value("DisplayIcon", app.Icon, eoShow);
  value("DisplayVersion", app.Version, eoShow);
  // A negative language id becomes 0 before the conversion, which would otherwise turn it into a
  // huge number.
  const uint32_t lg = static_cast<uint32_t>(std::max(RunState().SetupLgID, 0));
  auto info = [&](const char* name) {
    // Looks for the text in the setup's language; a text that is not found gives an empty value.
    const int i = app.UIInfo()->FindLocalized(name, lg, true);
    return i >= 0 ? app.UIInfo()->Items(i)->s() : std::string();
  };
  for (const char* name : {"Publisher", "URLInfoAbout", "URLUpdateInfo", "HelpLink", "Contact"})
    value(name, info(name), eoShow);
  // Works on a copy because app is const and its folder may still contain macros.
  std::string folder = app.Folder;
  PreparePath(folder);
  value("Comments", XPulse::Lg::GetText(0x8100699E) + ": " + folder + "\r\n" + info("Comments"),
        eoIgnore);
  // UninstallLogNamedBy reads this form back to recognise the entry, so the two must change
  // together.
  value("UninstallString", "\"" + app.UIExe + "\" /file:\"" + app.UILog + "\"", eoIgnore);
  // The log file itself gets a deletion item that is marked as an undo step, unlike the items
  // above, which ask for their undo to be saved.
  auto* del = C::NewDelFileItem(app.UILog, eoIgnore, &install);
  del->LogIdx = app.LogIdx;
  del->IsUndo = true;
  return key;
}

// Removes the user's autostart values that start a file the undo list deletes, so that no command
// remains for a program that is gone.
void RemoveRunEntries(TXUndo& undo) {
  std::vector<std::string> files;
  for (plat::TObject* o : *undo.Items())
    if (auto* d = dynamic_cast<TXUIDelFileItem*>(o)) {
      std::string f = d->FileName;
      // The names may contain macros and backslashes, while the autostart values hold real paths.
      PreparePath(f);
      if (!f.empty()) files.push_back(f);
    }
  plat::TKeyStore store(plat::HKEY_CURRENT_USER);
  if (!store.KeyExists(kRunKey)) return;
  for (const auto& name : store.ValueNames(kRunKey)) {
    auto v = store.ReadValue(kRunKey, name);
    if (!v) continue;
    // The path is searched for inside the value because a command may have quotes around it and
    // parameters behind it. The letters' case is ignored.
    for (const auto& f : files)
      if (XCore::Strings::PosFromIgnoreCase(f, v->Text, 1) > 0) {
        store.DeleteValue(kRunKey, name);
        // The value is gone, so the remaining files need not be compared with it.
        break;
      }
  }
}

}  // namespace XInstallV::Actions
