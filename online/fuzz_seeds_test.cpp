// Writes the seed corpus of the online fuzzers when CORVANE_FUZZ_CORPUS names
// a folder (scripts/fuzz sets it); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "online/testing/catalogue_builders.h"

namespace {

std::map<std::string, std::vector<std::string>> Seeds() {
  using namespace online::testing;
  const std::string document = CatalogueDocument({"news", "update"});
  const std::string servers = ServerListDocument({"cv.test:8080", "cv2.test"});
  return {
      {"service_reply",
       {Reply(1, 0, document), Reply(1, 1, RadixText25("Grüße")), Reply(2, 0, ""),
        Reply(3, 0, ""), Reply(1, 0, servers)}},
      {"catalogue_document", {document, "<toc>\r\n<toc_item name=\"e\">\r\n</toc_item>\r\n</toc>"}},
      {"server_list", {servers}},
  };
}

}  // namespace

TEST(FuzzSeeds, WritesTheOnlineSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  for (const auto& [name, files] : Seeds()) {
    const auto dir = std::filesystem::path(root) / name;
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < files.size(); ++i) {
      std::ofstream out(dir / ("seed" + std::to_string(i)), std::ios::binary);
      out.write(files[i].data(), static_cast<std::streamsize>(files[i].size()));
      ASSERT_TRUE(out.good());
    }
  }
}
