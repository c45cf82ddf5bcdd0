// The keyboard and the mouse as users of the original platform expect them,
// with real X events: a dialog opens with the focus on its default button,
// Enter presses the focused button else the default one, Escape the cancel
// button where the row has one, Tab walks the tab order, Alt and a letter
// the accelerators, and only the left button clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/x_input.h"
#include "platform/ext_controls.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_testing.h"
#include "ui/command_rows.h"
#include "ui/labels.h"
#include "ui/message_box_proc.h"
#include "ui/panels.h"
#include "ui/testing/message_dialog_scenes.h"

namespace {

using plat::testing::PumpUntil;

class KeysOnTheDesktop : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp keeps the test body from running, but TearDown still runs, so it has to
  // work when no form was built.
  void SetUp() override {
    if (!desktop::OnDesktop()) GTEST_SKIP() << "runs under scripts/with-desktop";
  }
  void TearDown() override { plat::testing::ResetApplication(); }
};

// The row's button that has the focus; none.
TXButton* FocusedButton(plat::TCustomForm& form) {
  // Null also comes back while the window is still opening and no button has the focus yet, so the
  // caller polls.
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* row = dynamic_cast<TXCommandFrame*>(form.Components(i)))
      for (int b = 0; b < row->ButtonCount(); ++b)
        if (row->Buttons(b)->Focused()) return row->Buttons(b);
  return nullptr;
}

// Each case runs a whole modal dialog: the script waits for the window and its focus, sends the
// keys and notes after each one whether the dialog is still open. ShowModal then returns the
// answer to compare.
TEST_F(KeysOnTheDesktop, MessageDialogsAnswerTheKeysAsTheirRowsSay) {
  struct Case {
    const char* what;
    const plat::TClass& row;
    int default_tag;
    std::vector<std::string> keys;
    int want;
  };
  // The OK case needs two keys: mrOk alone would not show which key closed the dialog, so it must
  // still be open after Escape. In the last case the focus goes from Cancel to Run, then to Open
  // folder, where space gives mrYes.
  const Case cases[] = {
      {"Yes/No, No default: Enter", TXCmdYesNo::StaticClass(), plat::mrNo, {"Return"}, plat::mrNo},
      {"Yes/No, Yes default: Enter",
       TXCmdYesNo::StaticClass(),
       plat::mrYes,
       {"Return"},
       plat::mrYes},
      {"Yes/No: Escape is No", TXCmdYesNo::StaticClass(), plat::mrYes, {"Escape"}, plat::mrNo},
      {"Yes/No: Tab, then Enter on No",
       TXCmdYesNo::StaticClass(),
       plat::mrYes,
       {"Tab", "Return"},
       plat::mrNo},
      {"Yes/No: Shift+Tab wraps",
       TXCmdYesNo::StaticClass(),
       plat::mrNo,
       {"shift+Tab", "Return"},
       plat::mrYes},
      {"OK: Escape does not close",
       TXCmdOK::StaticClass(),
       plat::mrOk,
       {"Escape", "Return"},
       plat::mrOk},
      {"Stop/Continue: Escape",
       TXCmdStopContinue::StaticClass(),
       plat::mrNo,
       {"Escape"},
       plat::mrNo},
      {"Back/Exit: Escape is Exit",
       TXCmdBackExit::StaticClass(),
       plat::mrOk,
       {"Escape"},
       plat::mrCancel},
      {"Run/Open folder/Cancel: Tab from Cancel to Run",
       TXCmdRunOpenFolderCancel::StaticClass(),
       plat::mrCancel,
       {"Tab", "Return"},
       plat::mrOk},
      {"Run/Open folder/Cancel: twice to Open folder",
       TXCmdRunOpenFolderCancel::StaticClass(),
       plat::mrCancel,
       {"Tab", "Tab", "space"},
       plat::mrYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Owned<plat::TCustomForm> form(ui::testing::BuildMessageScene(
        {false, "Shall we go on?", "Keys", "", TXMessageIcon{kXIconQuestion, {}}, c.default_tag, -1,
         &c.row}));
    // No button here has this tag, so the comparison with default_tag fails if the focus never
    // arrives.
    int first_focus = -100;
    std::vector<bool> open_after;
    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm& shown) {
      // A window that does not become active is closed with mrCancel, so that ShowModal can
      // return. Back/Exit expects mrCancel too, but first_focus is then still -100 and the case
      // fails all the same.
      if (!desktop::WaitActive(shown)) return shown.SetModalResult(plat::mrCancel);
      PumpUntil([&] { return FocusedButton(shown) != nullptr; }, 2000);
      if (TXButton* b = FocusedButton(shown)) first_focus = static_cast<int>(b->Tag());
      for (const std::string& key : c.keys) {
        // One key at a time, with time to handle it, because ModalResult is read right after and
        // has to show the effect of this key.
        desktop::XKeys({key});
        plat::testing::PumpFor(150);
        open_after.push_back(shown.ModalResult() == plat::mrNone);
      }
    });
    EXPECT_EQ(form->ShowModal(), c.want);
    EXPECT_EQ(first_focus, c.default_tag);
    // Every key but the last left the dialog open.
    for (size_t k = 0; k + 1 < open_after.size(); ++k) EXPECT_TRUE(open_after[k]) << c.keys[k];
  }
}

TEST_F(KeysOnTheDesktop, AMiddleOrBackClickIsNoClick) {
  plat::Owned<plat::TCustomForm> form(ui::testing::BuildMessageScene(
      {false, "Middle?", "Mouse", "", TXMessageIcon{kXIconQuestion, {}}, plat::mrNo, -1,
       &TXCmdYesNo::StaticClass()}));
  plat::testing::TModalScript script;
  bool open = false;
  script.Then([&](plat::TCustomForm& shown) {
    if (!desktop::WaitActive(shown)) return shown.SetModalResult(plat::mrCancel);
    TXButton* yes = nullptr;
    for (int i = 0; i < shown.ComponentCount() && !yes; ++i)
      if (auto* row = dynamic_cast<TXCommandFrame*>(shown.Components(i))) yes = row->Buttons(0);
    // X numbers the mouse buttons: 2 is the middle one, 8 the back one and 1 the left one.
    desktop::XClick(*yes, 2);
    desktop::XClick(*yes, 8);
    plat::testing::PumpFor(200);
    // Read before the left click, which closes the dialog. The default is No, so the final mrYes
    // comes from the click and not from the default button.
    open = shown.ModalResult() == plat::mrNone;
    desktop::XClick(*yes, 1);
  });
  EXPECT_EQ(form->ShowModal(), plat::mrYes);
  EXPECT_TRUE(open);
}

TEST_F(KeysOnTheDesktop, AltAndALetterMovesTheFocusAsTheAcceleratorSays) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  form->SetCaption("Accelerators");
  form->SetBounds(200, 200, 360, 220);
  auto* label = plat::New<TXLabel>(form.get());
  label->SetParent(form.get());
  label->SetBounds(8, 12, 60, 15);
  label->SetCaption("&Name:");
  auto* edit = plat::New<plat::TEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(80, 8, 200, 21);
  // The label hands its accelerator on: Alt+N puts the focus into the edit.
  label->SetFocusControl(edit);
  auto* box = plat::New<TXGroupBox>(form.get());
  box->SetParent(form.get());
  box->SetBounds(8, 40, 300, 90);
  // Alt+O leads to the first radio button inside the box, not to the box itself.
  box->SetCaption("&Options");
  auto* first = plat::New<plat::TRadioButton>(form.get());
  first->SetParent(box);
  first->SetBounds(10, 24, 200, 17);
  first->SetCaption("First");
  auto* second = plat::New<plat::TRadioButton>(form.get());
  second->SetParent(box);
  second->SetBounds(10, 48, 200, 17);
  second->SetCaption("&Second");
  auto* go = plat::New<plat::TButton>(form.get());
  go->SetParent(form.get());
  go->SetBounds(200, 160, 75, 25);
  go->SetCaption("&Go");
  int clicks = 0;
  struct Counter {
    int* n;
    void On(plat::TObject*) { ++*n; }
  } counter{&clicks};
  go->OnClick = plat::TNotifyEvent::Of<&Counter::On>(&counter);
  form->Show();
  ASSERT_TRUE(desktop::WaitActive(*form));
  // The first tab stop has the focus: the edit.
  EXPECT_TRUE(PumpUntil([&] { return edit->Focused(); }));
  desktop::XKeys({"alt+o"});
  EXPECT_TRUE(PumpUntil([&] { return first->Focused(); }));
  desktop::XKeys({"alt+n"});
  EXPECT_TRUE(PumpUntil([&] { return edit->Focused(); }));
  // S is also the accelerator of the second radio button, so that button staying unchecked shows
  // that the edit kept the letter for itself.
  desktop::XKeys({"s"});  // a letter typed into the edit is text
  EXPECT_TRUE(PumpUntil([&] { return edit->Text() == "s"; }));
  EXPECT_FALSE(second->Checked());
  // On a radio button the accelerator both moves the focus and checks it.
  desktop::XKeys({"alt+s"});
  EXPECT_TRUE(PumpUntil([&] { return second->Focused() && second->Checked(); }));
  // The focus is on a radio button, which takes no text, so a G without Alt reaches the Go button.
  // It clicks without moving the focus: the next Tab leads to Go, not past it.
  desktop::XKeys({"g"});  // a bare letter where no control takes letters
  EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
  desktop::XKeys({"Tab"});
  EXPECT_TRUE(PumpUntil([&] { return go->Focused(); }));
  desktop::XKeys({"Tab"});  // and round to the first
  EXPECT_TRUE(PumpUntil([&] { return edit->Focused(); }));
}

}  // namespace
