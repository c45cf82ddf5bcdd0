// What install-script items do to the computer: the installer's path macros
// and the one place where script paths become paths here, the rule that
// keeps every write and delete inside the folders an installation owns,
// files written by their overwrite rules, filter copies, renames and deletes,
// shortcuts, key-store keys and values, profile entries and programs run.
// All report failure by their result; file writes also by error 30, folders
// by 20.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/stream_containers.h"
#include "core/version.h"
#include "installer/install_script.h"

namespace XInstallV::Actions {

// ---- Macros and paths
// "<install>", "<group>", "<old>", "<ui>" by the run state's values, plain
// text replacement in that order.
std::string ExpandInstallMacros(const std::string& text);
void RegisterInstallMacros();
void UnregisterInstallMacros();
// The translation point of path properties: macros expanded (installer's
// and framework's), then "\" turned into "/".
void PreparePath(std::string& path);
// Lexical normalisation of an absolute path ("." and ".." resolved, doubled
// "/" dropped); empty for a relative path or one that climbs above "/".
std::string NormalizePath(const std::string& path);
// Whether the path lies under a folder an installation may change: the
// install and uninstall-information folders (each only while it is no
// protected folder and no link), the menu folder, the key-store folder,
// and ".desktop" files directly in the desktop folder.
bool IsPathAllowed(const std::string& path);
// Whether the path, normalised, is the root or lies below it; false when
// either is not absolute or climbs above "/".
bool IsUnder(const std::string& path, const std::string& root);
// "/", the home folder, the user's standard folders (data, configuration,
// menu, desktop, documents and the other user directories, the key store)
// and every folder above one of them: never an install folder, never
// removed when left empty.
bool IsProtectedFolder(const std::string& folder);
// The rule for the folder CVSetup installs into, whoever names it (the
// folder page, the package, the engine before it writes), in these two:
// whether a typed text names a folder to judge at all (an absolute path;
// the folder page offers no Next before), and why the folder cannot hold an
// installation: the language text of the reason (a protected folder, a link
// in its place), formatted with the program's title and the folder; 0 when
// it can.
bool IsInstallFolderText(const std::string& text);
uint32_t InstallFolderFault(const std::string& folder);
// The folders that writing `path` would have to make: the missing ones
// between it and its nearest existing parent, topmost first.
std::vector<std::string> MissingParents(const std::string& path);
// Whether a folder between the root and the path's last part is a link.
bool LinkedBelow(const std::string& path, const std::string& root);
// Shell folder ids: 2 the menu folder ($XDG_DATA_HOME/applications/), 0 and
// 0x10 the desktop folder; empty for other ids. Ends with "/".
std::string ShellFolderPath(int32_t folder_id);
// ".lnk" at the end becomes ".desktop".
std::string ShortcutPath(const std::string& link_path);
// The script's filter text: patterns separated by ";".
std::vector<std::string> FilterLines(const std::string& filter);
// Windows matching: "*" and "?", ASCII case ignored, "x.*" also matches "x".
bool MatchesFilter(const std::string& name, const std::string& pattern);
bool PathExists(const std::string& path);

// ---- Folders and files
// With every missing parent; error 20 with the folder on failure.
bool CreateFolder(const std::string& folder);
bool RemoveEmptyFolder(const std::string& folder);
bool IsNewerVersion(const TXVersion& existing, const TXVersion& protected_release,
                    const TXVersion& new_version);
// Whether the target may be written; may change file_name (Rename).
bool CanWriteFile(TXUIFileOptions options, std::string& file_name,
                  const std::string& protected_release, const std::string& new_version,
                  double new_date);
bool CanWriteFileFrom(TXUIFileOptions options, std::string& file_name,
                      const std::string& source_file);
bool DeleteInstalledFile(const std::string& file_name);
bool WriteStreamToFile(TXUIFileOptions options, const std::string& protected_release,
                       std::string& file_name, TXStreamObject& data);
bool WriteTextToFile(TXUIFileOptions options, std::string& file_name, const std::string& text);
bool CopyFileChecked(TXUIFileOptions options, std::string& target_name,
                     const std::string& source_name);
bool MoveFileChecked(TXUIFileOptions options, std::string& new_name, const std::string& old_name);
bool DeleteFilesByFilter(const std::string& folder, const std::vector<std::string>& filters,
                         bool sub_folders);
bool CopyFilesByFilter(TXUIFileOptions options, const std::string& target_folder,
                       const std::string& source_folder, bool sub_folders,
                       const std::vector<std::string>& filters);
bool RenameFilesByFilter(TXUIFileOptions options, const std::string& target_folder,
                         const std::string& source_folder, bool sub_folders,
                         const std::vector<std::string>& source_filters,
                         const std::vector<std::string>& target_filters);

// ---- Shortcuts
// The key of a menu entry or desktop link that names the installation that
// wrote it (its uninstall-information folder), so that an uninstaller
// removes only its own.
inline constexpr const char* kShortcutMarkKey = "X-Corvane-Installation";
struct TXShortcut {
  std::string LinkName, Description, FileName, Parameters, WorkingFolder;
  int32_t IconIndex = 0;
};
bool CreateShortcut(const std::string& path, const TXShortcut& link);

// ---- Key store
// The root actually used: HKEY_CURRENT_USER for HKEY_LOCAL_MACHINE unless
// the run is an administrator's.
uint32_t UsedRoot(uint32_t root);
// `made_parents` receives how many of the key's parents were made with it.
bool CreateRegKey(uint32_t& root, const std::string& key, bool* created = nullptr,
                  int32_t* made_parents = nullptr);
bool DeleteRegKey(uint32_t root, const std::string& key);
// Removes up to `count` parents of the key, nearest first, while they hold
// neither keys nor values.
void RemoveEmptyParentKeys(uint32_t root, const std::string& key, int32_t count);
bool WriteRegValue(TXUIRegOptions options, uint32_t& root, const std::string& key,
                   TXUIRegValues value_type, const std::string& value,
                   const std::string& value_name);
bool DeleteRegValue(uint32_t root, const std::string& key, const std::string& value_name);
// The decimal reading of WriteRegValue's floating types.
double DecimalTextToFloat(const std::string& text);

// ---- Profiles and programs
bool WriteProfileEntry(TXUISysProfileType type, const std::string& section, const std::string& key,
                       const std::string& file_name, const std::string& value);
// Runs the program with the parameters split into arguments (never through
// a shell), in the folder or else the program's own, and waits for it to end
// handling the thread's messages meanwhile (a quit message ends the wait);
// true when it could be started.
bool RunProcess(const std::string& file_name, const std::string& parameters,
                const std::string& folder);

// The message registered under `msg_name`, else `wnd_msg`, to the windows
// of that class and title (empty texts match any), or to all with
// `broadcast`; true whenever there was a message number.
bool SendInstallMessage(const std::string& wnd_class, const std::string& wnd_title,
                        const std::string& msg_name, bool broadcast, TXUIMessageOptions mode,
                        uint32_t timeout_ms, int32_t lparam, int32_t wparam, int32_t wnd_msg);

// ---- Installed versions and the Add/Remove-Programs entry
inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Whether a search item of that kind finds a program of a version in its
// range in the folder.
bool FindInstalledVersion(TXInstall& install, const std::string& folder, TXUISearchOptions kind);
bool FindOldVersion(TXInstall& install, const std::string& folder);
bool FindReinstallVersion(TXInstall& install, const std::string& folder);
std::vector<std::string> GetUninstallKeys(uint32_t root);
// The log an entry's UninstallString names after "/file:"; empty when none.
std::string UninstallLogNamedBy(const std::string& uninstall_string);
// The entry's sub-key name: the one already naming this log, else LogTitle,
// else LogTitle_i1, _i2, ... past the names taken.
std::string UninstallEntryName(const TXUIAppItem& app, const std::string& log_file,
                               const std::vector<std::string>& existing_keys, uint32_t root);
// Appends the items that make the entry to the package's items; the
// entry's key, empty when none is made.
std::string AddUninstallEntry(TXInstall& install, const TXUIAppItem& app, TXUndo& undo,
                              const std::vector<std::string>& existing_keys, uint32_t root);
// Deletes the user's start-up entries that name a file the log removes.
void RemoveRunEntries(TXUndo& undo);

}  // namespace XInstallV::Actions
