/*
 * Tests the marquee in three layers: the pure chunk and timer rules, the hook driven by hand, and
 * a real bar whose pixels are read back. Ticks are called directly, so no test waits for the
 * timer. A bar 202 wide is used in all of them because it leaves 200 inside the border, hence
 * chunks of exactly 20.
 */
#include "ui/indicators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/forms.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"

using namespace XPulse::VCL::Indicators;

namespace {

TEST(MarqueeRules, TheChunkCrossesTheBarInTenSteps) {
  plat::TRect bar = MarqueeBarRect(plat::Rect(0, 0, 202, 19));
  ASSERT_EQ(bar, plat::Rect(1, 1, 201, 18));
  std::vector<int> lefts;
  int step = 0;
  // Eleven passes, one more than the steps, so that the last shows the return to 0.
  for (int i = 0; i < 11; ++i) {
    plat::TRect chunk = MarqueeChunk(bar, step);
    EXPECT_EQ(chunk.Width(), 20);
    EXPECT_EQ(chunk.Top, 1);
    EXPECT_EQ(chunk.Bottom, 18);
    lefts.push_back(chunk.Left);
    step = NextMarqueeStep(step);
  }
  EXPECT_EQ(lefts, (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 0}));
}

// Turns off one condition at a time, so each is shown to be enough to stop the chunk.
TEST(MarqueeRules, OnlyAVisibleMarqueeBarUnderAStyleRuns) {
  EXPECT_TRUE(MarqueeRuns(true, true, true));
  EXPECT_FALSE(MarqueeRuns(false, true, true));
  EXPECT_FALSE(MarqueeRuns(true, false, true));
  EXPECT_FALSE(MarqueeRuns(true, true, false));
}

// Members are destroyed in reverse order, so the hook, declared last, goes before the form and the
// bar it refers to.
class MarqueeBars : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    form.reset(plat::New<plat::TForm>());
    form->SetBounds(0, 0, 300, 100);
    bar = plat::New<plat::TProgressBar>(form.get());
    bar->SetParent(form.get());
    bar->SetBounds(10, 10, 202, 19);
    form->Show();
  }
  void Send(plat::UINT msg) {
    // Handed straight to the hook under test, which these tests build themselves instead of
    // getting it from the style manager.
    plat::TMessage m{msg, 0, 0, 0};
    hook->HandleMessage(m);
  }
  plat::Owned<plat::TForm> form;
  plat::TProgressBar* bar = nullptr;
  plat::Owned<TXProgressBarStyleHook> hook;
};

TEST_F(MarqueeBars, TicksStepTheChunkAcrossTheBar) {
  // Set before the hook is made, so construction alone has to start the timer.
  bar->SetStyle(plat::TProgressBarStyle::pbstMarquee);
  hook = plat::MakeOwned<TXProgressBarStyleHook>(bar);
  ASSERT_TRUE(hook->Timer().Enabled());
  EXPECT_EQ(hook->Timer().Interval(), MarqueeInterval);
  std::vector<int> lefts;
  for (int i = 0; i < 11; ++i) {
    hook->Tick(nullptr);
    lefts.push_back(hook->LastChunk().Left);
  }
  EXPECT_EQ(lefts, (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 0}));
  // Eleven ticks from 0 pass 9 once and leave 1 as the next step, while the chunk shown is still
  // that of step 0.
  EXPECT_EQ(hook->Step(), 1);
}

TEST_F(MarqueeBars, HidingStopsTheTimerAndShowingRestartsIt) {
  bar->SetStyle(plat::TProgressBarStyle::pbstMarquee);
  hook = plat::MakeOwned<TXProgressBarStyleHook>(bar);
  bar->SetVisible(false);
  // No message is sent here: the tick itself must notice that the bar is hidden and switch the
  // timer off. The form's hiding below takes the message route.
  hook->Tick(nullptr);
  EXPECT_FALSE(hook->Timer().Enabled());
  bar->SetVisible(true);
  Send(plat::CM_VISIBLECHANGED);
  EXPECT_TRUE(hook->Timer().Enabled());
  form->Hide();
  Send(plat::CM_SHOWINGCHANGED);
  EXPECT_FALSE(hook->Timer().Enabled());
  form->Show();
  Send(plat::CM_SHOWINGCHANGED);
  EXPECT_TRUE(hook->Timer().Enabled());
}

TEST_F(MarqueeBars, ASwitchToMarqueeStartsTheTimer) {
  hook = plat::MakeOwned<TXProgressBarStyleHook>(bar);
  EXPECT_FALSE(hook->Timer().Enabled());
  // A tick on a normal bar returns before touching the chunk or the step.
  hook->Tick(nullptr);
  bar->SetStyle(plat::TProgressBarStyle::pbstMarquee);
  Send(PBM_SETMARQUEE);
  EXPECT_TRUE(hook->Timer().Enabled());
  bar->SetStyle(plat::TProgressBarStyle::pbstNormal);
  Send(PBM_SETMARQUEE);
  EXPECT_FALSE(hook->Timer().Enabled());
}

// What the user sees: the bar's window shows the chunk where the hook put
// it, and nothing of the toolkit's own busy bar around it.
TEST(MarqueeWindow, TheRenderedBarShowsTheChunkSteppingAcross) {
  plat::test::EnsureGuiApplication();
  // Before the bar exists, so that it is given this hook; the cast below confirms that it was.
  InitializeUnit();
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  form->SetBounds(0, 0, 300, 100);
  auto* bar = plat::New<plat::TProgressBar>(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(10, 10, 202, 19);
  bar->SetStyle(plat::TProgressBarStyle::pbstMarquee);
  form->Show();
  auto* hook = dynamic_cast<TXProgressBarStyleHook*>(bar->StyleHook());
  ASSERT_NE(hook, nullptr);
  EXPECT_TRUE(hook->Timer().Enabled());
  const plat::TColor chunk_colour = plat::ColorToRGB(plat::clHighlight);
  for (int step = 0; step < 11; ++step) {
    hook->Tick(nullptr);
    const int left = (step % MarqueeSteps) * 20;
    ASSERT_EQ(hook->LastChunk().Left, left);
    plat::TBitmap grab;
    plat::testing::GrabControl(*bar, grab);
    plat::TCanvas& px = grab.Canvas();
    // Columns 0 and 201 are the border and are left out. Each remaining column on the middle row
    // must match exactly, so a second chunk or a stale one from the previous step would fail.
    for (int x = 1; x < 201; ++x) {
      const bool in_chunk = x >= left && x < left + 20;
      EXPECT_EQ(px.Pixel(x, 9) == chunk_colour, in_chunk) << "step " << step << " x " << x;
    }
  }
  // The form and its bar go first, so no bar is still using the hook when it is unregistered.
  form.reset();
  FinalizeUnit();
}

TEST(MarqueeUnit, RegistersItsHookForEveryProgressBar) {
  InitializeUnit();
  auto hooks = plat::TStyleManager::StyleHooks(plat::TProgressBar::StaticClass());
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), &TXProgressBarStyleHook::StaticClass()),
            hooks.end());
  FinalizeUnit();
  // An empty list shows that shut-down removes exactly what start-up added, so tests leave nothing
  // registered for the next.
  EXPECT_TRUE(plat::TStyleManager::StyleHooks(plat::TProgressBar::StaticClass()).empty());
}

}  // namespace
