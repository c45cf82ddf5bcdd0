/*
 * Tests the skin registry, the skins' change notifications and what naming a skin does to a live
 * form. The lookups run against the process-wide engine that the fixture's tests expect to find. A
 * recorder subscribed to a skin or a link lists the notifications by class name. For the form
 * test, a small form class carries a skin link and counts its style changes and window creations.
 */
#include "ui/control_skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_application.h"
#include "ui/testing/notification_recorder.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using StyleSkins = ui::testing::TWithStyleSkins;

// Names are matched with case, so "windows" and "dark" are not found as such and give the default,
// as "Unknown" does.
TEST_F(StyleSkins, FindSkinGivesTheRegisteredSkinOrTheDefaultWindows) {
  TXCVSkinEngine* engine = XPulse::VCL::Skins::SkinEngine();
  ASSERT_NE(engine, nullptr);
  TXStyleSkin* def = engine->DefaultSkin();
  EXPECT_EQ(def->SkinName(), "Windows");
  EXPECT_EQ(def->StyleName(), "Windows");
  plat::Owned<TXStyleSkin> dark(plat::New<TXStyleSkin>());
  dark->SetSkinName("Dark");
  engine->RegisterSkin(dark.get());
  struct Case {
    std::string name;
    TXStyleSkin* want;
  };
  const Case cases[] = {
      {"", def},     {"windows", def}, {"Windows", def}, {"Dark", dark.get()},
      {"dark", def}, {"Unknown", def},
  };
  for (const auto& c : cases) EXPECT_EQ(XPulse::VCL::Skins::FindSkin(c.name), c.want) << c.name;
  // The registry does not own the skin; it must let go of it by itself, or the next lookup would
  // read a freed object.
  dark.reset();  // a freed skin leaves the registry
  EXPECT_EQ(XPulse::VCL::Skins::FindSkin("Dark"), def);
}

TEST_F(StyleSkins, NamingASkinUpdatesItThenTellsItsObservers) {
  plat::Owned<TXStyleSkin> skin(plat::New<TXStyleSkin>());
  ui::testing::TNotificationRecorder seen(skin.get());
  skin->SetStyleName("Windows");
  skin->SetSkinName("Plain");
  // One notification for each name set, even though "Windows" and "Plain" both end in the same
  // services.
  EXPECT_EQ(seen.Names, (std::vector<std::string>{"TXSkinChangedAspect", "TXSkinChangedAspect"}));
  EXPECT_EQ(&skin->StyleServices(), &plat::StyleServices());
  skin->SetStyleName("Carbon");  // not a style here: the active one's services
  EXPECT_EQ(skin->StyleServices().Name(), "Windows");

  TXCVSkinEngine* engine = XPulse::VCL::Skins::SkinEngine();
  engine->RegisterSkin(skin.get());
  engine->RegisterSkin(skin.get());
  // The default skin and this one; the second registration added nothing.
  EXPECT_EQ(engine->Skins().Count(), 2);
  EXPECT_EQ(engine->FindSkin("Plain"), skin.get());
  engine->UnregisterSkin(skin.get());
  engine->UnregisterSkin(engine->DefaultSkin());  // the default stays
  EXPECT_EQ(engine->FindSkin("Plain"), engine->DefaultSkin());
  EXPECT_EQ(engine->Skins().Count(), 1);
}

// A form with a skin link that counts the style changes it handles.
class TStyledForm : public plat::TForm {
  PLAT_CLASS(TStyledForm, plat::TForm)

 public:
  void Construct() override {
    // A function-local static registers the handler once, when the first form is constructed, and
    // not again for later ones.
    static const bool registered =
        (plat::OnMessage<&TStyledForm::CMStyleChanged, TStyledForm>(plat::CM_STYLECHANGED), true);
    (void)registered;
    plat::TForm::Construct();
    // Made after the base is constructed, since the link takes the form and asks for its owner.
    skin.reset(plat::New<TXControlSkin>(this));
  }
  // The link goes while the form is still whole, before the base class takes its parts down.
  ~TStyledForm() override { skin.reset(); }
  void CMStyleChanged(plat::TMessage&) { ++style_changes; }

  plat::Owned<TXControlSkin> skin;
  int style_changes = 0;
  int windows_made = 0;

 protected:
  void CreateParams(plat::TCreateParams& params) override {
    // Counts window creations: the platform asks for the parameters each time it makes the form's
    // window.
    ++windows_made;
    plat::TForm::CreateParams(params);
  }
};

TEST_F(StyleSkins, SkinNameOnAFormRestylesAndRecreatesItsWindow) {
  plat::Owned<TStyledForm> form(plat::New<TStyledForm>());
  form->SetCaption("Recover photos");
  auto* button = plat::New<plat::TButton>(form.get());
  button->SetParent(form.get());
  button->SetCaption("Start");
  form->Show();
  // The recorder subscribes after Show, so it lists only what SetSkinName sends.
  ui::testing::TNotificationRecorder seen(form->skin.get());
  ASSERT_EQ(form->windows_made, 1);
  // Not a registered name in this case, so the skin stays the default. The form is restyled and
  // its window made again all the same, because SetSkinName does not check for a real change.
  form->skin->SetSkinName("windows");
  EXPECT_EQ(seen.Names, std::vector<std::string>{"TXSkinChangedAspect"});
  EXPECT_EQ(form->style_changes, 1);
  EXPECT_EQ(form->windows_made, 2);  // a new window
  EXPECT_EQ(form->Caption(), "Recover photos");
  ASSERT_EQ(form->ControlCount(), 1);
  // Only the windows are new: the button is the same object, and it has a handle again under the
  // new window.
  EXPECT_EQ(form->Controls(0), button);
  EXPECT_TRUE(button->HandleAllocated());
  EXPECT_EQ(button->Caption(), "Start");
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->skin->StyleSkin(), XPulse::VCL::Skins::SkinEngine()->DefaultSkin());
}

}  // namespace
