#include "installer/language_dialog.h"

#include "core/app_wizard.h"
#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "installer/install_script.h"
#include "ui/image_skin.h"

using XCore::Screen::Scaled;
using XInstallV::Dlgs::kTextLanguage;
using XInstallV::Dlgs::PlaceScaled;

namespace {

constexpr uint32_t kTextChooseLanguage = 0x82001B45;
constexpr uint32_t kTextNext = 0x81002000;
constexpr uint32_t kTextCancel = 0x8100BEF5;
}  // namespace

namespace XInstallV::Dlgs {

void PlaceScaled(plat::TControl* c, plat::TWinControl* parent, int left, int top, int width, int height) {
  c->SetParent(parent);
  c->SetBounds(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
}

void ShowApplicationPicture(TXImage& image) {
  image.SetAutoSize(true);
  image.SetImageSize(Scaled(48));
  image.SetImageFromCollection(XPulse::Skin::SkinAppImages());
}

}  // namespace XInstallV::Dlgs

// ---- TXInstallLgDlg

void TXInstallLgDlg::Construct() {
  TXWinForm::Construct();
  SetClientSize(Scaled(384), Scaled(142));
  XImage1 = plat::New<TXContainedImage>(this);
  PlaceScaled(XImage1, this, 16, 16, 48, 48);
  XImage1->SetPosition(ipStretch);
  XImage1->SetResample(true);
  QuestionLabel = plat::New<TXLabel>(this);
  QuestionLabel->SetAutoSize(false);
  QuestionLabel->SetWordWrap(true);
  PlaceScaled(QuestionLabel, this, 80, 20, 289, 45);
  LgLabel = plat::New<TXLabel>(this);
  PlaceScaled(LgLabel, this, 80, 75, 100, 13);
  LanguageBox = plat::New<TXLocaleComboBox>(this);
  PlaceScaled(LanguageBox, this, 188, 72, 180, 21);
  BottomPanel = plat::New<TXPanel>(this);
  BottomPanel->SetParent(this);
  BottomPanel->SetAlign(plat::TAlign::alBottom);
  BottomPanel->SetHeight(Scaled(41));
  BottomPanel->SetBevelOuter(plat::TBevelCut::bvLowered);
  InstallBtn = plat::New<TXButton>(this);
  PlaceScaled(InstallBtn, BottomPanel, 208, 8, 80, 25);
  InstallBtn->SetDefault(true);
  InstallBtn->SetModalResult(plat::mrOk);
  CancelBtn = plat::New<TXButton>(this);
  PlaceScaled(CancelBtn, BottomPanel, 296, 8, 80, 25);
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(plat::mrCancel);
}

void TXInstallLgDlg::InitializeForm() {
  TXWinForm::InitializeForm();
  SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  SetPosition(plat::TPosition::poScreenCenter);
  XInstallV::Dlgs::ShowApplicationPicture(*XImage1);
  LanguageBox->SetFormat(lgfNative);
  if (TXAppWizard* wizard = XAppW::AppWizard()) wizard->AddLanguageSelector(LanguageBox);
  Localize();
}

void TXInstallLgDlg::Localize() {
  TXWinForm::Localize();
  if (!QuestionLabel) return;
  using XPulse::Lg::GetText;
  QuestionLabel->SetCaption(GetText(kTextChooseLanguage));
  LgLabel->SetCaption(GetText(kTextLanguage));
  InstallBtn->SetCaption(GetText(kTextNext) + " >");
  CancelBtn->SetCaption(GetText(kTextCancel));
}

// ---- TXInstallLgDialog

void TXInstallLgDialog::InitDialog() { form_class_ = &TXInstallLgDlg::StaticClass(); }

int32_t TXInstallLgDialog::GetLgID() { return static_cast<int32_t>(XPulse::Lg::CurrentLgID()); }

void TXInstallLgDialog::DoExecuted() {
  XInstallV::Actions::RunState().SetupLgID = GetLgID();
  TXCustomWinDialog::DoExecuted();
}
