/*
 * Drives a real main window bound to a recovery engine and checks both directions: aspects sent
 * through plain observables must show on its controls, and clicks must come out as the right
 * notifications in the right place. Most checks follow the call directly, because NotifyObservers
 * and the buttons deliver without a queue. Further tests cover the dialog that makes the form, the
 * scaling of the design, the fit of the texts and the drop shadow. The fixture gives each test its
 * own skin registry, skin and engine.
 */
#include "wizard/main_window.h"

#include <gtest/gtest.h>

#include "core/core_app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/testing/gui_testing.h"
#include "ui/composable_frame.h"
#include "ui/control_skin.h"
#include "ui/wizard_window_notifications.h"
#include "wizard/recovery_skin.h"
#include "wizard/share_frame.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/wizard_texts.h"

namespace {

using namespace XPulse::Wiz;
using plat::New;
using wizard::testing::TAspectRecorder;

constexpr int kKeyUp = 0x01000013;
constexpr int kKeyDown = 0x01000015;

// Registered as "Main" by the dialog test, so that the composer receives exactly one control, the
// share frame.
void ComposeShareFrame(IXComposer* composer) {
  composer->Add(TXComposableRef(New<TXComposableFrame>(TXVLMShareFrm::StaticClass())));
}

// Refuses every request it hears, as a work page refuses Cancel.
struct TDenier {
  void Deny(IXNotification* notification) {
    // Only requests can be denied; an action passing through the same observable is left alone.
    if (auto* request = AspectOf<TXRequestActionAspect>(notification)) request->Deny();
  }
};

class MainWindow : public wizard::testing::TPageTest {
 protected:
  void SetUp() override {
    TPageTest::SetUp();
    // A skin registry of this test's own: its skins tell this application
    // engine when they change.
    XPulse::VCL::Skins::FinalizeUnit();
    XPulse::VCL::Skins::InitializeUnit();
    // Localize takes the window's captions from the current language, so the English pack is
    // loaded before a window is made.
    ASSERT_TRUE(XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(),
                                             XPulse::Lg::kEmbeddedAppID,
                                             XPulse::Lg::kEmbeddedAppVer));
    skin_.reset(New<TXCustomDRSkinData>(nullptr));
    // The engine holds a counted reference to a skin that the test itself owns, so the engine has
    // to be freed before the skin.
    engine_.reset(CreateVLMEngine(nullptr, plat::IRef<IXDRSkin>(skin_.get())));
  }
  // From the user to the used: the window, which points to the engine, then the messages it left
  // behind, then the engine, the skin and the registry.
  void TearDown() override {
    window_.reset();
    plat::Application().ProcessMessages();
    engine_.reset();
    skin_.reset();
    XPulse::VCL::Skins::FinalizeUnit();
    TPageTest::TearDown();
  }
  // A window bound to the engine as the dialog binds it, shown.
  TXVLMFrm& Window() {
    // Each call replaces the window of the one before, so a reference from an earlier call must
    // not be used again.
    window_.reset(New<TXVLMFrm>(nullptr));
    window_->Engine = engine_.get();
    window_->Show();
    return *window_;
  }
  template <class T, class... A>
  static TXNotificationRef Note(A&&... args) {
    return TXNotification<T>::Make(New<T>(std::forward<A>(args)...));
  }

  plat::Owned<TXCustomDRSkinData> skin_;
  plat::Owned<TXVLMEngine> engine_;
  plat::Owned<TXVLMFrm> window_;
};

TEST_F(MainWindow, HeaderAspectsReachTheHeaderPanel) {
  TXVLMFrm& w = Window();
  // Plain observables take the place of the page controller and the view gear; the window needs no
  // more of them than that they can be subscribed to.
  plat::Owned<TXObservable> gear(New<TXObservable>());
  plat::Owned<TXObservable> view(New<TXObservable>());
  w.SubscribeWizard(gear.get());
  w.SubscribeProgress(view.get());
  EXPECT_EQ(w.TopPanel->PageCaption(), "SubLabel");

  gear->NotifyObservers(Note<TXWizardHeaderChangedAspect>("Scanning the card", true));
  EXPECT_EQ(w.TopPanel->PageCaption(), "Scanning the card");
  EXPECT_TRUE(w.TopPanel->ShowProgress());
  // The position runs from 0 to 1000, so this is a bar at 64 percent.
  view->NotifyObservers(Note<TXProgressChangedAspect>(640));
  EXPECT_EQ(w.TopPanel->Progress(), 640);
  // A new header starts its bar from the left again.
  gear->NotifyObservers(Note<TXWizardHeaderChangedAspect>("Restoring", true));
  EXPECT_EQ(w.TopPanel->Progress(), 0);
  gear->NotifyObservers(Note<TXWizardHeaderChangedAspect>("Results", false));
  EXPECT_FALSE(w.TopPanel->ShowProgress());

  gear->NotifyObservers(Note<TXWizardHeaderHideAspect>());
  EXPECT_FALSE(w.TopPanel->Visible());
  gear->NotifyObservers(Note<TXWizardHeaderShowAspect>());
  EXPECT_TRUE(w.TopPanel->Visible());
  // Another class is not progress.
  view->NotifyObservers(Note<TXProgressSectionChangedAspect>("pass 2"));
  EXPECT_EQ(w.TopPanel->Progress(), 0);
  w.UnsubscribeWizard(gear.get());
  gear->NotifyObservers(Note<TXWizardHeaderChangedAspect>("Unheard", false));
  // The caption from before the unsubscribing shows that the last header was not heard.
  EXPECT_EQ(w.TopPanel->PageCaption(), "Results");
}

// Either side may go first at exit: nothing is told to a window that is gone,
// and a window outliving its gears lets go of them quietly.
TEST_F(MainWindow, ItsSubscriptionsEndWithWhicheverSideGoesFirst) {
  plat::Owned<TXObservable> gear(New<TXObservable>());
  plat::Owned<TXObservable> view(New<TXObservable>());
  Window().SubscribeWizard(gear.get());
  window_->SubscribeProgress(view.get());
  // The window goes first here. The three notifications after it have nothing to check: a
  // subscription left behind would call into the freed window.
  window_.reset();
  gear->NotifyObservers(Note<TXWizardHeaderChangedAspect>("Gone", true));
  gear->NotifyObservers(Note<TXWizardNextButtonChangedAspect>("Next >", true, true));
  view->NotifyObservers(Note<TXProgressChangedAspect>(10));

  Window().SubscribeWizard(gear.get());
  window_->SubscribeProgress(view.get());
  // Now the observed side goes first, and the window that is freed last must not reach back to it
  // through its keepers.
  gear.reset();
  view.reset();
  window_.reset();
}

TEST_F(MainWindow, ControlAspectsReachTheirButtonsAndTheModeBox) {
  TXVLMFrm& w = Window();
  plat::Owned<TXObservable> gear(New<TXObservable>());
  w.SubscribeWizard(gear.get());

  // The arguments are caption, visible and enabled, so Back is shown but cannot be pressed, as the
  // table below expects.
  gear->NotifyObservers(Note<TXWizardPreviousButtonChangedAspect>("< Back", true, false));
  gear->NotifyObservers(Note<TXWizardNextButtonChangedAspect>("Recover", true, true));
  gear->NotifyObservers(Note<TXWizardCancelButtonChangedAspect>("Stop", true, true));
  struct Want {
    TXButton* button;
    const char* caption;
    bool enabled;
  };
  for (const Want& want : {Want{w.BackBtn, "< Back", false}, Want{w.NextBtn, "Recover", true},
                           Want{w.CancelBtn, "Stop", true}}) {
    EXPECT_EQ(want.button->Caption(), want.caption);
    EXPECT_TRUE(want.button->Visible()) << want.caption;
    EXPECT_EQ(want.button->Enabled(), want.enabled) << want.caption;
  }
  gear->NotifyObservers(Note<TXWizardNextButtonChangedAspect>("Next >", false, true));
  EXPECT_FALSE(w.NextBtn->Visible());

  // "Mode" only shows or hides the box: its caption and state stay.
  EXPECT_FALSE(w.ModeComboBox->Visible());
  // After name and caption come visible and enabled: the box is shown, but the false for enabled
  // must not reach it.
  gear->NotifyObservers(Note<TXWizardControlChangedAspect>("Mode", "ignored", true, false));
  EXPECT_TRUE(w.ModeComboBox->Visible());
  EXPECT_TRUE(w.ModeComboBox->Enabled());
  gear->NotifyObservers(Note<TXWizardControlChangedAspect>("Mode", "", false, true));
  EXPECT_FALSE(w.ModeComboBox->Visible());

  // Unknown names change nothing, also when they name a button's caption.
  for (const char* name : {"Help", "AboutBtn", "mode", ""})
    gear->NotifyObservers(Note<TXWizardControlChangedAspect>(name, "X", false, false));
  // Every aspect above said hidden and disabled, so a control that took one would have vanished.
  // Next is not in the list because it was hidden on purpose before.
  for (plat::TControl* c :
       {static_cast<plat::TControl*>(w.BackBtn), static_cast<plat::TControl*>(w.CancelBtn),
        static_cast<plat::TControl*>(w.HelpBtn), static_cast<plat::TControl*>(w.AboutBtn)})
    EXPECT_TRUE(c->Visible()) << c->Name();
  EXPECT_EQ(w.HelpBtn->Caption(), "Help");
  EXPECT_FALSE(w.ModeComboBox->Visible());
  w.UnsubscribeWizard(gear.get());
}

TEST_F(MainWindow, BackNextAndAnUnrefusedCancelGoToTheWindowsObservers) {
  TXVLMFrm& w = Window();
  // The three start hidden and have to be shown before they can be clicked.
  for (TXButton* b : {w.BackBtn, w.NextBtn, w.CancelBtn}) b->SetVisible(true);
  TAspectRecorder seen(w.GetObservable());
  plat::testing::Click(*w.BackBtn);
  plat::testing::Click(*w.NextBtn);
  plat::testing::Click(*w.CancelBtn);
  const auto actions = seen.Of<TXActionAspect>();
  // The recorder also finds derived classes, so the three actions are counted together. The cancel
  // request is not an action and is checked on its own at the end.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_TRUE(actions[0]->Is<TXActionPreviousAspect>());
  EXPECT_TRUE(actions[1]->Is<TXActionNextAspect>());
  EXPECT_TRUE(actions[2]->Is<TXActionCancelAspect>());
  EXPECT_EQ(actions[2]->Action, -30);
  EXPECT_EQ(actions[2]->Param, 0);
  ASSERT_EQ(seen.Of<TXRequestActionCancelAspect>().size(), 1u);
}

TEST_F(MainWindow, ARefusedCancelSendsNoCancelAction) {
  TXVLMFrm& w = Window();
  w.CancelBtn->SetVisible(true);
  TDenier denier;
  // Subscribed to the base request class, so the cancel request reaches it as well.
  w.GetObservable()->Subscribe(AspectClass<TXRequestActionAspect>(),
                               TXObserverMethod::Of<&TDenier::Deny>(&denier));
  TAspectRecorder seen(w.GetObservable());
  plat::testing::Click(*w.CancelBtn);
  // The request was still sent and heard; only the action that would have followed is absent.
  EXPECT_EQ(seen.Of<TXRequestActionCancelAspect>().size(), 1u);
  EXPECT_TRUE(seen.Of<TXActionCancelAspect>().empty());
  // The denier is a local object and ends before the window does, so its subscription must not
  // outlast the test.
  w.GetObservable()->UnsubscribeCallback(TXObserverMethod::Of<&TDenier::Deny>(&denier));
}

TEST_F(MainWindow, AboutAndHelpReachTheApplicationEngineAtOnce) {
  TXVLMFrm& w = Window();
  TAspectRecorder app(XCore::App::GetAppEngine());
  TAspectRecorder window(w.GetObservable());
  plat::testing::Click(*w.AboutBtn);
  // Nothing is pumped between the click and this check, so it passes only if the action skips the
  // engine's queue.
  ASSERT_EQ(app.Of<TXActionAspect>().size(), 1u);
  EXPECT_EQ(app.Of<TXActionAspect>()[0]->Action, -200);
  plat::testing::Click(*w.HelpBtn);
  ASSERT_EQ(app.Of<TXActionAspect>().size(), 2u);
  EXPECT_EQ(app.Of<TXActionAspect>()[1]->Action, -100);
  // The window's own observers are the fallback for a missing application engine; with one present
  // they hear nothing.
  EXPECT_TRUE(window.Of<TXActionAspect>().empty());
}

TEST_F(MainWindow, TheModeBoxSetsTheDataGearsMode) {
  TXVLMFrm& w = Window();
  w.ModeComboBox->SetVisible(true);
  plat::testing::Focus(*w.ModeComboBox);
  // The selection is changed by key, as a user would, so that the box's own change event has to
  // carry it to the data gear.
  plat::testing::PressKey(*w.ModeComboBox, kKeyDown);
  EXPECT_EQ(w.ModeComboBox->ItemIndex(), 1);
  EXPECT_EQ(engine_->DataGear()->Mode, 1);
  plat::testing::PressKey(*w.ModeComboBox, kKeyUp);
  EXPECT_EQ(w.ModeComboBox->ItemIndex(), 0);
  EXPECT_EQ(engine_->DataGear()->Mode, 0);
}

TEST_F(MainWindow, LocalizeSetsTheTitleAndTheAboutAndHelpCaptions) {
  // The title belongs to the whole application, so it is saved here and put back at the end for
  // the other tests.
  const std::string title = plat::Application().Title();
  plat::Application().SetTitle("Keldane");
  TXVLMFrm& w = Window();
  w.BackBtn->SetCaption("kept");
  // The window exists already, so the new title can only come from Localize running again.
  XPulse::Lg::LanguageChanged();
  EXPECT_EQ(w.Caption(), "Keldane");
  EXPECT_EQ(w.AboutBtn->Caption(), XPulse::Lg::GetText(wizard::kTextAbout));
  EXPECT_EQ(w.HelpBtn->Caption(), XPulse::Lg::GetText(wizard::kTextHelp));
  EXPECT_EQ(w.BackBtn->Caption(), "kept");
  EXPECT_EQ(w.ModeComboBox->Items()[1], "Advanced mode");
  plat::Application().SetTitle(title);
}

TEST_F(MainWindow, TheDialogMakesTheMainFormAndComposesMainInTheCommandRow) {
  // The first pass has a "Main" method and the second has none, after the Clear at the end of the
  // loop; the form must be made either way.
  for (bool registered : {true, false}) {
    if (registered) skin_->ComposeMethods()->Add("Main", &ComposeShareFrame);
    plat::Owned<TXVLMDialog> dialog(New<TXVLMDialog>(&plat::Application(), engine_.get()));
    // Creating the dialog makes no form; the first call of Form() does.
    EXPECT_FALSE(dialog->HasForm());
    dialog->SetFreeFormOnHide(false);
    TXVLMFrm* form = dialog->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Engine, engine_.get());
    EXPECT_EQ(form->Owner(), &plat::Application());
    EXPECT_EQ(plat::Application().MainForm(), form);
    EXPECT_EQ(form->GetDock(), form->MainPanel);
    EXPECT_EQ(form->Skin()->GetEngine(), engine_.get());
    EXPECT_EQ(dynamic_cast<TXObservable*>(dialog->GetObservable())->GetEngine(), engine_.get());
    const auto& made = form->XComposer->Controls();
    if (registered) {
      ASSERT_EQ(made.Count(), 1);
      auto* share = dynamic_cast<TXVLMShareFrm*>(made.Items(0));
      ASSERT_NE(share, nullptr);
      EXPECT_EQ(share->Parent(), form->ComposerPanel);
    } else {
      EXPECT_EQ(made.Count(), 0);
    }
    // The first form has to be gone before the next pass, which expects its own form to be the
    // application's main form.
    dialog.reset();
    plat::Application().ProcessMessages();
    skin_->ComposeMethods()->Clear();
  }
}

TEST_F(MainWindow, TheDesignIsScaledToTheScreen) {
  for (int ppi : {96, 144}) {
    // The fake screen must be in place first, because the window reads the resolution once, while
    // it is constructed. At 144 the 624 by 448 design becomes 936 by 672.
    plat::testing::TFakeScreen screen(ppi);
    plat::Owned<TXVLMFrm> w(New<TXVLMFrm>(nullptr));
    const auto s = [ppi](int pixels) { return plat::MulDiv(pixels, ppi, 96); };
    EXPECT_EQ(w->ClientWidth(), s(624)) << ppi;
    EXPECT_EQ(w->ClientHeight(), s(448)) << ppi;
    EXPECT_EQ(w->Constraints().MinWidth, s(624)) << ppi;
    EXPECT_EQ(w->Constraints().MinHeight, s(448)) << ppi;
    EXPECT_EQ(w->TopPanel->Height(), s(60)) << ppi;
    EXPECT_EQ(w->CommandPanel->Height(), s(32)) << ppi;
    // Edges are scaled, not widths: at 144 the right edge is 616 * 1.5 = 924. Left and width
    // scaled apart are 811.5 and 112.5, and rounding both up would end at 925.
    EXPECT_EQ(w->HelpBtn->BoundsRect(), (plat::TRect{s(541), s(5), s(541 + 75), s(5 + 23)})) << ppi;
    EXPECT_EQ(w->XComposer->Origin(), (plat::TPoint{s(1), s(3)})) << ppi;
  }
}

TEST_F(MainWindow, EveryTextFitsItsControlAtTheScreensResolution) {
  // The mode box is 150 pixels (scaled) wide for "Typical (easy recovery)":
  // the stand-in for the designed face is drawn no wider than it was.
  for (int ppi : {96, 120}) {
    SCOPED_TRACE(ppi);
    plat::testing::TFakeScreen screen(ppi);
    plat::Owned<TXVLMFrm> w(New<TXVLMFrm>(nullptr));
    w->Engine = engine_.get();
    // All four start hidden, and their texts have to be on screen to be measured.
    for (auto* b : {w->BackBtn, w->NextBtn, w->CancelBtn}) b->SetVisible(true);
    w->ModeComboBox->SetVisible(true);
    w->Show();
    plat::testing::PumpFor(20);
    // The width is the difference of two scaled edges: at 120 that is 461 - 274 = 187, with 461.25
    // and 273.75 rounded to the nearest pixel.
    EXPECT_EQ(w->ModeComboBox->Width(),
              plat::MulDiv(219 + 150, ppi, 96) - plat::MulDiv(219, ppi, 96));
    EXPECT_EQ(plat::testing::ClippedTexts(*w), std::vector<std::string>{});
    EXPECT_EQ(plat::testing::ClientAreaFault(*w), "");
  }
}

TEST_F(MainWindow, TheWindowCastsAShadowOnlyUnderTheWindowsStyle) {
  TXStyleSkin* skin = XPulse::VCL::Skins::SkinEngine()->DefaultSkin();
  const std::string style = skin->StyleName();
  for (auto [name, shadow] : {std::pair{"Windows", true}, std::pair{"Carbon", false}}) {
    skin->SetStyleName(name);
    // A new window for each style, because the style is read only when a handle is made.
    // HandleNeeded makes one without showing the window.
    plat::Owned<TXVLMFrm> w(New<TXVLMFrm>(nullptr));
    w->HandleNeeded();
    EXPECT_EQ(w->DropShadow(), shadow) << name;
  }
  skin->SetStyleName(style);
}

}  // namespace
