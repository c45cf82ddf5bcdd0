/*
 * Ties the built-in key to the PEM file in the source tree and checks that changing the key in use
 * leaves the built-in one alone.
 */
#include "online/download_signing_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(DownloadSigningKey, TheBuiltInKeyIsTheTreesPemFileAndTestsCanPutAnotherInUse) {
  std::ifstream in(CORVANE_SOURCE_TREE "/online/keys/download_signing.pem");
  ASSERT_TRUE(in);
  std::ostringstream pem;
  pem << in.rdbuf();
  EXPECT_EQ(XPulse::Online::BuiltInSigningKey(), pem.str());
  EXPECT_EQ(XPulse::Online::DownloadSigningKey(), pem.str());

  const std::string old = XPulse::Online::SetDownloadSigningKey("test key");
  EXPECT_EQ(old, pem.str());
  EXPECT_EQ(XPulse::Online::DownloadSigningKey(), "test key");
  EXPECT_EQ(XPulse::Online::BuiltInSigningKey(), pem.str());
  // The key in use is shared by the whole process, so later tests need it back.
  XPulse::Online::SetDownloadSigningKey(old);
}

}  // namespace
