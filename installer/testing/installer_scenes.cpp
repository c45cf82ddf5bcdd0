#include "installer/testing/installer_scenes.h"

#include <memory>

#include "core/image_converters.h"
#include "core/language_table.h"
#include "installer/install_or_try_dialog.h"
#include "installer/language_dialog.h"
#include "installer/testing/setup_languages.h"
#include "platform/testing/scenes.h"
#include "ui/image_skin.h"

namespace installer_testing {

// ---- Installer language dialogs

namespace {

// What the start dialogs need while they live: the texts, the skin's
// pictures and the installer's languages.
class SceneUnits {
 public:
  explicit SceneUnits(bool with_german) {
    XPulse::Lg::InitializeUnit();
    XMedia::Graphics::Converters::RegisterPictureClasses();
    owns_skin_ = !XPulse::Skin::CVSkin();
    if (owns_skin_) {
      XPulse::Skin::InitializeImageSkinUnit();
      XPulse::Skin::InitializeSkinWinDataUnit();
    }
    languages_ = std::make_unique<TSetupLanguages>(with_german);
  }
  ~SceneUnits() {
    languages_.reset();
    if (owns_skin_) {
      XPulse::Skin::FinalizeSkinWinDataUnit();
      XPulse::Skin::FinalizeImageSkinUnit();
    }
  }
  TXAppWizard& Wizard() const { return languages_->Wizard(); }

 private:
  bool owns_skin_ = false;
  std::unique_ptr<TSetupLanguages> languages_;
};

// A start dialog's form that takes its units down after its controls.
template <class Form>
class SceneForm : public Form {
 public:
  std::unique_ptr<SceneUnits> Units;
  void BeforeDestruction() override {
    Form::BeforeDestruction();
    this->DestroyComponents();
    Units.reset();
  }
};

class SceneLgDlg : public SceneForm<TXInstallLgDlg> {
  PLAT_CLASS(SceneLgDlg, TXInstallLgDlg)
};

class SceneDemoDlg : public SceneForm<TXStartInstallDemoDlg> {
  PLAT_CLASS(SceneDemoDlg, TXStartInstallDemoDlg)
};

template <class Dlg>
Dlg* NewSceneForm(bool with_german) {
  auto units = std::make_unique<SceneUnits>(with_german);
  auto* form = plat::New<Dlg>(nullptr);
  form->Units = std::move(units);
  form->SetCaption("Keldane 5");
  return form;
}

// Two languages, the list dropped down to show its own lines.
const plat::testing::TSceneRegistrar language_dialog(
    "setup_language_dialog", [] { return NewSceneForm<SceneLgDlg>(true); },
    [](plat::TCustomForm& form) { dynamic_cast<SceneLgDlg&>(form).LanguageBox->SetDroppedDown(true); });

// A package in one language: no language row.
const plat::testing::TSceneRegistrar install_or_try("setup_install_or_try", [] {
  auto* form = NewSceneForm<SceneDemoDlg>(false);
  form->OfferLanguages(&form->Units->Wizard());
  return form;
});

}  // namespace

void LinkLanguageDialogScenes() {}

}  // namespace installer_testing
