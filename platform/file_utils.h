// The class library's file and path routines: existence tests, folders made
// and removed, files deleted and renamed, and the pieces of a path. Paths use
// "/"; file names compare exactly, as the file systems here do.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

inline constexpr char PathDelim = '/';

// A file of any kind but a folder (following links).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Anything of that name, a dangling link included.
bool FileOrDirectoryExists(const std::string& path);
// -1 when there is no such file.
int64_t FileSize(const std::string& path);

// One folder level; false when it exists already or cannot be made.
bool CreateDir(const std::string& path);
// The folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// An empty folder.
bool RemoveDir(const std::string& path);
// Files only, never folders.
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Creates an empty file that did not exist before (never opens an existing one).
bool CreateNewFile(const std::string& path);
// All of data to the open file fd, going on after interruptions; false on
// any failure.
bool WriteAll(int fd, const std::string& data);
// The whole text or nothing: a target that cannot be opened is left as it
// was, and a file this call made is taken away again when a write fails.
bool WriteWholeFile(const std::string& path, const std::string& text);
// A new folder only the user may enter, named `prefix` and six characters
// the system picks, so that nothing planted beforehand is ever written
// through; its path, or empty when none could be made.
std::string CreateUniqueFolder(const std::string& prefix);
// The nine permission bits (0755, 0644, ...) of a file or folder (links
// followed); -1 when there is none.
int FilePermissions(const std::string& path);
bool SetFilePermissions(const std::string& path, int mode);
// The stand-in for clearing the read-only attribute: the owner may write.
bool ClearFileAttributes(const std::string& path);

// True when writing `target` (which need not exist yet) could change
// `source`, as the machine's own tables tell (see volume_identity.h).
bool IsOnSourceDrive(const std::string& target, const std::string& source);

bool SameFileName(const std::string& a, const std::string& b);
// Paths have no short (8.3) forms here: the path itself.
std::string ShortPathName(const std::string& path);

std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// "dir/" of "dir/name.ext"; empty for a bare name.
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
// ".ext" of the name part (from its last "."); empty when it has none.
std::string ExtractFileExt(const std::string& path);
std::string ChangeFileExt(const std::string& path, const std::string& ext);

}  // namespace plat
