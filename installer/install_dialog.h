// The installer's wizard window: the pages the package calls for (welcome,
// read-me, licence, components, folder, menu group, summary, progress,
// upgrade, finish), the choices gathered on them into the run state, and
// the installation run through the engine from the summary page's Next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/install_engine.h"
#include "platform/ext_controls.h"
#include "platform/list_view.h"
#include "platform/shell_tree_view.h"
#include "platform/std_controls.h"
#include "ui/base_forms.h"
#include "ui/components_panel.h"
#include "ui/custom_dialog.h"
#include "ui/labels.h"
#include "ui/rich_edit.h"

// The wizard's pages; the value is also the page's index in the notebook.
enum TSetupPage : uint8_t {
  spWelcome,
  spReadme,
  spLicense,
  spComponents,
  spFolder,
  spIcons,
  spStart,
  spInstalling,
  spUpgrade,
  spUpgrading,
  spFinish
};
inline constexpr int kSetupPageCount = spFinish + 1;

// A stack of page panels of which one shows at a time.
class TXSetupNotebook : public plat::TPanel {
  PLAT_CLASS(TXSetupNotebook, plat::TPanel)

 public:
  TXSetupNotebook() = default;
  explicit TXSetupNotebook(plat::TComponent* owner) : plat::TPanel(owner) {}
  void Construct() override;
  // A new page filling the notebook, hidden until it is the active one.
  plat::TPanel* AddPage();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  plat::TPanel* Page(int index) const { return pages_.at(size_t(index)); }
  int PageIndex() const { return page_index_; }
  void SetPageIndex(int index);

 private:
  std::vector<plat::TPanel*> pages_;
  int page_index_ = -1;
};

class TXInstallDlg : public TXWinForm {
  PLAT_CLASS(TXInstallDlg, TXWinForm)

 public:
  TXInstallDlg() = default;
  explicit TXInstallDlg(plat::TComponent* owner) : TXWinForm(owner) {}
  void Construct() override;

  // Top panel.
  plat::TPanel* TopPanel = nullptr;
  plat::TImage* TopImage = nullptr;
  TXEffectLabel* PageLabel = nullptr;
  plat::TBevel* Bevel2 = nullptr;
  TXSetupNotebook* Pages = nullptr;
  // Welcome.
  TXLabel* WelcomeTitleLabel = nullptr;
  TXLabel* WelcomeDefaultLabel = nullptr;
  plat::TScrollBox* WelcomeScroll = nullptr;
  TXComponentsPanel* WelcomeComponents = nullptr;
  TXLabel* CopyLabel = nullptr;
  // Read-me and licence.
  TXRichEdit* ReadmeRE = nullptr;
  TXRichEdit* LicenseRE = nullptr;
  plat::TCheckBox* LicenseChk = nullptr;
  // Components.
  plat::TScrollBox* ScrollBox1 = nullptr;
  TXComponentsPanel* ComponentsList = nullptr;
  // Folder.
  TXLabel* FolderAppLabel = nullptr;
  plat::TEdit* DestFolderEdit = nullptr;
  plat::TShellTreeView* DestFolderTree = nullptr;
  // Menu group.
  TXLabel* Label1 = nullptr;
  TXLabel* Label2 = nullptr;
  TXLabel* Label3 = nullptr;
  TXLabel* Label4 = nullptr;
  plat::TEdit* StartMenuFolderEdit = nullptr;
  plat::TCustomListView* ExistingFoldersList = nullptr;
  plat::TCheckBox* CreateShortcutChk = nullptr;
  // Summary.
  TXLabel* Label9 = nullptr;
  TXLabel* Label5 = nullptr;
  TXLabel* Label10 = nullptr;
  TXRichEdit* SettingsRE = nullptr;
  // Installing.
  TXLabel* SectionLabel = nullptr;
  TXLabel* FileLabel = nullptr;
  plat::TProgressBar* InstallProgressBar = nullptr;
  // Upgrade.
  TXLabel* Label7 = nullptr;
  TXLabel* Label12 = nullptr;
  plat::TEdit* UpgradeFolderEdit = nullptr;
  plat::TShellTreeView* UpgradeFolderTree = nullptr;
  // Upgrading.
  TXLabel* UpgradeSectionLabel = nullptr;
  TXLabel* UpgradeFileLabel = nullptr;
  plat::TProgressBar* UpgradeProgressBar = nullptr;
  // Finish.
  TXLabel* FinishLabel = nullptr;
  plat::TCheckBox* LaunchChk = nullptr;
  // Bottom panel.
  plat::TPanel* BottomPanel = nullptr;
  plat::TButton* BackBtn = nullptr;
  plat::TButton* NextBtn = nullptr;
  plat::TButton* CancelBtn = nullptr;

  // Binds the form to the engine and builds the page sequence from its
  // package; the first page shows.
  void BuildPages(IXInstallEngine* engine);
  void AddPage(TSetupPage page);
  // The components of the checked programs (leaving the welcome page).
  void BuildComponentsPage();
  // Shows the page at the current position, with its title and buttons.
  void ActivePageChanged();
  // The captions from the language table, and the package's texts.
  void LocalizeCaptions();
  void Localize() override { LocalizeCaptions(); }
  // The window's caption for the bound package; empty without one.
  std::string PackageCaption() const;

  IXInstallEngine* Engine() const { return engine_; }
  const std::vector<TSetupPage>& PageSequence() const { return sequence_; }
  int Position() const { return position_; }
  TSetupPage CurrentPage() const;
  // Shows the page's entry of the sequence as it stands, without the steps
  // of arriving there (for pictures of a page); false when it has none.
  bool GoToPage(TSetupPage page);

  // Handlers.
  void FormCloseQuery(plat::TObject* Sender, bool& CanClose);
  void BackBtnClick(plat::TObject* Sender);
  void NextBtnClick(plat::TObject* Sender);
  void CancelBtnClick(plat::TObject* Sender);
  void LicenseChkClick(plat::TObject* Sender);
  void RichEditURLClick(plat::TObject* Sender, const std::string& URLText,
                        plat::TMouseButton Button);
  void DestFolderTreeChange(plat::TObject* Sender, const std::string& Path);
  void ExistingFoldersListClick(plat::TObject* Sender, plat::TListItem* Item, bool Selected);
  void UpgradeFolderTreeChange(plat::TObject* Sender, const std::string& Path);
  void DestFolderEditChange(plat::TObject* Sender);
  void Progress(plat::TObject* Sender, TXUISection ASection, int32_t PercentDone,
                const std::string& Msg);
  void UpgradeProgress(plat::TObject* Sender, TXUISection ASection, int32_t PercentDone,
                       const std::string& Msg);

 protected:
  void InitializeForm() override;
  void FinalizeForm() override;

 private:
  TXInstall* Package() const;
  void BuildSummary();
  // Whether the page at the position is to be passed over (an empty text or
  // component page); its text loaded when not.
  bool SkipPage(int position);
  // An empty read-me, licence or component page, passed over both ways.
  bool PageEmpty(int position) const;
  void UpdateFolderNext();
  // Forgets a close asked for while a run's page showed.
  void DropCloseRequest();
  void ShowFolderInTree(plat::TShellTreeView* tree, const std::string& folder);

  IXInstallEngine* engine_ = nullptr;
  std::vector<TSetupPage> sequence_;
  int position_ = 0;
};

// The dialog component of the wizard.
class TXInstallDialog : public TXCustomWinDialog, public IXInstallDialog {
  PLAT_CLASS(TXInstallDialog, TXCustomWinDialog)

 public:
  TXInstallDialog();
  explicit TXInstallDialog(plat::TComponent* owner) : TXInstallDialog() { PreConstruct(owner); }

  // IXInstallDialog
  void SetFreeForm(bool value) override { TXCustomWinDialog::SetFreeForm(value); }
  IXInstallEngine* GetEngine() override { return engine_; }
  void SetEngine(IXInstallEngine* engine) override;
  int ExecuteModal() override { return TXCustomWinDialog::ExecuteModal(); }

  TXInstallDlg* InstallForm() const { return dynamic_cast<TXInstallDlg*>(Form()); }
  void UpdateCaption() override;
  void Localize() override;

 protected:
  void SetupForm() override;

 private:
  IXInstallEngine* engine_ = nullptr;
};
