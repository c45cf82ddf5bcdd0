// Which program the desktop opens a kind of file or address with: the
// [Default Applications] and [Added Associations] of the mimeapps.list files
// and the Exec line of the ".desktop" entry they name, after the XDG
// association conventions. The user's lists and the system's are read
// separately, as the registry keeps the user's classes apart from the
// machine's. The environment is read anew on every call.
#pragma once

#include <string>
#include <vector>

namespace plat {

enum class TAssociationScope { User, System };

// The MIME type a file type stands for: a type with "/" as it is, an
// extension (".txt") by the desktop's MIME database (empty when unknown),
// anything else a URL scheme ("http" gives "x-scheme-handler/http").
std::string MimeTypeOfFileType(const std::string& file_type);

// The lists of the scope, most important first: for the user
// <config home>[desktop-]mimeapps.list and <data home>applications/mimeapps.list;
// for the system the same names in $XDG_CONFIG_DIRS and in the applications
// folders of $XDG_DATA_DIRS, with their defaults.list last.
std::vector<std::string> MimeAppsLists(TAssociationScope scope);

// The program and its fixed arguments of the desktop entry the scope's lists
// choose for the MIME type: the first default application that is
// installed, else the first added association not removed. The program is
// the Exec line's first word, found on PATH when it has no "/"; the
// arguments are the other words without the field codes ("%u", "%F", ...),
// blank-separated, a word with blanks kept in double quotes. An entry that is
// hidden, has no Exec or whose program is not there counts as not installed.
// False when nothing fits.
bool FindDefaultApplication(TAssociationScope scope, const std::string& mime_type,
                            std::string& program, std::string& arguments);

// The words of an Exec line as the desktop-entry rules quote them: blanks
// separate, double quotes group, a backslash inside quotes escapes the next
// character, "%%" is a plain "%".
std::vector<std::string> SplitExecLine(const std::string& exec);

}  // namespace plat
