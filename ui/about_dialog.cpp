/*
 * Builds the about box and fits it to the options it is given. The dialog creates the options, the
 * data and the form; the form makes its button row in Construct and its product frame in
 * InitializeForm. ReadOptions needs both to exist: it sets the picture, has the text composed and
 * takes the window's height from the result. A click on the updates button becomes an action
 * notification for the application engine or the form's own observers.
 */
#include "ui/about_dialog.h"

#include "core/application.h"
#include "core/core_app.h"
#include "core/language_table.h"
#include "core/notification_kinds.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "ui/image_skin.h"
#include "ui/labels.h"
#include "ui/shared_fonts.h"
#include "ui/ui_texts.h"
#include "ui/window_utils.h"

using XCore::WinUtils::ScaledToScreen;

namespace {

bool HighResolution() { return plat::Screen().PixelsPerInch() > 96; }

}  // namespace

// --- options

TXImageObject* TXAboutProductOptions::GetProductImage() {
  TXImageCollection* images = XPulse::Skin::SkinAppImages();
  if (!images || images->Count() == 0) return nullptr;
  // At 96 pixels per inch or less the name is not looked up, and above that the skin may lack it.
  // Both cases fall back to the first item, which the check for an empty collection guarantees.
  TXImageItem* item = HighResolution() ? images->FindByName("Application48") : nullptr;
  if (!item) item = images->Items(0);
  return item->Data();
}

void TXAboutDialogOptions::Construct() {
  TXDialogData::Construct();
  product_options_ = plat::New<TXAboutProductOptions>(this);
}

// --- product frame

void TXAboutProductFrm::BuildDesign() {
  TXCustomFrame::BuildDesign();
  // These bounds are for 96 pixels per inch and stay unscaled, because the form scales the whole
  // frame after creating it.
  SetBounds(0, 0, 360, 80);
  plat::TSizeConstraints limits = Constraints();
  limits.MinHeight = 80;
  SetConstraints(limits);
  SetPadding({6, 6, 6, 3});
  GroupBox1 = plat::New<TXGroupBox>(this);
  GroupBox1->SetParent(this);
  GroupBox1->SetAlign(plat::TAlign::alClient);
  GroupBox1->SetCaption("");
  ProgramIcon = plat::New<TXContainedImage>(this);
  ProgramIcon->SetParent(GroupBox1);
  ProgramIcon->SetBounds(12, 20, 32, 32);
  ProgramIcon->SetPosition(ipStretch);
  ProgramIcon->SetResample(true);
  ProductComposer = plat::New<TXComposer>(this);
}

void TXAboutProductFrm::InitializeFrame() {
  TXCustomFrame::InitializeFrame();
  // The text starts clear of the icon: at 96 pixels per inch the icon ends at 12 + 32 = 44 and the
  // text begins at 66.
  ProductComposer->BeginCompose(GroupBox1, {ScaledToScreen(66), ScaledToScreen(15)}, 1);
}

void TXAboutProductFrm::ReadOptions(XPulse::Dlgs::TXCustomAboutProductOptions* options) {
  plat::TObject* image = options ? options->GetProductImage() : nullptr;
  // A missing image, or an object of another class, gives null here and so clears the icon.
  ProgramIcon->SetImage(dynamic_cast<TXImageObject*>(image));
}

// --- form

void TXAboutFrm::Construct() {
  TXCustomForm::Construct();
  using namespace plat;
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetClientSize(ScaledToScreen(360), ScaledToScreen(300));
  ActionPanel = plat::New<TXPanel>(this);
  ActionPanel->SetParent(this);
  ActionPanel->SetBevelOuter(TBevelCut::bvNone);
  ActionPanel->SetCaption("");
  ActionPanel->SetHeight(ScaledToScreen(32));
  ActionPanel->SetAlign(TAlign::alBottom);
  // Close keeps its width at the right; Check for Updates fills the rest.
  const int width = ClientWidth(), gap = ScaledToScreen(6), top = ScaledToScreen(3),
            close_width = ScaledToScreen(75);
  const int height = ScaledToScreen(23);
  CloseBtn = plat::New<TXButton>(this);
  CloseBtn->SetParent(ActionPanel);
  CloseBtn->SetBounds(width - gap - close_width, top, close_width, height);
  CloseBtn->SetAnchors(akTop | akRight);
  CloseBtn->SetCancel(true);
  CloseBtn->SetModalResult(mrOk);
  UpdatesBtn = plat::New<TXButton>(this);
  UpdatesBtn->SetParent(ActionPanel);
  // Reads Close's left edge, so Close must be placed first. At 96 pixels per inch Close starts at
  // 360 - 6 - 75 = 279; this button is 279 - 12 = 267 wide and ends at 273, one gap before it.
  UpdatesBtn->SetBounds(gap, top, CloseBtn->Left() - 2 * gap, height);
  UpdatesBtn->SetAnchors(akLeft | akTop | akRight);
  UpdatesBtn->OnClick = TNotifyEvent::Of<&TXAboutFrm::UpdatesBtnClick>(this);
}

void TXAboutFrm::InitializeForm() {
  TXCustomForm::InitializeForm();
  SetPosition(plat::TPosition::poScreenCenter);
  ProductFrame = plat::New<TXAboutProductFrm>(this);
  ProductFrame->SetParent(this);
  ProductFrame->ScaleBy(plat::Screen().PixelsPerInch(), 96);
  // Set after ScaleBy so that 48 is not scaled itself: at 192 pixels per inch the scaled box would
  // be 64 wide.
  if (HighResolution())
    ProductFrame->ProgramIcon->SetBounds(ProductFrame->ProgramIcon->Left(),
                                         ProductFrame->ProgramIcon->Top(), 48, 48);
}

void TXAboutFrm::Localize() {
  TXCustomForm::Localize();
  // A call before Construct has made the buttons changes nothing. UpdatesBtn is made last, so
  // testing it covers CloseBtn too.
  if (!UpdatesBtn) return;
  SetCaption(XPulse::Lg::GetText(ui::kTxtAbout));
  UpdatesBtn->SetCaption(XPulse::Lg::GetText(ui::kTxtCheckForUpdates));
  CloseBtn->SetCaption(XPulse::Lg::GetText(ui::kTxtClose));
}

void TXAboutFrm::ReadOptions(TXAboutDialogOptions* options) {
  SetClientSize(ScaledToScreen(360), ClientHeight());
  // Null options are accepted: no picture, the default text and no updates button.
  ProductFrame->ReadOptions(options ? options->ProductOptions() : nullptr);
  if (options && options->ComposeMethod)
    options->ComposeMethod(ProductFrame->GetComposer());
  else
    ComposeDefaultText(ProductFrame->GetComposer());
  ProductFrame->SetAlign(plat::TAlign::alTop);
  // Read only after composing, since the text can make the frame higher than its minimum.
  const int wanted = ProductFrame->Height() + ActionPanel->Height();
  SetClientSize(ClientWidth(), wanted);
  // A window manager may keep a frame of another height than asked.
  if (ClientHeight() != wanted) SetHeight(Height() + wanted - ClientHeight());
  UpdatesBtn->SetVisible(options && options->ShowUpdatesButton);
}

void TXAboutFrm::ComposeDefaultText(IXComposer* composer) {
  composer->Reset()
      ->Add(TXComposableRef(plat::New<TXComposableLabel>(XPulse::App::ApplicationTitle(),
                                                         &XSkinData::UIBoldFont10())))
      ->NewLine15()
      ->NewLine1()
      ->Add(TXComposableRef(plat::New<TXComposableLabel>(
          XPulse::Lg::GetText(ui::kTxtVersion) + ": " + XPulse::App::GetAppVersionText(),
          &XSkinData::UISmallFont())))
      ->NewLine20()
      ->NewLine20()
      ->Finish();
}

void TXAboutFrm::UpdatesBtnClick(plat::TObject*) {
  TXNotificationRef n =
      TXNotification<TXActionAspect>::Make(plat::New<TXActionAspect>(acCatalogue), this);
  // With neither an engine nor an observable the click has no effect.
  if (TXAppEngine* engine = XCore::App::GetAppEngine())
    engine->Notify(n);
  else if (IXObservable* observable = GetObservable())
    observable->NotifyObservers(n);
}

// --- dialog

void TXAboutDialog::CreateDataObjects() {
  TXAboutDialogBase::CreateDataObjects();
  options_ = plat::New<TXAboutDialogOptions>(this);
  data_ = plat::New<XPulse::Dlgs::TXDialogData>(this);
}

void TXAboutDialog::CreateFormInstance() {
  TXAboutDialogBase::CreateFormInstance();
  // Created without an owner, unlike the options and data, so the dialog's component ownership
  // does not cover the form.
  form_ = plat::New<TXAboutFrm>(nullptr);
}
