// The catalogue dialog: it fetches the maker's catalogue through the network
// engine (the download dialog shows the request in marquee) and then shows
// the entries as item panels in a modal window. A catalogue with nothing
// left after the version rule shows a short message instead of the window.
#pragma once

#include <string>

#include "online/catalogue.h"
#include "online/net_engine.h"
#include "online/net_toc_panels.h"
#include "online/servers.h"
#include "ui/custom_dialog.h"

class TXCustomTocDialog : public TXCustomDialog {
  PLAT_CLASS(TXCustomTocDialog, TXCustomDialog)

 public:
  TXCustomTocDialog() = default;
  explicit TXCustomTocDialog(plat::TComponent* owner) { PreConstruct(owner); }

  bool optShowGroups = true;
  // Triggered actions are recorded in the catalogue's logs.
  bool optSaveLog = false;
  // The window shows even when no entry is left to show.
  bool optShowEmpty = false;
  plat::TNotifyEvent OnTocHide;
  TXTocActionEvent OnTocAction;

  TXTocCollection& Catalogue() const { return *catalogue_; }
  TXTocGroupCollection& Groups() const { return *groups_; }
  // The panels of the current form; none without a form.
  TXITocPanels* Panels() const { return panels_; }

  // DlgWidth, DlgHeight, the options and FreeDlg (the form freed once it
  // closes; off, it is made at once and kept) by name.
  static void DescribeProperties(plat::TPropTable& t);

 protected:
  void InitDialog() override;
  virtual void CreateCollections();
  virtual void DoTocHide(plat::TObject* sender);
  virtual void DoTocAction(plat::TObject* sender, TXTocItem* entry, TXTocActionItem* action);
  // The panels rebuilt from the catalogue, with the logs emptied.
  void SetupForm() override;
  void FreeForm() override;
  // Unless optShowEmpty: an empty catalogue shows the empty text, not the window (result 2).
  int ShowFormModal() override;

  TXITocPanels* panels_ = nullptr;
  std::string empty_text_;

 private:
  plat::Owned<TXTocCollection> catalogue_;
  plat::Owned<TXTocGroupCollection> groups_;
};

class TXCustomNetTocDialog : public TXCustomTocDialog {
  PLAT_CLASS(TXCustomNetTocDialog, TXCustomTocDialog)

 public:
  TXCustomNetTocDialog() = default;
  explicit TXCustomNetTocDialog(plat::TComponent* owner) { PreConstruct(owner); }
  // A request still running no longer reports to this dialog.
  void BeforeDestruction() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // The engine its requests and downloads run on; set before Open.
  TXNetEngine* Engine = nullptr;

  // Starts the catalogue request, unless the window shows or a request of
  // this dialog still runs (either would end in a second window).
  void Open(TXServers* servers, TXAppClientService* client_service, const std::string& idw);
  // The request's completion: a copy of its catalogue without what the
  // version rule drops, shown once the job's own handling is over.
  void RequestDone(plat::TObject* sender, TXNetWrapper* job);
  bool Requesting() const { return request_ != nullptr; }

  void DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                    const std::string& HitName, int32_t Command, const std::string& Args) override;

 protected:
  void SetupForm() override;

 private:
  // The running request; kept with a free notification.
  TXNetWrapper* request_ = nullptr;
};

// The frame of the catalogue window: the panels' scroll box.
class TXNetTocFre : public plat::TFrame {
  PLAT_CLASS(TXNetTocFre, plat::TFrame)

 public:
  TXNetTocFre() = default;
  explicit TXNetTocFre(plat::TComponent* owner) { PreConstruct(owner); }
  void Construct() override;

  TXINetTocPanelsBox* TocBox = nullptr;
};

class TXNetTocDialog : public TXCustomNetTocDialog {
  PLAT_CLASS(TXNetTocDialog, TXCustomNetTocDialog)

 public:
  TXNetTocDialog() = default;
  explicit TXNetTocDialog(plat::TComponent* owner) { PreConstruct(owner); }
  void Localize() override;

 protected:
  void InitDialog() override;
  void CreateForm() override;
};
