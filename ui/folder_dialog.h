// The folder chooser: a tree of the file system's folders, an edit with the
// chosen path and a button that makes a new sub-folder. There is no platform
// picker here, so the framework's own form always shows.
#pragma once

#include <string>

#include "platform/ext_controls.h"
#include "platform/shell_tree_view.h"
#include "platform/std_controls.h"
#include "ui/generic_dialogs.h"

class TXFolderDialogOptions : public XPulse::Dlgs::TXDialogData {
  PLAT_CLASS(TXFolderDialogOptions, XPulse::Dlgs::TXDialogData)

 public:
  using TXDialogData::TXDialogData;
  std::string Title;
  std::string Instruction;  // the line above the edit
};

class TXFolderDialogData : public XPulse::Dlgs::TXDialogData {
  PLAT_CLASS(TXFolderDialogData, XPulse::Dlgs::TXDialogData)

 public:
  using TXDialogData::TXDialogData;
  // In: the folder to open at. Out: the chosen one, ending with "/".
  std::string Folder;
};

class TXShellTreeView : public plat::TShellTreeView {
  PLAT_CLASS(TXShellTreeView, plat::TShellTreeView)

 public:
  TXShellTreeView() = default;
  explicit TXShellTreeView(plat::TComponent* owner) : plat::TShellTreeView(owner) {}
};

class TXFolderFrm : public TXCustomForm,
                    public XPulse::Dlgs::IXOptionsReader<TXFolderDialogOptions>,
                    public XPulse::Dlgs::IXDataReader<TXFolderDialogData>,
                    public XPulse::Dlgs::IXDataWriter<TXFolderDialogData> {
  PLAT_CLASS(TXFolderFrm, TXCustomForm)

 public:
  TXFolderFrm() = default;
  explicit TXFolderFrm(plat::TComponent* owner) : TXCustomForm(owner) {}
  void Construct() override;

  IXObserver* GetObserver() override { return TXCustomForm::GetObserver(); }
  IXObservable* GetObservable() override { return TXCustomForm::GetObservable(); }
  void ReadOptions(TXFolderDialogOptions* options) override;
  // An existing folder becomes the tree's selection; anything else changes nothing.
  void ReadData(TXFolderDialogData* data) override;
  void WriteData(TXFolderDialogData*& data) override;

  plat::TButton* OKBtn = nullptr;
  plat::TButton* CancelBtn = nullptr;
  plat::TLabel* InstructionLabel = nullptr;
  plat::TEdit* FolderEdit = nullptr;
  TXShellTreeView* FolderTreeView = nullptr;
  plat::TButton* NewFolderBtn = nullptr;
  plat::TLabel* InfoLabel = nullptr;

  void NewFolderBtnClick(plat::TObject* sender);
  void FolderTreeViewPathChanged(plat::TObject* sender, const std::string& path);
  void OKBtnClick(plat::TObject* sender);
  void FolderWritable(plat::TObject* sender, const std::string& folder, bool& result);

 protected:
  void InitializeForm() override;

 private:
  // OK only for an absolute path; one that does not exist yet is the
  // caller's to create.
  void FolderEditChange(plat::TObject* sender);
};

using TXPFolderDialogBase =
    XPulse::Dlgs::TXDialog<TXFolderDialogOptions, TXFolderDialogData, TXFolderFrm>;

class TXPFolderDialog : public TXPFolderDialogBase {
  PLAT_CLASS(TXPFolderDialog, TXPFolderDialogBase)

 public:
  TXPFolderDialog() = default;
  explicit TXPFolderDialog(plat::TComponent* owner) { PreConstruct(owner); }
  ~TXPFolderDialog() override;

 protected:
  void CreateDataObjects() override;
  void CreateFormInstance() override;
};

class TXFolderDialog : public TXPFolderDialog {
  PLAT_CLASS(TXFolderDialog, TXPFolderDialog)

 public:
  TXFolderDialog() = default;
  explicit TXFolderDialog(plat::TComponent* owner) { PreConstruct(owner); }
};
