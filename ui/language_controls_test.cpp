/*
 * Gives a wizard three language packs built in memory and checks, through the installed hooks,
 * that a menu and a combo box list the same languages in the same order and that a click in the
 * menu moves the mark in both.
 */
#include "ui/language_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_wizard.h"
#include "core/application.h"
#include "core/language_pack.h"
#include "core/testing/test_language_packs.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_application.h"

namespace ui {
namespace {

plat::Owned<plat::TMemoryStream> Pack(uint32_t lg_id, const std::string& name) {
  return core::test::LanguagePack(lg_id, name);
}

// A checked item gets a "*", so one comparison covers the names, their order and the mark.
std::vector<std::string> Captions(const plat::TMenuItem& menu) {
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i)
    out.push_back(menu.Items(i)->Caption() + (menu.Items(i)->Checked() ? "*" : ""));
  return out;
}

TEST(LanguageControls, MenuAndComboOfferTheLanguagesAndAClickSelectsOne) {
  plat::test::EnsureGuiApplication();
  install_language_control_hooks();
  XPulse::Lg::InitializeUnit();
  XPulse::App::InitializeApp();
  {
    // The inner block destroys the wizard and its controls before the units are finalized below.
    plat::Owned<TXAppWizard> wizard(plat::New<TXAppWizard>());
    wizard->AppID = 7000;
    wizard->AppVer = 500;
    auto en = Pack(9, "English"), de = Pack(7, "Deutsch"), cs = Pack(5, "Cesky");
    for (auto* s : {en.get(), de.get(), cs.get()}) ASSERT_TRUE(wizard->AddLanguageFile(s));
    plat::Owned<plat::TMenuItem> menu(plat::New<plat::TMenuItem>());
    plat::Owned<plat::TComboBox> combo(plat::New<plat::TComboBox>());
    wizard->LanguageSelectors().Add(menu.get());
    wizard->LanguageSelectors().Add(combo.get());
    ASSERT_TRUE(wizard->SelectLanguage(0));
    wizard->RebuildLanguageList();
    // The offered order is not the order of adding, so index 2 is Deutsch here.
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"English*", "Cesky", "Deutsch"}));
    EXPECT_EQ(combo->Items(), (std::vector<std::string>{"English", "Cesky", "Deutsch"}));
    EXPECT_EQ(combo->ItemIndex(), 0);

    // The click is turned into index 2, which selects ID 7 and is then checked in both controls.
    menu->Items(2)->Click();
    EXPECT_EQ(XPulse::Lg::CurrentLgID(), 7u);
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"English", "Cesky", "Deutsch*"}));
    EXPECT_EQ(combo->ItemIndex(), 2);

    wizard->RebuildLanguageList();  // a refill keeps one line per language
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"English", "Cesky", "Deutsch*"}));
    // The menu and the combo box are declared after the wizard and so destroyed before it; its
    // list must let go of them first.
    wizard->LanguageSelectors().Clear();
  }
  XPulse::App::FinalizeApp();
  XPulse::Lg::FinalizeUnit();
  // The hooks outlive the test, so they are emptied for whatever runs next.
  LanguageControlHooks() = {};
}

}  // namespace
}  // namespace ui
