/*
 * Drives command rows on real forms, made through CreateScaled, and checks captions, tags, layout
 * and where a click ends up. The fixture first sets a language of short captions, since a row
 * reads its texts while it is being made; RowOn then makes a form, keeps it in forms_ and puts a
 * row on it. Switching the language later makes open rows read and lay out again, which the
 * resolution test and the failed-construction test rely on. Clicks are followed along each route:
 * content frame, owning dialog, modal form, main form, plain form and no form.
 */
#include "ui/command_rows.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/base_forms.h"
#include "ui/skinned_frame.h"
#include "ui/testing/recording_dialog.h"
#include "ui/ui_texts.h"

namespace ui {
namespace {

using Texts = std::vector<std::pair<uint32_t, std::string>>;

// Captions that fit a 75-pixel button.
const Texts kShort = {{ui::kTxtOK, "t-OK"},         {ui::kTxtClose, "t-Close"},
                      {ui::kTxtContinue, "t-Go"},   {ui::kTxtYes, "t-Yes"},
                      {ui::kTxtNo, "t-No"},         {ui::kTxtStop, "t-Stop"},
                      {ui::kTxtBack, "t-Back"},     {ui::kTxtExit, "t-Exit"},
                      {ui::kTxtRun, "t-Run"},       {ui::kTxtOpenFolder, "t-Folder"},
                      {ui::kTxtCancel, "t-Cancel"}, {ui::kTxtOpen, "t-Open"},
                      {0x81004B54, "t-Inst"},       {0x810023E3, "t-NoT"},
                      {0x81004F0D, "t-Res"},        {0x81009C03, "t-ExS"},
                      {0x8100B3C2, "t-Ren"},        {0x81004795, "t-Over"}};
// The same ids with captions far wider than a button.
const Texts kLong = {{ui::kTxtYes, "Yes, recover every file"},
                     {ui::kTxtNo, "No"},
                     {ui::kTxtRun, "Run the program now"},
                     {ui::kTxtOpenFolder, "Open the folder with the files"},
                     {ui::kTxtCancel, "Cancel"}};

// Makes a language of the texts the current one (the rows re-read theirs).
void UseLanguage(const Texts& texts) {
  // The unit is brought up first so that there is a current language to assign to.
  XPulse::Lg::InitializeUnit();
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  for (const auto& [id, text] : texts) lg->Words().AddText(id, text);
  XPulse::Lg::CurrentLg()->AssignFrom(lg.get());
}

class CommandRows : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    UseLanguage(kShort);
  }
  // Runs before the fixture's members are destroyed, so the forms in forms_ still exist here.
  void TearDown() override { plat::testing::ResetApplication(); }

  // A form of the given client width holding a row of the class.
  TXCommandFrame* RowOn(const plat::TClass& cls, int width = 500, bool scaled = false,
                        plat::TComponent* owner = nullptr) {
    auto* form = plat::New<plat::TForm>(nullptr);
    // The newest form is at the back, which is how the tests get at the form of their last row.
    // The list holds pointers, so a form stays put when the list grows.
    forms_.emplace_back(form);
    form->SetClientSize(width, 120);
    // Owner and parent can differ: a test can let a dialog own the row while the form only holds
    // it.
    TXCommandFrame* row = TXCommandFrame::CreateScaled(cls, owner ? owner : form, scaled);
    row->SetParent(form);
    return row;
  }

  std::vector<plat::Owned<plat::TForm>> forms_;
};

std::vector<std::string> Captions(const TXCommandFrame& row) {
  std::vector<std::string> out;
  for (int i = 0; i < row.ButtonCount(); ++i) out.push_back(row.Buttons(i)->Caption());
  return out;
}

std::vector<int> Tags(const TXCommandFrame& row) {
  std::vector<int> out;
  for (int i = 0; i < row.ButtonCount(); ++i) out.push_back(int(row.Buttons(i)->Tag()));
  return out;
}

TEST_F(CommandRows, EachVariantMakesItsButtonsAtTheRightEdge) {
  struct Case {
    const plat::TClass* cls;
    std::vector<std::string> captions;
    std::vector<int> tags;
    int cancel;  // the Escape button's index; -1 for none
  };
  const Case cases[] = {
      {&TXCmdOK::StaticClass(), {"t-OK"}, {1}, -1},
      {&TXCmdClose::StaticClass(), {"t-Close"}, {1}, -1},
      {&TXCmdContinue::StaticClass(), {"t-Go"}, {1}, -1},
      {&TXCmdYesNo::StaticClass(), {"t-Yes", "t-No"}, {6, 7}, 1},
      {&TXCmdStopContinue::StaticClass(), {"t-Stop", "t-Go"}, {6, 7}, 1},
      {&TXCmdBackExit::StaticClass(), {"t-Back", "t-Exit"}, {1, 2}, 1},
      {&TXCmdRunOpenFolderCancel::StaticClass(), {"t-Run", "t-Folder", "t-Cancel"}, {1, 6, 2}, 2},
      {&TXCmdOpenOpenFolderCancel::StaticClass(), {"t-Open", "t-Folder", "t-Cancel"}, {1, 6, 2}, 2},
      {&TXCmdOKCancel::StaticClass(), {"t-OK", "t-Cancel"}, {1, 2}, 1},
      {&TXCmdInstallNoThanks::StaticClass(), {"t-Inst", "t-NoT"}, {1, 2}, 1},
      {&TXCmdResumeExitSetup::StaticClass(), {"t-Res", "t-ExS"}, {1, 2}, -1},
      {&TXCmdRenameOverwriteCancel::StaticClass(), {"t-Ren", "t-Over", "t-Cancel"}, {1, 4, 2}, 2},
  };
  const int W = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls->ClassName());
    TXCommandFrame* row = RowOn(*c.cls, W);
    EXPECT_EQ(row->Align(), plat::TAlign::alBottom);
    EXPECT_EQ(row->Width(), W);
    EXPECT_EQ(row->Height(), 35);
    EXPECT_EQ(row->ConfirmTag(), -1);
    EXPECT_EQ(Captions(*row), c.captions);
    EXPECT_EQ(Tags(*row), c.tags);
    const int n = row->ButtonCount();
    for (int i = 0; i < n; ++i) {
      const TXButton* b = row->Buttons(i);
      // With -1 no index matches, so every button must be without Escape.
      EXPECT_EQ(b->Cancel(), i == c.cancel) << i;
      // Made in a 451-pixel row and moved by the right anchor when it is stretched to 500: the
      // first of three goes from 451 - 243 = 208 to 500 - 243 = 257.
      EXPECT_EQ(b->BoundsRect(), plat::Bounds(W - 81 * (n - i), 6, 75, 23)) << i;
      EXPECT_EQ(b->Anchors(), plat::akRight | plat::akBottom);
    }
  }
}

TEST_F(CommandRows, RowsOfOneOwnerGetNumberedNames) {
  TXCommandFrame* a = RowOn(TXCmdOK::StaticClass());
  auto* form = forms_.back().get();
  TXCommandFrame* b = TXCommandFrame::CreateScaled<TXCmdYesNo>(form, false);
  TXCommandFrame* c = TXCommandFrame::CreateScaled<TXCmdYesNo>(form, false);
  a->SetName("Row");
  b->SetName("Row");
  c->SetName("Row");
  EXPECT_EQ(a->Name(), "Row");
  EXPECT_EQ(b->Name(), "Row1");
  EXPECT_EQ(c->Name(), "Row2");
  b->SetName("Row1");  // its own name stays
  EXPECT_EQ(b->Name(), "Row1");
}

TEST_F(CommandRows, DefaultButtonStartsTheTabOrderAndItWrapsRound) {
  TXCommandFrame* row = RowOn(TXCmdRunOpenFolderCancel::StaticClass());
  // The 2 is Cancel's tag, which happens to be its index as well.
  row->SetDefaultButton(2);
  EXPECT_FALSE(row->Buttons(0)->Default());
  EXPECT_FALSE(row->Buttons(1)->Default());
  EXPECT_TRUE(row->Buttons(2)->Default());
  // Cancel, Run, Open folder.
  EXPECT_EQ(row->Buttons(2)->TabOrder(), 0);
  EXPECT_EQ(row->Buttons(0)->TabOrder(), 1);
  EXPECT_EQ(row->Buttons(1)->TabOrder(), 2);

  row->SetDefaultButton(5);  // no such button: no default, from the first
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(row->Buttons(i)->Default());
    EXPECT_EQ(row->Buttons(i)->TabOrder(), i);
  }
}

// A content frame that answers the row's click message as told and records
// what the row sent it.
class AnsweringFrame : public plat::TFrame {
  PLAT_CLASS(AnsweringFrame, plat::TFrame)

 public:
  void WndProc(plat::TMessage& m) override {
    if (m.Msg == XM_ROWATTACHED || m.Msg == XM_ROWCLICK) {
      // Caught ahead of the inherited procedure and recorded with the first parameter only: a
      // handle or a tag.
      got.emplace_back(m.Msg, m.WParam);
      m.Result = m.Msg == XM_ROWCLICK ? answer : 0;
      return;
    }
    plat::TFrame::WndProc(m);
  }
  // 0 counts as no answer, so a frame left alone lets the button's tag stand.
  plat::LRESULT answer = 0;
  std::vector<std::pair<plat::UINT, plat::WPARAM>> got;
};

TEST_F(CommandRows, ClickGoesThroughTheContentFrameToTheOwningDialog) {
  plat::Owned<testing::TXRecordingDialog> dialog(plat::New<testing::TXRecordingDialog>(nullptr));
  auto* frame = plat::New<AnsweringFrame>(dialog.get());
  // Must come before the row is made, as Construct asks the dialog for its content frame just
  // once.
  dialog->SetContentFrame(frame);
  TXCommandFrame* row = RowOn(TXCmdYesNo::StaticClass(), 500, false, dialog.get());
  dialog->SetForm(row->RowForm());
  ASSERT_EQ(row->ContentControl(), frame);
  ASSERT_EQ(frame->got.size(), 1u);
  // The row was given its parent after this message, so the handle must not have changed with it.
  EXPECT_EQ(frame->got[0], std::make_pair(XM_ROWATTACHED, plat::WPARAM(row->QueueHandle())));

  struct Case {
    plat::LRESULT answer;
    int button;
    std::vector<int> closed;  // every result the dialog has had by then
  };
  // The dialog's list grows through the table, and the refused click comes first: a command posted
  // for it would turn up in the later rows.
  const Case cases[] = {
      {-5, 0, {}},  // negative: result 0, nothing closes
      {0, 0, {6}},  // no answer: the button's own tag
      {0, 1, {6, 7}},
      {3, 0, {6, 7, 3}},  // the answer replaces the tag
  };
  for (const Case& c : cases) {
    frame->answer = c.answer;
    row->Buttons(c.button)->Click();
    EXPECT_EQ(frame->got.back(),
              std::make_pair(XM_ROWCLICK, plat::WPARAM(row->Buttons(c.button)->Tag())));
    // The command arrives later, after the click's handler has returned.
    if (!c.closed.empty()) {
      ASSERT_TRUE(
          plat::testing::PumpUntil([&] { return dialog->Closed().size() == c.closed.size(); }));
    }
    EXPECT_EQ(dialog->Closed(), c.closed) << c.answer;
  }
  using Command = std::pair<int32_t, std::string>;
  EXPECT_EQ(dialog->Commands(), (std::vector<Command>{{104, "6"}, {104, "7"}, {104, "3"}}));
}

TEST_F(CommandRows, OnTheFormOfADialogTheRowServesThatDialog) {
  plat::Owned<testing::TXRecordingDialog> dialog(plat::New<testing::TXRecordingDialog>(nullptr));
  auto* frame = plat::New<AnsweringFrame>(dialog.get());
  dialog->SetContentFrame(frame);
  plat::Owned<TXWinForm> form(plat::New<TXWinForm>(nullptr));
  // Set before the row is made: the dialog is found through the form, which is the row's owner
  // here.
  form->SetOwnerDialog(dialog.get());
  dialog->SetForm(form.get());
  TXCommandFrame* row = TXCommandFrame::CreateScaled<TXCmdYesNo>(form.get(), false);
  row->SetParent(form.get());
  EXPECT_EQ(row->ContentControl(), frame);
  form->Show();
  row->Buttons(1)->Click();
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !dialog->Closed().empty(); }));
  // The frame's answer is still 0, so No's own tag 7 is the result.
  EXPECT_EQ(dialog->Closed(), std::vector<int>{7});
}

TEST_F(CommandRows, WithoutADialogTheClickClosesHidesOrEndsTheForm) {
  // Any other form hides.
  TXCommandFrame* row = RowOn(TXCmdYesNo::StaticClass());
  plat::TForm* form = forms_.back().get();
  form->Show();
  row->Buttons(0)->Click();
  EXPECT_FALSE(form->Visible());

  // A button with a negative tag and no content frame: result 0, the form stays.
  form->Show();
  row->Buttons(1)->SetTag(-3);
  row->Buttons(1)->Click();
  EXPECT_TRUE(form->Visible());

  // A modal form gets the result; Escape presses the cancel button.
  TXCommandFrame* modal_row = RowOn(TXCmdYesNo::StaticClass());
  plat::TForm* modal = forms_.back().get();
  plat::testing::TModalScript script;
  // ShowModal does not return until the form is ended, so the input comes from the script: the
  // first step ends the first call, the second step the other.
  script.Then([&](plat::TCustomForm&) { modal_row->Buttons(0)->Click(); })
      .Then([&](plat::TCustomForm& f) { f.Perform(plat::WM_KEYDOWN, plat::VK_ESCAPE); });
  EXPECT_EQ(modal->ShowModal(), 6);
  // Escape gives 7 because No is the button with the Cancel flag.
  EXPECT_EQ(modal->ShowModal(), 7);
  EXPECT_TRUE(script.Done());

  // A row that is on no form does nothing.
  plat::Owned<TXCommandFrame> loose(TXCommandFrame::CreateScaled<TXCmdOK>(nullptr, false));
  // The row's form is null without a parent, and the click returns before it looks for a dialog.
  loose->Buttons(0)->Click();
  EXPECT_FALSE(plat::Application().Terminated());
}

TEST_F(CommandRows, ClickOnTheMainFormEndsTheApplication) {
  // The first form made through CreateForm becomes the main form, so this works only while there
  // is none.
  if (plat::Application().MainForm()) GTEST_SKIP() << "another test made the main form";
  plat::TForm* main = nullptr;
  plat::Application().CreateForm(main);
  TXCommandFrame* row = TXCommandFrame::CreateScaled<TXCmdOK>(main, false);
  row->SetParent(main);
  main->Show();
  row->Buttons(0)->Click();
  EXPECT_TRUE(plat::Application().Terminated());
  // Not made by RowOn, so it is not in forms_ and is freed by hand.
  main->Free();
}

// A row whose making fails after its captions were read.
class FailingRow : public TXCmdOK {
  PLAT_CLASS(FailingRow, TXCmdOK)

 protected:
  // The last step of construction, when Localize is already registered and has to be taken back.
  void AfterCreate() override { throw std::runtime_error("no row"); }
};

TEST_F(CommandRows, ARowThatFailsToBeMadeLeavesNoLanguageListenerBehind) {
  EXPECT_THROW(TXCommandFrame::CreateScaled<FailingRow>(nullptr, false), std::runtime_error);
  UseLanguage(kLong);  // would call the freed row
}

// Records which buttons were given a new tag.
class RetagRow : public TXCmdRunOpenFolderCancel {
  PLAT_CLASS(RetagRow, TXCmdRunOpenFolderCancel)

 public:
  std::vector<std::string> retagged;

 protected:
  void ButtonTagChanged(TXButton* button) override { retagged.push_back(button->Caption()); }
};

TEST_F(CommandRows, PrivateMessagesShowEnableAndRetagButtonsByTag) {
  auto* row = static_cast<RetagRow*>(RowOn(RetagRow::StaticClass()));
  // 6 is the tag of the button at index 1; a second parameter of 0 hides, any other value shows.
  row->Perform(XM_SHOWROWBUTTONS, 6, 0);
  EXPECT_FALSE(row->Buttons(1)->Visible());
  row->Perform(XM_SHOWROWBUTTONS, 6, 1);
  EXPECT_TRUE(row->Buttons(1)->Visible());
  row->Perform(XM_ENABLEROWBUTTONS, 2, 0);
  EXPECT_FALSE(row->Buttons(2)->Enabled());
  row->Perform(XM_RETAGROWBUTTONS, 1, 9);
  EXPECT_EQ(Tags(*row), (std::vector<int>{9, 6, 2}));
  EXPECT_EQ(row->retagged, std::vector<std::string>{"t-Run"});

  // A negative tag touches nothing, not even a button that carries it.
  row->Buttons(0)->SetTag(-1);
  // Unsigned and huge as a parameter, -1 again once the row casts it to 32 bits.
  const plat::WPARAM minus_one = static_cast<plat::WPARAM>(-1);
  row->Perform(XM_SHOWROWBUTTONS, minus_one, 0);
  row->Perform(XM_ENABLEROWBUTTONS, minus_one, 0);
  row->Perform(XM_RETAGROWBUTTONS, minus_one, 4);
  EXPECT_TRUE(row->Buttons(0)->Visible());
  EXPECT_TRUE(row->Buttons(0)->Enabled());
  EXPECT_EQ(Tags(*row), (std::vector<int>{-1, 6, 2}));
  EXPECT_EQ(row->retagged.size(), 1u);
}

TEST_F(CommandRows, ConfirmBoxEnablesItsButton) {
  TXCommandFrame* row = RowOn(TXCmdYesNo::StaticClass());
  auto* box = plat::New<plat::TCheckBox>(forms_.back().get());
  box->SetParent(forms_.back().get());
  box->OnClick = plat::TNotifyEvent::Of<&TXCommandFrame::ConfirmCheckBoxClick>(row);
  TXButton* yes = row->Buttons(0);

  box->SetChecked(true);  // no confirm tag yet
  // The box ends unchecked, which would disable Yes if a tag matched, so the check below tells the
  // two cases apart.
  box->SetChecked(false);
  EXPECT_TRUE(yes->Enabled());
  row->SetConfirmTag(5);  // no button has it
  box->SetChecked(true);
  box->SetChecked(false);
  EXPECT_TRUE(yes->Enabled());

  row->SetConfirmTag(6);
  // Setting the tag does not touch the button; the state follows at the next click, called by hand
  // here with the box unchecked.
  row->ConfirmCheckBoxClick(box);
  EXPECT_FALSE(yes->Enabled());
  box->SetChecked(true);
  EXPECT_TRUE(yes->Enabled());
  box->SetChecked(false);
  EXPECT_FALSE(yes->Enabled());
  row->ConfirmCheckBoxClick(row->Buttons(1));  // not a check box
  EXPECT_FALSE(yes->Enabled());
  EXPECT_TRUE(row->Buttons(1)->Enabled());
}

TEST_F(CommandRows, RegionRoutinesCountARowWholeOnlyWhenItAsks) {
  TXCommandFrame* row = RowOn(TXCmdRunOpenFolderCancel::StaticClass(), 500);
  plat::TForm& form = *forms_.back();
  EXPECT_FALSE(row->FullRegion());
  // The buttons one by one (rounded, edges included), moved by the row.
  const int top = row->Top() + 6;
  // The first of three buttons starts at 500 - 243 = 257 and the last ends at 500 - 81 + 75 = 494;
  // the extra pixel gives 495, and 23 + 1 = 24 for the height.
  EXPECT_EQ(XForms::BuildChildRegion(form, true, false).Box(), plat::Rect(257, top, 495, top + 24));
  row->SetFullRegion(true);
  EXPECT_EQ(XForms::BuildChildRegion(form, true, false).Rects(),
            std::vector<plat::TRect>{row->BoundsRect()});
}

// Equal widths, placed from the right edge with the scaled margin and gaps.
void ExpectRelaidFromTheRight(const TXCommandFrame& row) {
  const int n = row.ButtonCount();
  const int width = row.Buttons(0)->Width();
  // Wider than the minimum, or the row would not have been laid out again and the margin and gaps
  // below would not hold.
  EXPECT_GT(width, XCore::Screen::Scaled(75));
  // At 96 per inch and 451 wide the last button must end at 443; the next one ends 7 left of where
  // that one starts.
  int right = row.ClientWidth() - XCore::Screen::Scaled(8);
  for (int i = n - 1; i >= 0; --i) {
    const TXButton* b = row.Buttons(i);
    EXPECT_EQ(b->Width(), width) << i;
    EXPECT_EQ(b->Left() + b->Width(), right) << i;
    right = b->Left() - XCore::Screen::Scaled(7);
  }
}

TEST_F(CommandRows, LongerCaptionsReLayEveryOpenRowAtEachResolution) {
  for (int ppi : {96, 120}) {
    SCOPED_TRACE(ppi);
    plat::testing::TFakeScreen screen(ppi);
    UseLanguage(kShort);
    // Frees the last pass's rows, so only rows made at this resolution are open when the long
    // texts come.
    forms_.clear();
    const int width = XCore::Screen::Scaled(451);
    TXCommandFrame* yes_no = RowOn(TXCmdYesNo::StaticClass(), width, true);
    TXCommandFrame* run = RowOn(TXCmdRunOpenFolderCancel::StaticClass(), width, true);
    // At 96 per inch this is 35 - 6 = 29. The two measures are scaled before subtracting, since
    // rounding could make a scaled 29 differ.
    EXPECT_EQ(run->Height(), XCore::Screen::Scaled(35) - XCore::Screen::Scaled(6));

    UseLanguage(kLong);
    EXPECT_EQ(Captions(*yes_no), (std::vector<std::string>{"Yes, recover every file", "No"}));
    EXPECT_EQ(Captions(*run),
              (std::vector<std::string>{"Run the program now", "Open the folder with the files",
                                        "Cancel"}));
    ExpectRelaidFromTheRight(*yes_no);
    ExpectRelaidFromTheRight(*run);
    // Each row takes the width of its own widest caption, not one shared by all rows.
    EXPECT_GT(run->Buttons(0)->Width(), yes_no->Buttons(0)->Width());
    // The buttons still follow the row's right edge.
    forms_.back()->SetClientSize(width + 40, 120);
    ExpectRelaidFromTheRight(*run);
  }
}

}  // namespace
}  // namespace ui
