#include "core/english_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace core {
namespace {

TEST(EnglishTexts, EveryIdIsUsableAndListedOnce) {
  std::set<uint32_t> seen;
  for (const auto& t : EnglishTexts()) {
    EXPECT_NE(t.Id, 0u);  // never stored
    EXPECT_TRUE(seen.insert(t.Id).second) << std::hex << t.Id;
    EXPECT_FALSE(std::string(t.Text).empty()) << std::hex << t.Id;
  }
  EXPECT_TRUE(seen.count(1));  // the language id
  EXPECT_TRUE(seen.count(kTxtImageCreating));
}

}  // namespace
}  // namespace core
