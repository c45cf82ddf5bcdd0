#include "installer/install_or_try_dialog.h"

#include "core/app_wizard.h"
#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "installer/install_script.h"
#include "installer/language_dialog.h"

using XCore::Screen::Scaled;
using XInstallV::Dlgs::kTextLanguage;
using XInstallV::Dlgs::PlaceScaled;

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
  SetClientSize(Scaled(384), Scaled(192));
  XImage1 = plat::New<TXImage>(this);
  PlaceScaled(XImage1, this, 16, 16, 48, 48);
  QuestionLabel = plat::New<TXLabel>(this);
  QuestionLabel->SetAutoSize(false);
  QuestionLabel->SetWordWrap(true);
  PlaceScaled(QuestionLabel, this, 80, 20, 289, 93);
  LgLabel = plat::New<TXLabel>(this);
  PlaceScaled(LgLabel, this, 80, 125, 100, 13);
  LanguageBox = plat::New<TXLocaleComboBox>(this);
  PlaceScaled(LanguageBox, this, 188, 122, 180, 21);
  BottomPanel = plat::New<TXPanel>(this);
  BottomPanel->SetParent(this);
  BottomPanel->SetAlign(plat::TAlign::alBottom);
  BottomPanel->SetHeight(Scaled(41));
  BottomPanel->SetBevelOuter(plat::TBevelCut::bvLowered);
  InstallBtn = plat::New<TXButton>(this);
  PlaceScaled(InstallBtn, BottomPanel, 88, 8, 140, 25);
  InstallBtn->SetDefault(true);
  InstallBtn->SetModalResult(plat::mrOk);
  DemoBtn = plat::New<TXButton>(this);
  PlaceScaled(DemoBtn, BottomPanel, 236, 8, 140, 25);
  DemoBtn->SetModalResult(kResultTry);
}

void TXStartInstallDemoDlg::InitializeForm() {
  TXWinForm::InitializeForm();
  SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  SetPosition(plat::TPosition::poScreenCenter);
  XInstallV::Dlgs::ShowApplicationPicture(*XImage1);
  Localize();
}

void TXStartInstallDemoDlg::Localize() {
  TXWinForm::Localize();
  if (!QuestionLabel) return;
  using XPulse::Lg::GetText;
  QuestionLabel->SetCaption(GetText(kTextInstallOrTry) + "\n\n" + GetText(kTextTryHint));
  LgLabel->SetCaption(GetText(kTextLanguage));
  InstallBtn->SetCaption(GetText(kTextInstall));
  DemoBtn->SetCaption(GetText(kTextTry));
}

void TXStartInstallDemoDlg::OfferLanguages(TXAppWizard* wizard) {
  if (wizard) wizard->AddLanguageSelector(LanguageBox);
  // Once only: a kept form is set up again before it shows again.
  if ((wizard && wizard->OfferedLanguages().Count() >= 2) || !LanguageBox->Visible()) return;
  LgLabel->SetVisible(false);
  LanguageBox->SetVisible(false);
  SetClientSize(ClientWidth(), ClientHeight() - LanguageBox->Height() - Scaled(8));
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
  XInstallV::Actions::RunState().SetupLgID = GetLgID();
  TXCustomWinDialog::FormHidden();
}
