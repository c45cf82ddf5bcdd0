// The program's main data module: it holds the application-level dialogs
// (help, licence, about, the online catalogue), runs the actions the main
// window and the about box send to the application engine, and fills the
// help and licence viewers and the about text from the current language.
#pragma once

#include "core/notifications.h"
#include "online/net_engine.h"
#include "online/net_toc_dialog.h"
#include "online/servers.h"
#include "platform/forms.h"
#include "ui/about_dialog.h"
#include "ui/composer.h"
#include "ui/help_dialog.h"

class TUniQ : public plat::TDataModule {
  PLAT_CLASS(TUniQ, plat::TDataModule)

 public:
  TUniQ() = default;
  explicit TUniQ(plat::TComponent* owner) : plat::TDataModule(owner) {}
  // The components with their design-time settings, and the two handlers.
  void Construct() override;

  TXAboutDialog* AboutDlg = nullptr;
  TXHelpDialog* LicenseDlg = nullptr;
  TXHelpDialog* HelpDlg = nullptr;
  TXNetEngine* NetEngine = nullptr;
  TXNetTocDialog* TocDlg = nullptr;

  // Subscribes the dispatcher, then registers the language procedure (which
  // runs it at once). The settings, skin and recovery engine come in
  // between, through WireProgram.
  void DataModuleCreate(plat::TObject* sender);
  // Every subscription on the application engine removed and the language
  // procedure unregistered; the program's own parts go first, through
  // UnwireProgram.
  void DataModuleDestroy(plat::TObject* sender);

  // Observer of TXActionAspect on the application engine: help, about,
  // catalogue, support page and licence; any other action does nothing.
  void DispatchAction(IXNotification* notification);
  // The help and licence documents of the current language, the licence
  // caption and the about text's compose method.
  void LocalizeModule();

 protected:
  // Where the settings, skin and recovery engine are made and freed.
  virtual void WireProgram() {}
  virtual void UnwireProgram() {}
  // Opens the catalogue dialog on the services found; tests record instead.
  virtual void OpenToc(TXServers* servers, TXAppClientService* client_service);

 private:
  void OpenCatalogue();
  void OpenSupportPage();
  bool subscribed_ = false;
  bool localizing_ = false;
};

namespace wizard {

// The about box's product text: the title, the product line, the version,
// the notice of rights, and the support and licence links.
void ComposeAboutText(IXComposer* composer);

}  // namespace wizard
