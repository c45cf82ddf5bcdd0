#include "ui/window_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "platform/screen.h"
#include "platform/system_metrics.h"
#include "platform/testing/gui_application.h"

namespace XCore::WinUtils {
namespace {

plat::TFont& UIFont() {
  static plat::TFont* font = [] {
    auto* f = new plat::TFont;
    f->SetName("Segoe UI");
    f->SetSize(9);
    return f;
  }();
  return *font;
}

TEST(WindowUtils, TextInAFontMeasuresByItsSizeAndWeight) {
  plat::test::EnsureGuiApplication();
  EXPECT_EQ(TextWidthInFont("", UIFont()), 0);
  const int regular = TextWidthInFont("Recover lost photos", UIFont());
  EXPECT_GT(regular, 0);

  plat::TFont bold;
  bold.Assign(UIFont());
  bold.SetStyle(plat::fsBold);
  EXPECT_GE(TextWidthInFont("Recover lost photos", bold), regular);

  int w1, h1, w2, h2;
  TextExtentInFont("Photos", UIFont(), w1, h1);
  plat::TFont large;
  large.Assign(UIFont());
  large.SetSize(18);
  TextExtentInFont("Photos", large, w2, h2);
  EXPECT_GT(h1, 0);
  EXPECT_GT(w2, w1);
  EXPECT_GT(h2, h1);
  EXPECT_EQ(TextWidthInFont("Photos", UIFont()), w1);  // the scratch canvas keeps no state
}

class Unreadable : public plat::TSystemMetricsSource {
 public:
  bool NonClientMetrics(plat::TNonClientMetrics&) override { return false; }
  std::vector<std::string> FontNames() override { return {}; }
};

TEST(WindowUtils, CaptionButtonWidthIsTheSystemsOr16WhenUnreadable) {
  plat::test::EnsureGuiApplication();
  Unreadable fail;
  plat::TSystemMetricsSource* old = plat::SetSystemMetricsSource(&fail);
  InitializeWindowUnit();
  EXPECT_EQ(CaptionButtonWidth(), 16);
  plat::SetSystemMetricsSource(old);

  InitializeWindowUnit();
  plat::TNonClientMetrics metrics;
  ASSERT_TRUE(plat::GetNonClientMetrics(metrics));
  EXPECT_EQ(CaptionButtonWidth(), metrics.CaptionWidth);
  FinalizeWindowUnit();
  EXPECT_GT(TextWidthInFont("W", UIFont()), 0);  // the scratch bitmap comes back on need
}

// Run by the next test in a child process with Qt's scale factor at 2.
TEST(WindowUtils, ScaledChildMeasuresAlike) {
  const char* expected = std::getenv("CORVANE_EXPECTED_EXTENT");
  if (!expected) GTEST_SKIP() << "run from TextAndResolutionIgnoreQtsScaleFactor";
  plat::test::EnsureGuiApplication();
  int w, h;
  TextExtentInFont("Recover lost photos", UIFont(), w, h);
  EXPECT_EQ(std::to_string(w) + " " + std::to_string(h), expected);
  EXPECT_EQ(plat::ScreenPixelsPerInchY(), 96);
}

TEST(WindowUtils, TextAndResolutionIgnoreQtsScaleFactor) {
  plat::test::EnsureGuiApplication();
  int w, h;
  TextExtentInFont("Recover lost photos", UIFont(), w, h);
  const std::string extent = std::to_string(w) + " " + std::to_string(h);
  setenv("CORVANE_EXPECTED_EXTENT", extent.c_str(), 1);
  setenv("QT_SCALE_FACTOR", "2", 1);
  const plat::TProcessID child =
      plat::StartProcess("/proc/self/exe", {"--gtest_filter=WindowUtils.ScaledChildMeasuresAlike"});
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("CORVANE_EXPECTED_EXTENT");
  ASSERT_GT(child, 0);
  EXPECT_EQ(plat::WaitForProcess(child), 0);
}

}  // namespace
}  // namespace XCore::WinUtils
