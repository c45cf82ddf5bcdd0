// A private folder for the fuzz targets that read files, in memory where the
// system has a memory file system (thousands of small files a second would
// otherwise wear a disk), removed with everything in it when the fuzzer ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace plat::testing {

// The folder, made on first use; "name" goes into its name.
inline const std::string& FuzzFolder(const std::string& name) {
  struct TFolder {
    std::string path;
    explicit TFolder(const std::string& name) {
      namespace fs = std::filesystem;
      const fs::path root =
          fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
      std::string pattern = (root / (name + "-XXXXXX")).string();
      if (!::mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~TFolder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const TFolder folder(name);
  return folder.path;
}

}  // namespace plat::testing
