// The recovery wizard's main window: the header at the top, the page area in
// the middle and the command row at the bottom (About, the share frame's
// place, the mode box, Back, Next, Cancel, Help). It holds no wizard logic:
// its buttons become action notifications, and what the pages announce comes
// back as aspects it applies to its controls. It is the form of the main
// dialog, which the view gear makes once and keeps for the program's life.
#pragma once

#include "platform/ext_controls.h"
#include "platform/std_controls.h"
#include "recovery/recovery_engine.h"
#include "ui/buttons.h"
#include "ui/composer.h"
#include "ui/generic_dialogs.h"
#include "ui/observable_forms.h"
#include "ui/panels.h"
#include "ui/wizard_pages.h"
#include "ui/wizard_top_panel.h"

class TXVLMFrm : public TXCustomForm, public XPulse::Wiz::IXWizardDock<> {
  PLAT_CLASS(TXVLMFrm, TXCustomForm)

 public:
  TXVLMFrm() = default;
  explicit TXVLMFrm(plat::TComponent* owner) : TXCustomForm(owner) {}
  // The design at 96 pixels per inch, scaled to the screen; the composer
  // begins in ComposerPanel.
  void Construct() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Not owned; set by the dialog.
  TXDREngine* Engine = nullptr;

  TXWizTopPanel* TopPanel = nullptr;
  TXPanel* MainPanel = nullptr;
  TXPanel* CommandPanel = nullptr;
  plat::TBevel* Bevel1 = nullptr;
  TXButton* AboutBtn = nullptr;
  TXPanel* ComposerPanel = nullptr;
  plat::TComboBox* ModeComboBox = nullptr;
  TXButton* BackBtn = nullptr;
  TXButton* NextBtn = nullptr;
  TXButton* CancelBtn = nullptr;
  TXButton* HelpBtn = nullptr;
  TXComposer* XComposer = nullptr;

  // The window caption and the About and Help captions; Back, Next and
  // Cancel are the pages' to set.
  void Localize() override;
  // The data gear's mode: 0 for the first item, else 1.
  void ModeComboBoxChange(plat::TObject* sender);

  // What the page controller announces. Each checks the aspect's class, so
  // both may be subscribed to every changed aspect.
  // Header shown, hidden or changed.
  void WizardHeaderChanged(IXNotification* notification);
  // The focus to the page just entered.
  void FocusPage();
  // Back, Next, Cancel and the "Mode" box; other names are ignored.
  void WizardControlChanged(IXNotification* notification);
  // The work's progress (0 to 1000) on the header's bar.
  void ProgressChanged(IXNotification* notification);
  // The two wizard handlers subscribed to (and taken off) the page
  // controller, and the progress handler to the view gear. The window keeps
  // these subscriptions: they end when it goes, whichever side goes first.
  void SubscribeWizard(IXObservable* page_gear);
  void UnsubscribeWizard(IXObservable* page_gear);
  void SubscribeProgress(IXObservable* view_gear);

  plat::TWinControl* GetDock() override { return MainPanel; }

  // Whether the window class asks for a drop shadow (the "Windows" style).
  bool DropShadow() const {
    return (LastCreateParams().WindowClassStyle & plat::CS_DROPSHADOW) != 0;
  }

 protected:
  void CreateParams(plat::TCreateParams& params) override;

 private:
  void AboutBtnClick(plat::TObject* sender);
  void HelpBtnClick(plat::TObject* sender);
  void BackBtnClick(plat::TObject* sender);
  void NextBtnClick(plat::TObject* sender);
  void CancelBtnClick(plat::TObject* sender);
  // The observed side went first; its keeper is detached already.
  void ObservableGone(plat::TObject*) {}

  plat::IRef<IXObserverKeeper> header_keeper_;
  plat::IRef<IXObserverKeeper> control_keeper_;
  plat::IRef<IXObserverKeeper> progress_keeper_;
};

// The main dialog: plain option and data objects; its form is made as the
// application's main form, bound to the engine, with the skin's "Main"
// composition placed in its command row.
class TXVLMDialog : public XPulse::Dlgs::TXDialog<XPulse::Dlgs::TXDialogData,
                                                  XPulse::Dlgs::TXDialogData, TXVLMFrm> {
  using Base =
      XPulse::Dlgs::TXDialog<XPulse::Dlgs::TXDialogData, XPulse::Dlgs::TXDialogData, TXVLMFrm>;
  PLAT_CLASS(TXVLMDialog, Base)

 public:
  TXVLMDialog() = default;
  TXVLMDialog(plat::TComponent* owner, TXDREngine* engine) : Engine(engine) { PreConstruct(owner); }
  // The dialog's own observable goes through the engine.
  void Construct() override;

  // Not owned.
  TXDREngine* Engine = nullptr;

 protected:
  void CreateDataObjects() override;
  void CreateFormInstance() override;
};

namespace XDR::Dlgs::VLM {

// The form's style hook registered, and removed.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XDR::Dlgs::VLM
