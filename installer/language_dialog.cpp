/*
 * Shared helpers create, initialise and caption the controls of a start dialog, and the language
 * dialog's form is built on them. Construct makes the controls, InitializeForm offers the language
 * box to the application wizard, and Localize writes the captions again, so a language picked in
 * the box shows on the open form. Once the dialog has ended, DoExecuted puts the language in force
 * into the run state.
 */
#include "installer/language_dialog.h"

#include "core/app_wizard.h"
#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "installer/install_script.h"
#include "ui/image_skin.h"

using XCore::Screen::Scaled;

namespace {

// The label of the language box, which the start dialogs share.
constexpr uint32_t kTextLanguage = 0x82000E03;

constexpr uint32_t kTextChooseLanguage = 0x82001B45;
constexpr uint32_t kTextNext = 0x81002000;
constexpr uint32_t kTextCancel = 0x8100BEF5;
}  // namespace

namespace XInstallV::Dlgs {

void PlaceScaled(plat::TControl* c, plat::TWinControl* parent, int left, int top, int width,
                 int height) {
  c->SetParent(parent);
  c->SetBounds(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
}

// The members of c are references to the form's own pointers, so assigning through the const
// struct fills the form's fields. Positions are worked out in design pixels and scaled only when
// they are set.
void BuildStartDialog(TXWinForm& form, TXImage& picture, const TStartDialogLayout& layout,
                      const TStartDialogControls& c) {
  constexpr int kWidth = 384;
  constexpr int kMargin = 8;
  // Below the language row's top: the row, a gap and the bottom panel.
  constexpr int kBelowLanguageTop = 67;
  // For LanguageTop 75 the client height is 75 + 67 = 142: the box ends at 75 - 3 + 21 = 93 and
  // the 41 pixels of the panel start at 101, which leaves a gap of 8.
  form.SetClientSize(Scaled(kWidth), Scaled(layout.LanguageTop + kBelowLanguageTop));
  PlaceScaled(&picture, &form, 16, 16, 48, 48);
  c.QuestionLabel = plat::New<TXLabel>(&form);
  c.QuestionLabel->SetAutoSize(false);
  c.QuestionLabel->SetWordWrap(true);
  PlaceScaled(c.QuestionLabel, &form, 80, 20, 289, layout.QuestionHeight);
  c.LgLabel = plat::New<TXLabel>(&form);
  PlaceScaled(c.LgLabel, &form, 80, layout.LanguageTop, 100, 13);
  c.LanguageBox = plat::New<TXLocaleComboBox>(&form);
  PlaceScaled(c.LanguageBox, &form, 188, layout.LanguageTop - 3, 180, 21);
  c.BottomPanel = plat::New<TXPanel>(&form);
  c.BottomPanel->SetParent(&form);
  c.BottomPanel->SetAlign(plat::TAlign::alBottom);
  c.BottomPanel->SetHeight(Scaled(41));
  c.BottomPanel->SetBevelOuter(plat::TBevelCut::bvLowered);
  // The buttons are laid out from the right edge: with ButtonWidth 80 the second starts at 384 - 8
  // - 80 = 296 and the default one at 296 - 8 - 80 = 208.
  const int second_left = kWidth - kMargin - layout.ButtonWidth;
  c.DefaultBtn = plat::New<TXButton>(&form);
  PlaceScaled(c.DefaultBtn, c.BottomPanel, second_left - kMargin - layout.ButtonWidth, kMargin,
              layout.ButtonWidth, 25);
  c.DefaultBtn->SetDefault(true);
  c.DefaultBtn->SetModalResult(plat::mrOk);
  c.SecondBtn = plat::New<TXButton>(&form);
  PlaceScaled(c.SecondBtn, c.BottomPanel, second_left, kMargin, layout.ButtonWidth, 25);
}

void CaptionStartDialog(const TStartDialogControls& c, const std::string& question,
                        const std::string& default_caption, const std::string& second_caption) {
  // The question label is the first control BuildStartDialog creates, so while it is null there is
  // nothing to caption and a Localize call that early leaves the form alone.
  if (!c.QuestionLabel) return;
  c.QuestionLabel->SetCaption(question);
  c.LgLabel->SetCaption(XPulse::Lg::GetText(kTextLanguage));
  c.DefaultBtn->SetCaption(default_caption);
  c.SecondBtn->SetCaption(second_caption);
}

void InitializeStartDialog(TXWinForm& form, TXImage& picture) {
  form.SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  form.SetPosition(plat::TPosition::poScreenCenter);
  picture.SetAutoSize(true);
  picture.SetImageSize(Scaled(48));
  picture.SetImageFromCollection(XPulse::Skin::SkinAppImages());
}

}  // namespace XInstallV::Dlgs

// ---- TXInstallLgDlg

void TXInstallLgDlg::Construct() {
  TXWinForm::Construct();
  XImage1 = plat::New<TXContainedImage>(this);
  XInstallV::Dlgs::BuildStartDialog(
      *this, *XImage1, {.QuestionHeight = 45, .LanguageTop = 75, .ButtonWidth = 80},
      {QuestionLabel, LgLabel, LanguageBox, BottomPanel, InstallBtn, CancelBtn});
  XImage1->SetPosition(ipStretch);
  XImage1->SetResample(true);
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(plat::mrCancel);
}

void TXInstallLgDlg::InitializeForm() {
  TXWinForm::InitializeForm();
  XInstallV::Dlgs::InitializeStartDialog(*this, *XImage1);
  LanguageBox->SetFormat(lgfNative);
  // Without an application wizard the box is simply not registered; the dialog still opens and
  // takes its captions.
  if (TXAppWizard* wizard = XAppW::AppWizard()) wizard->AddLanguageSelector(LanguageBox);
  Localize();
}

void TXInstallLgDlg::Localize() {
  TXWinForm::Localize();
  using XPulse::Lg::GetText;
  XInstallV::Dlgs::CaptionStartDialog(
      {QuestionLabel, LgLabel, LanguageBox, BottomPanel, InstallBtn, CancelBtn},
      GetText(kTextChooseLanguage), GetText(kTextNext) + " >", GetText(kTextCancel));
}

// ---- TXInstallLgDialog

void TXInstallLgDialog::InitDialog() { form_class_ = &TXInstallLgDlg::StaticClass(); }

int32_t TXInstallLgDialog::GetLgID() { return static_cast<int32_t>(XPulse::Lg::CurrentLgID()); }

// This happens after Cancel as well as after Next, so the run state follows the box even when
// Execute returns false.
void TXInstallLgDialog::DoExecuted() {
  XInstallV::Actions::RunState().SetupLgID = GetLgID();
  TXCustomWinDialog::DoExecuted();
}
