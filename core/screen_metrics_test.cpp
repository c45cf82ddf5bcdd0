/*
 * Checks sizes at 96 pixels per inch and at a resolution set by the test, then the special folders
 * under a temporary home. The metrics tests never ask for a refresh, so they also show that a
 * screen change is noticed by itself.
 */
#include "core/screen_metrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "platform/screen.h"

namespace XCore::Screen {
namespace {

namespace fs = std::filesystem;

TEST(ScreenMetrics, WithoutADisplaySizesStayAsDesigned) {
  EXPECT_EQ(PixelsPerInchY(), 96);
  EXPECT_FALSE(IsScaledScreen());
  for (int n : {1, 13, 24, 32, 75, 100, 333, -7}) {
    EXPECT_EQ(ScaleByDPI(n), n);
    EXPECT_EQ(Scaled(n), n);
  }
  EXPECT_EQ(SystemMetric(plat::SM_CXSMICON), 16);
}

TEST(ScreenMetrics, SizesFollowAScreenThatTestsPutInPlace) {
  // At 120 the factor is 1.25: 8 becomes 10, and 75 becomes 93.75, rounded to 94.
  plat::SetScreenPixelsPerInchForTesting(120);
  EXPECT_EQ(PixelsPerInchY(), 120);
  EXPECT_TRUE(IsScaledScreen());
  EXPECT_EQ(Scaled(8), 10);
  EXPECT_EQ(ScaleByDPI(75), 94);
  EXPECT_EQ(SystemMetric(plat::SM_CXSMICON), 20);
  plat::SetScreenPixelsPerInchForTesting(0);
  EXPECT_EQ(Scaled(8), 8);
  EXPECT_FALSE(IsScaledScreen());
}

TEST(ScreenMetrics, SpecialFoldersAreMadeWhenMissing) {
  const fs::path home =
      fs::temp_directory_path() / ("special-" + std::to_string(plat::CurrentProcessId()));
  const char* old_home = std::getenv("HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), home.string() + "/Desktop/");
  EXPECT_TRUE(fs::is_directory(home / "Desktop"));
  EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), home.string() + "/.local/share/");
  EXPECT_EQ(GetSpecialFolder(0x7777), "");
  ::setenv("HOME", saved.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
}  // namespace XCore::Screen
