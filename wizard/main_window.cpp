/*
 * Builds the wizard's main window in code and makes it a relay: clicks leave as notifications, and
 * aspects from the page controller and the view gear come back as changes to the header, the
 * buttons and the mode box. The controls are laid out at 96 pixels per inch and scaled once they
 * all exist; the composer then begins in its panel. The dialog at the end creates the form, binds
 * it to the engine and lets the skin's "Main" method fill the composer. Three keepers hold the
 * subscriptions and are dropped before the window is torn down.
 */
#include "wizard/main_window.h"

#include "core/core_app.h"
#include "core/language_table.h"
#include "ui/control_skin.h"
#include "ui/window_utils.h"
#include "ui/wizard_window.h"
#include "ui/wizard_window_notifications.h"
#include "wizard/wizard_texts.h"

using plat::New;
using namespace XPulse::Wiz;

using XCore::WinUtils::ScaledToScreen;

namespace {

// The control aspect that shows or hides the mode box.
constexpr const char* kModeControlName = "Mode";

}  // namespace

// --- the window

void TXVLMFrm::Construct() {
  TXCustomForm::Construct();
  SetPosition(plat::TPosition::poScreenCenter);
  SetColor(plat::clBtnFace);
  SetClientSize(624, 448);

  TopPanel = New<TXWizTopPanel>(this);
  TopPanel->SetName("TopPanel");
  TopPanel->SetParent(this);
  TopPanel->SetBounds(0, 0, 624, 60);
  TopPanel->SetPageCaption("SubLabel");
  TopPanel->SetShowProgress(false);
  TopPanel->SetProgress(0);

  // The form owns every control made here, through the constructor argument, while the parent only
  // places it; nothing is freed by hand.
  auto panel = [this](const char* name, plat::TWinControl* parent) {
    auto* p = New<TXPanel>(this);
    p->SetName(name);
    p->SetParent(parent);
    p->SetBevelOuter(plat::TBevelCut::bvNone);
    p->SetShowCaption(false);
    return p;
  };
  CommandPanel = panel("CommandPanel", this);
  CommandPanel->SetHeight(32);
  CommandPanel->SetAlign(plat::TAlign::alBottom);

  MainPanel = panel("MainPanel", this);
  MainPanel->SetAlign(plat::TAlign::alClient);

  Bevel1 = New<plat::TBevel>(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(CommandPanel);
  Bevel1->SetShape(plat::TBevelShape::bsTopLine);
  Bevel1->SetHeight(4);
  Bevel1->SetAlign(plat::TAlign::alTop);

  // A button anchored right keeps its distance from the right edge when the window grows: Help
  // ends at 541 + 75 = 616, 8 short of 624.
  auto button = [this](const char* name, const char* caption, int left, bool right,
                       plat::TNotifyEvent click) {
    auto* b = New<TXButton>(this);
    b->SetName(name);
    b->SetParent(CommandPanel);
    b->SetBounds(left, 5, 75, 23);
    if (right) b->SetAnchors(plat::akTop | plat::akRight);
    b->SetCaption(caption);
    b->OnClick = click;
    return b;
  };
  AboutBtn =
      button("AboutBtn", "About", 8, false, plat::TNotifyEvent::Of<&TXVLMFrm::AboutBtnClick>(this));

  ComposerPanel = panel("ComposerPanel", CommandPanel);
  ComposerPanel->SetBounds(89, 1, 200, 30);

  ModeComboBox = New<plat::TComboBox>(this);
  ModeComboBox->SetName("ModeComboBox");
  ModeComboBox->SetParent(CommandPanel);
  ModeComboBox->SetBounds(219, 5, 150, ModeComboBox->Height());
  ModeComboBox->SetStyle(plat::TComboBoxStyle::csDropDownList);
  // The order counts: ModeComboBoxChange turns the first item into mode 0 and the other into mode
  // 1.
  ModeComboBox->SetItems({"Typical (easy recovery)", "Advanced mode"});
  ModeComboBox->SetItemIndex(0);
  ModeComboBox->SetVisible(false);
  // Attached after the first selection, so setting up the box does not reach the handler.
  ModeComboBox->OnChange = plat::TNotifyEvent::Of<&TXVLMFrm::ModeComboBoxChange>(this);

  BackBtn =
      button("BackBtn", "< Back", 294, true, plat::TNotifyEvent::Of<&TXVLMFrm::BackBtnClick>(this));
  // Back, Next and Cancel start hidden; the pages show them through WizardControlChanged.
  BackBtn->SetVisible(false);
  NextBtn =
      button("NextBtn", "Next >", 375, true, plat::TNotifyEvent::Of<&TXVLMFrm::NextBtnClick>(this));
  NextBtn->SetDefault(true);
  NextBtn->SetVisible(false);
  CancelBtn = button("CancelBtn", "Cancel", 458, true,
                     plat::TNotifyEvent::Of<&TXVLMFrm::CancelBtnClick>(this));
  CancelBtn->SetCancel(true);
  CancelBtn->SetVisible(false);
  HelpBtn =
      button("HelpBtn", "Help", 541, true, plat::TNotifyEvent::Of<&TXVLMFrm::HelpBtnClick>(this));

  XComposer = New<TXComposer>(this);
  XComposer->SetName("XComposer");

  const int ppi = plat::Screen().PixelsPerInch();
  // Has to follow the last control, because it scales those that exist. At 144 pixels per inch the
  // width of 624 becomes 936.
  if (ppi != 96) ScaleBy(ppi, 96);
  // Forms here have no frame of their own, so the bounds are the client
  // area: the smallest window is the designed one.
  SetConstraints(plat::TSizeConstraints{ScaledToScreen(624), ScaledToScreen(448), 0, 0});
}

void TXVLMFrm::AfterConstruction() {
  TXCustomForm::AfterConstruction();
  // The share frame's place; its gaps are scaled here already.
  XComposer->BeginCompose(ComposerPanel, {ScaledToScreen(1), ScaledToScreen(3)}, 0);
}

// The keepers go while the form is still whole, so no notification can reach a handler whose
// controls are being freed.
void TXVLMFrm::BeforeDestruction() {
  header_keeper_ = nullptr;
  control_keeper_ = nullptr;
  progress_keeper_ = nullptr;
  TXCustomForm::BeforeDestruction();
}

// Read when the window handle is made, so a style chosen later shows only with a new handle.
// Without a skin engine or a default skin the class style stays as the base set it.
void TXVLMFrm::CreateParams(plat::TCreateParams& params) {
  TXCustomForm::CreateParams(params);
  auto* engine = XPulse::VCL::Skins::SkinEngine();
  TXStyleSkin* skin = engine ? engine->DefaultSkin() : nullptr;
  if (skin && skin->StyleName() == "Windows") params.WindowClassStyle |= plat::CS_DROPSHADOW;
}

void TXVLMFrm::Localize() {
  TXCustomForm::Localize();
  SetCaption(plat::Application().Title());
  AboutBtn->SetCaption(XPulse::Lg::GetText(wizard::kTextAbout));
  HelpBtn->SetCaption(XPulse::Lg::GetText(wizard::kTextHelp));
}

void TXVLMFrm::ModeComboBoxChange(plat::TObject*) {
  // Without an engine or its data gear the choice stays in the box and is not passed on later.
  if (!Engine || !Engine->DataGear()) return;
  Engine->DataGear()->Mode = ModeComboBox->ItemIndex() == 0 ? 0 : 1;
}

// --- what the pages announce

void TXVLMFrm::WizardHeaderChanged(IXNotification* notification) {
  if (AspectOf<TXWizardPageChangedAspect>(notification))
    FocusPage();
  else
    ui::apply_header_change(*TopPanel, notification);
}

// The search starts from the beginning (null), goes forward and takes tab stops only, nested ones
// included. Next is asked first whether it can take the focus, since a page may have hidden or
// disabled it.
void TXVLMFrm::FocusPage() {
  // A new page is used from the keyboard at once: its first control has the
  // focus, or Next when it has none.
  if (plat::TWinControl* first = MainPanel->FindNextControl(nullptr, true, true, false))
    first->SetFocus();
  else if (NextBtn->CanFocus())
    NextBtn->SetFocus();
}

void TXVLMFrm::WizardControlChanged(IXNotification* notification) {
  if (ui::apply_button_change({BackBtn, NextBtn, CancelBtn}, notification)) return;
  // A button aspect is a control aspect too, so one that was not applied above is turned away
  // here. The name must match exactly: "mode" does nothing.
  auto* control = AspectOf<TXWizardControlChangedAspect>(notification);
  if (control && !control->Is<TXWizardButtonChangedAspect>() &&
      control->ControlName == kModeControlName)
    ModeComboBox->SetVisible(control->Visible);
}

void TXVLMFrm::ProgressChanged(IXNotification* notification) {
  // The subscription covers the wider TXProgressAspect, so other progress news, such as a new
  // section, arrives here and is dropped.
  if (auto* progress = AspectOf<TXProgressChangedAspect>(notification))
    TopPanel->SetProgress(progress->Position);
}

void TXVLMFrm::SubscribeWizard(IXObservable* page_gear) {
  const auto gone = TXKeeperReleaseMethod::Of<&TXVLMFrm::ObservableGone>(this);
  page_gear->SubscribeKept(AspectClass<TXChangedAspect>(), header_keeper_, gone,
                           TXObserverMethod::Of<&TXVLMFrm::WizardHeaderChanged>(this));
  page_gear->SubscribeKept(AspectClass<TXWizardControlChangedAspect>(), control_keeper_, gone,
                           TXObserverMethod::Of<&TXVLMFrm::WizardControlChanged>(this));
}

// The handlers are found again by method and object, so the values used to subscribe need not be
// kept. The progress subscription is not touched.
void TXVLMFrm::UnsubscribeWizard(IXObservable* page_gear) {
  header_keeper_ = nullptr;
  control_keeper_ = nullptr;
  page_gear->UnsubscribeCallback(TXObserverMethod::Of<&TXVLMFrm::WizardHeaderChanged>(this));
  page_gear->UnsubscribeCallback(TXObserverMethod::Of<&TXVLMFrm::WizardControlChanged>(this));
}

void TXVLMFrm::SubscribeProgress(IXObservable* view_gear) {
  view_gear->SubscribeKept(AspectClass<TXProgressAspect>(), progress_keeper_,
                           TXKeeperReleaseMethod::Of<&TXVLMFrm::ObservableGone>(this),
                           TXObserverMethod::Of<&TXVLMFrm::ProgressChanged>(this));
}

// --- the buttons: every notification is delivered at once, so Help and About
// answer while a work thread keeps the engine's queue busy.

namespace {

// The fallback, the window's own observable, hears the action only when there is no application
// engine, so it is never told twice. With neither, the action is dropped.
template <class TAspect>
void TellApplication(plat::TObject* sender, IXObservable* fallback) {
  const TXNotificationRef n = TXNotification<TAspect>::Make(New<TAspect>(), sender);
  if (TXAppEngine* engine = XCore::App::GetAppEngine())
    engine->NotifyObservers(n);
  else if (fallback)
    fallback->NotifyObservers(n);
}

}  // namespace

void TXVLMFrm::AboutBtnClick(plat::TObject*) {
  TellApplication<TXActionAboutAspect>(this, GetObservable());
}

void TXVLMFrm::HelpBtnClick(plat::TObject*) {
  TellApplication<TXActionHelpAspect>(this, GetObservable());
}

void TXVLMFrm::BackBtnClick(plat::TObject*) { ui::tell_previous(*this); }

void TXVLMFrm::NextBtnClick(plat::TObject*) { ui::tell_next(*this); }

// Cancel asks first: observers hear a request they can deny, and the cancel action follows only if
// none did.
void TXVLMFrm::CancelBtnClick(plat::TObject*) { ui::request_cancel(*this); }

// --- the dialog

void TXVLMDialog::Construct() {
  // The constructor sets Engine before it calls PreConstruct, so a dialog given an engine knows it
  // here.
  Base::Construct();
  if (!Engine) return;
  if (auto* observable = dynamic_cast<TXObservable*>(GetObservable()))
    observable->SetEngine(Engine);
}

void TXVLMDialog::CreateDataObjects() {
  Base::CreateDataObjects();
  options_ = New<XPulse::Dlgs::TXDialogData>(this);
  data_ = New<XPulse::Dlgs::TXDialogData>(this);
}

void TXVLMDialog::CreateFormInstance() {
  Base::CreateFormInstance();
  // Made through the application and not with New, so that the form can become the application's
  // main form.
  plat::Application().CreateForm(form_);
  if (!Engine) return;
  form_->Skin()->SetEngine(Engine);
  form_->Engine = Engine;
  // Each link may be missing: with no view gear, skin, method list or "Main" entry the composer
  // simply stays empty. It has begun already, in the form's AfterConstruction.
  IXDRSkin* skin = Engine->ViewGear() ? Engine->ViewGear()->Skin.Get() : nullptr;
  TXComposeMethods* methods = skin ? skin->GetComposeMethods() : nullptr;
  if (TXComposeMethod compose = methods ? methods->Find("Main") : nullptr)
    compose(form_->XComposer);
}

namespace XDR::Dlgs::VLM {

void InitializeUnit() {
  plat::TStyleManager::RegisterStyleHook(TXVLMFrm::StaticClass(), TXFormStyleHook::StaticClass());
}

void FinalizeUnit() {
  plat::TStyleManager::UnRegisterStyleHook(TXVLMFrm::StaticClass(), TXFormStyleHook::StaticClass());
}

}  // namespace XDR::Dlgs::VLM
