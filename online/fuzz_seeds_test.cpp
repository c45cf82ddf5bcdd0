// Writes the seed corpus of the online fuzzers when CORVANE_FUZZ_CORPUS names
// a folder (scripts/fuzz sets it); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "online/testing/catalogue_builders.h"
#include "platform/testing/fuzz_seeds.h"

namespace {

// Maps each corpus name to its seed inputs. The built document and the server list are used twice:
// bare under their own names, and wrapped by Reply under service_reply.
std::map<std::string, std::vector<std::string>> Seeds() {
  using namespace online::testing;
  const std::string document = CatalogueDocument({"news", "update"});
  const std::string servers = ServerListDocument({"cv.test:8080", "cv2.test"});
  return {
      {"service_reply",
       {Reply(1, 0, document), Reply(1, 1, RadixText25("Grüße")), Reply(2, 0, ""), Reply(3, 0, ""),
        Reply(1, 0, servers)}},
      {"catalogue_document", {document, "<toc>\r\n<toc_item name=\"e\">\r\n</toc_item>\r\n</toc>"}},
      {"server_list", {servers}},
  };
}

}  // namespace

TEST(FuzzSeeds, WritesTheOnlineSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  // An unset and an empty variable both skip the test, so an ordinary test run writes no files.
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  EXPECT_TRUE(plat::testing::WriteFuzzSeeds(Seeds()));
}
