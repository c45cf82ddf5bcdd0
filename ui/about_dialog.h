// The about box: a small modal dialog with the program's icon beside a
// composed block of text, and a row with "Check for Updates" and "Close".
// The main module fills the text through a compose method; without one the
// box shows the application's title and its version. "Check for Updates"
// asks the main module for the online catalogue.
#pragma once

#include "core/image_containers.h"
#include "ui/buttons.h"
#include "ui/composer.h"
#include "ui/frames.h"
#include "ui/generic_dialogs.h"
#include "ui/images.h"
#include "ui/panels.h"

// The product picture: the skin's application icon, its 48-pixel item on a
// screen of more than 96 pixels per inch.
class TXAboutProductOptions : public XPulse::Dlgs::TXCustomAboutProductOptions {
  PLAT_CLASS(TXAboutProductOptions, XPulse::Dlgs::TXCustomAboutProductOptions)

 public:
  using TXCustomAboutProductOptions::TXCustomAboutProductOptions;
  // None when the skin has no application images.
  TXImageObject* GetProductImage() override;
};

class TXAboutDialogOptions : public XPulse::Dlgs::TXDialogData {
  PLAT_CLASS(TXAboutDialogOptions, XPulse::Dlgs::TXDialogData)

 public:
  using TXDialogData::TXDialogData;
  void Construct() override;

  TXAboutProductOptions* ProductOptions() const { return product_options_; }
  bool ShowUpdatesButton = false;
  // Composes the product text; none: the default text.
  TXComposeMethod ComposeMethod = nullptr;

 private:
  TXAboutProductOptions* product_options_ = nullptr;  // owned as a component
};

// The upper part of the box: the icon in a group box and the composer that
// writes the product text beside it.
class TXAboutProductFrm
    : public TXCustomFrame,
      public IXComposable,
      public XPulse::Dlgs::IXOptionsReader<XPulse::Dlgs::TXCustomAboutProductOptions> {
  PLAT_CLASS(TXAboutProductFrm, TXCustomFrame)

 public:
  TXAboutProductFrm() = default;
  explicit TXAboutProductFrm(plat::TComponent* owner) { PreConstruct(owner); }

  TXGroupBox* GroupBox1 = nullptr;
  TXContainedImage* ProgramIcon = nullptr;
  TXComposer* ProductComposer = nullptr;

  IXComposer* GetComposer() override { return ProductComposer; }
  IXObserver* GetObserver() override { return TXCustomFrame::GetObserver(); }
  void ReadOptions(XPulse::Dlgs::TXCustomAboutProductOptions* options) override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    return TXCustomFrame::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 protected:
  void BuildDesign() override;
  // Composing starts right of the icon, with the composer's gaps scaled.
  void InitializeFrame() override;
};

class TXAboutFrm : public TXCustomForm, public XPulse::Dlgs::IXOptionsReader<TXAboutDialogOptions> {
  PLAT_CLASS(TXAboutFrm, TXCustomForm)

 public:
  TXAboutFrm() = default;
  explicit TXAboutFrm(plat::TComponent* owner) : TXCustomForm(owner) {}
  void Construct() override;

  TXAboutProductFrm* ProductFrame = nullptr;
  TXPanel* ActionPanel = nullptr;
  TXButton* UpdatesBtn = nullptr;
  TXButton* CloseBtn = nullptr;

  IXObserver* GetObserver() override { return TXCustomForm::GetObserver(); }
  // Icon, text, height and the updates button, as the options ask.
  void ReadOptions(TXAboutDialogOptions* options) override;
  void Localize() override;

  // The title in bold, then the version line in the smaller font.
  void ComposeDefaultText(IXComposer* composer);
  // Asks for the online catalogue: queued through the application engine,
  // or told at once to the form's observers when there is none.
  void UpdatesBtnClick(plat::TObject* sender);

 protected:
  void InitializeForm() override;
};

using TXAboutDialogBase =
    XPulse::Dlgs::TXDialog<TXAboutDialogOptions, XPulse::Dlgs::TXDialogData, TXAboutFrm>;

class TXAboutDialog : public TXAboutDialogBase {
  PLAT_CLASS(TXAboutDialog, TXAboutDialogBase)

 public:
  TXAboutDialog() = default;
  explicit TXAboutDialog(plat::TComponent* owner) { PreConstruct(owner); }

 protected:
  // Options and data are owned by the dialog as its components.
  void CreateDataObjects() override;
  void CreateFormInstance() override;
};
