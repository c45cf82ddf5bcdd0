// The wizard framework end to end: a host form, the header, three frames and
// their page gear, driven by clicks and by the window manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/gui_testing.h"
#include "ui/shared_fonts.h"
#include "ui/testing/style_skins_fixture.h"
#include "ui/testing/test_wizard.h"

namespace {

using ui::testing::TestWizard;
using ui::testing::TTestPageID;
using enum TTestPageID;

// Sets up the skins and then the shared fonts for each test, and supplies a wizard already
// standing on a chosen page.
class WizardEndToEnd : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    XSkinData::InitializeSharedFontsUnit();
  }
  void TearDown() override {
    // Tear-down reverses SetUp, with the application reset first, while the fonts and skins still
    // exist.
    plat::testing::ResetApplication();
    XSkinData::FinalizeSharedFontsUnit();
    TWithStyleSkins::TearDown();
  }
  // A shown wizard moved to the page by clicks on Next.
  static void ShowAt(TestWizard& wizard, TTestPageID page) {
    wizard.Form().Show();
    while (wizard.CurrentPage() != page) {
      // Without a visible Next button the page could not change by clicking, and the loop would
      // not end.
      ASSERT_TRUE(wizard.Form().NextBtn->Visible());
      plat::testing::Click(*wizard.Form().NextBtn);
    }
    // Discards the actions recorded on the way, so that a test sees only what it causes itself.
    wizard.TakeActions();
  }
};

TEST_F(WizardEndToEnd, CaptionsHeaderAndFrameFollowThePageAsTheUserClicks) {
  TestWizard wizard;
  ui::testing::TXTestWizardForm& form = wizard.Form();
  form.Show();
  struct Step {
    TXButton* click;  // none: as started
    TTestPageID page;
    const char* header;
    bool progress;
    const char* back;  // empty: hidden
    const char* next;  // empty: hidden
    const char* cancel;
    const char* frame;
  };
  // Each row starts from the page the row before it reached, so the order matters: forward from
  // tpWelcome to tpFinish, then back again.
  const Step steps[] = {
      {nullptr, tpWelcome, "Welcome to the test wizard", false, "", "Next >", "Cancel",
       "WelcomeFrame"},
      {form.NextBtn, tpScan, "Scanning", true, "< Back", "Next >", "Stop", "ScanFrame"},
      {form.NextBtn, tpFinish, "Finished", false, "< Back", "", "Start over", "FinishFrame"},
      {form.BackBtn, tpScan, "Scanning", true, "< Back", "Next >", "Stop", "ScanFrame"},
      {form.BackBtn, tpWelcome, "Welcome to the test wizard", false, "", "Next >", "Cancel",
       "WelcomeFrame"},
  };
  for (const Step& s : steps) {
    if (s.click) plat::testing::Click(*s.click);
    SCOPED_TRACE(s.header);
    EXPECT_EQ(wizard.CurrentPage(), s.page);
    EXPECT_EQ(form.TopPanel->PageCaption(), s.header);
    EXPECT_EQ(form.TopPanel->ShowProgress(), s.progress);
    for (auto [button, caption] : {std::pair{form.BackBtn, s.back}, std::pair{form.NextBtn, s.next},
                                   std::pair{form.CancelBtn, s.cancel}}) {
      // An empty caption in the table stands for a hidden button, whose actual caption is then
      // left unchecked.
      EXPECT_EQ(button->Visible(), *caption != '\0') << button->Name();
      if (*caption) {
        EXPECT_EQ(button->Caption(), caption);
      }
    }
    // Exactly the page's frame shows, filling the dock.
    for (const char* name : {"WelcomeFrame", "ScanFrame", "FinishFrame"}) {
      auto* frame = dynamic_cast<TXCustomFrame*>(form.FindComponent(name));
      // The cast gives null for a missing component as well as for one of another type, and the
      // frame is used right after this.
      ASSERT_NE(frame, nullptr) << name;
      const bool current = std::string(name) == s.frame;
      EXPECT_EQ(frame->Visible(), current) << name;
      if (current) {
        EXPECT_EQ(frame->Parent(), form.MainPanel);
        // Equal widths show that Enter aligned the frame to the dock's client area.
        EXPECT_EQ(frame->Width(), form.MainPanel->ClientWidth());
      }
    }
  }
  // Four clicks give four actions in click order. The first row clicks nothing and adds none.
  EXPECT_EQ(
      wizard.TakeActions(),
      (std::vector<std::string>{"form TXActionNextAspect", "form TXActionNextAspect",
                                "form TXActionPreviousAspect", "form TXActionPreviousAspect"}));
}

// The gear asks the current page's QueryCancel. A refusal denies the request, so tpScan expects no
// action, while a target named by the page is entered through GoTo, which takes tpFinish to
// tpWelcome.
TEST_F(WizardEndToEnd, CancelIsPutToThePageFirst) {
  struct Case {
    TTestPageID page;
    TTestPageID then;  // the page after the click
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {tpWelcome, tpWelcome, {"form TXActionCancelAspect"}},  // allowed, nowhere else to go
      {tpScan, tpScan, {}},                                   // "Stop" refused while scanning
      {tpFinish, tpWelcome, {"form TXActionCancelAspect"}},   // "Start over" goes back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.page));
    // A new wizard for each case keeps the page and the actions of one case out of the next.
    TestWizard wizard;
    ShowAt(wizard, c.page);
    plat::testing::Click(*wizard.Form().CancelBtn);
    EXPECT_EQ(wizard.CurrentPage(), c.then);
    EXPECT_EQ(wizard.TakeActions(), c.actions);
    // Cancel alone does not hide the form, even where the page allows it.
    EXPECT_TRUE(wizard.Form().Visible());
  }
}

TEST_F(WizardEndToEnd, MaximisingAndSizingAreRefusedUnlessThePageAllowsResizing) {
  for (TTestPageID page : {tpWelcome, tpScan, tpFinish}) {
    SCOPED_TRACE(static_cast<int>(page));
    TestWizard wizard;
    ShowAt(wizard, page);
    auto& form = wizard.Form();
    const plat::TRect before = form.BoundsRect();
    // The same corner, 100 pixels wider and 50 higher, so the request differs from the present
    // bounds in size only.
    const plat::TRect larger =
        plat::Bounds(before.Left, before.Top, before.Width() + 100, before.Height() + 50);
    form.SysCommand(plat::SC_SIZE, &larger);
    // Both sides must agree: tpFinish takes the new bounds exactly, and the other pages must not
    // end up with them.
    EXPECT_EQ(form.BoundsRect() == larger, page == tpFinish);
    form.SysCommand(plat::SC_MAXIMIZE);
    EXPECT_EQ(form.WindowState() == plat::TWindowState::wsMaximized, page == tpFinish);
    // Neither request may navigate, whether it was granted or denied.
    EXPECT_EQ(wizard.CurrentPage(), page);
  }
}

// For a close the gear asks CanClose first and QueryCancel only if that is false. Unless denied,
// it sends its own cancel action before the form's action follows, hence the order in the table.
TEST_F(WizardEndToEnd, AWindowManagerCloseGoesThroughThePagesArbitration) {
  struct Case {
    TTestPageID page;
    bool closes;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      // QueryCancel agrees: the gear tells the cancel action, the form closes.
      {tpWelcome, true, {"gear TXActionCancelAspect", "form TXActionAspect"}},
      // QueryCancel refuses: nothing happens.
      {tpScan, false, {}},
      // CanClose: closes without asking, and the page named by QueryCancel is not visited.
      {tpFinish, true, {"gear TXActionCancelAspect", "form TXActionAspect"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.page));
    TestWizard wizard;
    ShowAt(wizard, c.page);
    plat::testing::WindowManagerClose(wizard.Form());
    // Lets pending events run, so that the checks see the outcome of the close request.
    plat::testing::PumpFor(20);
    EXPECT_EQ(wizard.Form().Visible(), !c.closes);
    // OnRequestAction follows a target page for a cancel but not for a close, so the page stays
    // the same in all three cases.
    EXPECT_EQ(wizard.CurrentPage(), c.page);
    EXPECT_EQ(wizard.TakeActions(), c.actions);
  }
}

}  // namespace
