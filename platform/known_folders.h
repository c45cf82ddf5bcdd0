// The user's and the system's known folders, after the XDG base-directory and
// user-directory conventions, and the names of the computer and the user.
// Every folder ends with "/"; the environment is read anew on every call, so
// tests can point the folders at a temporary home.
#pragma once

#include <string>

namespace plat {

// $HOME, else the user database's home; "/" when neither is known.
std::string HomeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config/.
std::string ConfigHomeFolder();
// Application data: $XDG_DATA_HOME when absolute, else ~/.local/share/.
std::string DataHomeFolder();
// $TMPDIR when absolute, else /tmp/.
std::string TempFolder();
// The user's private folder for what the running programs of the user share
// (named mutexes, message windows, the registered-message table):
// $XDG_RUNTIME_DIR/corvane/ when that variable is absolute, else
// <temp>/corvane-<uid>/. Made with mode 0700 and answered only when it is a
// real folder of the user that nobody else can enter; empty otherwise.
std::string RuntimeFolder();
// Where the user's menu entries (".desktop" files) go: <data home>applications/.
std::string ProgramsFolder();
// Where programs installed for the user go: ~/.local/lib/.
std::string ProgramFilesFolder();
// The system's own folders; nothing of ours writes there.
std::string WindowsFolder();
std::string SystemFolder();

// The user directories of `user-dirs.dirs` (in the configuration home); an
// entry that is missing or unusable falls back to home (the desktop to
// ~/Desktop/), as the XDG tools do.
enum class TUserDir {
  Desktop,
  Documents,
  Download,
  Music,
  Pictures,
  Videos,
  Templates,
  PublicShare
};
std::string UserDirFolder(TUserDir dir);

// The host name, at most 15 characters; empty on failure.
std::string ComputerName();
// The login name of the effective user; empty on failure.
std::string UserName();

}  // namespace plat
