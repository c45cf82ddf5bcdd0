/*
 * Lets the user pick a folder, with the path shown twice: as the tree's selection and as text in
 * the edit. A new selection in the tree is copied into the edit, but typing is not copied back, so
 * the two can differ, and the edit is what gets returned. Each change of the edit decides again
 * whether OK is enabled. The dialog class makes the options, the data and the form, and the form
 * reads its start folder from the data and writes the answer back there.
 */
#include "ui/folder_dialog.h"

#include "core/io.h"
#include "core/language_table.h"
#include "platform/file_utils.h"
#include "platform/known_folders.h"
#include "ui/ui_texts.h"
#include "ui/window_utils.h"

namespace {

using ui::kTxtCancel;
using ui::kTxtNewFolderButton;
using ui::kTxtNewFolderName;
using ui::kTxtOK;

using XCore::WinUtils::PlaceControl;

}  // namespace

void TXFolderFrm::Construct() {
  TXCustomForm::Construct();
  using namespace plat;
  SetBorderIcons(biSystemMenu | biMaximize);
  SetClientSize(480, 360);
  SetConstraints({300, 300, 0, 0});
  InstructionLabel = PlaceControl<TLabel>(this, 8, 11, 464, 13, akLeft | akTop);
  FolderEdit = PlaceControl<TEdit>(this, 8, 30, 464, 21, akLeft | akTop | akRight);
  FolderEdit->OnChange = TNotifyEvent::Of<&TXFolderFrm::FolderEditChange>(this);
  FolderTreeView =
      PlaceControl<TXShellTreeView>(this, 8, 59, 464, 262, akLeft | akTop | akRight | akBottom);
  // Attached before ReadData sets a path, so the initial selection reaches the edit through the
  // same event as a later one.
  FolderTreeView->OnPathChanged =
      TPathChangedEvent::Of<&TXFolderFrm::FolderTreeViewPathChanged>(this);
  NewFolderBtn = PlaceControl<TButton>(this, 8, 329, 120, 23, akLeft | akBottom);
  NewFolderBtn->OnClick = TNotifyEvent::Of<&TXFolderFrm::NewFolderBtnClick>(this);
  OKBtn = PlaceControl<TButton>(this, 315, 329, 75, 23, akRight | akBottom);
  OKBtn->OnClick = TNotifyEvent::Of<&TXFolderFrm::OKBtnClick>(this);
  OKBtn->SetDefault(true);
  CancelBtn = PlaceControl<TButton>(this, 397, 329, 75, 23, akRight | akBottom);
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  // Shares the bottom left corner with NewFolderBtn (both start at 8 and overlap from 333 to 346
  // down), so it starts hidden.
  InfoLabel = PlaceControl<TLabel>(this, 8, 333, 300, 13, akLeft | akBottom);
  InfoLabel->SetVisible(false);
  // No change event has come from the edit yet, so OK's first state is worked out by hand: empty
  // text, disabled.
  FolderEditChange(nullptr);
  // The folder is what the dialog asks for: typing starts there.
  SetActiveControl(FolderEdit);
}

// Uses the buttons, so it must run after Construct has made them.
void TXFolderFrm::InitializeForm() {
  TXCustomForm::InitializeForm();
  SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  SetCaption("");
  SetPosition(plat::TPosition::poScreenCenter);
  OKBtn->SetCaption(XPulse::Lg::GetText(kTxtOK));
  CancelBtn->SetCaption(XPulse::Lg::GetText(kTxtCancel));
  NewFolderBtn->SetCaption(XPulse::Lg::GetText(kTxtNewFolderButton));
}

void TXFolderFrm::ReadOptions(TXFolderDialogOptions* options) {
  SetCaption(options->Title);
  InstructionLabel->SetCaption(options->Instruction);
}

// A relative path is turned down before the disk is asked. The fallback opens the home folder
// without selecting it, so the edit stays empty and OK disabled until the user chooses.
void TXFolderFrm::ReadData(TXFolderDialogData* data) {
  if (!data->Folder.empty() && data->Folder.front() == '/' && plat::DirectoryExists(data->Folder))
    FolderTreeView->SetPath(data->Folder);
  else
    FolderTreeView->ShowFolder(plat::HomeFolder());
}

// Fills the caller's object in place. The text comes from the edit, not the tree, so a typed
// folder that does not exist yet is returned too.
void TXFolderFrm::WriteData(TXFolderDialogData*& data) {
  // An empty edit stays empty rather than becoming the root.
  const std::string& text = FolderEdit->Text();
  data->Folder = text.empty() ? text : XCore::IO::AddPathDelimiter(text);
}

void TXFolderFrm::FolderTreeViewPathChanged(plat::TObject*, const std::string& path) {
  FolderEdit->SetText(path);
}

void TXFolderFrm::OKBtnClick(plat::TObject*) { SetModalResult(plat::mrOk); }

// The parent is the tree's selection, whatever the edit says. The controls are touched once the
// folder exists, and the parent is read again before the new folder is selected in it.
void TXFolderFrm::NewFolderBtnClick(plat::TObject*) {
  const std::string parent = FolderTreeView->Path();
  if (parent.empty()) return;
  try {
    std::string created =
        XCore::IO::CreateUniqueFolder(parent, XPulse::Lg::GetText(kTxtNewFolderName));
    if (created.empty()) return;
    FolderEdit->SetText(created);
    FolderTreeView->Refresh(parent);
    FolderTreeView->SetPath(created);
  } catch (...) {
    // A folder that could not be made leaves the chooser as it was.
  }
}

void TXFolderFrm::FolderWritable(plat::TObject*, const std::string& folder, bool& result) {
  result = XCore::IO::IsFolderWritable(folder);
}

void TXFolderFrm::FolderEditChange(plat::TObject*) {
  const std::string& text = FolderEdit->Text();
  // The empty test must come first, as front() needs at least one character. "/" passes,
  // "relative/path" does not.
  OKBtn->SetEnabled(!text.empty() && text.front() == '/');
}

TXPFolderDialog::~TXPFolderDialog() {
  plat::FreeAndNil(options_);
  plat::FreeAndNil(data_);
}

// Both are made without an owner, so the destructor has to free them.
void TXPFolderDialog::CreateDataObjects() {
  options_ = plat::New<TXFolderDialogOptions>(nullptr);
  data_ = plat::New<TXFolderDialogData>(nullptr);
}

void TXPFolderDialog::CreateFormInstance() { form_ = plat::New<TXFolderFrm>(nullptr); }
