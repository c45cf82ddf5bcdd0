/*
 * Shows the about box under a scripted user and checks its icon, layout, texts and update request.
 * The fixture brings up the GUI application, the picture classes, the UI units and the embedded
 * English texts for each test, and takes the units and texts down again. The modal tests set the
 * dialog's options and give Run an action that inspects the live form and then closes it, because
 * Execute returns only when the modal form has ended. Two tests need no modal run: one asks the
 * options alone for a picture, the other calls the click handler on a form that is not shown.
 */
#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/core_app.h"
#include "core/embedded_english.h"
#include "core/image_converters.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "core/startup.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "platform/text.h"
#include "ui/image_skin.h"
#include "ui/labels.h"
#include "ui/shared_fonts.h"
#include "ui/startup_units.h"

namespace {

struct AboutBox : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XMedia::Graphics::Converters::RegisterPictureClasses();
    // Adding only lists the units; the Initialize call after the loop runs them. The language
    // table is filled after that and finalized before them in TearDown.
    for (const auto& unit : ui::UIUnits())
      units.Add(unit.Step, unit.Name, unit.Initialize, unit.Finalize);
    units.Initialize();
    XPulse::Lg::InitializeUnit();
    XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                                 XPulse::Lg::kEmbeddedAppVer);
  }
  void TearDown() override {
    // Works off queued messages while the texts and units still exist, so that no leftover message
    // runs after they are finalized.
    plat::Application().ProcessMessages();
    XPulse::Lg::FinalizeUnit();
    units.Finalize();
    plat::testing::ResetApplication();
  }
  // Shows the dialog modally with the action as the user's.
  static int Run(TXAboutDialog& dialog, std::function<void(TXAboutFrm&)> action) {
    // The script has to be set up before Execute, which blocks until the form closes. Holding the
    // action by reference is enough, as the script does not outlive this call.
    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm& form) { action(static_cast<TXAboutFrm&>(form)); });
    const int result = dialog.Execute();
    // Fails the test when the dialog returned without the action having run, which would otherwise
    // skip its checks silently.
    EXPECT_TRUE(script.Done());
    return result;
  }
  // Lists the composer's controls by index, so a test can tell the first piece of text from the
  // second.
  static std::vector<plat::TControl*> Composed(TXAboutFrm& form) {
    std::vector<plat::TControl*> controls;
    auto* composer = form.ProductFrame->ProductComposer;
    for (int i = 0; i < composer->Controls().Count(); ++i)
      controls.push_back(static_cast<plat::TControl*>(composer->Controls().Items(i)));
    return controls;
  }

  XCore::Startup::TXUnitTable units;
};

TEST_F(AboutBox, TheIconIsTheSkinsApplicationPictureForTheScreensResolution) {
  struct Case {
    int ppi;
    int size;
    const char* item;
  };
  for (const Case c : {Case{96, 32, "Application"}, Case{144, 48, "Application48"}}) {
    SCOPED_TRACE(c.ppi);
    // Has to exist before the dialog, because the resolution is read while the form is built as
    // well as when the picture is chosen. It lasts for one round of the loop.
    plat::testing::TFakeScreen screen(c.ppi);
    TXImageObject* want = XPulse::Skin::SkinAppImages()->FindByName(c.item)->Data();
    plat::Owned<TXAboutDialog> dialog(plat::New<TXAboutDialog>(nullptr));
    EXPECT_EQ(dialog->Options()->ProductOptions()->GetProductImage(), want);
    const int result = Run(*dialog, [&](TXAboutFrm& form) {
      TXContainedImage& icon = *form.ProductFrame->ProgramIcon;
      EXPECT_EQ(icon.Width(), c.size);
      EXPECT_EQ(icon.Height(), c.size);
      ASSERT_NE(icon.OwnImage(), nullptr);
      // Compares widths and not pointers, so the check holds whether or not the control keeps a
      // copy of the picture.
      EXPECT_EQ(icon.OwnImage()->Width(), want->Width());
      EXPECT_EQ(form.Caption(), "About");
      // The expected width is 360 * 96 / 96 = 360 in the first case and 360 * 144 / 96 = 540 in
      // the second.
      EXPECT_EQ(form.ClientWidth(), 360 * c.ppi / 96);
      EXPECT_EQ(form.ClientHeight(), form.ProductFrame->Height() + form.ActionPanel->Height());
      plat::testing::Click(*form.CloseBtn);
    });
    EXPECT_EQ(result, plat::mrOk);
  }
}

TEST_F(AboutBox, WithoutAnApplicationPictureThereIsNoIcon) {
  // Empties the skin's shared collection, so GetProductImage leaves at its count check, before it
  // would ask for item 0.
  XPulse::Skin::SkinAppImages()->Clear();
  TXAboutProductOptions options;
  EXPECT_EQ(options.GetProductImage(), nullptr);
}

TEST_F(AboutBox, TheUpdatesButtonShowsOnlyWhenAskedAndCloseKeepsItsPlaceAtTheRight) {
  for (bool updates : {false, true}) {
    SCOPED_TRACE(updates);
    plat::Owned<TXAboutDialog> dialog(plat::New<TXAboutDialog>(nullptr));
    EXPECT_FALSE(dialog->Options()->ShowUpdatesButton);  // off unless asked
    dialog->Options()->ShowUpdatesButton = updates;
    Run(*dialog, [&](TXAboutFrm& form) {
      EXPECT_EQ(form.UpdatesBtn->Visible(), updates);
      ASSERT_TRUE(form.CloseBtn->Visible());
      EXPECT_EQ(form.UpdatesBtn->Caption(), "Check for Updates");
      EXPECT_EQ(form.CloseBtn->Caption(), "Close");
      EXPECT_EQ(form.CloseBtn->Width(), 75);
      // Close starts at 279 and is 75 wide, so it ends at 354 and leaves the gap of 6 in a row of
      // 360. This must hold whether or not the other button shows.
      EXPECT_EQ(form.ActionPanel->ClientWidth() - form.CloseBtn->BoundsRect().Right, 6);
      if (updates) {
        EXPECT_LT(form.UpdatesBtn->BoundsRect().Right, form.CloseBtn->Left());
      }
      EXPECT_EQ(form.ClientWidth(), 360);
      // The box is as high as the text and the button row.
      EXPECT_EQ(form.ClientHeight(), form.ProductFrame->Height() + form.ActionPanel->Height());
      EXPECT_EQ(form.ProductFrame->Top(), 0);
      // Only a lower bound, as the default text may need more than the frame's minimum of 80.
      EXPECT_GE(form.ProductFrame->Height(), 80);
      plat::testing::PressKey(*form.CloseBtn, 0x01000000);  // Escape: Close is the cancel button
    });
  }
}

// Leaves a single label, which sets this text apart from the default one with its two.
void ComposeOneLine(IXComposer* composer) {
  composer->Reset()
      ->Add(TXComposableRef(plat::New<TXComposableLabel>("Keldane, our text")))
      ->Finish();
}

TEST_F(AboutBox, WithoutAComposeMethodTheTextIsTheTitleAndTheVersionLine) {
  XPulse::App::SetApplicationTitle("Keldane");
  plat::Owned<TXAboutDialog> dialog(plat::New<TXAboutDialog>(nullptr));
  Run(*dialog, [&](TXAboutFrm& form) {
    const auto controls = Composed(form);
    ASSERT_EQ(controls.size(), 2u);
    auto* title = dynamic_cast<TXLabel*>(controls[0]);
    auto* version = dynamic_cast<TXLabel*>(controls[1]);
    ASSERT_TRUE(title && version);
    EXPECT_EQ(plat::Trim(title->Caption()), "Keldane");
    EXPECT_EQ(plat::Trim(version->Caption()),
              plat::Trim("Version: " + XPulse::App::GetAppVersionText()));
    EXPECT_TRUE(title->Font().Style() & plat::fsBold);
    EXPECT_GT(title->Font().Size(), version->Font().Size());
    // The version must start below the middle of the title. That rules out both standing on one
    // line without fixing the exact gap between the lines.
    EXPECT_GT(version->Top(), title->Top() + title->Height() / 2);
    EXPECT_EQ(title->Left(), 66);  // right of the icon
    EXPECT_EQ(version->Left(), 66);
    EXPECT_EQ(title->Parent(), form.ProductFrame->GroupBox1);
    plat::testing::Click(*form.CloseBtn);
  });
  // The same dialog runs a second time, which shows that a compose method set between two runs is
  // taken up.
  dialog->Options()->ComposeMethod = &ComposeOneLine;
  Run(*dialog, [&](TXAboutFrm& form) {
    const auto controls = Composed(form);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(plat::Trim(static_cast<TXLabel*>(controls[0])->Caption()), "Keldane, our text");
    EXPECT_EQ(form.ProductFrame->Height(), 80);  // a short text keeps the least height
    plat::testing::Click(*form.CloseBtn);
  });
}

// Records the actions heard, in order. Subscriptions hold its address, so the tests unsubscribe
// before it goes out of scope.
struct Heard {
  std::vector<int> actions;
  // The subscriptions ask for TXActionAspect, so the aspect is used without a null check.
  void Action(IXNotification* n) { actions.push_back(AspectOf<TXActionAspect>(n)->Action); }
};

TEST_F(AboutBox, CheckForUpdatesAsksForTheCatalogueThroughTheEngineOnceTheQueueDrains) {
  XCore::App::CreateCoreApp();
  Heard heard;
  TXAppEngine* engine = XCore::App::GetAppEngine();
  engine->Subscribe(AspectClass<TXActionAspect>(), TXObserverMethod::Of<&Heard::Action>(&heard));
  plat::Owned<TXAboutDialog> dialog(plat::New<TXAboutDialog>(nullptr));
  dialog->Options()->ShowUpdatesButton = true;
  Run(*dialog, [&](TXAboutFrm& form) {
    plat::testing::Click(*form.UpdatesBtn);
    EXPECT_TRUE(heard.actions.empty());  // queued, not told at once
    // Runs the message queue inside the open dialog until the engine has delivered the
    // notification.
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return !heard.actions.empty(); }));
    EXPECT_TRUE(form.Visible());  // the box stays open
    plat::testing::Click(*form.CloseBtn);
  });
  // Compares the whole list, so a request delivered twice fails as well.
  EXPECT_EQ(heard.actions, std::vector<int>{acCatalogue});
  engine->Unsubscribe(AspectClass<TXActionAspect>(), TXObserverMethod::Of<&Heard::Action>(&heard));
  dialog.reset();  // it and its released form are bound to the engine
  // Lets messages left by the dialog's end run while the engine still exists.
  plat::Application().ProcessMessages();
  XCore::App::FreeCoreApp();
}

TEST_F(AboutBox, WithoutAnEngineTheFormsObserversHearCheckForUpdatesAtOnce) {
  // With an engine present the handler would notify that instead, and the form's observers would
  // hear nothing.
  ASSERT_EQ(XCore::App::GetAppEngine(), nullptr);
  Heard heard;
  TXAboutFrm* form = plat::New<TXAboutFrm>(nullptr);
  form->GetObservable()->Subscribe(AspectClass<TXActionAspect>(),
                                   TXObserverMethod::Of<&Heard::Action>(&heard));
  // Called directly because the form is never shown; the result can be checked on the next line,
  // as no queue lies between.
  form->UpdatesBtnClick(form->UpdatesBtn);
  EXPECT_EQ(heard.actions, std::vector<int>{acCatalogue});
  form->GetObservable()->Unsubscribe(AspectClass<TXActionAspect>(),
                                     TXObserverMethod::Of<&Heard::Action>(&heard));
  form->Free();
}

}  // namespace
