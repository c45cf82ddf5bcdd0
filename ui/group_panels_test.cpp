/*
 * Drives a group panel on a shown form through clicks, messages and setters, and compares heights,
 * glyphs and the order of events. The fixture loads the arrows before it makes the panel and frees
 * the form before it releases them. The expected sizes are the unscaled ones: a header of 21 in a
 * panel of 200 x 120. Further tests cover the two catalogue variants and a panel whose header is
 * gone.
 */
#include "ui/group_panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/screen_metrics.h"
#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using Names = std::vector<std::string>;

// The events of one group panel, in order.
struct Seen {
  Names names;
  void Select(plat::TObject*) { names.push_back("select"); }
  void Deselect(plat::TObject*) { names.push_back("deselect"); }
  void CheckChanged(plat::TObject*) { names.push_back("check"); }
  void RollUpChanged(plat::TObject*) { names.push_back("rollup"); }
  // The events keep this object's address, so it has to outlive their use by the panel.
  void Watch(TXCustomGroupPanel& panel) {
    panel.OnSelect = plat::TNotifyEvent::Of<&Seen::Select>(this);
    panel.OnDeselect = plat::TNotifyEvent::Of<&Seen::Deselect>(this);
    panel.OnCheckChanged = plat::TNotifyEvent::Of<&Seen::CheckChanged>(this);
    panel.OnRollUpChanged = plat::TNotifyEvent::Of<&Seen::RollUpChanged>(this);
  }
};

// A shown form with one group panel of 200 x 120 and the roll-up arrows.
class GroupPanels : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    // Must come before the panel is made, as its Construct already fetches the glyph for the
    // unrolled state.
    XExtCtrls::InitializeUnit();
    form.reset(plat::New<plat::TForm>());
    form->SetBounds(0, 0, 400, 300);
    panel = plat::New<TXGroupPanel>(form.get());
    panel->SetParent(form.get());
    // Resizing the unrolled panel makes 120 its full height, the value later tests return to.
    panel->SetBounds(10, 10, 200, 120);
    panel->ToolPanel()->SetCaption("Photos");
    seen.Watch(*panel);
    form->Show();
  }
  void TearDown() override {
    form.reset();
    XExtCtrls::FinalizeUnit();
    TWithStyleSkins::TearDown();
  }
  // Compares the pixels row by row, at four bytes a pixel, after checking the sizes. The arrow is
  // used without a null check, so the unit must be initialised.
  bool GlyphIs(bool rolled_up) const {
    const plat::TBitmap& glyph = panel->ToolPanel()->RollUpButton()->Glyph();
    const plat::TBitmap* arrow = XExtCtrls::RollUpArrow(rolled_up);
    if (glyph.Width() != 15 || glyph.Height() != 15 || arrow->Width() != 15) return false;
    for (int y = 0; y < 15; ++y)
      if (std::memcmp(glyph.ScanLine(y), arrow->ScanLine(y), 15 * 4) != 0) return false;
    return true;
  }

  plat::Owned<plat::TForm> form;
  TXGroupPanel* panel = nullptr;
  Seen seen;
};

TEST_F(GroupPanels, HeaderSitsOnTopWithItsButtonRightAndCaptionAfterTheCheckBox) {
  TXGroupToolPanel* header = panel->ToolPanel();
  EXPECT_EQ(header->Name(), "SubPanel");
  EXPECT_EQ(header->Owner(), panel);
  // Across the top of the panel's client area, inside its raised bevel.
  EXPECT_EQ(header->BoundsRect(), plat::Bounds(1, 1, 198, 21));
  EXPECT_EQ(header->RollUpButton()->BoundsRect(), plat::Bounds(198 - 17 - 2, 2, 17, 17));
  EXPECT_FALSE(header->CheckBox()->Visible());
  EXPECT_EQ(header->TitleBorder()->Left(), header->CheckBox()->BoundsRect().Right + 4);
  // The header follows to 300 - 2 = 298 and the button to 298 - 17 - 2 = 279. A change of width
  // must leave the full height at 120.
  panel->SetWidth(300);
  EXPECT_EQ(header->RollUpButton()->Left(), 298 - 17 - 2);
  EXPECT_EQ(panel->FullHeight(), 120);
  EXPECT_TRUE(GlyphIs(false));
}

TEST_F(GroupPanels, RollingUpAndDownRestoresTheHeightAndTheArrowFollows) {
  // The click runs from the button through the header to the panel, and the new glyph comes back
  // the same way.
  plat::testing::Click(*panel->ToolPanel()->RollUpButton());
  EXPECT_TRUE(panel->RollUpState());
  EXPECT_EQ(panel->Height(), 21);
  EXPECT_EQ(panel->FullHeight(), 120);
  EXPECT_TRUE(GlyphIs(true));
  panel->SetRollUpState(false);
  EXPECT_EQ(panel->Height(), 120);
  EXPECT_TRUE(GlyphIs(false));
  EXPECT_EQ(seen.names, (Names{"rollup", "rollup"}));
  panel->SetRollUpState(false);  // unchanged: nothing
  EXPECT_EQ(seen.names.size(), 2u);
}

TEST_F(GroupPanels, FullHeightSetWhileRolledUpIsAppliedOnUnrolling) {
  panel->SetRollUpState(true);
  // Merely stored at this point: the height stays 21 until the panel is unrolled.
  panel->SetFullHeight(150);
  EXPECT_EQ(panel->Height(), 21);
  panel->SetRollUpState(false);
  EXPECT_EQ(panel->Height(), 150);
  // The header is added to the content: 100 + 21 = 121.
  panel->SetContentHeight(100);
  EXPECT_EQ(panel->Height(), 121);
  panel->SetHeight(90);  // resized by hand while unrolled: FullHeight follows
  EXPECT_EQ(panel->FullHeight(), 90);
}

TEST_F(GroupPanels, NeverLowerThanItsHeader) {
  // The panel corrects 5 to 21 and, being unrolled, records 21 as its full height. That is why
  // unrolling at the end gives 21 and not 120.
  panel->SetHeight(5);
  EXPECT_EQ(panel->Height(), 21);
  panel->SetRollUpState(true);
  panel->SetHeight(0);
  EXPECT_EQ(panel->Height(), 21);
  panel->SetRollUpState(false);
  EXPECT_EQ(panel->Height(), 21);  // the height it had when rolled up
}

TEST_F(GroupPanels, TheCheckBoxAndCheckedByCodeEachFireOnCheckChangedOnce) {
  panel->SetShowCheckBox(true);
  TXCheckBox* box = panel->ToolPanel()->CheckBox();
  ASSERT_TRUE(box->Visible());
  // The click changes the box first, and the panel then sets the box to the state it already has.
  // One event shows that this echo does not count as a second change.
  plat::testing::Click(*box);
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(panel->Checked());
  EXPECT_EQ(seen.names, Names{"check"});
  // The opposite direction, from the panel to the box, must also give a single event.
  panel->SetChecked(false);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(seen.names, (Names{"check", "check"}));
  panel->SetChecked(false);
  EXPECT_EQ(seen.names.size(), 2u);
}

TEST_F(GroupPanels, AHeaderClickSelectsOnce) {
  // The point (80, 10) lies on the header itself, well left of the roll-up button at 179.
  plat::testing::Click(*panel->ToolPanel(), 80, 10);
  EXPECT_TRUE(panel->Selected());
  plat::testing::Click(*panel->ToolPanel(), 80, 10);
  EXPECT_EQ(seen.names, Names{"select"});
  panel->SetSelected(false);
  EXPECT_FALSE(panel->Selected());
  EXPECT_EQ(seen.names, (Names{"select", "deselect"}));
}

TEST_F(GroupPanels, ADoubleClickOnTheHeaderRollsThePanel) {
  // Sends the double-click message directly, without the single clicks of a real mouse.
  panel->ToolPanel()->Perform(plat::WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_TRUE(panel->RollUpState());
}

TEST_F(GroupPanels, CatalogueVariantsAreOpaqueWithoutBevelsAndTheSingleOneHasNoHeader) {
  auto* framed = plat::New<TXIGroupPanel>(form.get());
  framed->SetParent(form.get());
  auto* single = plat::New<TXISingleGroupPanel>(form.get());
  single->SetParent(form.get());
  for (TXGroupPanel* p : {static_cast<TXGroupPanel*>(framed), static_cast<TXGroupPanel*>(single)}) {
    // The mask covers both background styles, so the check also fails if csParentBackground is
    // still set beside csOpaque.
    EXPECT_EQ(p->ControlStyle() & (plat::csOpaque | plat::csParentBackground), plat::csOpaque);
    EXPECT_EQ(p->BevelOuter(), plat::TBevelCut::bvNone);
    EXPECT_EQ(p->BevelInner(), plat::TBevelCut::bvNone);
    EXPECT_FALSE(p->ToolPanel()->Transparent());
  }
  EXPECT_EQ(framed->HeaderHeight(), 21);
  EXPECT_EQ(single->HeaderHeight(), 0);
  single->SetHeight(80);
  // With a header of height 0 the panel shrinks to 0, and the 80 set before must come back on
  // unrolling.
  single->SetRollUpState(true);
  EXPECT_EQ(single->Height(), 0);
  single->SetRollUpState(false);
  EXPECT_EQ(single->Height(), 80);
}

TEST_F(GroupPanels, TheHeaderFreedFirstLeavesThePanelWorking) {
  // The panel learns of this through Notification and drops its pointer. The setters below then
  // run without a header, and rolling up ends at height 0.
  panel->ToolPanel()->Free();
  EXPECT_EQ(panel->Header(), nullptr);
  panel->SetRollUpState(true);
  panel->SetChecked(true);
  EXPECT_EQ(panel->Height(), 0);
}

}  // namespace
