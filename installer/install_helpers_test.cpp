/*
 * Table and boundary tests of the installer's path, parameter, scaling and version helpers, with
 * reference values for the core checksum and the language names.
 */
#include "installer/install_helpers.h"

#include <gtest/gtest.h>

#include "core/crc32.h"
#include "core/locale.h"

namespace {

namespace H = XInstallV::Helpers;

TEST(InstallHelpers, ParentFolder) {
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"C:\\a\\b\\", "C:\\a\\"},
      {"C:\\a\\b", "C:\\a\\"},
      {"C:", ""},
      {"", ""},
      {"/home/u/x/", "/home/u/"},
      {"/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(H::ParentFolder(c.path), c.want) << c.path;
}

TEST(InstallHelpers, ParamValueTakesTheFirstMatchAndDropsQuotes) {
  // The first entry would match "/file:" too, so the expected path also shows that the search
  // begins at index 1.
  const std::vector<std::string> params = {"/file:self", "/LG:9", "/file:\"/tmp/a b/c.cvp\"",
                                           "/file:other"};
  EXPECT_EQ(H::ParamValue(params, "/file:"), "/tmp/a b/c.cvp");
  EXPECT_EQ(H::ParamValue(params, "/lg:"), "9");
  EXPECT_EQ(H::ParamValue(params, "/demo"), "");
}

TEST(InstallHelpers, ScaleBelowOne) {
  EXPECT_DOUBLE_EQ(H::ScaleBelowOne(5), 0.5);
  EXPECT_DOUBLE_EQ(H::ScaleBelowOne(123), 0.123);
  EXPECT_DOUBLE_EQ(H::ScaleBelowOne(10), 0.1);
  EXPECT_DOUBLE_EQ(H::ScaleBelowOne(0), 0);
}

TEST(InstallHelpers, VersionRanges) {
  EXPECT_TRUE(H::VersionInRange("7.2.9.202", "7.0", "7.2.9.202"));
  EXPECT_TRUE(H::VersionInRange("7.0", "7.0", "7.0"));
  // One step above the inclusive upper bound is enough to fail; the first check accepts the bound
  // itself.
  EXPECT_FALSE(H::VersionInRange("7.2.9.203", "7.0", "7.2.9.202"));
  EXPECT_FALSE(H::VersionInRange("6.9", "7.0", "8.0"));
  // The pair form ignores release and build.
  EXPECT_TRUE(H::VersionPairInRange("7.2.9.999", "7.0", "7.2"));
  // Cut to pairs this is (7, 3) against (7, 2), so the 99 in the bound does not help.
  EXPECT_FALSE(H::VersionPairInRange("7.3", "7.0", "7.2.99"));
}

TEST(InstallHelpers, ChecksumAndLanguageNames) {
  uint32_t crc = 0;
  EXPECT_TRUE(XCore::Qi::CRC::CRC32Buffer(crc, "123456789", 9));
  // The standard CRC-32 check value for the digits 1 to 9, starting from a crc of 0.
  EXPECT_EQ(crc, 0xCBF43926u);
  EXPECT_EQ(TXCVLocale::LanguageText(1031, lgfIsoLgCountry), "de-DE");
  EXPECT_EQ(TXCVLocale::LanguageText(1031, lgfEng), "German");
  EXPECT_EQ(TXCVLocale::LanguageText(0, lgfEng), "Neutral");
  EXPECT_EQ(TXCVLocale::LanguageText(0, lgfIso), "00");
}

}  // namespace
