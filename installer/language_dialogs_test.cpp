/*
 * Both start dialogs run modally under scripted key presses and clicks, while the tests read their
 * controls, their results and the language left in the run state. The fixture brings up the
 * language, application, skin and message units; a test then calls Languages before it creates a
 * dialog. Each script is registered first and does its checks while Execute or ExecuteModal is
 * still running, so Done afterwards proves that the form really appeared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "installer/install_or_try_dialog.h"
#include "installer/install_script.h"
#include "installer/language_dialog.h"
#include "installer/testing/setup_languages.h"
#include "platform/testing/gui_testing.h"
#include "ui/image_skin.h"
#include "ui/message_dialog.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using XCore::Screen::Scaled;
using XInstallV::Actions::RunState;

class SetupDialogs : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    XPulse::Lg::InitializeUnit();
    XPulse::App::InitializeApp();
    XPulse::Skin::InitializeImageSkinUnit();
    XPulse::Skin::InitializeSkinWinDataUnit();
    XForms::InitializeMessageDialogUnit();
    XInstallV::Actions::ResetRunState();
  }
  // The language set goes first, while the units are still up, and the units then close in the
  // reverse order of SetUp. The control hooks and the application are reset as well, so that
  // nothing carries over into the next test.
  void TearDown() override {
    languages_.reset();
    XForms::FinalizeMessageDialogUnit();
    XPulse::Skin::FinalizeSkinWinDataUnit();
    XPulse::Skin::FinalizeImageSkinUnit();
    XPulse::App::FinalizeApp();
    XPulse::Lg::FinalizeUnit();
    LanguageControlHooks() = {};
    plat::testing::ResetApplication();
    TWithStyleSkins::TearDown();
  }
  // The new set is built before the assignment destroys the old one. A test that changes languages
  // in a loop therefore resets languages_ at the end of each turn, so that two sets never exist at
  // once.
  void Languages(bool with_german) {
    languages_ = std::make_unique<installer_testing::TSetupLanguages>(with_german);
  }
  std::unique_ptr<installer_testing::TSetupLanguages> languages_;
};

// Casting to a reference throws when another form has opened, so a wrong form ends the test
// instead of being read through the wrong fields.
TXInstallLgDlg& LgDlg(plat::TCustomForm& form) { return dynamic_cast<TXInstallLgDlg&>(form); }
TXStartInstallDemoDlg& DemoDlg(plat::TCustomForm& form) {
  return dynamic_cast<TXStartInstallDemoDlg&>(form);
}

TEST_F(SetupDialogs, PickingTheSecondLanguageRelabelsTheLanguageDialogAndNextKeepsIt) {
  Languages(true);
  plat::Owned<TXInstallLgDialog> dialog(plat::New<TXInstallLgDialog>(nullptr));
  IXInstallLgDialog& lg = *dialog;
  lg.SetCaption("Keldane 5");
  plat::testing::TModalScript script;
  script.Then([&](plat::TCustomForm& form) {
    TXInstallLgDlg& f = LgDlg(form);
    EXPECT_EQ(f.Caption(), "Keldane 5");
    EXPECT_EQ(f.ClientWidth(), Scaled(384));
    // The language row's top at 75 plus the 67 pixels below it.
    EXPECT_EQ(f.ClientHeight(), Scaled(142));
    EXPECT_NE(f.XImage1->ImageObject(), nullptr);
    EXPECT_EQ(f.LanguageBox->Format(), lgfNative);
    EXPECT_EQ(f.LanguageBox->Items(), (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_EQ(f.LanguageBox->ItemIndex(), 0);
    EXPECT_EQ(f.QuestionLabel->Caption(), XPulse::Lg::GetText(0x82001B45));
    EXPECT_EQ(f.InstallBtn->Caption(), "Next >");
    EXPECT_EQ(f.CancelBtn->Caption(), "Cancel");
    // One step down moves from English at index 0 to Deutsch at index 1. The checks that follow
    // run before Next is clicked, so they show that the open form itself was relabelled.
    plat::testing::PressKey(*f.LanguageBox, plat::testing::kKeyDown);
    EXPECT_EQ(XPulse::Lg::CurrentLgID(), 1031u);
    EXPECT_EQ(f.QuestionLabel->Caption().rfind("Bitte w", 0), 0u) << f.QuestionLabel->Caption();
    EXPECT_EQ(f.LgLabel->Caption(), "Sprache:");
    EXPECT_EQ(f.InstallBtn->Caption(), "Weiter >");
    EXPECT_EQ(f.CancelBtn->Caption(), "Abbrechen");
    EXPECT_EQ(f.LanguageBox->ItemIndex(), 1);
    plat::testing::Click(*f.InstallBtn);
  });
  EXPECT_TRUE(lg.Execute());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(lg.GetLgID(), 1031);
  EXPECT_EQ(RunState().SetupLgID, 1031);
  // The box goes with the released form, so the wizard no longer fills it.
  plat::Application().ProcessMessages();
  EXPECT_EQ(languages_->Wizard().LanguageSelectors().Count(), 0);
}

TEST_F(SetupDialogs, TheLanguageDialogCountsAsConfirmedOnlyWithNext) {
  Languages(true);
  plat::Owned<TXInstallLgDialog> dialog(plat::New<TXInstallLgDialog>(nullptr));
  IXInstallLgDialog& lg = *dialog;
  // The same dialog object is executed twice. The first turn moves down to German and clicks
  // Cancel; the second starts in the language the first one left, so it moves up, and it ends
  // through the window manager's close.
  for (bool close_box : {false, true}) {
    SCOPED_TRACE(close_box);
    RunState().SetupLgID = 9;
    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm& form) {
      TXInstallLgDlg& f = LgDlg(form);
      // The language is switched, then the run is cancelled.
      plat::testing::PressKey(*f.LanguageBox,
                              close_box ? plat::testing::kKeyUp : plat::testing::kKeyDown);
      if (close_box)
        plat::testing::WindowManagerClose(f);
      else
        plat::testing::Click(*f.CancelBtn);
    });
    EXPECT_FALSE(lg.Execute());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(RunState().SetupLgID, lg.GetLgID());
  }
}

// The install-or-try dialog: its result as the engine reads it, and the
// language row only when there is a choice of languages.
TEST_F(SetupDialogs, TheInstallOrTryDialogAnswersItsButtonAndHidesALoneLanguage) {
  struct Case {
    int ppi;
    bool two_languages;
    const char* action;  // "install", "try" or "close"
    int result;
  };
  // The last number is the modal result expected from ExecuteModal: 1 for install, 6 for try and 2
  // for closing the window.
  const Case cases[] = {
      {96, false, "try", 6}, {96, false, "close", 2},  {144, false, "install", 1},
      {144, true, "try", 6}, {96, true, "install", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ppi) + " " + c.action + (c.two_languages ? " two" : " one"));
    plat::testing::TFakeScreen screen(c.ppi);
    Languages(c.two_languages);
    // No case expects -1, so finding 9 or 1031 afterwards proves that the dialog wrote the
    // language itself, even when the window was merely closed.
    RunState().SetupLgID = -1;
    plat::Owned<TXStartInstallDemoDialog> dialog(plat::New<TXStartInstallDemoDialog>(nullptr));
    IXInstallDemoDialog& demo = *dialog;
    demo.SetCaption("Keldane 5");
    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm& form) {
      TXStartInstallDemoDlg& f = DemoDlg(form);
      EXPECT_EQ(f.LgLabel->Visible(), c.two_languages);
      EXPECT_EQ(f.LanguageBox->Visible(), c.two_languages);
      // With a single language the row is hidden and the form must shrink by the box's height and
      // a gap of 8 design pixels; with two it keeps the full 192.
      const int lower = c.two_languages ? 0 : f.LanguageBox->Height() + Scaled(8);
      EXPECT_EQ(f.ClientHeight(), Scaled(192) - lower);
      EXPECT_EQ(f.ClientWidth(), Scaled(384));
      EXPECT_EQ(f.InstallBtn->Width(), Scaled(140));
      EXPECT_EQ(f.DemoBtn->Width(), Scaled(140));
      EXPECT_EQ(f.QuestionLabel->Caption(),
                XPulse::Lg::GetText(0x8600398D) + "\n\n" + XPulse::Lg::GetText(0x86003001));
      EXPECT_EQ(f.DemoBtn->Caption(), XPulse::Lg::GetText(0x81008E04));
      if (c.two_languages) {
        EXPECT_EQ(f.LanguageBox->Items(), (std::vector<std::string>{"en", "de"}));
        plat::testing::PressKey(*f.LanguageBox, plat::testing::kKeyDown);
        EXPECT_EQ(f.InstallBtn->Caption(), "Installieren");
      }
      if (std::string(c.action) == "close")
        plat::testing::WindowManagerClose(f);
      else
        plat::testing::Click(std::string(c.action) == "try" ? *f.DemoBtn : *f.InstallBtn);
    });
    EXPECT_EQ(demo.ExecuteModal(), c.result);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(RunState().SetupLgID, c.two_languages ? 1031 : 9);
    EXPECT_EQ(demo.GetLgID(), RunState().SetupLgID);
    // The dialog goes before the languages whose wizard it used, and both go while this turn's
    // fake screen still exists.
    dialog.reset();
    languages_.reset();
  }
}

}  // namespace
