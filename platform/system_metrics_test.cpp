/*
 * Checks the metrics and font-name functions against the real desktop source and against a fake
 * one. The fake is put in place for the length of a test and the former source is restored
 * afterwards, because the current source is shared by the whole process.
 */
#include "platform/system_metrics.h"

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/testing/gui_application.h"

namespace plat {
namespace {

class FakeSource : public TSystemMetricsSource {
 public:
  bool Readable = false;
  std::vector<std::string> Fonts;
  bool NonClientMetrics(TNonClientMetrics& m) override {
    m.CaptionWidth = 99;  // written before failing: must not leak out
    return Readable;
  }
  std::vector<std::string> FontNames() override { return Fonts; }
};

// The source is not owned and must outlive this guard, so tests declare the fake first. A null
// old_ stands for the desktop's source, and passing it back selects that again.
class ScopedSource {
 public:
  explicit ScopedSource(TSystemMetricsSource* s) : old_(SetSystemMetricsSource(s)) {}
  ~ScopedSource() { SetSystemMetricsSource(old_); }

 private:
  TSystemMetricsSource* old_;
};

TEST(SystemMetrics, TheDesktopAnswersInsideAGuiApplicationAt96Ppi) {
  // Must come first: the desktop's source answers false without a GUI application.
  test::EnsureGuiApplication();
  EXPECT_EQ(ScreenPixelsPerInchX(), 96);
  EXPECT_EQ(ScreenPixelsPerInchY(), 96);
  TNonClientMetrics m;
  ASSERT_TRUE(GetNonClientMetrics(m));
  EXPECT_GT(m.CaptionWidth, 0);
  EXPECT_GT(m.CaptionHeight, 0);
  // Offscreen the desktop names no installed face: the dialog font of the
  // original platform, Tahoma at 8 points (11 pixels); a desktop's own face
  // comes at 9 points (12 pixels).
  for (const TLogFont* f :
       {&m.MessageFont, &m.CaptionFont, &m.StatusFont, &m.MenuFont, &m.SmCaptionFont}) {
    EXPECT_FALSE(f->FaceName.empty());
    EXPECT_EQ(f->Height, f->FaceName == "Tahoma" ? -11 : -12) << f->FaceName;
  }
  EXPECT_FALSE(ScreenFontNames().empty());
}

TEST(SystemMetrics, ASourceThatCannotReadGivesFalseAndNothingElse) {
  FakeSource fake;
  ScopedSource use(&fake);
  TNonClientMetrics m;
  // A stale value, to show that a failed call clears fields the source never wrote.
  m.MenuHeight = 5;
  EXPECT_FALSE(GetNonClientMetrics(m));
  EXPECT_EQ(m.CaptionWidth, 0);
  EXPECT_EQ(m.MenuHeight, 0);
  EXPECT_TRUE(m.MessageFont.FaceName.empty());
  fake.Readable = true;
  EXPECT_TRUE(GetNonClientMetrics(m));
  EXPECT_EQ(m.CaptionWidth, 99);
}

TEST(SystemMetrics, FontNamesAreSortedOnceEachWithoutRegardToCase) {
  FakeSource fake;
  // The sort is stable and the first of equal names is kept, so "calibri" survives and "Calibri"
  // is dropped.
  fake.Fonts = {"Tahoma", "calibri", "DejaVu Sans", "Calibri", "Arial"};
  ScopedSource use(&fake);
  EXPECT_EQ(ScreenFontNames(),
            (std::vector<std::string>{"Arial", "calibri", "DejaVu Sans", "Tahoma"}));
}

}  // namespace
}  // namespace plat
