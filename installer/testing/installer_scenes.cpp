#include "installer/testing/installer_scenes.h"

#include <memory>
#include <string>
#include <vector>

#include "core/image_converters.h"
#include "core/language_table.h"
#include "installer/install_dialog.h"
#include "installer/install_or_try_dialog.h"
#include "installer/language_dialog.h"
#include "installer/setup_data.h"
#include "installer/testing/keldane_package.h"
#include "installer/testing/setup_languages.h"
#include "platform/known_folders.h"
#include "platform/testing/scenes.h"
#include "ui/image_skin.h"

namespace installer::testing {
namespace {

// Wizard pages: the eleven pages of a package like Keldane's.

namespace A = XInstallV::Actions;

// The engine behind a wizard page picture: only its package.
class SceneEngine : public IXInstallEngine {
 public:
  // Keldane's package as the repo describes it, without its programs.
  SceneEngine() : data_(installer_testing::KeldanePackageWithoutFiles()) {
    if (!data_) data_ = plat::MakeOwned<TXInstallData>();
  }
  TXInstallData* GetData() override { return data_.get(); }
  TXInstallProgressEvent GetProgressEvent() override { return progress_; }
  void SetProgressEvent(TXInstallProgressEvent event) override { progress_ = event; }
  bool RunDemo() override { return true; }
  bool RunInstall() override { return true; }
  void RunUpgrade() override {}

 private:
  plat::Owned<TXInstallData> data_;
  TXInstallProgressEvent progress_;
};

// The engines live as long as the program, past every form that names one.
SceneEngine* NewSceneEngine() {
  static std::vector<std::unique_ptr<SceneEngine>> engines;
  engines.push_back(std::make_unique<SceneEngine>());
  return engines.back().get();
}

std::string DataFolder() {
  std::string folder = plat::DataHomeFolder();
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

void AddText(TXInstall* ins, const std::string& name, const std::string& text) {
  auto* item = plat::New<TXUITextItem>();
  item->TextName = name;
  item->Text = text;
  ins->Items()->Add(item);
}

TXInstallDlg* WizardOn(TSetupPage page) {
  // The installer's own pack, as CVSetup shows its pages.
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::YData::InitializeUnit();
  A::ResetRunState();
  // The builder reads the description's item classes by name.
  XInstallV::Classes::InitializeUnit();
  SceneEngine* engine = NewSceneEngine();
  TXInstall* ins = engine->GetData()->Install();
  // What the engine's load step gives the wizard, the folder's macro
  // expanded as the installer's system unit would.
  ins->DefaultFolderName = DataFolder() + "corvane/Keldane/";
  A::RunState().InstallFolder = ins->DefaultFolderName;
  A::RunState().GroupName = ins->DefaultGroupName;
  // Keldane's package has neither; their pictures show what they would.
  if (page == spReadme) AddText(ins, "readme", "Close Corvane Velmora before you go on.");
  if (page == spComponents) {
    auto* help = plat::New<TXUIComponentItem>();
    help->Title = "Help files";
    help->AppIdx = 0;
    help->Idx = 2;
    ins->Items()->Add(help);
  }
  if (page == spUpgrade || page == spUpgrading) {
    // Only an earlier version's folder brings the upgrade pages.
    auto* upgrade = plat::New<TXUIFileItem>();
    upgrade->Section = isUpgrade;
    ins->Items()->Add(upgrade);
    A::RunState().OldFolder = DataFolder() + "corvane/Corvane Velmora 6/";
  }
  ins->SplitItems();

  auto* form = plat::New<TXInstallDlg>(nullptr);
  form->BuildPages(engine);
  A::RunState().OldFolder.clear();
  A::RunState().InstallFolder = DataFolder() + "corvane/Keldane/";
  form->LicenseChk->SetChecked(true);
  // Up to the summary the way a user goes; the later pages as they look
  // while and after the run.
  const TSetupPage walk_to = page <= spStart ? page : spStart;
  for (int guard = 0; guard < kSetupPageCount && form->CurrentPage() != walk_to; ++guard)
    form->NextBtnClick(nullptr);
  if (page > spStart) form->GoToPage(page);
  if (page == spInstalling)
    form->Progress(nullptr, isFile, 62, A::RunState().InstallFolder + "keldane");
  if (page == spUpgrading)
    form->UpgradeProgress(nullptr, isFile, 30, A::RunState().InstallFolder + "settings.xml");
  return form;
}

struct PageScene {
  const char* name;
  TSetupPage page;
};
constexpr PageScene kPages[] = {
    {"welcome", spWelcome},       {"readme", spReadme},         {"license", spLicense},
    {"components", spComponents}, {"folder", spFolder},         {"icons", spIcons},
    {"start", spStart},           {"installing", spInstalling}, {"upgrade", spUpgrade},
    {"upgrading", spUpgrading},   {"finish", spFinish},
};

std::vector<plat::testing::TSceneRegistrar> RegisterPages() {
  std::vector<plat::testing::TSceneRegistrar> out;
  for (const PageScene& p : kPages) {
    const TSetupPage page = p.page;
    out.emplace_back(std::string("setup_page_") + p.name, [page] { return WizardOn(page); });
  }
  return out;
}

const std::vector<plat::testing::TSceneRegistrar> pages = RegisterPages();

}  // namespace

void LinkInstallerScenes() {}

}  // namespace installer::testing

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
  // The engine captions both with the package's title.
  XInstallV::Classes::InitializeUnit();
  auto keldane = KeldanePackageWithoutFiles();
  form->SetCaption(keldane ? keldane->Install()->Title : std::string());
  return form;
}

// Two languages, the list dropped down to show its own lines.
const plat::testing::TSceneRegistrar language_dialog(
    "setup_language_dialog", [] { return NewSceneForm<SceneLgDlg>(true); },
    [](plat::TCustomForm& form) {
      dynamic_cast<SceneLgDlg&>(form).LanguageBox->SetDroppedDown(true);
    });

// A package in one language: no language row.
const plat::testing::TSceneRegistrar install_or_try("setup_install_or_try", [] {
  auto* form = NewSceneForm<SceneDemoDlg>(false);
  form->OfferLanguages(&form->Units->Wizard());
  return form;
});

}  // namespace

void LinkLanguageDialogScenes() {}

}  // namespace installer_testing
