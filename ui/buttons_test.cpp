#include "ui/buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/aspect_recorder.h"

namespace {

using Names = std::vector<std::string>;
using ui::testing::TAspectRecorder;

struct Buttons : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::VCL::Skins::InitializeUnit();
  }
  void TearDown() override { XPulse::VCL::Skins::FinalizeUnit(); }
};

TEST_F(Buttons, LeavingAFocusedButtonTellsOneFocusChange) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  form->SetBounds(0, 0, 300, 100);
  auto* button = plat::New<TXButton>(form.get());
  button->SetParent(form.get());
  auto* other = plat::New<TXCheckBox>(form.get());
  other->SetParent(form.get());
  other->SetLeft(100);
  TAspectRecorder seen(plat::Supports<IXObservable>(button));
  form->Show();
  plat::testing::Focus(*button);
  ASSERT_TRUE(button->Focused());
  EXPECT_EQ(seen.Names, Names{});
  plat::testing::Focus(*other);
  ASSERT_TRUE(other->Focused());
  EXPECT_EQ(seen.Names, Names{"TXFocusChangedAspect"});
  EXPECT_EQ(seen.Senders, std::vector<plat::TObject*>{button});
}

TEST_F(Buttons, EveryButtonKindAnswersItsSkinAsObservableAndTakesThePlatformPath) {
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
  std::vector<std::pair<plat::TWinControl*, TXControlSkin*>> controls;
  auto* button = plat::New<TXButton>(form.get());
  auto* check = plat::New<TXCheckBox>(form.get());
  auto* radio = plat::New<TXRadioButton>(form.get());
  controls = {{button, button->Skin()}, {check, check->Skin()}, {radio, radio->Skin()}};
  for (auto [control, skin] : controls) {
    control->SetParent(form.get());
    ASSERT_NE(skin, nullptr);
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
  plat::Owned<TXStyleSkin> custom(plat::New<TXStyleSkin>());
  custom->SetStyleName("Carbon");  // no such style: the active style's services
  custom->SetSkinName("Carbon");
  XPulse::VCL::Skins::SkinEngine()->RegisterSkin(custom.get());
  plat::Owned<TXRadioButton> radio(plat::New<TXRadioButton>());
  TAspectRecorder seen(radio->Skin());
  radio->Skin()->SetSkinName("Carbon");
  EXPECT_EQ(radio->Skin()->StyleSkin(), custom.get());
  EXPECT_EQ(&radio->Skin()->StyleServices(), &plat::StyleServices());
  radio->Skin()->SetSkinName("Nothing");
  EXPECT_EQ(radio->Skin()->StyleSkin(), XPulse::VCL::Skins::SkinEngine()->DefaultSkin());
  EXPECT_EQ(radio->Skin()->SkinName(), "Nothing");
  EXPECT_EQ(seen.Names, (Names{"TXSkinChangedAspect", "TXSkinChangedAspect"}));
}

}  // namespace
