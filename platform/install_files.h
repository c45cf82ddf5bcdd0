// What the installer does to files, in POSIX terms: whole files written
// beside their target and renamed over it (so a failed write leaves the old
// file), with the mode their content asks for; folder listings that tell
// links apart so no walk enters a linked folder; deletes that remove a link,
// never what it points to; modification dates as the platform's day count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct TFolderEntry {
  std::string Name;
  bool IsFolder = false;  // a real folder, not a link to one
  bool IsLink = false;
};

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target. Mode 0755 when the bytes start with the ELF magic or "#!",
// else 0644; `force_mode` (not 0) replaces that choice. A day count not 0
// becomes the modification date. False (the target unchanged) on failure.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, double date = 0,
                        unsigned force_mode = 0);
// The whole file; false when it cannot be read (links are followed).
bool ReadWholeFile(const std::string& path, std::string& bytes);
// `count` bytes at `offset`; false unless all of them could be read.
bool ReadFileRange(const std::string& path, int64_t offset, int64_t count, std::string& bytes);
// Entries other than "." and "..", sorted by name; empty when unreadable.
std::vector<TFolderEntry> ListFolderEntries(const std::string& folder);
// Deletes a file or a link itself (never a folder, never a link's target).
bool DeleteEntryNoFollow(const std::string& path);
// Whether the entry itself (not its target) is a link.
bool IsLinkEntry(const std::string& path);
// Modification date as a day count since 1899-12-30 (UTC); 0 when unknown.
double FileModifiedDate(const std::string& path);
bool SetFileModifiedDate(const std::string& path, double date);
// Effective user id 0.
bool IsAdministrator();

}  // namespace plat
