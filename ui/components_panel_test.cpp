/*
 * Checks the panel's geometry and its click behaviour on a real form. The first test repeats the
 * layout arithmetic with Scaled and the measured label heights, so it does not depend on a font's
 * exact size. The second changes boxes from code and through their labels, and its later checks
 * build on the states the earlier ones leave.
 */
#include "ui/components_panel.h"

#include <gtest/gtest.h>

#include "core/screen_metrics.h"
#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using XCore::Screen::Scaled;

class ComponentsPanelTest : public ui::testing::TWithStyleSkins {};

TEST_F(ComponentsPanelTest, RowsStackByTheirLabelsAtBothResolutions) {
  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    // Faked before the form and panel exist, because the panel scales its first gap while it is
    // constructed.
    plat::testing::TFakeScreen screen(ppi);
    plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
    auto* panel = plat::New<TXComponentsPanel>(form.get());
    panel->SetParent(form.get());
    // Must precede the rows: AddCheckBox wraps and measures its label against the width of that
    // moment.
    panel->SetWidth(Scaled(300));
    EXPECT_EQ(panel->Height(), Scaled(8));

    // Only their addresses matter: the panel hands the pointers back and never frees them, so
    // stack objects will do.
    plat::TObject tag_a, tag_b, tag_c;
    panel->AddCaption("Corvane Velmora", &tag_a);
    panel->AddCheckBox("Program", true, &tag_b);
    panel->AddCheckBox(std::string(40, 'w') +
                           " a label long enough to wrap over more than one line of "
                           "the panel, and then some more words to be sure of it",
                       false, &tag_c);

    EXPECT_EQ(panel->Labels(0)->Left(), Scaled(4));
    EXPECT_EQ(panel->Labels(0)->Top(), Scaled(4));
    const int second = Scaled(4) + Scaled(24);
    plat::TCheckBox* box = panel->CheckBoxes(1);
    EXPECT_EQ(box->Left(), Scaled(8));
    EXPECT_EQ(box->Top(), second);
    EXPECT_EQ(box->Width(), box->Height());
    TXLabel* short_label = panel->CheckLabels(1);
    EXPECT_EQ(short_label->Left(), box->Left() + box->Width() + Scaled(4));
    EXPECT_EQ(short_label->Left() + short_label->Width(), panel->ClientWidth() - Scaled(8));
    // A label lower than its box sits centred on it.
    if (short_label->Height() < box->Height()) {
      EXPECT_EQ(short_label->Top(), second + (box->Height() - short_label->Height()) / 2);
    }

    // The step follows the label's height, not the box's: unscaled, a 13 pixel label puts the
    // third row at 28 + 13 + 8 = 49.
    const int third = second + short_label->Height() + Scaled(8);
    TXLabel* long_label = panel->CheckLabels(2);
    EXPECT_EQ(panel->CheckBoxes(2)->Top(), third);
    // Asks for about two lines, with 2 pixels of slack: if one line takes 13, the long label must
    // be higher than 24.
    EXPECT_GT(long_label->Height(), 2 * short_label->Height() - 2);
    EXPECT_EQ(panel->Bottom(), third + long_label->Height() + Scaled(8));
    EXPECT_EQ(panel->Height(), panel->Bottom() + Scaled(4));

    EXPECT_EQ(panel->Objects(2), &tag_c);
    EXPECT_TRUE(panel->GetChecked(1));
    EXPECT_FALSE(panel->GetChecked(2));
    EXPECT_FALSE(panel->GetChecked(0));  // a caption line has no box
    // -1 and 3 lie just outside the valid indexes 0 to 2.
    EXPECT_FALSE(panel->GetChecked(-1));
    EXPECT_FALSE(panel->GetChecked(3));
    EXPECT_EQ(panel->Objects(3), nullptr);

    panel->Clear();
    EXPECT_EQ(panel->Count(), 0);
    EXPECT_EQ(panel->Height(), Scaled(8));
    panel->AddCheckBox("Again at the top", true, nullptr);
    // Shows that Clear took the running position back as well as the height.
    EXPECT_EQ(panel->CheckBoxes(0)->Top(), Scaled(4));
  }
}

TEST_F(ComponentsPanelTest, ARequiredEntryChecksItselfAgainAndAnOptionalOneToggles) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  auto* panel = plat::New<TXComponentsPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetWidth(300);
  panel->AddRequired("Keldane (required)", nullptr);
  panel->AddCheckBox("Help files", true, nullptr);
  ASSERT_TRUE(panel->IsRequired(0));
  ASSERT_FALSE(panel->IsRequired(1));

  panel->CheckBoxes(0)->SetChecked(false);  // a click from code
  EXPECT_TRUE(panel->GetChecked(0));
  // An optional box has no click handler to put the check back, so it stays off.
  panel->CheckBoxes(1)->SetChecked(false);
  EXPECT_FALSE(panel->GetChecked(1));

  // The label stands for its box.
  form->SetBounds(0, 0, 320, 200);
  form->Show();
  // The box was left unchecked above, so one toggle turns it on.
  plat::testing::Click(*panel->CheckLabels(1));
  EXPECT_TRUE(panel->GetChecked(1));
  // This toggle unchecks the required box first; its own handler then checks it again.
  plat::testing::Click(*panel->CheckLabels(0));
  EXPECT_TRUE(panel->GetChecked(0));
}

}  // namespace
