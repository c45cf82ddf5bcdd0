/*
 * Checks the catalogue panels by building them in a form and comparing captions, positions and
 * calls. Tests fill catalogue_, call Show and read the result, mostly through Shown or Panel.
 * Entries sort newest first, so the dates passed to AddEntry decide which index a panel has.
 * ShowItems changes catalogue_ and groups_, and both keep those changes across repeated Show calls
 * within a test. Clicks that reach the dialog are recorded in side_.
 */
#include "online/toc_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/testing/panels_fixture.h"
#include "online/testing/toc_panel_builders.h"
#include "platform/draw_text.h"
#include "ui/buttons.h"
#include "ui/labels.h"

namespace {

using online::testing::AddAction;
using online::testing::AddEntry;
using online::testing::AddGroupEntry;
using online::testing::RtfParagraphs;
using online::testing::SetPicture;
using plat::testing::Click;
using plat::testing::PumpUntil;

// What the dialog is told: actions nobody handled, and hidden entries.
struct TDialogSide {
  std::vector<std::string> actions;
  std::vector<std::string> hidden;
  void Action(plat::TObject*, TXTocItem* entry, TXTocActionItem* action) {
    actions.push_back(entry->GetDisplayName() + "." + action->GetDisplayName());
  }
  void Hide(plat::TObject* data) {
    // Anything that is not an entry is recorded as "?", so the comparison fails instead of the
    // test crashing on a null pointer.
    auto* entry = dynamic_cast<TXTocItem*>(data);
    hidden.push_back(entry ? entry->GetDisplayName() : "?");
  }
};

// The fixture holds the data the panels show, so one test can hide entries or change the alignment
// and show the same catalogue again.
class TocPanels : public online::testing::TWithPanelsBox {
 protected:
  // As the catalogue frame sets them.
  void SetUp() override {
    TWithPanelsBox::SetUp();
    panels_->SetColumns(0);
    panels_->SetFullWidth(true);
    panels_->LinkAlign = TXTocLinkAlign::talText;
  }
  void Show(bool show_groups = true) {
    panels_->ShowItems(&catalogue_, &groups_, TXTocActionEvent::Of<&TDialogSide::Action>(&side_),
                       plat::TNotifyEvent::Of<&TDialogSide::Hide>(&side_), show_groups);
    form_->Show();
  }
  // "caption: entry entry | caption: entry" over the groups shown, each
  // caption as its header draws it.
  std::string Shown() const {
    // A group without a caption gives just ":", so one string compares group order, captions and
    // entry order at once.
    std::string text;
    for (int g = 0; g < panels_->GroupCount(); ++g) {
      TXIPanelList* list = panels_->Groups(g);
      if (g > 0) text += " | ";
      text += plat::StripAccelChars(list->GroupPanel()->Header()->Caption()) + ":";
      for (int i = 0; i < list->Count(); ++i)
        text += " " + static_cast<TXITocPanel*>(list->Items(i))->Entry()->GetDisplayName();
    }
    return text;
  }
  TXITocPanel* Panel(int group, int index) const {
    return static_cast<TXITocPanel*>(panels_->Groups(group)->Items(index));
  }

  TXTocCollection catalogue_;
  TXTocGroupCollection groups_;
  TDialogSide side_;
};

TEST_F(TocPanels, GroupEntriesBecomeGroupsNewestFirstAndLeaveTheCatalogue) {
  // Sorted by date the groups are none, new, old. No entry belongs to none, so its panel goes, yet
  // groups_ keeps all 3. Of the 8 entries the 3 group entries leave the catalogue and 5 stay, the
  // hidden a and the unplaced d among them.
  AddGroupEntry(catalogue_, "old", "Older news", 40000);
  AddGroupEntry(catalogue_, "new", "Newer news", 45000);
  AddGroupEntry(catalogue_, "none", "Nobody here", 46000);
  AddEntry(catalogue_, "a", "old", 41000);
  AddEntry(catalogue_, "b", "NEW", 42000);
  AddEntry(catalogue_, "c", "new", 43000);
  AddEntry(catalogue_, "d", "elsewhere", 44000);  // an unknown group: not shown
  AddEntry(catalogue_, "e", "old", 0);            // undated: first
  catalogue_.Hidden().Add("a");
  Show();
  EXPECT_EQ(Shown(), "Newer news: c b | Older news: e");
  EXPECT_EQ(catalogue_.Count(), 5);
  EXPECT_EQ(groups_.Count(), 3);
  EXPECT_FALSE(panels_->Groups(0)->GroupPanel()->ShowCheckBox());
}

TEST_F(TocPanels, WithoutGroupEntriesEachDistinctGroupNameIsAGroup) {
  // Newest first, a creates News and b creates Offers; c finds News already there, ignoring case,
  // and joins it.
  AddEntry(catalogue_, "a", "News", 43000);
  AddEntry(catalogue_, "b", "Offers", 42000);
  AddEntry(catalogue_, "c", "news", 41000);
  Show();
  EXPECT_EQ(Shown(), "News: a c | Offers: b");
}

TEST_F(TocPanels, WithoutShowGroupsEveryShownEntryIsInOneGroup) {
  AddGroupEntry(catalogue_, "g", "Group", 40000);
  AddEntry(catalogue_, "a", "g", 41000);
  AddEntry(catalogue_, "b", "unknown", 42000);
  AddEntry(catalogue_, "c", "g", 43000);
  catalogue_.Hidden().Add("c");
  // The group entry still leaves the catalogue, because groups are passed in though not shown. Of
  // the others, c is hidden and b is newer than a; b's unknown group does not matter when groups
  // are off.
  Show(false);
  ASSERT_EQ(panels_->GroupCount(), 1);
  EXPECT_EQ(Shown(), ": b a");
  EXPECT_TRUE(panels_->Groups(0)->GroupPanel()->Is<TXISingleGroupPanel>());
  EXPECT_EQ(panels_->Groups(0)->GroupPanel()->HeaderHeight(), 0);

  // Nothing left to show: no group, as for an empty catalogue.
  catalogue_.Hidden().Add("a");
  catalogue_.Hidden().Add("b");
  Show(false);
  EXPECT_EQ(panels_->GroupCount(), 0);
}

TEST_F(TocPanels, APictureAndTextShareTheWidthAndAloneThePictureIsCentred) {
  ASSERT_EQ(box_->ClientWidth(), 488);
  TXTocItem* with_text = AddEntry(catalogue_, "t", "g", 2, RtfParagraphs(3));
  SetPicture(*with_text, 100, 75);
  TXTocItem* alone = AddEntry(catalogue_, "p", "g", 1);
  SetPicture(*alone, 100, 75);
  Show();
  TXITocPanel* t = Panel(0, 0);
  ASSERT_EQ(t->Entry(), with_text);
  EXPECT_EQ(t->Width(), 488);
  EXPECT_TRUE(t->Picture()->Visible());
  EXPECT_EQ(t->Picture()->Left(), 10);
  EXPECT_EQ(t->Picture()->Width(), 100);
  ASSERT_TRUE(t->RtfPicture()->Visible());
  EXPECT_EQ(t->RtfPicture()->Left(), 120);
  EXPECT_EQ(t->RtfPicture()->Top(), 10);
  // The text gets the panel's width less its left edge and 12 at the right: 488 - 120 - 12 = 356.
  EXPECT_EQ(t->RtfPicture()->Picture().Width(), 356);
  EXPECT_GT(t->RtfPicture()->Height(), 20);

  TXITocPanel* p = Panel(0, 1);
  EXPECT_FALSE(p->RtfPicture()->Visible());
  // Without text the picture is centred over the whole panel: (488 - 100) / 2 = 194.
  EXPECT_EQ(p->Picture()->Left(), 194);
  EXPECT_EQ(p->Top(), t->Top() + t->Height());

  // A narrower window narrows the panels and renders the text again.
  box_->SetWidth(400);
  EXPECT_EQ(t->Width(), 400);
  EXPECT_EQ(t->RtfPicture()->Picture().Width(), 400 - 120 - 12);
  EXPECT_EQ(p->Picture()->Left(), (400 - 100) / 2);
  EXPECT_EQ(p->Top(), t->Top() + t->Height());
}

TEST_F(TocPanels, ActionsStartBelowTextOrPictureAndStandSixApart) {
  // Text taller than the picture, and shorter.
  for (int paragraphs : {12, 1}) {
    // The paragraph count is also the date, so the longer text is newer and becomes panel 0.
    TXTocItem* entry = AddEntry(catalogue_, "e" + std::to_string(paragraphs), "g", paragraphs,
                                RtfParagraphs(paragraphs));
    SetPicture(*entry, 100, 75);
    AddAction(*entry, "site", "Visit the site");
    AddAction(*entry, "news", "Send me news", xhtCustom, 1);
    AddAction(*entry, "more", "More");
  }
  for (TXTocLinkAlign align : {TXTocLinkAlign::talText, TXTocLinkAlign::talImage}) {
    panels_->LinkAlign = align;
    Show();
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(align) << " " << i);
      TXITocPanel* panel = Panel(0, i);
      const int picture_bottom = 2 * panel->Picture()->Top() + panel->Picture()->Height();
      const int text_bottom = 2 * panel->RtfPicture()->Top() + panel->RtfPicture()->Height();
      const auto& controls = panel->ActionControls();
      ASSERT_EQ(controls.size(), 3u);
      EXPECT_TRUE(controls[1]->Is<TXCheckBox>());
      EXPECT_TRUE(controls[0]->Is<TXLinkLabel>());
      if (align == TXTocLinkAlign::talText) {
        EXPECT_EQ(controls[0]->Top(), text_bottom);
        EXPECT_EQ(controls[0]->Left(), 120);
      } else {
        EXPECT_EQ(controls[0]->Top(), std::max(picture_bottom, text_bottom));
        EXPECT_EQ(controls[0]->Left(), 10);
      }
      for (size_t c = 1; c < controls.size(); ++c)
        EXPECT_EQ(controls[c]->Top(), controls[c - 1]->Top() + controls[c - 1]->Height() + 6);
      EXPECT_EQ(controls[0]->Width(), panel->ClientWidth() - controls[0]->Left());
      // This is where Layout leaves y after the last control. Short text can end above the
      // picture, and then picture_bottom sets the height.
      const int y = controls[2]->Top() + controls[2]->Height() + 6;
      EXPECT_EQ(panel->Height(), std::max(y + 2, picture_bottom));
    }
  }
}

TEST_F(TocPanels, AHideActionRemovesThePanelAfterTheClickAndItStaysHidden) {
  AddEntry(catalogue_, "a", "News", 3);
  AddAction(*AddEntry(catalogue_, "b", "News", 2), "hide", "Do not show again");
  AddAction(*AddEntry(catalogue_, "c", "Offers", 1), "hide", "Do not show again");
  Show();
  ASSERT_EQ(Shown(), "News: a b | Offers: c");

  Click(*Panel(0, 1)->ActionControls()[0]);
  // Nothing handles the action itself, so the dialog hears of it during the click.
  EXPECT_EQ(side_.actions, (std::vector<std::string>{"b.hide"}));
  // The panel is still there right after the click; it goes once messages are pumped.
  EXPECT_EQ(panels_->Groups(0)->Count(), 2);
  ASSERT_TRUE(PumpUntil([&] { return panels_->Groups(0)->Count() == 1; }));
  EXPECT_EQ(side_.hidden, (std::vector<std::string>{"b"}));

  // The last entry of a group takes its group with it.
  Click(*Panel(1, 0)->ActionControls()[0]);
  ASSERT_TRUE(PumpUntil([&] { return panels_->GroupCount() == 1; }));
  EXPECT_EQ(side_.hidden, (std::vector<std::string>{"b", "c"}));

  // Rebuilt from the catalogue, whose hidden list now has b and c; Offers, left empty, goes again.
  Show();
  EXPECT_EQ(Shown(), "News: a");
}

TEST_F(TocPanels, ACheckBoxKeepsItsStateInTheAction) {
  TXTocActionItem* action =
      AddAction(*AddEntry(catalogue_, "a", "g", 1), "mail", "Mail me", xhtCustom, 1);
  Show();
  auto* box = static_cast<TXCheckBox*>(Panel(0, 0)->ActionControls()[0]);
  // The action starts checked, so one click has to clear both the box and the action.
  EXPECT_TRUE(box->Checked());
  Click(*box, 6, box->Height() / 2);  // on the box itself
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(action->Checked);
  EXPECT_EQ(side_.actions, (std::vector<std::string>{"a.mail"}));
}

TEST_F(TocPanels, ThePictureRunsItsImageActionAndOnlyAnActionItNames) {
  TXTocItem* named = AddEntry(catalogue_, "named", "g", 2);
  SetPicture(*named, 60, 40);
  AddAction(*named, "Buy", "Buy now")->LocHint()->SetText(9, "Opens the shop");
  // Found although the action is named Buy: the lookup ignores case.
  named->ImageAction = "buy";
  TXTocItem* nothing = AddEntry(catalogue_, "nothing", "g", 1);
  SetPicture(*nothing, 60, 40);
  nothing->ImageAction = "missing";
  Show();

  TXImage* picture = Panel(0, 0)->Picture();
  EXPECT_EQ(picture->Cursor(), plat::crHandPoint);
  EXPECT_EQ(picture->Hint(), "Opens the shop");
  Click(*picture);
  EXPECT_EQ(side_.actions, (std::vector<std::string>{"named.Buy"}));

  // An unknown name leaves no image action, so the picture keeps its ordinary cursor and the click
  // adds nothing to the one recorded action.
  EXPECT_EQ(Panel(0, 1)->ImageAction(), nullptr);
  EXPECT_NE(Panel(0, 1)->Picture()->Cursor(), plat::crHandPoint);
  Click(*Panel(0, 1)->Picture());
  EXPECT_EQ(side_.actions.size(), 1u);
}

TEST_F(TocPanels, BadContentShowsWhatItCanAndNoMore) {
  // Bytes that do not decode, under a picture class and without one.
  TXTocItem* garbage = AddEntry(catalogue_, "garbage", "g", 3, RtfParagraphs(1));
  const std::string bytes = "\x89PNG not really";
  garbage->Data()->DataStream()->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  garbage->Data()->SetDataClass("TPngImage");
  // The stated 5000 by 5000 must not matter: the picture does not decode, so it is hidden and the
  // text moves to the left margin.
  garbage->Data()->SetWidth(5000);
  garbage->Data()->SetHeight(5000);
  // Text far taller than the limit.
  AddEntry(catalogue_, "tall", "g", 2, RtfParagraphs(200));
  // Markup in the captions is shown as it stands.
  TXTocItem* markup = AddEntry(catalogue_, "markup", "<b>g</b> & co &&", 1);
  AddAction(*markup, "l", "<a href=\"x\">Tom & Jerry</a>");
  AddAction(*markup, "c", "<i>Tom & Jerry &&</i>", xhtCustom, 1);
  Show();

  TXITocPanel* bad = Panel(0, 0);
  EXPECT_FALSE(bad->Picture()->Visible());
  EXPECT_EQ(bad->RtfPicture()->Left(), 10);

  TXITocPanel* tall = Panel(0, 1);
  EXPECT_EQ(tall->RtfPicture()->Height(), kTocRtfMaxHeight);
  EXPECT_EQ(tall->ActionControls().size(), 0u);
  // Margins of 10 above and below, 600 of text and the closing 2 give 622.
  EXPECT_EQ(tall->Height(), 2 * 10 + kTocRtfMaxHeight + 2);

  // The header holds the caption escaped, and stripping gives back the name as it was, &&
  // included.
  EXPECT_EQ(plat::StripAccelChars(panels_->Groups(1)->GroupPanel()->Header()->Caption()),
            "<b>g</b> & co &&");
  TXITocPanel* m = Panel(1, 0);
  auto* link = static_cast<TXLinkLabel*>(m->ActionControls()[0]);
  EXPECT_EQ(link->Caption(), "<a href=\"x\">Tom & Jerry</a>");
  EXPECT_FALSE(link->ShowAccelChar());
  EXPECT_EQ(plat::StripAccelChars(m->ActionControls()[1]->Caption()), "<i>Tom & Jerry &&</i>");
}

TEST_F(TocPanels, HundredsOfEntriesStackWithoutGaps) {
  // Falling dates keep the order e0, e1 and so on, and parity splits the 300 into 150 each. Text
  // goes to every tenth entry, all of them even, so group 0 mixes panel heights while group 1 does
  // not.
  for (int i = 0; i < 300; ++i) {
    TXTocItem* entry = AddEntry(catalogue_, "e" + std::to_string(i), i % 2 ? "odd" : "even",
                                1000 - i, i % 10 == 0 ? RtfParagraphs(2) : "");
    AddAction(*entry, "site", "Visit");
  }
  Show();
  ASSERT_EQ(panels_->GroupCount(), 2);
  for (int g = 0; g < 2; ++g) {
    TXIPanelList* list = panels_->Groups(g);
    ASSERT_EQ(list->Count(), 150);
    for (int i = 1; i < list->Count(); ++i)
      ASSERT_EQ(list->Items(i)->Top(), list->Items(i - 1)->Top() + list->Items(i - 1)->Height());
    // The group ends exactly at the bottom of its last panel, with nothing added.
    EXPECT_EQ(list->GroupPanel()->FullHeight(),
              list->Items(149)->Top() + list->Items(149)->Height());
  }
}

}  // namespace
