// File routines of the framework: unique names and folders for what the
// programs write, the writable-folder test, deletes that retry while another
// program still holds a file, and open/save dialog filters. No routine here
// raises; failures answer false or an empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace XCore::IO {

bool IsSameFileName(const std::string& a, const std::string& b);
bool FileOrFolderExists(const std::string& name);
std::string AddPathDelimiter(const std::string& path);
// The folder with every missing parent; false instead of an exception.
bool ForceFolder(const std::string& folder);

// Creates folder/name, else folder/name1, folder/name2, ... (the first that
// exists neither as file nor as folder); the created path, empty on failure.
std::string CreateUniqueFolder(const std::string& folder, const std::string& name);

// Creates the file's folder when missing; the name itself when nothing of
// that name exists, else the name with 1, 2, ... before its extension
// ("a.txt", "a1.txt", "a2.txt"); empty when no number is free.
std::string UniqueFileName(const std::string& file_name);

// Creates the folder when needed and writes and deletes a probe file in it.
bool IsFolderWritable(const std::string& folder);

// True when the file does not exist; else makes it writable and deletes it.
bool DeleteFileIfExists(const std::string& file);

// Up to 101 attempts to delete the file, 100 ms apart, stopping as soon as it
// is gone; whether the last attempt succeeded. `sleep_ms` stands in for the
// wait (tests pass their own).
using TSleepProc = void (*)(int ms);
bool DeleteFileRetry(const std::string& file, TSleepProc sleep_ms = nullptr);
inline constexpr int kDeleteAttempts = 101;

// One filter entry of an open/save dialog: "name (mask)|mask".
std::string MakeFilterItem(const std::string& name, const std::string& mask);
std::string JoinFilterItems(const std::vector<std::string>& entries);

}  // namespace XCore::IO
