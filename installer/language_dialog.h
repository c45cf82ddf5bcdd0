// The language choice that the installer shows before its wizard when the
// package offers more than one language. Picking a language in the box
// switches the whole user interface at once; Next confirms, Cancel ends the
// run.
#pragma once

#include <cstdint>
#include <string>

#include "installer/install_engine.h"
#include "ui/base_forms.h"
#include "ui/buttons.h"
#include "ui/custom_dialog.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/locale_combo_box.h"
#include "ui/panels.h"

class TXInstallLgDlg : public TXWinForm {
  PLAT_CLASS(TXInstallLgDlg, TXWinForm)

 public:
  TXInstallLgDlg() = default;
  explicit TXInstallLgDlg(plat::TComponent* owner) : TXWinForm(owner) {}
  void Construct() override;
  void Localize() override;

  TXContainedImage* XImage1 = nullptr;
  TXLabel* QuestionLabel = nullptr;
  TXLabel* LgLabel = nullptr;
  TXLocaleComboBox* LanguageBox = nullptr;
  TXPanel* BottomPanel = nullptr;
  TXButton* InstallBtn = nullptr;
  TXButton* CancelBtn = nullptr;

 protected:
  // Picture, native language names, and the box offered to the wizard.
  void InitializeForm() override;
};

class TXInstallLgDialog : public TXCustomWinDialog, public IXInstallLgDialog {
  PLAT_CLASS(TXInstallLgDialog, TXCustomWinDialog)

 public:
  TXInstallLgDialog() = default;
  explicit TXInstallLgDialog(plat::TComponent* owner) { PreConstruct(owner); }

  // The language in force.
  int32_t GetLgID() override;
  void SetCaption(const std::string& caption) override { TXCustomWinDialog::SetCaption(caption); }
  bool Execute() override { return TXCustomWinDialog::Execute(); }

 protected:
  void InitDialog() override;
  // The run keeps the language the user left the dialog on.
  void DoExecuted() override;
};

namespace XInstallV::Dlgs {

// A start dialog's border and place (centred on the screen), and its picture:
// the application's own, at the framework's 48-pixel icon size.
void InitializeStartDialog(TXWinForm& form, TXImage& picture);
// Puts c on parent at the bounds given in design pixels, scaled to the screen.
void PlaceScaled(plat::TControl* c, plat::TWinControl* parent, int left, int top, int width,
                 int height);

// What differs between the start dialogs' layouts, in design pixels.
struct TStartDialogLayout {
  int QuestionHeight;
  int LanguageTop;  // the language row sits below the question
  int ButtonWidth;  // both buttons, right-aligned on the bottom panel
};
// The controls the start dialogs share, made by BuildStartDialog.
struct TStartDialogControls {
  TXLabel*& QuestionLabel;
  TXLabel*& LgLabel;
  TXLocaleComboBox*& LanguageBox;
  TXPanel*& BottomPanel;
  TXButton*& DefaultBtn;  // closes with mrOk
  TXButton*& SecondBtn;   // its result is the caller's to set
};
// Sizes form for the layout and puts the picture top left, the question beside
// it, the language row below and the two buttons on a lowered bottom panel.
void BuildStartDialog(TXWinForm& form, TXImage& picture, const TStartDialogLayout& layout,
                      const TStartDialogControls& controls);
// Captions the shared rows in the language in force, once they are made; the
// language row's label says the same in both dialogs.
void CaptionStartDialog(const TStartDialogControls& controls, const std::string& question,
                        const std::string& default_caption, const std::string& second_caption);

}  // namespace XInstallV::Dlgs
