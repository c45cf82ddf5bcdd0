/*
 * Drives the action page on a real form: one test records the action codes it announces, the other
 * checks that its columns still fit together when the font grows.
 */
#include "wizard/action_page.h"

#include <gtest/gtest.h>

#include "core/core_app.h"
#include "core/language_table.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "recovery/found_files.h"
#include "ui/window_utils.h"
#include "ui/wizard_pages.h"
#include "wizard/testing/page_fixture.h"

namespace {

using ActionPage = wizard::testing::TPageTest;

TEST_F(ActionPage, TheRadiosAnnounceTheChosenActionOnClickAndUpdate) {
  auto* page = plat::New<TXDRActionFrm>(form_.get());
  page->SetParent(form_.get());
  form_->Show();
  // Recording starts once the page is built and shown, so an announcement made by the initial
  // check is not in the expected list.
  wizard::testing::TAspectRecorder told(page->Observable());
  plat::testing::Click(*page->CreateDiskImageBtn, 6, 8);
  plat::testing::Click(*page->RecoverDiskImageBtn, 6, 8);
  plat::testing::Click(*page->RecoverDiskBtn, 6, 8);
  // This gives the fourth entry, 1; the update call after it repeats the 1 as the fifth.
  page->CreateDiskImageBtn->SetChecked(true);
  page->ProcessUpdateDataNotification(nullptr);
  std::vector<int> actions;
  for (auto* a : told.Of<TXDRSelectedActionAspect>()) actions.push_back(a->Action);
  // Checking from code clicks too, as on the original platform.
  EXPECT_EQ(actions, (std::vector<int>{1, 2, 0, 1, 1}));
}

}  // namespace

namespace {

TEST_F(ActionPage, AWideFontWidensTheChoicesAndNarrowsTheExplanations) {
  // Size 8 must leave the design's widths alone, while 14 is there to force the widening.
  for (int size : {8, 14}) {
    form_->Font().SetSize(size);
    auto* page = plat::New<TXDRActionFrm>(form_.get());
    page->SetParent(form_.get());
    form_->Show();
    // The explanations' right edge, 592, must hold at both sizes: they give up width on the left
    // only.
    const int right = 322 + 270;
    for (TXRadioButton* radio :
         {page->RecoverDiskBtn, page->CreateDiskImageBtn, page->RecoverDiskImageBtn})
      EXPECT_GE(radio->Width(), XCore::WinUtils::TextWidthInFont(radio->Caption(), radio->Font()))
          << size;
    EXPECT_LE(page->RecoverDiskBtn->BoundsRect().Right, page->Info1Image->Left()) << size;
    EXPECT_LT(page->Info1Image->BoundsRect().Right, page->Label1->Left()) << size;
    EXPECT_EQ(page->Label1->BoundsRect().Right, right) << size;
    EXPECT_LE(page->Label1->BoundsRect().Bottom, page->Label2->Top()) << size;
    // The design stands where the font fits it.
    if (size == 8) {
      EXPECT_EQ(page->RecoverDiskBtn->Width(), 268);
    }
    // Each size gets a new page, so widths changed by the first cannot affect the second.
    page->Free();
  }
}

}  // namespace
