/*
 * Checks the message dialog on two levels: its layout arithmetic as plain numbers, and whole
 * dialogs run modally. The layout tests feed hand-made measures to the layout functions and open
 * no window. The dialog tests queue their steps in a TModalScript before they make the blocking
 * call. A step is handed the open form, looks at its controls and ends it by a click, a close
 * command or a modal result, which the call then returns. The MessageDialog fixture prepares
 * texts, skins and the installed routines that these calls go through.
 */
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/language_table.h"
#include "platform/ext_controls.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/command_rows.h"
#include "ui/composer.h"
#include "ui/image_skin.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/testing/style_skins_fixture.h"
#include "ui/ui_texts.h"

namespace XForms {
namespace {

// ---- the layout

TXMessageMeasures Measures(int text_width, int text_height, int picture) {
  // The fixed values are small enough that the arguments decide the width unless a case is about
  // the row or the caption. The row's buttons need 451 - 368 = 83 pixels, 121 with the 6-pixel
  // margin and both 16-pixel borders, and the caption needs 40 + 2 * 16 = 72. A picture of 0 means
  // none, which also drops its margin from the text's left edge.
  TXMessageMeasures m;
  m.CaptionWidth = 40;
  m.CaptionButtonWidth = 16;
  m.TextWidth = text_width;
  m.TextHeight = text_height;
  m.PictureWidth = m.PictureHeight = picture;
  m.RowWidth = 451;
  m.FirstButtonLeft = 368;  // one button at the right edge
  return m;
}

TEST(MessageDialogLayout, PlacesTextBesidePictureAndSizesToTheWidestPart) {
  const int panel = MessageDialogPanelHeight();
  // Two 6-pixel margins, a 23-pixel button and a 2-pixel line make 37, the panel height that the
  // sums below build on.
  EXPECT_EQ(panel, 2 * 6 + 23 + 2);
  struct Case {
    const char* what;
    TXMessageMeasures m;
    plat::TRect label;
    int width, height;
  };
  // Same measures as the first case, so the mirrored label is the only difference: in a client 380
  // wide, a left edge of 64 becomes 380 - 64 - 300 = 16.
  TXMessageMeasures rtl = Measures(300, 39, 32);
  rtl.RightToLeft = true;
  TXMessageMeasures long_caption = Measures(50, 13, 0);
  long_caption.CaptionWidth = 600;
  const Case cases[] = {
      // Three lines beside the picture: 16 + 32 + 16, as wide as the text.
      {"three lines", Measures(300, 39, 32), plat::Bounds(64, 16, 300, 39), 300 + 48 + 32,
       panel + 39 + 32},
      // One line sits in the middle of the picture's height.
      {"one line", Measures(100, 13, 32), plat::Bounds(64, 16 + 9, 100, 13), 100 + 48 + 32,
       panel + 32 + 32},
      // A short text: the row with its margins sets the width.
      {"short", Measures(20, 13, 0), plat::Bounds(16, 16, 20, 13), 451 + 6 - 368 + 32,
       panel + 13 + 32},
      // A long caption: the caption and two caption buttons.
      {"long caption", long_caption, plat::Bounds(16, 16, 50, 13), 600 + 2 * 16, panel + 13 + 32},
      // Right to left: the label's left edge mirrored.
      {"right to left", rtl, plat::Bounds(380 - 64 - 300, 16, 300, 39), 380, panel + 39 + 32},
  };
  for (const auto& c : cases) {
    const TXMessageLayout l = LayoutMessageDialog(c.m);
    EXPECT_EQ(l.Label, c.label) << c.what;
    EXPECT_EQ(l.ClientWidth, c.width) << c.what;
    EXPECT_EQ(l.ClientHeight, c.height) << c.what;
    // The picture keeps its place at the top left in each case that has one, even with a lower
    // text beside it, and is an empty rectangle otherwise.
    EXPECT_EQ(l.Picture, c.m.PictureWidth ? plat::Bounds(16, 16, 32, 32) : plat::TRect{}) << c.what;
  }
}

// The text is lower than the picture, so the picture's 32 pixels set the content height and the
// box starts at 16 + 32 + 16 = 64. It runs from the label's left edge to 8 pixels before the
// client's right edge: 380 - 64 - 8 = 308 wide. The box adds its own 17 pixels and 8 more to the
// client height, 126 in all.
TEST(MessageDialogLayout, CheckBoxGoesBelowTheContentAtTheLabelsEdge) {
  TXMessageMeasures m = Measures(300, 13, 32);
  m.CheckBoxHeight = 17;
  const TXMessageLayout l = LayoutMessageDialog(m);
  EXPECT_EQ(l.CheckBox, plat::Bounds(64, 2 * 16 + 32, l.ClientWidth - 64 - 8, 17));
  EXPECT_EQ(l.ClientHeight, MessageDialogPanelHeight() + 32 + 32 + 17 + 8);
}

TEST(MessageDialogLayout, ScalesItsMeasuresWithTheScreen) {
  // The fake screen stays in force while it is in scope, so it must exist before anything is
  // measured. 120 against the usual 96 dots per inch is a factor of 1.25: 16 becomes 20, 6 becomes
  // 8 and 23 becomes 29, both rounded, while the panel's line stays 2.
  plat::testing::TFakeScreen screen(120);
  const TXMessageLayout l = LayoutMessageDialog(Measures(300, 16, 40));
  EXPECT_EQ(MessageDialogPanelHeight(), 2 * 8 + 29 + 2);
  // The measures passed in are taken as screen pixels and not scaled again: the 40-pixel picture
  // and the 16-pixel text stay as given, and the text is centred by (40 - 16) / 2 = 12.
  EXPECT_EQ(l.Label, plat::Bounds(20 + 40 + 20, 20 + 12, 300, 16));
  EXPECT_EQ(l.ClientWidth, 300 + 40 + 20 + 2 * 20);
}

// The composed size takes the larger of two values in each direction. A reach of 400 gives 432,
// beyond the 121 the row needs, while a reach of 50 gives only 82 and the row wins. In height, 20
// is below the picture and its margin, 32 + 16 = 48, so 48 is used.
TEST(MessageDialogLayout, ComposedDialogTakesTheCompositionsReach) {
  const int panel = MessageDialogPanelHeight();
  // Wider than the row: the composition's reach and the margins.
  EXPECT_EQ(ComposedDialogClientSize(Measures(0, 0, 32), 400, 80),
            (plat::TSize{400 + 32, 80 + panel + 32}));
  // A low composition is as high as the picture and its margin.
  EXPECT_EQ(ComposedDialogClientSize(Measures(0, 0, 32), 50, 20),
            (plat::TSize{451 + 6 - 368 + 32, 32 + 16 + panel + 32}));
}

TEST(MessageDialogPlacement, CentresOnTheWorkAreaOfTheActiveFormsMonitor) {
  plat::test::EnsureGuiApplication();
  plat::testing::TFakeScreen screen;
  // The primary monitor's work area leaves out the task bar.
  EXPECT_EQ(CentreOnWorkArea(plat::Bounds(0, 0, 1920, 1040), 400, 200), (plat::TPoint{760, 420}));
  // A monitor left of the primary one has negative coordinates, so the work area's own corner has
  // to be added: -1280 + (1280 - 400) / 2 = -840.
  EXPECT_EQ(CentreOnWorkArea(plat::Bounds(-1280, 0, 1280, 1024), 400, 200),
            (plat::TPoint{-840, 412}));

  // The forms are declared after the fake screen and so are destroyed before it, while the
  // monitors they were placed on still exist.
  plat::Owned<plat::TForm> left(plat::New<plat::TForm>(nullptr));
  left->SetBounds(-1000, 100, 300, 200);
  EXPECT_EQ(MessageDialogMonitor(left.get())->BoundsRect(), plat::Bounds(-1280, 0, 1280, 1024));
  plat::Owned<plat::TForm> right(plat::New<plat::TForm>(nullptr));
  right->SetBounds(100, 100, 300, 200);
  EXPECT_TRUE(MessageDialogMonitor(right.get())->Primary());
  // Without an active form the main form's monitor comes next, so the primary one can be expected
  // only while there is no main form.
  if (!plat::Application().MainForm()) {
    EXPECT_TRUE(MessageDialogMonitor(nullptr)->Primary());
  }
}

// ---- the dialog

using Texts = std::vector<std::pair<uint32_t, std::string>>;

// Dialog tests need the unit's routines in MessageBoxProc and MessageBoxCheckProc, and the texts
// and pictures these draw on. SetUp provides them in that order of need and TearDown takes them
// off in reverse, so the routines are gone before the skin units they use.
class MessageDialog : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    XPulse::Lg::InitializeUnit();
    plat::Owned<TXLg> lg(plat::New<TXLg>());
    // The made-up words differ from real button texts, so a caption such as "t-OK" proves that it
    // was looked up in the language table.
    for (const auto& [id, text] : Texts{{ui::kTxtOK, "t-OK"},
                                        {ui::kTxtYes, "t-Yes"},
                                        {ui::kTxtNo, "t-No"},
                                        {ui::kTxtDoNotShowAgain, "t-Again"}})
      lg->Words().AddText(id, text);
    XPulse::Lg::CurrentLg()->AssignFrom(lg.get());
    XPulse::Skin::InitializeImageSkinUnit();
    XPulse::Skin::InitializeSkinWinDataUnit();
    InitializeMessageDialogUnit();
  }
  void TearDown() override {
    FinalizeMessageDialogUnit();
    XPulse::Skin::FinalizeSkinWinDataUnit();
    XPulse::Skin::FinalizeImageSkinUnit();
    plat::testing::ResetApplication();
    TWithStyleSkins::TearDown();
  }

  template <class T>
  static T* First(plat::TCustomForm& form) {
    // Goes through the components in their order and answers the first of the wanted type, derived
    // types included, or null when there is none.
    for (int i = 0; i < form.ComponentCount(); ++i)
      if (auto* found = dynamic_cast<T*>(form.Components(i))) return found;
    return nullptr;
  }
  static TXCommandFrame* RowOf(plat::TCustomForm& form) { return First<TXCommandFrame>(form); }
  template <class T>
  static T* Find(plat::TCustomForm& form, const std::string& name) {
    // Answers null both for an unknown name and for a component of another type, so a test can
    // check the two with one assertion.
    return dynamic_cast<T*>(form.FindComponent(name));
  }
};

TEST_F(MessageDialog, WarningWithOKAnswersOneAndIgnoresEscape) {
  plat::testing::TModalScript script;
  int buttons = 0;
  std::string ok_caption;
  // Starts at -1, which is neither mrNone nor a button's tag, so the later check also shows that
  // the step really ran.
  plat::TModalResult after_escape = -1;
  script.Then([&](plat::TCustomForm& form) {
    TXCommandFrame* row = RowOf(form);
    buttons = row->ButtonCount();
    ok_caption = row->Buttons(0)->Caption();
    form.Perform(plat::WM_KEYDOWN, plat::VK_ESCAPE);
    // Gives the key press time to take effect before the result is read; a dialog closing on
    // Escape would show a result here.
    plat::testing::PumpFor(20);
    after_escape = form.ModalResult();
    row->Buttons(0)->Click();
  });
  script.Then([](plat::TCustomForm& form) { plat::testing::WindowManagerClose(form); });
  const TXMessageIcon warning{kXIconWarning, ""};
  EXPECT_EQ(MessageBoxProc("Card is full", "", warning, 1, TXCmdOK::StaticClass()), 1);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(ok_caption, "t-OK");
  EXPECT_EQ(after_escape, plat::mrNone);
  // The window's close command.
  EXPECT_EQ(MessageBoxProc("Card is full", "", warning, 1, TXCmdOK::StaticClass()), 2);
  EXPECT_TRUE(script.Done());
}

// The tag 7 picks the second button, "No". It has to become the default and also move to tab
// position 0, although it stands behind "Yes" in the row.
TEST_F(MessageDialog, DefaultTagMakesThatButtonDefaultAndFirstInTabOrder) {
  plat::testing::TModalScript script;
  script.Then([](plat::TCustomForm& form) {
    TXCommandFrame* row = RowOf(form);
    ASSERT_EQ(row->ButtonCount(), 2);
    TXButton* no = row->Buttons(1);
    EXPECT_EQ(no->Tag(), 7);
    EXPECT_TRUE(no->Default());
    EXPECT_FALSE(row->Buttons(0)->Default());
    EXPECT_EQ(no->TabOrder(), 0);
    form.SetModalResult(7);
  });
  EXPECT_EQ(MessageBoxProc("Stop?", "Q", {kXIconQuestion, ""}, 7, TXCmdYesNo::StaticClass()), 7);
}

TEST_F(MessageDialog, LaysOutTextBesidePictureAndCentresOnTheWorkArea) {
  plat::testing::TFakeScreen screen;
  plat::testing::TModalScript script;
  script.Then([](plat::TCustomForm& form) {
    auto* label = Find<plat::TLabel>(form, "MessageLabel");
    auto* image = Find<TXImage>(form, "IconImage");
    ASSERT_TRUE(label && image);
    // The warning pictures' 32-pixel one.
    ASSERT_TRUE(image->ImageObject());
    EXPECT_EQ(image->ImageObject()->Width(), 32);
    EXPECT_EQ(image->BoundsRect(), plat::Bounds(16, 16, 32, 32));
    EXPECT_EQ(label->Left(), 16 + 32 + 16);
    EXPECT_EQ(label->Caption(), "One\nTwo\nThree");
    EXPECT_GT(label->Height(), 32);  // three lines: no centring
    EXPECT_EQ(label->Top(), 16);
    TXCommandFrame* row = RowOf(form);
    // From the first button's left edge to the row's end, with the 6-pixel margin and both
    // borders, is the least width that shows all buttons. The text may make the form wider, hence
    // the comparison with at least.
    EXPECT_GE(form.ClientWidth(), row->Width() + 6 - row->Buttons(0)->Left() + 2 * 16);
    // No form is active: the primary monitor's work area, without the task bar.
    EXPECT_EQ(form.Left(), 960 - form.Width() / 2);
    EXPECT_EQ(form.Top(), 520 - form.Height() / 2);
    form.SetModalResult(1);
  });
  MessageBoxProc("One\nTwo\nThree", "x", {kXIconWarning, ""}, 1, TXCmdOK::StaticClass());

  // One line is centred on the picture.
  script.Then([](plat::TCustomForm& form) {
    auto* label = Find<plat::TLabel>(form, "MessageLabel");
    // The label's height depends on the font, so it is read from the form: a label 13 high would
    // sit at 16 + 9 = 25.
    EXPECT_EQ(label->Top(), 16 + (32 - label->Height()) / 2);
    form.SetModalResult(1);
  });
  MessageBoxProc("One", "x", {kXIconInformation, ""}, 1, TXCmdOK::StaticClass());

  // An "&" is shown as it stands, not taken as an accelerator mark.
  script.Then([](plat::TCustomForm& form) {
    auto* label = Find<plat::TLabel>(form, "MessageLabel");
    EXPECT_FALSE(label->ShowAccelChar());
    form.SetModalResult(1);
  });
  MessageBoxProc("Tom & Jerry's R&D", "x", {kXIconInformation, ""}, 1, TXCmdOK::StaticClass());
  EXPECT_TRUE(script.Done());
}

TEST_F(MessageDialog, ShowsOnTheActiveFormsMonitorAndActivatesItAgain) {
  plat::testing::TFakeScreen screen;
  plat::Owned<plat::TForm> left(plat::New<plat::TForm>(nullptr));
  left->SetBounds(-1000, 100, 300, 200);
  left->Show();
  left->BringToFront();
  // Activation arrives through messages, so the test waits for it. The dialog picks its monitor
  // from the active form and would otherwise open on another one.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return plat::Screen().ActiveForm() == left.get(); }));
  plat::testing::TModalScript script;
  script.Then([](plat::TCustomForm& form) {
    // The left monitor spans -1280 to 0 and 0 to 1024, so its middle is at -640, 512.
    EXPECT_EQ(form.Left(), -640 - form.Width() / 2);
    EXPECT_EQ(form.Top(), 512 - form.Height() / 2);
    form.SetModalResult(1);
  });
  MessageBoxProc("Left", "x", {kXIconWarning, ""}, 1, TXCmdOK::StaticClass());
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return plat::Screen().ActiveForm() == left.get(); }));
}

// The confirm tag 1 names the OK button, which stays disabled until the box is ticked. The states
// are copied to locals because the form can be examined only while the dialog is open; `checked`
// is filled by the call itself.
TEST_F(MessageDialog, CheckBoxEnablesTheConfirmButtonAndComesBack) {
  plat::testing::TModalScript script;
  bool enabled_before = true, enabled_after = false;
  std::string box_caption;
  script.Then([&](plat::TCustomForm& form) {
    auto* box = Find<plat::TCheckBox>(form, "CheckBox");
    TXButton* ok = RowOf(form)->Buttons(0);
    box_caption = box->Caption();
    enabled_before = ok->Enabled();
    plat::testing::Click(*box);
    enabled_after = ok->Enabled();
    ok->Click();
  });
  bool checked = false;
  EXPECT_EQ(MessageBoxCheckProc("Sure?", "", "", {}, 1, 1, TXCmdOK::StaticClass(), checked), 1);
  EXPECT_FALSE(enabled_before);
  EXPECT_TRUE(enabled_after);
  EXPECT_TRUE(checked);
  EXPECT_EQ(box_caption, "t-Again");
  EXPECT_TRUE(script.Done());
}

TEST_F(MessageDialog, NamedPicturesComeFromTheImagesBoxAndMissingOnesLeaveAnEmptyArea) {
  plat::Application().SetTitle("Keldane test");
  plat::testing::TModalScript script;
  std::vector<bool> shown;
  // One step for each of the three calls below. The picture's area and the text's position have to
  // be the same in all of them, whether or not a picture is found.
  for (int i = 0; i < 3; ++i) {
    script.Then([&](plat::TCustomForm& form) {
      auto* image = Find<TXImage>(form, "IconImage");
      ASSERT_TRUE(image);
      shown.push_back(image->ImageObject() != nullptr);
      EXPECT_EQ(image->BoundsRect(), plat::Bounds(16, 16, 32, 32));
      EXPECT_EQ(Find<plat::TLabel>(form, "MessageLabel")->Left(), 64);
      EXPECT_EQ(form.Caption(), "Keldane test");
      form.SetModalResult(1);
    });
  }
  // No "ImagesBox" registered; then one without that picture; then with it.
  EXPECT_EQ(MessageBoxProc("t", "", {0, "Logo"}, 1, TXCmdOK::StaticClass()), 1);
  auto* box = plat::New<TXImagesBox>(XPulse::Skin::CVSkin());
  box->SetName("ImagesBox");
  XPulse::Skin::AddSkinImagesBox(box);
  EXPECT_EQ(MessageBoxProc("t", "", {0, "Logo"}, 1, TXCmdOK::StaticClass()), 1);
  // The picture is added to a box that is already registered and was already searched in vain, so
  // the third call has to look it up afresh.
  TXImageItem* logo = box->Images()->Add();
  logo->SetName("Logo");
  logo->SetData(XPulse::Skin::SkinWarningImages()->Items(0)->Data());  // 64 pixels, stretched
  EXPECT_EQ(MessageBoxProc("t", "", {0, "Logo"}, 1, TXCmdOK::StaticClass()), 1);
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(script.Done());
  plat::Application().SetTitle("");
}

TEST_F(MessageDialog, ComposedDialogSizesToTheCompositionsWidestReach) {
  const std::string wide(120, 'W');
  plat::testing::TModalScript script;
  script.Then([&](plat::TCustomForm& form) {
    auto* composer = First<TXComposer>(form);
    ASSERT_TRUE(composer);
    // Right of the picture and its margins.
    EXPECT_EQ(composer->Origin(), (plat::TPoint{32 + 2 * 16, 16}));
    // The line of 120 letters is wider than the button row, so the composition's reach decides the
    // width.
    EXPECT_EQ(form.ClientWidth(), composer->GetMaxWidth() + 2 * 16);
    // 6 differs from the default tag 7, so the result below cannot be the default handed back.
    form.SetModalResult(6);
  });
  const int result = ShowComposedMessageDialog(
      [&](IXComposer* c) {
        c->Add(TXComposableRef(plat::New<TXComposableLabel>(wide)))
            ->NewLine15()
            ->Add(TXComposableRef(plat::New<TXComposableLabel>("Stop?")))
            ->NewLine15();
      },
      "", {kXIconWarning, ""}, TXCmdYesNo::StaticClass(), 7);
  EXPECT_EQ(result, 6);
  EXPECT_TRUE(script.Done());
}

TEST_F(MessageDialog, WindowsAreEnabledAgainWhenTheDialogFails) {
  plat::Owned<plat::TForm> other(plat::New<plat::TForm>(nullptr));
  other->Show();
  // The number of forms is compared after both failures: a dialog that raises while being built
  // must not leave its form behind.
  const int forms = plat::Screen().FormCount();
  // Not a command-row class: raises after the windows were disabled.
  EXPECT_THROW(MessageBoxProc("t", "", {}, 1, plat::TForm::StaticClass()), std::exception);
  EXPECT_TRUE(other->Enabled());
  EXPECT_EQ(plat::Screen().FormCount(), forms);
  // A composition that raises.
  EXPECT_THROW(ShowComposedMessageDialog([](IXComposer*) { throw std::runtime_error("compose"); },
                                         "", {}, TXCmdOK::StaticClass(), 1),
               std::runtime_error);
  EXPECT_TRUE(other->Enabled());
  EXPECT_EQ(plat::Screen().FormCount(), forms);
}

}  // namespace
}  // namespace XForms
