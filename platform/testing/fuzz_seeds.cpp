/*
 * Writes lists of sample inputs as numbered files, one folder for each name, below a root taken
 * from the environment; the byte version only turns its lists into strings for the text version,
 * which does the writing.
 */
#include "platform/testing/fuzz_seeds.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plat::testing {

bool WriteFuzzSeeds(const std::map<std::string, std::vector<std::string>>& seeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  if (!root || !*root) return false;
  for (const auto& [name, files] : seeds) {
    const auto dir = std::filesystem::path(root) / name;
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < files.size(); ++i) {
      std::ofstream out(dir / ("seed" + std::to_string(i)), std::ios::binary);
      out.write(files[i].data(), static_cast<std::streamsize>(files[i].size()));
      if (!out.good()) return false;
    }
  }
  return true;
}

bool WriteFuzzSeeds(const std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds) {
  std::map<std::string, std::vector<std::string>> texts;
  // A name with an empty list gets no entry here and so no folder, unlike in the text version.
  for (const auto& [name, files] : seeds)
    for (const auto& f : files) texts[name].emplace_back(f.begin(), f.end());
  return WriteFuzzSeeds(texts);
}

}  // namespace plat::testing
