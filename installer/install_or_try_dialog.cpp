/*
 * Asks whether to install or to run a trial, in two layers: the dialog component names the form
 * class, and the form builds its controls through the shared start-dialog helpers. SetupForm hands
 * the wizard to the form, which keeps or drops its language row. The button pressed comes back as
 * the modal result, while the language is stored in the run state when the form hides.
 */
#include "installer/install_or_try_dialog.h"

#include "core/app_wizard.h"
#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "installer/install_script.h"
#include "installer/language_dialog.h"

namespace {

constexpr uint32_t kTextInstallOrTry = 0x8600398D;
constexpr uint32_t kTextTryHint = 0x86003001;
constexpr uint32_t kTextInstall = 0x81004B54;
constexpr uint32_t kTextTry = 0x81008E04;

// The result of the try button, as the engine reads it.
constexpr int kResultTry = plat::mrYes;
}  // namespace

// ---- TXStartInstallDemoDlg

void TXStartInstallDemoDlg::Construct() {
  TXWinForm::Construct();
  XImage1 = plat::New<TXImage>(this);
  XInstallV::Dlgs::BuildStartDialog(
      *this, *XImage1, {.QuestionHeight = 93, .LanguageTop = 125, .ButtonWidth = 140},
      {QuestionLabel, LgLabel, LanguageBox, BottomPanel, InstallBtn, DemoBtn});
  // DemoBtn is null until the builder has filled it, so its result is set afterwards.
  DemoBtn->SetModalResult(kResultTry);
}

void TXStartInstallDemoDlg::InitializeForm() {
  TXWinForm::InitializeForm();
  XInstallV::Dlgs::InitializeStartDialog(*this, *XImage1);
  Localize();
}

void TXStartInstallDemoDlg::Localize() {
  TXWinForm::Localize();
  using XPulse::Lg::GetText;
  XInstallV::Dlgs::CaptionStartDialog(
      {QuestionLabel, LgLabel, LanguageBox, BottomPanel, InstallBtn, DemoBtn},
      GetText(kTextInstallOrTry) + "\n\n" + GetText(kTextTryHint), GetText(kTextInstall),
      GetText(kTextTry));
}

void TXStartInstallDemoDlg::OfferLanguages(TXAppWizard* wizard) {
  // The box joins the selectors before the count is tested, so it is registered even when its row
  // is then hidden.
  if (wizard) wizard->AddLanguageSelector(LanguageBox);
  // Once only: a kept form is set up again before it shows again.
  if ((wizard && wizard->OfferedLanguages().Count() >= 2) || !LanguageBox->Visible()) return;
  LgLabel->SetVisible(false);
  LanguageBox->SetVisible(false);
  SetClientSize(ClientWidth(), ClientHeight() - LanguageBox->Height() - XCore::Screen::Scaled(8));
}

// ---- TXStartInstallDemoDialog

void TXStartInstallDemoDialog::InitDialog() { form_class_ = &TXStartInstallDemoDlg::StaticClass(); }

int32_t TXStartInstallDemoDialog::GetLgID() {
  return static_cast<int32_t>(XPulse::Lg::CurrentLgID());
}

void TXStartInstallDemoDialog::SetupForm() {
  TXCustomWinDialog::SetupForm();
  if (auto* form = dynamic_cast<TXStartInstallDemoDlg*>(Form()))
    form->OfferLanguages(XAppW::AppWizard());
}

void TXStartInstallDemoDialog::FormHidden() {
  // Language checks of script items read SetupLgID, so it is stored as the form closes.
  XInstallV::Actions::RunState().SetupLgID = GetLgID();
  TXCustomWinDialog::FormHidden();
}
