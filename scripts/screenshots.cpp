// Renders every scene that the linked testing libraries register into the
// folder given, one PNG file each; answers 1 when any could not be written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/scenes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::string> errors;
  const int written = plat::testing::RenderScenes(dir, &errors);
  for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  std::printf("%d scene(s) written to %s\n", written, dir.c_str());
  return errors.empty() ? 0 : 1;
}
