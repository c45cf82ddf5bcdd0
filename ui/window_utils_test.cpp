/*
 * Checks text measurement, the caption-button width, the coordinate conversions and the cursors
 * against a running GUI application, which each test ensures before it touches fonts or forms. The
 * unit's cached width and bitmap outlive a single test, so tests that depend on start-up call
 * InitializeWindowUnit themselves. One pair of tests works across two processes: the parent
 * measures a text and hands the result to a child through the environment.
 */
#include "ui/window_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cursors.h"
#include "platform/forms.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/std_controls.h"
#include "platform/system_metrics.h"
#include "platform/testing/gui_application.h"

namespace XCore::WinUtils {
namespace {

// Made on the first call, which each test here reaches after EnsureGuiApplication, and never
// deleted, so no font destructor runs at program exit.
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
  // Equal widths pass as well, since a font substituted on this system may have a bold as wide as
  // its regular.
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

TEST(WindowUtils, TextIsMeasuredAtTheFontsOwnPixelHeight) {
  plat::test::EnsureGuiApplication();
  plat::TFont at96;
  at96.SetPixelsPerInch(96);
  // Both fonts ask for the same height in pixels at different resolutions, so equal widths show
  // that the measurement does not rescale one to the other's resolution.
  at96.SetHeight(-15);
  plat::TFont at120;  // made for a screen of another resolution
  at120.SetPixelsPerInch(120);
  at120.SetHeight(-15);
  EXPECT_EQ(TextWidthInFont("Open folder", at120), TextWidthInFont("Open folder", at96));
}

// A metrics source whose reading fails, which drives CaptionButtonWidth to its fallback.
class Unreadable : public plat::TSystemMetricsSource {
 public:
  bool NonClientMetrics(plat::TNonClientMetrics&) override { return false; }
  std::vector<std::string> FontNames() override { return {}; }
};

TEST(WindowUtils, CaptionButtonWidthIsTheSystemsOr16WhenUnreadable) {
  plat::test::EnsureGuiApplication();
  Unreadable fail;
  plat::TSystemMetricsSource* old = plat::SetSystemMetricsSource(&fail);
  // The start-up drops any width cached by an earlier test; without it the failing source might
  // never be asked.
  InitializeWindowUnit();
  EXPECT_EQ(CaptionButtonWidth(), 16);
  // The failing source lives on this test's stack, so the former one must be back before the test
  // returns.
  plat::SetSystemMetricsSource(old);

  // Without a second start-up the cached 16 would still be returned.
  InitializeWindowUnit();
  plat::TNonClientMetrics metrics;
  ASSERT_TRUE(plat::GetNonClientMetrics(metrics));
  EXPECT_EQ(CaptionButtonWidth(), metrics.CaptionWidth);
  FinalizeWindowUnit();
  EXPECT_GT(TextWidthInFont("W", UIFont()), 0);  // the scratch bitmap comes back on need
}

// Run by the next test in a child process with Qt's scale factor at 2.
TEST(WindowUtils, ScaledChildMeasuresAlike) {
  // Only the parent test sets this variable, so an ordinary run skips this test.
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
  // Qt reads the scale factor when the application object is made. This process already has one,
  // so the factor can only be tried in a new process.
  setenv("QT_SCALE_FACTOR", "2", 1);
  const plat::TProcessID child =
      plat::StartProcess("/proc/self/exe", {"--gtest_filter=WindowUtils.ScaledChildMeasuresAlike"});
  // Both variables are needed only while the child starts; removing them keeps them from later
  // tests and processes.
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("CORVANE_EXPECTED_EXTENT");
  ASSERT_GT(child, 0);
  // A failed expectation makes the child's test run exit with a non-zero code, which fails this
  // test too.
  EXPECT_EQ(plat::WaitForProcess(child), 0);
}

TEST(WindowUtils, OriginsConvertBetweenControlParentAndWindow) {
  plat::test::EnsureGuiApplication();
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  form->SetBounds(200, 100, 400, 300);
  auto* panel = plat::New<plat::TWinControl>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 20, 200, 100);
  auto* button = plat::New<plat::TButton>(form.get());
  // The form owns the button but the panel is its parent, so the origin expected below is (5, 7)
  // in the panel, not (15, 27) in the form.
  button->SetParent(panel);
  button->SetBounds(5, 7, 75, 23);

  EXPECT_EQ(ClientOriginInParent(*button), (plat::TPoint{5, 7}));
  EXPECT_EQ(ClientOriginInParent(*panel), (plat::TPoint{10, 20}));
  const plat::TPoint screen = form->ClientOrigin();
  EXPECT_EQ(ClientOriginInParent(*form), screen);

  // The client area starts where the window does once the frame is counted.
  const plat::TPoint at = ClientToWindowPoint(*form, {3, 4});
  // The form has no parent, so Left and Top are its corner on the screen, and taking the point
  // away again leaves just the frame's offset.
  EXPECT_EQ(at.X - 3, screen.X - form->Left());
  EXPECT_EQ(at.Y - 4, screen.Y - form->Top());
}

TEST(WindowUtils, StartUpInstallsTheHandAndPickCursors) {
  plat::test::EnsureGuiApplication();
  InitializeWindowUnit();
  EXPECT_EQ(plat::Screen().Cursors(crXHandMove), plat::CursorShape(plat::TCursorShape::csOpenHand));
  EXPECT_EQ(plat::Screen().Cursors(crXHandPoint),
            plat::CursorShape(plat::TCursorShape::csPointingHand));
  EXPECT_EQ(plat::Screen().Cursors(crXPick), plat::CursorShape(plat::TCursorShape::csCross));
  // If all shapes gave one and the same cursor, the comparisons above would pass without proving
  // anything.
  EXPECT_NE(plat::CursorShape(plat::TCursorShape::csOpenHand),
            plat::CursorShape(plat::TCursorShape::csCross));
  FinalizeWindowUnit();
}

}  // namespace
}  // namespace XCore::WinUtils
