/*
 * Checks the framework's push button, check box and radio button from three sides: the skin object
 * each carries, the style hooks registered for them, and the properties the push button publishes.
 * The skin is what a control hands out when asked for its observable interface, so focus and skin
 * changes are recorded through it. Hooks are first tested for which control's skin they pick up,
 * then driven directly, with their state fields set by hand, to see what they draw and which
 * messages they take.
 */
#include "ui/buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/properties.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/notification_recorder.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using Names = std::vector<std::string>;
using ui::testing::TNotificationRecorder;

using Buttons = ui::testing::TWithStyleSkins;

TEST_F(Buttons, LeavingAFocusedButtonTellsOneFocusChange) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  form->SetBounds(0, 0, 300, 100);
  auto* button = plat::New<TXButton>(form.get());
  button->SetParent(form.get());
  auto* other = plat::New<TXCheckBox>(form.get());
  other->SetParent(form.get());
  other->SetLeft(100);
  // Attached before the form is shown, so anything told while showing or on taking the focus would
  // land in the list and fail the empty check below.
  TNotificationRecorder seen(plat::Supports<IXObservable>(button));
  form->Show();
  plat::testing::Focus(*button);
  ASSERT_TRUE(button->Focused());
  EXPECT_EQ(seen.Names, Names{});
  plat::testing::Focus(*other);
  ASSERT_TRUE(other->Focused());
  EXPECT_EQ(seen.Names, Names{"TXFocusChangedAspect"});
  // The sender is the button, although the observable the recorder watches is the button's skin.
  EXPECT_EQ(seen.Senders, std::vector<plat::TObject*>{button});
}

TEST_F(Buttons, EveryButtonKindAnswersItsSkinAsObservableAndTakesThePlatformPath) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  std::vector<std::pair<plat::TWinControl*, TXControlSkin*>> controls;
  auto* button = plat::New<TXButton>(form.get());
  auto* check = plat::New<TXCheckBox>(form.get());
  auto* radio = plat::New<TXRadioButton>(form.get());
  // The skins are read before a control has a parent or a window handle, so each must exist from
  // construction on.
  controls = {{button, button->Skin()}, {check, check->Skin()}, {radio, radio->Skin()}};
  for (auto [control, skin] : controls) {
    control->SetParent(form.get());
    ASSERT_NE(skin, nullptr);
    // The cast gives the address of the skin's interface part, which can differ from the address
    // of the skin itself.
    EXPECT_EQ(plat::Supports<IXObservable>(control), static_cast<IXObservable*>(skin));
    EXPECT_EQ(skin->Control(), control);
    EXPECT_TRUE(skin->StyleServices().IsSystemStyle());
    control->HandleNeeded();
    // Only the system style exists: nothing goes to a style's handling.
    EXPECT_FALSE(XPulse::VCL::Buttons::StyleTakesMessages(*control, skin));
  }
  // The platform's procedure still does its work: a click checks the box.
  check->SetBounds(0, 40, 120, 20);
  form->Show();
  plat::testing::Click(*check, 6, 10);
  EXPECT_TRUE(check->Checked());
}

TEST_F(Buttons, SkinNameChoosesARegisteredSkinAndTellsTheObservers) {
  // Declared before the radio button, so it outlives the button that uses it.
  plat::Owned<TXStyleSkin> custom(plat::New<TXStyleSkin>());
  custom->SetStyleName("Carbon");  // no such style: the active style's services
  custom->SetSkinName("Carbon");
  XPulse::VCL::Skins::SkinEngine()->RegisterSkin(custom.get());
  plat::Owned<TXRadioButton> radio(plat::New<TXRadioButton>());
  TNotificationRecorder seen(radio->Skin());
  radio->Skin()->SetSkinName("Carbon");
  EXPECT_EQ(radio->Skin()->StyleSkin(), custom.get());
  EXPECT_EQ(&radio->Skin()->StyleServices(), &plat::StyleServices());
  // An unknown name falls back to the default skin but is kept as it was given, and the change is
  // still told: two SetSkinName calls, two notifications.
  radio->Skin()->SetSkinName("Nothing");
  EXPECT_EQ(radio->Skin()->StyleSkin(), XPulse::VCL::Skins::SkinEngine()->DefaultSkin());
  EXPECT_EQ(radio->Skin()->SkinName(), "Nothing");
  EXPECT_EQ(seen.Names, (Names{"TXSkinChangedAspect", "TXSkinChangedAspect"}));
}

TEST_F(Buttons, HooksAreRegisteredForTheirControlsWhileTheUnitIsUp) {
  using plat::TStyleManager;
  using Hooks = std::vector<const plat::TClass*>;
  XPulse::VCL::Buttons::InitializeUnit();
  // Compared as whole lists, so a second hook for one class would fail too. The push button's hook
  // is registered for TXCustomButton, the other two for TXCheckBox and TXRadioButton themselves.
  EXPECT_EQ(TStyleManager::StyleHooks(TXCustomButton::StaticClass()),
            Hooks{&TXButtonStyleHook::StaticClass()});
  EXPECT_EQ(TStyleManager::StyleHooks(TXCheckBox::StaticClass()),
            Hooks{&TXCheckBoxStyleHook::StaticClass()});
  EXPECT_EQ(TStyleManager::StyleHooks(TXRadioButton::StaticClass()),
            Hooks{&TXRadioButtonStyleHook::StaticClass()});
  XPulse::VCL::Buttons::FinalizeUnit();
  for (const plat::TClass* c :
       {&TXCustomButton::StaticClass(), &TXCheckBox::StaticClass(), &TXRadioButton::StaticClass()})
    EXPECT_TRUE(TStyleManager::StyleHooks(*c).empty()) << c->ClassName();
}

TEST_F(Buttons, HooksTakeTheSkinOfTheirFrameworkControlOnly) {
  plat::Owned<TXButton> button(plat::New<TXButton>());
  plat::Owned<TXCheckBox> check(plat::New<TXCheckBox>());
  plat::Owned<TXRadioButton> radio(plat::New<TXRadioButton>());
  plat::Owned<plat::TCheckBox> plain(plat::New<plat::TCheckBox>());
  EXPECT_EQ(plat::MakeOwned<TXButtonStyleHook>(button.get())->Skin(), button->Skin());
  EXPECT_EQ(plat::MakeOwned<TXCheckBoxStyleHook>(check.get())->Skin(), check->Skin());
  // A platform check box has no skin to give, and a framework radio button is the wrong kind for
  // the check box hook; both end in null rather than an error.
  EXPECT_EQ(plat::MakeOwned<TXCheckBoxStyleHook>(plain.get())->Skin(), nullptr);
  EXPECT_EQ(plat::MakeOwned<TXCheckBoxStyleHook>(radio.get())->Skin(), nullptr);
  auto hook = plat::MakeOwned<TXRadioButtonStyleHook>(radio.get());
  EXPECT_EQ(hook->Skin(), radio->Skin());
  EXPECT_TRUE(hook->OverridePaint && hook->OverrideEraseBkgnd && hook->DoubleBuffered);
}

TEST_F(Buttons, ASplitButtonsStyleAndMenuArePublished) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  auto* button = plat::New<TXButton>(form.get());
  auto* menu = plat::New<plat::TPopupMenu>(form.get());
  // A component property reads as text by the component's name, so the menu needs one for the last
  // check.
  menu->SetName("CheckPopupMenu");
  // Written as text and read through the getter, then as text again, so both ways must reach the
  // same value.
  plat::SetPropText(*button, "Style", "bsSplitButton");
  button->SetDropDownMenu(menu);
  EXPECT_EQ(button->Style(), plat::TButtonStyle::bsSplitButton);
  EXPECT_EQ(plat::GetPropText(*button, "Style"), "bsSplitButton");
  EXPECT_EQ(plat::GetPropText(*button, "DropDownMenu"), "CheckPopupMenu");
}

TEST_F(Buttons, DragDockAndReadingOrderArePublishedAndTheReadingOrderMirrorsTheButton) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  auto* button = plat::New<TXButton>(form.get());
  button->SetParent(form.get());
  EXPECT_EQ(plat::GetPropText(*button, "DragMode"), "dmManual");
  EXPECT_EQ(plat::GetPropText(*button, "DragKind"), "dkDrag");
  EXPECT_EQ(plat::GetPropText(*button, "DragCursor"), std::to_string(plat::crDrag));
  EXPECT_EQ(plat::GetPropText(*button, "ParentBiDiMode"), "True");
  plat::SetPropText(*button, "DragMode", "dmAutomatic");
  plat::SetPropText(*button, "DragKind", "dkDock");
  EXPECT_EQ(button->DragMode(), plat::TDragMode::dmAutomatic);
  EXPECT_EQ(button->DragKind(), plat::TDragKind::dkDock);
  // The parent's reading order, until the button is given its own.
  form->SetBiDiMode(plat::TBiDiMode::bdRightToLeft);
  EXPECT_TRUE(button->UseRightToLeftReading());
  // Giving the button its own order also clears ParentBiDiMode; setting that flag again brings
  // back the form's right-to-left order, which the last check needs.
  plat::SetPropText(*button, "BiDiMode", "bdLeftToRight");
  EXPECT_FALSE(button->ParentBiDiMode());
  EXPECT_FALSE(button->UseRightToLeftReading());
  plat::SetPropText(*button, "ParentBiDiMode", "True");
  EXPECT_EQ(plat::GetPropText(*button, "BiDiMode"), "bdRightToLeft");
  form->Show();
  EXPECT_TRUE(plat::testing::RightToLeftLayout(*button));
}

TEST(RadioButtonStyleHook, DrawStateFollowsTheMouseAndTheEnabledState) {
  using plat::TCheckBoxState;
  using plat::TThemedButton;
  struct Case {
    bool enabled, pressed, inside;
    TCheckBoxState state;
    TThemedButton want;
  };
  // Disabled wins over the mouse, as the first row shows with the button pressed and the mouse
  // inside. Pressed counts only while the mouse is inside: pressed but outside gives the normal
  // picture. A grayed state has no radio button picture and gives tbButtonDontCare.
  const Case cases[] = {
      {false, true, true, TCheckBoxState::cbUnchecked,
       TThemedButton::tbRadioButtonUncheckedDisabled},
      {true, true, true, TCheckBoxState::cbUnchecked, TThemedButton::tbRadioButtonUncheckedPressed},
      {true, true, false, TCheckBoxState::cbUnchecked, TThemedButton::tbRadioButtonUncheckedNormal},
      {true, false, true, TCheckBoxState::cbUnchecked, TThemedButton::tbRadioButtonUncheckedHot},
      {true, false, false, TCheckBoxState::cbChecked, TThemedButton::tbRadioButtonCheckedNormal},
      {true, false, true, TCheckBoxState::cbChecked, TThemedButton::tbRadioButtonCheckedHot},
      {false, false, false, TCheckBoxState::cbChecked, TThemedButton::tbRadioButtonCheckedDisabled},
      {true, false, false, TCheckBoxState::cbGrayed, TThemedButton::tbButtonDontCare},
  };
  // Made without a control, since the draw state is worked out from the three fields set below and
  // the state passed in.
  auto hook = plat::MakeOwned<TXRadioButtonStyleHook>();
  for (const auto& c : cases) {
    hook->ControlEnabled = c.enabled;
    hook->Pressed = c.pressed;
    hook->MouseInControl = c.inside;
    EXPECT_EQ(hook->GetDrawState(c.state), c.want)
        << c.enabled << c.pressed << c.inside << int(c.state);
  }
}

// A hook that takes every message its WndProc is given.
class TTakingHook : public TXCheckBoxStyleHook {
  PLAT_CLASS(TTakingHook, TXCheckBoxStyleHook)

 public:
  using TXCheckBoxStyleHook::TXCheckBoxStyleHook;
  void WndProc(plat::TMessage& message) override {
    seen.push_back(message.Msg);
    Handled = true;
  }
  std::vector<plat::UINT> seen;
};

TEST_F(Buttons, WhileRunningTheControlsProcedureAHookTakesOnlyPaintAndColourMessages) {
  plat::Owned<TXCheckBox> check(plat::New<TXCheckBox>());
  auto hook = plat::MakeOwned<TTakingHook>(check.get());
  struct Case {
    plat::UINT msg;
    bool needs_default_paint;
    bool want;
  };
  // 0x0132 and 0x0138 are taken and 0x0139 is not, and a number offset by CN_BASE can be taken as
  // well. The last row shows that NeedsDefaultPaint turns away even WM_PAINT.
  const Case cases[] = {
      {plat::WM_PAINT, false, true},   {plat::WM_ERASEBKGND, false, true},
      {plat::WM_NCPAINT, false, true}, {0x0132, false, true},
      {0x0138, false, true},           {plat::CN_BASE + 0x0135, false, true},
      {0x0139, false, false},          {plat::WM_KEYDOWN, false, false},
      {plat::WM_PAINT, true, false},
  };
  hook->CallDefaultProc = true;
  for (const auto& c : cases) {
    // Emptied for each row, so the size tells about this message alone: one entry if taken, none
    // if left to the control.
    hook->seen.clear();
    hook->NeedsDefaultPaint = c.needs_default_paint;
    plat::TMessage m{c.msg, 0, 0, 0};
    EXPECT_EQ(hook->HandleMessage(m), c.want) << std::hex << c.msg;
    EXPECT_EQ(hook->seen.size(), c.want ? 1u : 0u) << std::hex << c.msg;
  }
  hook->CallDefaultProc = false;  // otherwise every message goes to WndProc
  plat::TMessage key{plat::WM_KEYDOWN, 0, 0, 0};
  // The same key message was refused in the table while CallDefaultProc was set.
  EXPECT_TRUE(hook->HandleMessage(key));
}

}  // namespace
