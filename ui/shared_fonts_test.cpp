/*
 * Checks the shared fonts against a fake metrics source and the monitor look-ups against a fake
 * screen. The SharedFonts fixture installs its FakeMetrics before each of its tests; a test
 * adjusts that object where needed, runs InitSharedFonts and compares the results, in two cases
 * through a table of Want rows. Changes to the source must come before InitSharedFonts, since the
 * fonts are filled from it only there.
 */
#include "ui/shared_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/system_metrics.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"

namespace XSkinData {
namespace {

// Tests set the fields to steer what InitSharedFonts sees; a false readable takes the path where
// no system font is loaded.
class FakeMetrics : public plat::TSystemMetricsSource {
 public:
  bool readable = true;
  std::string message_face = "Segoe UI";
  std::vector<std::string> fonts = {"Calibri", "DejaVu Sans"};

  bool NonClientMetrics(plat::TNonClientMetrics& m) override {
    if (!readable) return false;
    m.MessageFont.FaceName = message_face;
    m.MessageFont.Height = -12;  // 9 points at 96 dpi
    m.CaptionFont.FaceName = "Caption Face";
    // 15 pixels at 96 dpi are 11.25 points, which the caption rows expect as 11.
    m.CaptionFont.Height = -15;
    m.CaptionFont.Weight = plat::FW_BOLD;
    return true;
  }
  std::vector<std::string> FontNames() override { return fonts; }
};

struct SharedFonts : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    old = plat::SetSystemMetricsSource(&metrics);
  }
  // The old source goes back while metrics still exists, so the platform is not left with a
  // pointer to a dead fixture member. Freeing the fonts lets the next test begin with empty slots.
  void TearDown() override {
    plat::SetSystemMetricsSource(old);
    FinalizeSharedFontsUnit();
  }
  FakeMetrics metrics;
  plat::TSystemMetricsSource* old = nullptr;
};

struct Want {
  const char* name;
  plat::TFont& (*font)();
  std::string face;
  int size;
  plat::TFontStyles style;
  plat::TColor color;
};

void ExpectFonts(const std::vector<Want>& want) {
  for (const auto& w : want) {
    const plat::TFont& f = w.font();
    EXPECT_EQ(f.Name(), w.face) << w.name;
    EXPECT_EQ(f.Size(), w.size) << w.name;
    EXPECT_EQ(f.Style(), w.style) << w.name;
    EXPECT_EQ(f.Color(), w.color) << w.name;
  }
}

TEST_F(SharedFonts, TenFontsComeFromTheMessageAndCaptionFonts) {
  InitSharedFonts();
  const plat::TColor text = plat::clWindowText;
  ExpectFonts({
      {"UIFont", UIFont, "Segoe UI", 9, 0, text},
      {"UISmallFont", UISmallFont, "Segoe UI", 8, 0, text},
      {"UIFont10", UIFont10, "Segoe UI", 10, 0, text},
      {"UIBoldFont", UIBoldFont, "Segoe UI", 9, plat::fsBold, text},
      {"UIBoldFont10", UIBoldFont10, "Segoe UI", 10, plat::fsBold, text},
      {"UIHeadingFont", UIHeadingFont, "Segoe UI", 12, 0, plat::clHotLight},
      {"UILinkFont", UILinkFont, "Segoe UI", 9, 0, 0xCC6600},
      {"UIHotLinkFont", UIHotLinkFont, "Segoe UI", 9, plat::fsUnderline, 0xFF9933},
      {"UICaptionFont", UICaptionFont, "Caption Face", 11, plat::fsBold, text},
      {"UITitleFont", UITitleFont, "Calibri", 11, plat::fsBold, text},
  });
}

// The caption pair is not bold here, since its weight came from the caption font, which is not
// loaded. The title row counts on a default face without "Segoe" in its name, because the fake
// still lists Calibri.
TEST_F(SharedFonts, UnreadableMetricsGiveTheDefaultFontWithTheSameChanges) {
  metrics.readable = false;
  InitSharedFonts();
  const plat::TFont def;
  const std::string face = def.Name();
  const int size = def.Size();
  const plat::TColor text = def.Color();
  ExpectFonts({
      {"UIFont", UIFont, face, size, 0, text},
      {"UISmallFont", UISmallFont, face, size - 1, 0, text},
      {"UIFont10", UIFont10, face, 10, 0, text},
      {"UIBoldFont", UIBoldFont, face, size, plat::fsBold, text},
      {"UIBoldFont10", UIBoldFont10, face, 10, plat::fsBold, text},
      {"UIHeadingFont", UIHeadingFont, face, size + 3, 0, plat::clHotLight},
      {"UILinkFont", UILinkFont, face, size, 0, 0xCC6600},
      {"UIHotLinkFont", UIHotLinkFont, face, size, plat::fsUnderline, 0xFF9933},
      {"UICaptionFont", UICaptionFont, face, size, 0, text},
      {"UITitleFont", UITitleFont, face, size, 0, text},
  });
}

// The first row shows that the installed names are searched without regard to case, while the name
// set is spelled "Calibri"; the other two each fail one of the conditions. Later rows get "Caption
// Face" back because every InitSharedFonts call starts afresh.
TEST_F(SharedFonts, OnlyTheTitleFontTurnsCalibriBesideASegoeMessageFont) {
  struct Case {
    std::string face;
    std::vector<std::string> fonts;
    std::string title;
  };
  const Case cases[] = {
      {"Segoe UI", {"Arial", "calibri"}, "Calibri"},
      {"Segoe UI", {"Arial"}, "Caption Face"},
      {"Tahoma", {"Calibri"}, "Caption Face"},
  };
  for (const auto& c : cases) {
    metrics.message_face = c.face;
    metrics.fonts = c.fonts;
    InitSharedFonts();
    EXPECT_EQ(UITitleFont().Name(), c.title) << c.face;
    EXPECT_EQ(UICaptionFont().Name(), "Caption Face") << c.face;
    EXPECT_EQ(UIFont().Name(), c.face);
  }
}

// With option 0 a point at 5000 is on no monitor and gives 0. At -5000 option 2 finds the left
// monitor, index 1, while option 1 falls back to the primary, index 0.
TEST(Monitors, IndexesOfTheListedMonitorOrZero) {
  plat::test::EnsureGuiApplication();
  plat::testing::TFakeScreen screen;  // primary first, a second one left of it
  struct Case {
    plat::TPoint p;
    uint8_t option;
    int want;
  };
  const Case cases[] = {
      {{100, 10}, 1, 0},  {{-100, 10}, 1, 1},  {{-100, 10}, 0x81, 1},
      {{5000, 10}, 0, 0}, {{-5000, 10}, 2, 1}, {{-5000, 10}, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MonitorIndexOfPoint(c.p, c.option), c.want) << c.p.X << " " << int(c.option);

  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  form->SetBounds(-1000, 100, 300, 200);
  EXPECT_EQ(MonitorIndexOfWindow(form->Handle(), 1), 1);
  form->SetBounds(200, 100, 300, 200);
  EXPECT_EQ(MonitorIndexOfWindow(form->Handle(), 1), 0);
  EXPECT_EQ(MonitorIndexOfWindow(0, 0), 0);
}

}  // namespace
}  // namespace XSkinData
