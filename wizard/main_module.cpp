/*
 * Makes the program's help, licence, about and catalogue dialogs and carries out the actions that
 * open them. Construct creates the components and binds the create and destroy handlers; the
 * create handler subscribes to actions, wires the program and registers the localizer, and the
 * destroy handler takes these back. Actions arrive as notifications from the application engine
 * and end in DispatchAction. The localizer fills the dialogs from the current language, so their
 * texts are not set in Construct.
 */
#include "wizard/main_module.h"

#include "core/application.h"
#include "core/core_app.h"
#include "core/language_table.h"
#include "core/notification_kinds.h"
#include "core/services.h"
#include "core/system.h"
#include "platform/process.h"
#include "ui/labels.h"
#include "ui/shared_fonts.h"
#include "wizard/web_addresses.h"
#include "wizard/wizard_texts.h"

namespace {

// The document the language pack names, copied into a viewer's data; an
// unknown name leaves the viewer empty.
void LoadDocument(TXHelpDialog& dialog, const std::string& name) {
  TXStreamObject* data = dialog.GetData();
  // With no current language the data is cleared, so a document loaded earlier does not stay in
  // the viewer.
  if (TXLg* lg = XPulse::Lg::CurrentLg())
    data->LoadFromStream(".rtf", lg->GetItemStream(name));
  else
    data->Clear();
}

}  // namespace

void TUniQ::Construct() {
  plat::TDataModule::Construct();
  SetName("UniQ");
  // Each component gets this module as its owner, which frees it; the members are plain pointers
  // into that ownership.
  AboutDlg = plat::New<TXAboutDialog>(this);
  AboutDlg->SetName("AboutDlg");
  LicenseDlg = plat::New<TXHelpDialog>(this);
  LicenseDlg->SetName("LicenseDlg");
  HelpDlg = plat::New<TXHelpDialog>(this);
  HelpDlg->SetName("HelpDlg");
  NetEngine = plat::New<TXNetEngine>(this);
  NetEngine->SetName("NetEngine");
  TocDlg = plat::New<TXNetTocDialog>(this);
  TocDlg->SetName("TocDlg");
  TocDlg->optSilentError = false;
  TocDlg->optAlwaysRearrange = false;
  TXFormStyle& style = TocDlg->XStyle();
  style.SetSkinDataName("Form");
  style.SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  style.SetPosition(plat::TPosition::poScreenCenter);
  style.SetDefaultMonitor(plat::TDefaultMonitor::dmActiveForm);
  style.SetoptShowTaskBar(true);
  TocDlg->CustomTag = 0;
  TocDlg->SetDlgWidth(0);
  TocDlg->SetDlgHeight(0);
  TocDlg->optShowGroups = true;
  TocDlg->optSaveLog = false;
  TocDlg->optShowEmpty = false;
  // Bound once all five components exist: the create handler and the localizer it registers use
  // the dialogs without null tests.
  OnCreate = plat::TNotifyEvent::Of<&TUniQ::DataModuleCreate>(this);
  OnDestroy = plat::TNotifyEvent::Of<&TUniQ::DataModuleDestroy>(this);
}

void TUniQ::DataModuleCreate(plat::TObject*) {
  // Without an application engine the module still starts, but no action reaches DispatchAction.
  // The flag records whether there is a subscription to take back.
  if (TXAppEngine* engine = XCore::App::GetAppEngine()) {
    engine->Subscribe(AspectClass<TXActionAspect>(),
                      TXObserverMethod::Of<&TUniQ::DispatchAction>(this));
    subscribed_ = true;
  }
  // What the wiring raises leaves this handler at once. By then subscribed_ may be true while
  // localizing_ is still false, so the destroy handler undoes only what was done.
  WireProgram();
  // The catalogue's form is kept once made. Made here, after the program's
  // own windows, so that the main window is the application's first form.
  TocDlg->SetFreeForm(false);
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&TUniQ::LocalizeModule>(this));
  localizing_ = true;
}

void TUniQ::DataModuleDestroy(plat::TObject*) {
  // Unwiring comes first, while the subscription and the localizer are still in place, and runs
  // whatever the two flags say.
  UnwireProgram();
  if (subscribed_) {
    // The engine is looked up again rather than remembered, as it may be gone by now; the flag is
    // cleared either way.
    if (TXAppEngine* engine = XCore::App::GetAppEngine()) engine->UnsubscribeObserver(this);
    subscribed_ = false;
  }
  if (localizing_) {
    XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TUniQ::LocalizeModule>(this));
    localizing_ = false;
  }
}

void TUniQ::DispatchAction(IXNotification* notification) {
  auto* action = AspectOf<TXActionAspect>(notification);
  // A notification without an action aspect is ignored, as are action codes that have no case
  // below.
  if (!action) return;
  switch (action->Action) {
    case acHelp: HelpDlg->Execute(); break;
    case acAbout: AboutDlg->Execute(); break;
    case acCatalogue: OpenCatalogue(); break;
    case acSupport: OpenSupportPage(); break;
    case acLicence: LicenseDlg->Execute(); break;
    default: break;
  }
}

// Can run again for another language: each step replaces a whole caption, document or setting and
// adds nothing to what was there.
void TUniQ::LocalizeModule() {
  LicenseDlg->Options()->SetCaption(XPulse::Lg::GetText(wizard::kTextLicenseAgreement));
  LoadDocument(*LicenseDlg, "vlmlicense");
  LoadDocument(*HelpDlg, "vlmhelp");
  // Only the function is stored, so the about text is put together when the dialog asks for it, in
  // the language current at that moment.
  AboutDlg->Options()->ComposeMethod = &wizard::ComposeAboutText;
  AboutDlg->Options()->ShowUpdatesButton = true;
}

void TUniQ::OpenCatalogue() {
  TocDlg->optShowEmpty = false;
  // The dialog needs its engine before OpenToc, and the version service, if there is one, gets its
  // codes before that too.
  TocDlg->Engine = NetEngine;
  TXServiceManager* services = XPulse::App::AppServiceManager();
  if (TXAppVersionService* version =
          services ? services->GetObject<TXAppVersionService>() : nullptr) {
    version->ProductCode = "vlm";
    version->MakerCode = "cv";
  }
  // A missing service manager or client service does not stop the opening; the null pointer is
  // passed on to the dialog.
  TXAppClientService* client = services ? services->GetObject<TXAppClientService>() : nullptr;
  OpenToc(XPulse::Online::NetServiceManager().GetObject<TXServers>(), client);
}

void TUniQ::OpenToc(TXServers* servers, TXAppClientService* client_service) {
  TocDlg->Open(servers, client_service, "");
}

void TUniQ::OpenSupportPage() {
  // The address goes to the desktop as one argument, never through a shell.
  if (TXCVSystem* system = XPlatform::System::CVSystem())
    system->OpenDocument(wizard::SupportAddress());
  else
    plat::OpenWithDesktop(wizard::SupportAddress());
}

namespace wizard {

// The chain's order is the layout's order, from Reset to Finish. Texts are looked up during the
// call, so composing again picks up a changed language.
void ComposeAboutText(IXComposer* composer) {
  auto label = [](std::string text, plat::TFont* font = nullptr) {
    return TXComposableRef(plat::New<TXComposableLabel>(std::move(text), font));
  };
  // The link carries an action code that DispatchAction also knows: acSupport leads to
  // OpenSupportPage, acLicence to the licence dialog.
  auto link = [](uint32_t text, int32_t action) {
    return TXComposableRef(plat::New<TXComposableLinkLabel>(XPulse::Lg::GetText(text), action));
  };
  // Points at the shared skin font; the labels are given this pointer and no font of their own.
  plat::TFont* small = &XSkinData::UISmallFont();
  composer->Reset()
      ->Add(label("Corvane Velmora\u2122", &XSkinData::UIBoldFont10()))
      ->NewLine15()
      ->NewLine5()
      ->Add(label("for damaged Memory Cards", small))
      ->Add(label(
          "(" + XPulse::Lg::GetText(kTextVersion) + ": " + XPulse::App::GetAppVersionText() + ")",
          small))
      ->NewLine15()
      ->NewLine15()
      ->Add(label(XPulse::Lg::GetText(kTextRightsNotice), small))
      ->NewLine15()
      ->Add(link(kTextSupport, acSupport))
      ->Add(label(" / "))
      ->Add(link(kTextLicenseAgreement, acLicence))
      ->NewLine20()
      ->NewLine15()
      ->Finish();
}

}  // namespace wizard
