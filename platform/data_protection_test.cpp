/*
 * Round-trips secrets through a key file in a per-process temporary folder, then checks that
 * altered values, a different key and a key file with loose permissions are refused.
 */
#include "platform/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace plat {
namespace {

class DataProtection : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("corvane-protect-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    ::setenv("CORVANE_REGISTRY_DIR", (dir_ / "reg").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("CORVANE_REGISTRY_DIR");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(DataProtection, SealsWithAPrivateKeyAndRefusesAlteredValues) {
  std::string sealed, plain;
  ASSERT_TRUE(ProtectData("user|pa|ss", sealed));
  EXPECT_EQ(sealed.find("pa|ss"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "reg" / "data-protection.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_TRUE(UnprotectData(sealed, plain));
  EXPECT_EQ(plain, "user|pa|ss");
  std::string again;
  ASSERT_TRUE(ProtectData("user|pa|ss", again));
  EXPECT_NE(again, sealed);  // a fresh nonce each time

  // The sealed value is 38 bytes, so the flips hit byte 0 in the nonce, 19 in the ciphertext and
  // 37 in the tag.
  for (size_t i : {size_t{0}, sealed.size() / 2, sealed.size() - 1}) {
    std::string altered = sealed;
    altered[i] ^= 1;
    EXPECT_FALSE(UnprotectData(altered, plain)) << i;
  }
  EXPECT_FALSE(UnprotectData("short", plain));

  // Another key (another user, another machine) opens nothing.
  std::filesystem::remove(dir_ / "reg" / "data-protection.key");
  // With the file gone the call makes a new key, and the tag check fails under it.
  EXPECT_FALSE(UnprotectData(sealed, plain));
}

TEST_F(DataProtection, AKeyFileOthersCanReadIsNotUsed) {
  std::string sealed, plain;
  ASSERT_TRUE(ProtectData("secret", sealed));
  ::chmod((dir_ / "reg" / "data-protection.key").c_str(), 0644);
  // The refused file still exists, so no new key replaces it and both calls fail.
  EXPECT_FALSE(ProtectData("secret", sealed));
  EXPECT_FALSE(UnprotectData(sealed, plain));
}

}  // namespace
}  // namespace plat
