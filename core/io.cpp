#include "core/io.h"

#include <chrono>
#include <thread>

#include "platform/file_utils.h"

namespace XCore::IO {

bool IsSameFileName(const std::string& a, const std::string& b) { return plat::SameFileName(a, b); }

bool FileOrFolderExists(const std::string& name) { return plat::FileOrDirectoryExists(name); }

std::string AddPathDelimiter(const std::string& path) {
  return plat::IncludeTrailingPathDelimiter(path);
}

bool ForceFolder(const std::string& folder) {
  try {
    return plat::ForceDirectories(folder);
  } catch (...) {
    return false;
  }
}

std::string CreateUniqueFolder(const std::string& folder, const std::string& name) {
  const std::string base = AddPathDelimiter(folder) + name;
  for (uint64_t n = 0; n <= UINT32_MAX; ++n) {
    std::string path = n ? base + std::to_string(n) : base;
    if (FileOrFolderExists(path)) continue;
    if (plat::CreateDir(path)) return path;
    // Taken in the meantime: try the next number; any other failure ends.
    if (!FileOrFolderExists(path)) return {};
  }
  return {};
}

std::string UniqueFileName(const std::string& file_name) {
  const std::string folder = plat::ExtractFilePath(file_name);
  if (!folder.empty() && !plat::DirectoryExists(folder)) ForceFolder(folder);
  if (!FileOrFolderExists(file_name)) return file_name;
  const std::string ext = plat::ExtractFileExt(file_name);
  const std::string stem = file_name.substr(0, file_name.size() - ext.size());
  for (uint64_t n = 1; n <= UINT32_MAX; ++n) {
    std::string candidate = stem + std::to_string(n) + ext;
    if (!FileOrFolderExists(candidate)) return candidate;
  }
  return {};
}

bool IsFolderWritable(const std::string& folder) {
  if (!ForceFolder(folder)) return false;
  std::string probe = UniqueFileName(AddPathDelimiter(folder) + "tmp.tmp");
  if (probe.empty() || !plat::CreateNewFile(probe)) return false;
  plat::DeleteFile(probe);
  return true;
}

bool DeleteFileIfExists(const std::string& file) {
  if (!FileOrFolderExists(file)) return true;
  plat::ClearFileAttributes(file);
  return plat::DeleteFile(file);
}

bool DeleteFileRetry(const std::string& file, TSleepProc sleep_ms) {
  bool done = false;
  for (int attempt = 1; attempt <= kDeleteAttempts; ++attempt) {
    if (!FileOrFolderExists(file)) return true;
    plat::ClearFileAttributes(file);
    done = plat::DeleteFile(file);
    if (done) break;
    if (attempt == kDeleteAttempts) break;
    if (sleep_ms)
      sleep_ms(100);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done;
}

std::string MakeFilterItem(const std::string& name, const std::string& mask) {
  return name + " (" + mask + ")|" + mask;
}

std::string JoinFilterItems(const std::vector<std::string>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out += '|';
    out += entries[i];
  }
  return out;
}

}  // namespace XCore::IO
