/*
 * Tests how the page frame finds its engine, scales to the screen and is looked up by class name.
 * Each test gets its own core app, made after the language unit starts and freed before that unit
 * ends. The monitors are reset afterwards, so one test's screen density does not reach the next.
 */
#include "wizard/dr_frames.h"

#include <gtest/gtest.h>

#include "core/core_app.h"
#include "core/language_table.h"
#include "platform/forms.h"
#include "platform/testing/gui_application.h"

namespace {

class DRFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::Lg::InitializeUnit();
    XCore::App::CreateCoreApp();
  }
  void TearDown() override {
    plat::Screen().SetMonitorsForTesting({});
    XCore::App::FreeCoreApp();
    XPulse::Lg::FinalizeUnit();
  }
};

TEST_F(DRFrames, AFrameFindsItsEngineOnlyWhenThatIsTheRecoveryEngine) {
  // The engines are declared before the frames, so they are destroyed after the frames that point
  // to them.
  plat::Owned<TXDREngine> recovery(plat::New<TXDREngine>());
  plat::Owned<TXCustomEngine> other(plat::New<TXCustomEngine>());
  plat::Owned<TXCustomDRFrame> with_recovery(
      TXCustomFrame::CreateWithEngine<TXCustomDRFrame>(nullptr, recovery.get()));
  plat::Owned<TXCustomDRFrame> with_other(
      TXCustomFrame::CreateWithEngine<TXCustomDRFrame>(nullptr, other.get()));
  // Made without an engine, the frame falls back to the application's, which is not a recovery
  // engine here.
  plat::Owned<TXCustomDRFrame> with_app(plat::New<TXCustomDRFrame>(nullptr));
  EXPECT_EQ(with_recovery->Engine, recovery.get());
  EXPECT_EQ(with_other->Engine, nullptr);
  EXPECT_EQ(with_app->Engine, nullptr);
  EXPECT_EQ(with_app->GetEngine(), XCore::App::GetAppEngine());
}

TEST_F(DRFrames, AFrameIsScaledToTheScreenOnceMade) {
  struct Case {
    int ppi, width, height;
  };
  for (const Case& c : {Case{96, 624, 356}, Case{120, 780, 445}}) {
    // The monitor must be in place before the frame is made, since the scale is applied once, in
    // AfterConstruction.
    plat::Screen().SetMonitorsForTesting(
        {{plat::Rect(0, 0, 1920, 1080), plat::Rect(0, 0, 1920, 1040), c.ppi, true}});
    plat::Owned<TXCustomDRFrame> frame(plat::New<TXCustomDRFrame>(nullptr));
    EXPECT_EQ(frame->Width(), c.width) << c.ppi;
    EXPECT_EQ(frame->Height(), c.height) << c.ppi;
  }
}

TEST_F(DRFrames, TheFrameClassIsFoundByNameOnceItsUnitStarted) {
  XDR::Frames::InitializeUnit();
  const plat::TClass* cls = plat::FindClass("TXCustomDRFrame");
  ASSERT_EQ(cls, &TXCustomDRFrame::StaticClass());
  plat::Owned<TXCustomFrame> frame(TXCustomFrame::CreateOfClass(*cls, nullptr));
  ASSERT_NE(frame, nullptr);
  // This padding comes from BuildDesign, so it shows that creation through the class reference
  // builds the design too.
  EXPECT_EQ(frame->Padding(), (plat::TPadding{8, 12, 8, 8}));
  XDR::Frames::FinalizeUnit();
  EXPECT_EQ(plat::FindClass("TXCustomDRFrame"), nullptr);
}

}  // namespace
