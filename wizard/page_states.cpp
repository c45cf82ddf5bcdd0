#include "wizard/page_states.h"

#include <iterator>

#include "core/code_trek.h"
#include "core/language_table.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "ui/command_rows.h"
#include "ui/message_dialog.h"
#include "wizard/wizard_commands.h"
#include "wizard/wizard_texts.h"

using XPulse::Lg::GetText;
using namespace wizard;

namespace {

// The pages: where Back and Next lead from each, and whether the window
// closes there without asking and may be resized. Where the mode decides
// (the typical mode goes from the welcome page straight to the volume and
// on to the scan), the typical way stands in its own columns. Other
// branches are the pages' own, below: Next on the action page follows the
// chosen action, Back on the file types page leads to the page it was
// entered from, and Back from the results is where a scan without files
// returns.
// clang-format off
constexpr TPagePlace kPages[] = {
    // page             previous   next               typical: previous, next  closes resizes
    {wpWelcome,         wpNone,    wpAction,          wpNone,    wpDisk,       true},
    {wpAction,          wpWelcome, wpDisk,            wpNone,    wpNone,       true},
    {wpImageFileDisk,   wpAction,  wpImageFile,       wpNone,    wpNone,       true},
    {wpImageFile,       wpNone,    wpImageFileFinish},
    {wpImageFileFinish, wpNone,    wpNone},
    {wpDisk,            wpAction,  wpFileTypes,       wpWelcome, wpScanning,   true},
    {wpFileTypes,       wpNone,    wpScanning},
    {wpScanning,        wpNone,    wpImages,          wpNone,    wpNone,       false, true},
    {wpImages,          wpAction,  wpRestoring,       wpNone,    wpNone,       false, true},
    {wpRestoring,       wpNone,    wpFinish},
    {wpFinish,          wpNone,    wpNone},
};
// clang-format on

// Next on the action page, by the action: recover from a disk, make an
// image file of one, recover from an image file.
constexpr TXVLMPageID kActionNext[] = {wpDisk, wpImageFileDisk, wpFileTypes};

}  // namespace

namespace wizard {

const TPagePlace& place_of(TXVLMPageID page) {
  static constexpr TPagePlace kNowhere{wpNone, wpNone, wpNone};
  for (const TPagePlace& place : kPages)
    if (place.Page == page) return place;
  return kNowhere;
}

std::span<const TPagePlace> all_pages() { return kPages; }

TXVLMPageID by_mode(TXVLMPageID page, const TXDRDataGear* data, bool next) {
  const TPagePlace& place = place_of(page);
  const TXVLMPageID typical = next ? place.TypicalNext : place.TypicalPrevious;
  // Any mode but these two leaves the page's own fields to answer.
  if (!data || typical == wpNone || data->Mode > 1) return wpNone;
  if (data->Mode == 0) return typical;
  return next ? place.Next : place.Previous;
}

}  // namespace wizard

// --- Welcome

void TXVLMWelcomeWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {plat::Application().Title(), false, false, GetText(wizard::kTextStart),
                    GetText(wizard::kTextExit), true});
}

TXVLMPageID TXVLMWelcomeWizardPageState::GetNextID() {
  NextID = TPageState::GetNextID();
  if (TXDRDataGear* data = Data(); data && data->Mode == 0) data->SourceKind = 0;
  return NextID;
}

bool TXVLMWelcomeWizardPageState::QueryCancel(TXVLMPageID&) {
  if (plat::TCustomForm* form = plat::Application().MainForm()) form->Close();
  return true;
}

// --- Pages where the user chooses a volume or an action again

namespace {

void show_choice(TXVLMPageStateBase& state, const std::string& header,
                 const std::string& next = std::string()) {
  show_look(state, {header, false, true, next, "", false});
  main_form_normal();
  close_worker_source(state.Engine);
}

}  // namespace

void TXVLMActionWizardPageState::BeforeEnter(TXVLMPageID) {
  show_choice(*this, GetText(wizard::kTextChooseAction));
}

TXVLMPageID TXVLMActionWizardPageState::GetNextID() {
  try {
    switch (Action) {
      case 1: return ask_image_file<TXDRSaveImageFileCommand>(Data()) ? NextID : wpAction;
      case 2: return ask_image_file<TXDROpenImageFileCommand>(Data()) ? NextID : wpAction;
      default: return NextID;
    }
  } catch (...) {
    return wpAction;
  }
}

void TXVLMActionWizardPageState::NotifyPage(IXNotification* notification) {
  if (auto* selected = AspectOf<TXDRSelectedActionAspect>(notification)) {
    Action = selected->Action;
    if (TXDRDataGear* data = Data()) data->SourceKind = selected->Action;
    NextID = size_t{Action} < std::size(kActionNext) ? kActionNext[Action] : kActionNext[0];
  }
  TPageState::NotifyPage(notification);
}

void TXVLMImageFileDiskWizardPageState::BeforeEnter(TXVLMPageID) {
  show_choice(*this, GetText(wizard::kTextSelectCard));
}

TXVLMPageID TXVLMImageFileDiskWizardPageState::GetNextID() {
  if (OpenFailed) {
    tell_user(GetText(wizard::kTextDriveNotOpened), kXIconWarning);
    return wpNone;
  }
  // The copy must not be written onto the volume it copies.
  if (TXDRDataGear* data = Data(); data && !data->ImageFile.empty()) {
    TXDRCheckDiskAndRestoreFolderCommand check(DiskPath, 0, plat::ExtractFilePath(data->ImageFile));
    check.Execute();
    if (!check.Success) return wpNone;
  }
  return NextID;
}

void TXVLMDiskWizardPageState::BeforeEnter(TXVLMPageID) {
  const bool simple = Data() && Data()->Mode == 0;
  show_choice(*this, GetText(wizard::kTextSelectCard), simple ? GetText(wizard::kTextStart) : "");
}

// --- Making the image file

void TXVLMImageFileWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextPleaseWait) + "...", true, false, std::nullopt,
                    GetText(wizard::kTextStop), false});
  Announce(plat::New<TXLogClearAspect>());
}

// --- The image file made

void TXVLMImageFileFinishWizardPageState::BeforeEnter(TXVLMPageID) {
  const int32_t code = Data() ? Data()->ImageFileError.Code : 0;
  const uint32_t header = code == 0   ? wizard::kTextImageReady
                          : code == 1 ? wizard::kTextImageCancelled
                                      : wizard::kTextImageFailed;
  show_look(*this, {GetText(header) + "!", false, false, std::nullopt,
                    GetText(wizard::kTextStartAgain), false});
}

// --- File types

void TXVLMFileTypesWizardPageState::BeforeEnter(TXVLMPageID left_page_id) {
  PreviousID = left_page_id;
  show_look(*this, {GetText(wizard::kTextSelectFileTypes), false, true, GetText(wizard::kTextStart),
                    "", false});
}

// --- Scanning

void TXVLMScanningWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextPleaseWait) + "...", true, false, std::nullopt,
                    GetText(wizard::kTextStop), false});
  // The results list starts empty.
  SendToFrame(plat::New<XPulse::Dlgs::TXDialogInitDataAspect>());
}

void TXVLMScanningWizardPageState::AfterEnter() {
  main_form_maximized();
  TWorkPageState::AfterEnter();
}

// --- Results

void TXVLMImagesWizardPageState::BeforeEnter(TXVLMPageID) {
  const bool failed = Data() && Data()->ScanError.Code != 0;
  show_look(*this,
            {GetText(failed ? wizard::kTextScanEndedEarly : wizard::kTextScanComplete), false,
             false, GetText(wizard::kTextRestore), GetText(wizard::kTextExit), false});
}

void TXVLMImagesWizardPageState::AfterEnter() {
  TXDRDataGear* data = Data();
  if (!data || data->Files->Count() > 0) return;
  if (Engine && Engine->NoFilesProc) Engine->NoFilesProc();
  // The gear carries this out once the entering has ended.
  Announce(plat::New<TXActionPreviousAspect>());
}

bool TXVLMImagesWizardPageState::QueryCancel(TXVLMPageID&) {
  bool checked = false;
  int result = plat::mrOk;
  if (MessageBoxCheckProc)
    result = MessageBoxCheckProc(
        GetText(wizard::kTextLeaveResults), "", GetText(wizard::kTextLeaveResultsCheck),
        TXMessageIcon{kXIconWarning, {}}, plat::mrOk, -1, TXCmdBackExit::StaticClass(), checked);
  if (result != plat::mrCancel || !checked) return false;
  plat::Application().Terminate();
  return true;
}

void TXVLMImagesWizardPageState::NothingChecked() {
  tell_user("Please select at least one file to restore!", kXIconWarning);
}

// --- Restoring

void TXVLMRestoringWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextRestoring) + "...", true, false, std::nullopt, "", false});
  main_form_normal();
}

// --- Finish

void TXVLMFinishWizardPageState::BeforeEnter(TXVLMPageID) {
  const bool failed = Data() && Data()->RestoreError.Code != 0;
  show_look(*this,
            {GetText(failed ? wizard::kTextRestoreIncomplete : wizard::kTextFilesRestored) + "!",
             false, false, std::nullopt, GetText(wizard::kTextStartAgain), false});
}

void TXVLMFinishWizardPageState::SendPageData() {
  SendToFrame(plat::New<XPulse::Dlgs::TXDialogInitFolderAspect>(Data() ? Data()->TargetFolder
                                                                       : std::string()));
}

// --- The gear

TXVLMWizardPageGear::TXVLMWizardPageGear(IXEngine* engine)
    : XPulse::Wiz::TXWizardPageGear<TXVLMPageID>(engine) {}

void TXVLMWizardPageGear::OnOperationFinished(IXNotification* notification) {
  auto* finished = AspectOf<TXOperationThreadTerminatedAspect>(notification);
  if (!finished) return;
  enum class TKind { Scan, Restore, ImageFile };
  TKind kind;
  const char* trace;
  if (finished->Text == "Scan" || finished->Text == "DeepScan") {
    kind = TKind::Scan;
    trace = "Scan finished: ";
  } else if (finished->Text == "Restore") {
    kind = TKind::Restore;
    trace = "Restore finished: ";
  } else if (finished->Text == "ImageFile") {
    kind = TKind::ImageFile;
    trace = "Image file finished: ";
  } else {
    return;
  }
  // The record is copied: a message below runs a modal loop.
  const TXErrorData error = finished->ErrorData;
  if (XCode::Trek::Tracing()) XCode::Trek::Trace(trace + error.ToText());
  if (kind == TKind::ImageFile || static_cast<uint32_t>(error.Code) <= 1) {
    Next();
    return;
  }
  auto* engine = dynamic_cast<TXDREngine*>(GetEngine());
  TXDRDataGear* data = engine ? engine->DataGear() : nullptr;
  if (error.Code == errDeviceNotReady)
    TXDRDiskDisconnectedCommand().Execute();
  else
    tell_user(failure_text(error, data), kXIconError);
  if (kind == TKind::Restore)
    GoTo(wpImages);
  else
    GoTo(data && data->SourceKind == 2 ? wpAction : wpDisk);
}
