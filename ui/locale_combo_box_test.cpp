/*
 * Checks the language box by itself, its drawing on a bitmap, and its work with the wizard on a
 * shown form. The first two tests need just a GUI application. The third also installs the hooks
 * and starts the language and application units, then undoes these in reverse order, because they
 * are process-wide.
 */
#include "ui/locale_combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_wizard.h"
#include "core/application.h"
#include "core/language_pack.h"
#include "core/screen_metrics.h"
#include "core/testing/test_language_packs.h"
#include "platform/forms.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"
#include "ui/language_controls.h"

namespace {

plat::Owned<plat::TMemoryStream> Pack(uint32_t lg_id, const std::string& name) {
  return core::test::LanguagePack(lg_id, name);
}

TEST(LocaleComboBox, ShowsEachLanguageInTheChosenFormat) {
  plat::test::EnsureGuiApplication();
  plat::Owned<TXLocaleComboBox> box(plat::New<TXLocaleComboBox>());
  EXPECT_EQ(box->Format(), lgfIso);
  EXPECT_EQ(box->Style(), plat::TComboBoxStyle::csDropDownList);
  // The results are line indexes: 0, 1 and 2 for new ids, then 1 again for the repeated 1031,
  // which leaves three lines.
  EXPECT_EQ(box->AddLgID(9), 0);
  EXPECT_EQ(box->AddLgID(1031), 1);
  EXPECT_EQ(box->AddLgID(0), 2);
  EXPECT_EQ(box->AddLgID(1031), 1);  // one line per language
  box->SetItemIndex(1);
  struct Case {
    TXLocaleFormat format;
    std::vector<std::string> lines;
  };
  // 1031 is 0x0407, so lgfID shows four hexadecimal digits, "0407".
  const Case cases[] = {
      {lgfID, {"0009", "0407", "0000"}},
      {lgfIso, {"en", "de", "00"}},
      {lgfIsoLgCountry, {"en-US", "de-DE", "00-00"}},
      {lgfEng, {"English", "German", "Neutral"}},
      {lgfNative, {"English", "Deutsch", "Neutral"}},
  };
  // One box passes through all formats, so each pass also shows that the former lines are gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    box->SetFormat(c.format);
    EXPECT_EQ(box->Items(), c.lines);
    EXPECT_EQ(box->ItemIndex(), 1);  // a new format keeps the selection
  }
  EXPECT_EQ(box->LgIDAt(1), 1031u);
  // Index 3 is one past the last line.
  EXPECT_EQ(box->LgIDAt(3), 0u);
  ASSERT_NE(box->LanguageAt(1), nullptr);
  // The same pointer is expected, not just an equal item, as the locale keeps one per language.
  EXPECT_EQ(box->LanguageAt(1), XCore::Locale::CVLocale().FindOrAddLanguage(1031));
  EXPECT_EQ(box->LanguageAt(-1), nullptr);
}

TEST(LocaleComboBox, DrawsItsOwnLinesInTheListAndHighlightColours) {
  plat::test::EnsureGuiApplication();
  plat::Owned<TXCustomComboBox> box(plat::New<TXCustomComboBox>());
  EXPECT_TRUE(box->OwnerDraw());
  box->Font().SetHeight(-12);
  EXPECT_EQ(box->DefaultItemHeight(), 12 + XCore::Screen::Scaled(6));
  box->SetItems({"one", "two"});
  box->SetColor(plat::clWindow);
  for (bool selected : {false, true}) {
    // The bitmap starts in a colour that neither case expects, so an unpainted background would
    // fail the test.
    auto bitmap = plat::test::MakeBitmap(80, 20, plat::clFuchsia);
    plat::TOwnerDrawState state;
    state.Selected = selected;
    box->DrawItem(bitmap->Canvas(), 1, plat::Rect(0, 0, 80, 20), state);
    const plat::TColor want = plat::ColorToRGB(selected ? plat::clHighlight : plat::clWindow);
    // The bottom right corner lies clear of the short text at the left and shows the background
    // colour.
    EXPECT_EQ(plat::ColorToRGB(bitmap->Canvas().Pixel(79, 19)), want) << selected;
  }
}

// The hooks fill a language box with the offered languages, the current one
// selected, and a pick in the box switches the language.
TEST(LocaleComboBox, TheWizardFillsItAndAPickSelectsTheLanguage) {
  plat::test::EnsureGuiApplication();
  ui::install_language_control_hooks();
  XPulse::Lg::InitializeUnit();
  XPulse::App::InitializeApp();
  {
    // The inner block ends the wizard's life before the units are finalized below.
    plat::Owned<TXAppWizard> wizard(plat::New<TXAppWizard>());
    wizard->AppID = 7000;
    wizard->AppVer = 500;
    auto en = Pack(9, "English"), de = Pack(1031, "Deutsch");
    ASSERT_TRUE(wizard->AddLanguageFile(en.get()));
    ASSERT_TRUE(wizard->AddLanguageFile(de.get()));
    ASSERT_TRUE(wizard->SelectLanguageId(1031));

    plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
    auto* box = plat::New<TXLocaleComboBox>(form.get());
    box->SetParent(form.get());
    box->SetFormat(lgfNative);
    wizard->AddLanguageSelector(box);
    EXPECT_EQ(box->Items(), (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_EQ(box->ItemIndex(), 1);

    form->Show();
    plat::testing::PressKey(*box, plat::testing::kKeyUp);
    EXPECT_EQ(XPulse::Lg::CurrentLgID(), 9u);
    EXPECT_EQ(box->ItemIndex(), 0);
    // A switch made elsewhere moves the box along.
    wizard->SelectLanguageId(1031);
    EXPECT_EQ(box->ItemIndex(), 1);
    // Freeing the form frees the box it owns while the wizard lives on, so the wizard must have
    // dropped its entry for the box.
    form.reset();
    EXPECT_EQ(wizard->LanguageSelectors().Count(), 0);
  }
  XPulse::App::FinalizeApp();
  XPulse::Lg::FinalizeUnit();
  // Emptied so that later tests in the process start without these hooks.
  LanguageControlHooks() = {};
}

}  // namespace
