/*
 * Runs both default-returning reads against a registry kept in a fresh temporary folder: before a
 * key is open, then with values that match, are missing or hold the other type.
 */
#include "core/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file_utils.h"

namespace {

namespace fs = std::filesystem;

TEST(Registry, ReadsFallBackToTheirDefaults) {
  const std::string tmpl =
      plat::CreateUniqueFolder((fs::temp_directory_path() / "txregistry-").string());
  ASSERT_FALSE(tmpl.empty());
  ::setenv("CORVANE_REGISTRY_DIR", tmpl.c_str(), 1);
  {
    // The inner block destroys the registry object before the variable is unset and the folder
    // removed.
    plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
    EXPECT_EQ(reg->ReadIntegerDef("Sort", 3), 3);  // no key open: the root
    ASSERT_TRUE(reg->OpenKey("Software\\Corvane\\VLM7\\", true));
    reg->WriteString("ShowThumbnails", "False");
    reg->WriteInteger("Sort", 2);
    EXPECT_EQ(reg->ReadStringDef("ShowThumbnails", "True"), "False");
    EXPECT_EQ(reg->ReadStringDef("Missing", "True"), "True");
    EXPECT_EQ(reg->ReadStringDef("Sort", "x"), "x");  // a number is no text
    EXPECT_EQ(reg->ReadIntegerDef("Sort", 0), 2);
    // The stored text is not parsed: its kind alone decides for the default.
    EXPECT_EQ(reg->ReadIntegerDef("ShowThumbnails", 7), 7);
    EXPECT_EQ(reg->ReadIntegerDef("Missing", -1), -1);
  }
  ::unsetenv("CORVANE_REGISTRY_DIR");
  fs::remove_all(tmpl);
}

}  // namespace
