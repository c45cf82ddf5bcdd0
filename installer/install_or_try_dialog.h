// The choice the installer offers for a package that may be tried: install
// it, or run the program once without installing. The language row lets the
// user switch languages here too; it is left out when only one is offered.
#pragma once

#include <cstdint>
#include <string>

#include "core/app_wizard.h"
#include "installer/install_engine.h"
#include "ui/base_forms.h"
#include "ui/buttons.h"
#include "ui/custom_dialog.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/locale_combo_box.h"
#include "ui/panels.h"

class TXStartInstallDemoDlg : public TXWinForm {
  PLAT_CLASS(TXStartInstallDemoDlg, TXWinForm)

 public:
  TXStartInstallDemoDlg() = default;
  explicit TXStartInstallDemoDlg(plat::TComponent* owner) : TXWinForm(owner) {}
  void Construct() override;
  void Localize() override;
  // The box joins the wizard's language selectors; without a wizard or with
  // fewer than two languages the row goes and the form is lower by the
  // box's height and a margin.
  void OfferLanguages(TXAppWizard* wizard);

  TXImage* XImage1 = nullptr;
  TXLabel* QuestionLabel = nullptr;
  TXLabel* LgLabel = nullptr;
  TXLocaleComboBox* LanguageBox = nullptr;
  TXPanel* BottomPanel = nullptr;
  TXButton* InstallBtn = nullptr;
  TXButton* DemoBtn = nullptr;

 protected:
  void InitializeForm() override;
};

class TXStartInstallDemoDialog : public TXCustomWinDialog, public IXInstallDemoDialog {
  PLAT_CLASS(TXStartInstallDemoDialog, TXCustomWinDialog)

 public:
  TXStartInstallDemoDialog() = default;
  explicit TXStartInstallDemoDialog(plat::TComponent* owner) { PreConstruct(owner); }

  int32_t GetLgID() override;
  void SetCaption(const std::string& caption) override { TXCustomWinDialog::SetCaption(caption); }
  // 1 install, 6 try, 2 closed.
  int ExecuteModal() override { return TXCustomWinDialog::ExecuteModal(); }

 protected:
  void InitDialog() override;
  // The form offers the wizard's languages.
  void SetupForm() override;
  void FormHidden() override;
};
