/*
 * Checks layout, selection, removal and scrolling of item panels on a shown form with a scroll
 * box. Build makes groups of equal panels and numbers them across the groups, so an index into
 * events_.panels and the number in the event log mean the same panel. The recorded pointers do not
 * own the panels, so a test that clears panels_ and builds again has to reset the recorded list
 * too. Expected positions are worked out from the header height and the box's client size, not
 * from fixed pixels.
 */
#include "online/item_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/testing/panels_fixture.h"

namespace {

using plat::testing::Click;
using plat::testing::PumpUntil;

// What the panels told, in order: "selected N", "deselected N".
struct TEvents {
  std::vector<std::string> log;
  std::vector<TXIPanel*> panels;
  // A sender that was not recorded becomes "?", so an unexpected event spoils the log comparison
  // instead of passing unnoticed.
  std::string Name(plat::TObject* sender) {
    for (size_t i = 0; i < panels.size(); ++i)
      if (panels[i] == sender) return std::to_string(i);
    return "?";
  }
  void Selected(plat::TObject* s) { log.push_back("selected " + Name(s)); }
  void Deselected(plat::TObject* s) { log.push_back("deselected " + Name(s)); }
};

class ItemPanels : public online::testing::TWithPanelsBox {
 protected:
  void SetUp() override {
    TWithPanelsBox::SetUp();
    panels_->PanelClass = &TXIPanel::StaticClass();
    panels_->OnItemSelected = plat::TNotifyEvent::Of<&TEvents::Selected>(&events_);
    panels_->OnItemDeselected = plat::TNotifyEvent::Of<&TEvents::Deselected>(&events_);
  }
  // Groups of `sizes` panels, 100 x 40 each; the panels are numbered in order.
  void Build(const std::vector<int>& sizes) {
    for (int n : sizes) {
      TXIPanelList* list = panels_->AddGroup();
      for (int i = 0; i < n; ++i) {
        TXIPanel* panel = list->AddPanel(nullptr);
        panel->SetBounds(0, 0, 100, 40);
        events_.panels.push_back(panel);
      }
      // AddPanel placed the panels before SetBounds gave them their test size, so the group is
      // laid out again from its first panel.
      list->Layout(0);
    }
    form_->Show();
  }
  TEvents events_;
};

TEST_F(ItemPanels, FivePanelsInTwoColumnsFillRowsFromTheLeft) {
  panels_->SetColumns(2);
  Build({5});
  TXIPanelList* list = panels_->Groups(0);
  const int top0 = list->GroupPanel()->HeaderHeight();
  // Index 3 in two columns is row 3 / 2 = 1 and column 3 % 2 = 1: one panel to the right, one row
  // below the header.
  EXPECT_EQ(list->Items(3)->Left(), 100);
  EXPECT_EQ(list->Items(3)->Top(), top0 + 40);
  EXPECT_EQ(list->Items(4)->Left(), 0);
  EXPECT_EQ(list->Items(4)->Top(), top0 + 2 * 40);
  // Five panels need three rows; the half-empty last row counts in full.
  EXPECT_EQ(list->GroupPanel()->FullHeight(), top0 + 3 * 40);
}

TEST_F(ItemPanels, FullWidthWidensPanelsOnlyInOneColumn) {
  for (int columns : {1, 2}) {
    SCOPED_TRACE(columns);
    panels_->Clear();
    events_.panels.clear();
    panels_->SetColumns(columns);
    Build({3});
    panels_->SetFullWidth(true);
    // Two columns keep the panels' own width even with full width on.
    const int want = columns == 1 ? box_->ClientWidth() : 100;
    for (TXIPanel* panel : events_.panels) EXPECT_EQ(panel->Width(), want);
    if (columns == 1) {
      EXPECT_EQ(events_.panels[2]->Top(), events_.panels[1]->Top() + 40);
    }
    panels_->SetFullWidth(false);
  }
}

TEST_F(ItemPanels, AnOpenColumnCountIsWhatFitsIntoTheBox) {
  Build({4});
  panels_->SetColumns(0);
  // Whole panels only: a client width of 350 would give 3 columns.
  EXPECT_EQ(panels_->EffectiveColumns(), box_->ClientWidth() / 100);
  EXPECT_EQ(events_.panels[1]->Left(), 100);
}

TEST_F(ItemPanels, SelectingInOneGroupDeselectsTheOthersUnlessMultiSelect) {
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    panels_->Clear();
    // Drops the log and the panel pointers together, so the second round numbers from 0 again.
    events_ = {};
    panels_->MultiSelect = multi;
    panels_->SelectedColor = 0xF5EFE3;
    Build({2, 2});
    Click(*events_.panels[0]);
    EXPECT_TRUE(events_.panels[0]->Selected());
    EXPECT_EQ(events_.panels[0]->Color(), panels_->SelectedColor);
    EXPECT_EQ(events_.panels[1]->Color(), panels_->NormalColor);
    EXPECT_TRUE(panels_->Groups(0)->GroupPanel()->Selected());
    EXPECT_EQ(panels_->SelectedGroup(), 0);

    Click(*events_.panels[1]);
    EXPECT_EQ(events_.panels[0]->Selected(), multi);
    // Panels 0 and 1 are in the first group, 2 and 3 in the second; panel 3 therefore has index 1
    // within its group.
    Click(*events_.panels[3]);
    EXPECT_TRUE(events_.panels[3]->Selected());
    EXPECT_EQ(events_.panels[1]->Selected(), multi);
    // The group selection stays single in both modes: under MultiSelect the first group's panels
    // remain selected while its group panel does not.
    EXPECT_FALSE(panels_->Groups(0)->GroupPanel()->Selected());
    EXPECT_TRUE(panels_->Groups(1)->GroupPanel()->Selected());
    EXPECT_EQ(panels_->SelectedGroup(), 1);
    EXPECT_EQ(panels_->Groups(1)->SelectedIndex(), 1);
    // The selected group's header in the hot colours, the others plain.
    EXPECT_EQ(panels_->Groups(1)->GroupPanel()->Header()->Color(), panels_->GroupHotColor);
    EXPECT_EQ(panels_->Groups(0)->GroupPanel()->Header()->Color(), panels_->GroupColor);
    // The old panel's deselection is reported before the new selection, across groups as well.
    if (!multi) {
      EXPECT_EQ(events_.log, (std::vector<std::string>{"selected 0", "deselected 0", "selected 1",
                                                       "deselected 1", "selected 3"}));
    }
  }
}

TEST_F(ItemPanels, ARemovedPanelGoesAfterTheCurrentEventAndItsEmptyGroupWithIt) {
  Build({2, 1});
  int hidden = 0;
  struct THide {
    int* count;
    void Hide(plat::TObject*) { ++*count; }
  } hide{&hidden};
  panels_->OnItemHide = plat::TNotifyEvent::Of<&THide::Hide>(&hide);

  events_.panels[0]->RequestRemove();
  EXPECT_EQ(panels_->Groups(0)->Count(), 2);  // still there until the message runs
  ASSERT_TRUE(PumpUntil([&] { return panels_->Groups(0)->Count() == 1; }));
  EXPECT_EQ(hidden, 1);
  // The remaining panel has moved up into the removed one's place.
  EXPECT_EQ(panels_->Groups(0)->Items(0)->Top(), panels_->Groups(0)->GroupPanel()->HeaderHeight());

  // Panel 2 is alone in the second group, so the group count drops from 2 to 1.
  events_.panels[2]->RequestRemove();
  ASSERT_TRUE(PumpUntil([&] { return panels_->GroupCount() == 1; }));
  EXPECT_EQ(hidden, 2);
}

TEST_F(ItemPanels, ABoxOfManyPanelsScrollsByTheWheelToItsLastOne) {
  panels_->SetColumns(1);
  panels_->SetFullWidth(true);
  Build({6, 6});
  ASSERT_TRUE(box_->VertScrollBar().IsScrollBarVisible());
  // The full-width panels leave the bar its room.
  EXPECT_EQ(events_.panels[0]->Width(), box_->ClientWidth());
  // The wheel turns over a panel, not the box itself, and far more often than needed: the position
  // has to stop at the end.
  for (int i = 0; i < 100; ++i) plat::testing::TurnWheel(*events_.panels[0], -1);
  const plat::TControl* last_group = panels_->Groups(1)->GroupPanel();
  EXPECT_EQ(last_group->Top() + last_group->Height(), box_->ClientHeight());
  // The furthest position is the range less one view: range 600 and height 400 would give 200.
  EXPECT_EQ(box_->VertPosition(), box_->VertScrollBar().Range() - box_->ClientHeight());
  const TXIPanel* last = events_.panels.back();
  // A panel's Top is relative to its group panel, so its bottom edge is compared with that panel's
  // client height.
  EXPECT_EQ(last->Top() + last->Height(), last_group->ClientHeight());
}

}  // namespace
