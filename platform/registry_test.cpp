/*
 * Runs TRegistry against a key store in a new temporary directory for each test: SetUp makes the
 * directory and names it in an environment variable, and TearDown clears both. The tests follow
 * paths from the root and from the current key, write values and read them back by type, and try
 * to change a key that was opened for reading. What one object writes stays in the store for the
 * next object of the same test, and the read-only test depends on that.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace plat {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "registry-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so dir_ can be set only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ::setenv("CORVANE_REGISTRY_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("CORVANE_REGISTRY_DIR");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(RegistryTest, OpensKeysFromTheRootOrFromTheCurrentKey) {
  Owned<TRegistry> reg(New<TRegistry>());
  EXPECT_FALSE(reg->OpenKey("Software\\Corvane", false));
  ASSERT_TRUE(reg->OpenKey("Software\\Corvane", true));
  EXPECT_EQ(reg->CurrentPath(), "Software\\Corvane");
  ASSERT_TRUE(reg->OpenKey("VLM7\\FileTypes", true));
  EXPECT_EQ(reg->CurrentPath(), "Software\\Corvane\\VLM7\\FileTypes");
  // The leading "\" drops the current path: without it this would look for Software below
  // FileTypes.
  ASSERT_TRUE(reg->OpenKey("\\Software", false));
  EXPECT_EQ(reg->CurrentPath(), "Software");
  EXPECT_EQ(reg->GetKeyNames(), std::vector<std::string>{"Corvane"});
  // Key names match whatever their case.
  EXPECT_TRUE(reg->KeyExists("\\SOFTWARE\\corvane\\vlm7"));
  EXPECT_TRUE(reg->KeyExists("Corvane\\VLM7"));
}

TEST_F(RegistryTest, ReadsWhatItWroteAndRaisesOnTheWrongType) {
  Owned<TRegistry> reg(New<TRegistry>());
  ASSERT_TRUE(reg->OpenKey("Software\\Corvane\\VLM7", true));
  reg->WriteString("ShowThumbnails", "True");
  reg->WriteInteger("Sort", -2);
  reg->WriteBool("Flag", true);
  reg->WriteInt64("Big", -5);
  // The length is given because the data starts with a zero byte, which would end a plain C
  // string.
  reg->WriteBinaryData("Blob", std::string("\0\1", 2));
  reg->WriteMultiString("List", {"a", "b"});
  EXPECT_EQ(reg->ReadString("showthumbnails"), "True");
  EXPECT_EQ(reg->ReadInteger("Sort"), -2);
  EXPECT_TRUE(reg->ReadBool("Flag"));
  EXPECT_EQ(reg->ReadInt64("Big"), -5);
  EXPECT_EQ(reg->ReadBinaryData("Blob"), std::string("\0\1", 2));
  EXPECT_EQ(reg->ReadMultiString("List"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reg->GetDataType("Sort"), TRegDataType::rdInteger);
  EXPECT_EQ(reg->GetDataType("Missing"), TRegDataType::rdUnknown);

  EXPECT_EQ(reg->ReadString("Missing"), "");
  EXPECT_THROW(reg->ReadString("Sort"), ERegistryException);
  EXPECT_THROW(reg->ReadInteger("ShowThumbnails"), ERegistryException);
  EXPECT_THROW(reg->ReadInteger("Missing"), ERegistryException);
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseWrites) {
  {
    Owned<TRegistry> reg(New<TRegistry>());
    ASSERT_TRUE(reg->OpenKey("K", true));
    reg->WriteString("v", "1");
  }
  Owned<TRegistry> reg(New<TRegistry>(KEY_READ));
  // KEY_READ rules out creating the missing key, even though can_create is true.
  EXPECT_FALSE(reg->OpenKey("Other", true));
  ASSERT_TRUE(reg->OpenKeyReadOnly("K"));
  EXPECT_EQ(reg->ReadString("v"), "1");
  EXPECT_THROW(reg->WriteString("v", "2"), ERegistryException);
  EXPECT_FALSE(reg->DeleteValue("v"));
  EXPECT_EQ(reg->ReadString("v"), "1");
}

}  // namespace
}  // namespace plat
