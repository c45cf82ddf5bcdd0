/*
 * Builds the viewer window and the dialog components that show it. The dialog classes create the
 * options, the form and, in TXHelpDialog, the stream that holds the document. The form then takes
 * its caption through ReadOptions and its text through ReadData. A click on a link passes through
 * HelpLinkTarget, which decides whether the desktop gets the address. Construct has to run before
 * text is read or a link is handled, because it makes the controls.
 */
#include "ui/help_dialog.h"

#include "core/io.h"
#include "core/language_table.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/themes.h"
#include "ui/ui_texts.h"
#include "ui/window_utils.h"

void TXHelpDialogOptions::DescribeProperties(plat::TPropTable& t) {
  t.String("Caption", &TXHelpDialogOptions::Caption, &TXHelpDialogOptions::SetCaption);
}

namespace ui {

THelpLinkTarget HelpLinkTarget(const std::string& url_text) {
  const std::string text = plat::Trim(url_text);
  // A control character has no place in an address and could split one.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
  const std::string lower = plat::LowerCase(text);
  auto after = [&](std::string_view prefix) {
    return lower.starts_with(prefix) && lower.size() > prefix.size();
  };
  if (after("mailto:")) return {THelpLinkTarget::hlMail, text};
  if (after("http://") || after("https://")) return {THelpLinkTarget::hlWeb, text};
  if (after("www.")) return {THelpLinkTarget::hlWeb, "http://" + text};
  return {};
}

}  // namespace ui

namespace {

using XCore::WinUtils::PlaceControl;

}  // namespace

void TXHelpFrm::Construct() {
  TXCustomForm::Construct();
  using namespace plat;
  // The margins are 8 pixels: the edit spans 8 + 568 = 576 of 584, and Close ends at 501 + 75 =
  // 576 and 383 + 23 = 406 of 414. Change these numbers together.
  SetClientSize(584, 414);
  HelpRichEdit =
      PlaceControl<TXRichEdit>(this, 8, 8, 568, 367, akLeft | akTop | akRight | akBottom);
  HelpRichEdit->SetReadOnly(true);
  HelpRichEdit->SetSelectionBar(false);
  HelpRichEdit->Font().SetName("MS Sans Serif");
  HelpRichEdit->Font().SetSize(8);
  HelpRichEdit->Font().SetCharset(238);  // east European
  HelpRichEdit->OnURLClick = TXRichEditURLClickEvent::Of<&TXHelpFrm::HelpRichEditURLClick>(this);
  CloseBtn = PlaceControl<TXButton>(this, 501, 383, 75, 23, akRight | akBottom);
  CloseBtn->OnClick = TNotifyEvent::Of<&TXHelpFrm::CloseBtnClick>(this);
  SaveBtn = PlaceControl<TXButton>(this, 8, 383, 75, 23, akLeft | akBottom);
  SaveBtn->SetVisible(false);
}

void TXHelpFrm::InitializeForm() {
  TXCustomForm::InitializeForm();
  SetPosition(plat::TPosition::poScreenCenter);
}

void TXHelpFrm::Localize() {
  TXCustomForm::Localize();
  // The buttons are null until Construct has made them, so an earlier call stops after the base
  // class's part.
  if (!CloseBtn) return;
  CloseBtn->SetCaption(XPulse::Lg::GetText(ui::kTxtClose));
  SaveBtn->SetCaption(XPulse::Lg::GetText(ui::kTxtSave) + "...");
  SaveBtn->SetVisible(false);
  save_dlg_.Filter = XCore::IO::MakeFilterItem(XPulse::Lg::GetText(ui::kTxtRichTextFiles), "*.rtf");
}

void TXHelpFrm::ReadOptions(TXHelpDialogOptions* options) {
  const std::string caption = options ? options->Caption() : std::string();
  SetCaption(caption.empty() ? XPulse::Lg::GetText(ui::kTxtHelp) : caption);
}

void TXHelpFrm::ReadData(TXStreamObject* data) {
  if (!data || !data->DataStream()) {
    HelpRichEdit->Lines().Clear();
    return;
  }
  plat::TStream& stream = *data->DataStream();
  // A stream that was just written stands at its end, and loading from there would find no text.
  stream.SetPosition(0);
  try {
    HelpRichEdit->Lines().LoadFromStream(stream);
  } catch (const plat::EOutOfResources&) {
    // Text that does not decode (a broken UTF-8 or UTF-16 document) shows
    // empty, as no document does: the viewer still opens and closes with 1.
    HelpRichEdit->Lines().Clear();
  }
}

void TXHelpFrm::HelpRichEditURLClick(plat::TObject*, const std::string& url_text,
                                     plat::TMouseButton button) {
  if (button != plat::mbLeft) return;
  // Straight to the desktop's handler: an address never runs as a program.
  const ui::THelpLinkTarget target = ui::HelpLinkTarget(url_text);
  if (target.Kind != ui::THelpLinkTarget::hlNone) plat::OpenWithDesktop(target.Address);
}

void TXHelpFrm::CloseBtnClick(plat::TObject*) {
  // The result ends a modal show. A window shown without one has nothing waiting for the result,
  // so it is closed directly.
  SetModalResult(plat::mrOk);
  if (!Modal()) Close();
}

void TXCustomHelpDialog::CreateDataObjects() {
  TXHelpDialogBase::CreateDataObjects();
  options_ = plat::New<TXHelpDialogOptions>(this);
}

void TXCustomHelpDialog::CreateFormInstance() {
  TXHelpDialogBase::CreateFormInstance();
  form_ = plat::New<TXHelpFrm>(nullptr);
}

// The stream is created without an owner, so it has to be freed here.
TXHelpDialog::~TXHelpDialog() { plat::FreeAndNil(data_); }

// The parent class creates no stream; its data stays null, which ReadData shows as an empty
// viewer.
void TXHelpDialog::CreateDataObjects() {
  TXCustomHelpDialog::CreateDataObjects();
  data_ = plat::New<TXStreamObject>();
}

namespace XPulse::VCL::Dlgs::Help {

void InitializeUnit() {
  plat::TStyleManager::RegisterStyleHook(TXHelpFrm::StaticClass(), TXFormStyleHook::StaticClass());
}

void FinalizeUnit() {
  plat::TStyleManager::UnRegisterStyleHook(TXHelpFrm::StaticClass(),
                                           TXFormStyleHook::StaticClass());
}

}  // namespace XPulse::VCL::Dlgs::Help
