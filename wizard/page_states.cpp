#include "wizard/page_states.h"

#include <optional>

#include "core/code_trek.h"
#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "core/string_utils.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "ui/command_rows.h"
#include "ui/frames.h"
#include "ui/message_dialog.h"
#include "ui/published_handlers.h"
#include "wizard/wizard_commands.h"
#include "wizard/wizard_texts.h"

using XPulse::Lg::GetText;

namespace wizard {

void send_to_frame(IXObservable* frame_observable, TXCustomAspect* aspect) {
  const TXNotificationRef notification = TXNotification<TXCustomAspect>::Make(aspect);
  plat::TObject* frame = frame_observable ? frame_observable->GetOwner() : nullptr;
  if (!frame) return;
  if (TXObserverMethod handler =
          XPulse::VCL::FindPublishedHandler(frame, TXCustomFrame::kInitDataHandler))
    handler(notification.Get());
}

void main_form_normal() {
  plat::TCustomForm* form = plat::Application().MainForm();
  if (!form) return;
  form->SetWindowState(plat::TWindowState::wsNormal);
  // The designed client size; left and top stay.
  form->SetClientSize(XCore::Screen::ScaleByDPI(624), XCore::Screen::ScaleByDPI(448));
}

void main_form_maximized() {
  if (plat::TCustomForm* form = plat::Application().MainForm())
    form->SetWindowState(plat::TWindowState::wsMaximized);
}

int ask_user(const std::string& text, int icon, int default_tag, const plat::TClass& row_class) {
  if (!MessageBoxProc) return default_tag;
  return MessageBoxProc(text, "", TXMessageIcon{icon, {}}, default_tag, row_class);
}

void tell_user(const std::string& text, int icon) {
  ask_user(text, icon, plat::mrOk, TXCmdOK::StaticClass());
}

void warn_nothing_checked() { tell_user(GetText(wizard::kTextNothingChecked), kXIconWarning); }

bool choose_restore_folder(TXDRDataGear& data) {
  TXDRSelectRestoreFolderCommand select;
  select.Execute();
  if (select.Folder.empty()) return false;
  TXDRCheckDiskAndRestoreFolderCommand check(data.SourceKind == 2 ? std::string() : data.GetDiskPath(),
                                             static_cast<uint64_t>(data.Files->SelectedSize()),
                                             select.Folder);
  check.Execute();
  if (!check.Success) return false;
  data.TargetFolder = select.Folder;
  return true;
}

namespace {

// What a page shows on entering. Next: none hides it, an empty text shows
// it with the standard caption. Cancel: empty is the language's Cancel.
struct TLook {
  std::string Header;
  bool Progress = false;
  bool Back = false;
  std::optional<std::string> Next;
  std::string Cancel;
  bool Mode = false;
};

void show_look(TXVLMPageStateBase& state, const TLook& look) {
  state.SetHeader(look.Header, look.Progress);
  look.Back ? state.ShowPrevious() : state.HidePrevious();
  if (!look.Next)
    state.HideNext();
  else if (look.Next->empty())
    state.ShowNext();
  else
    state.SetNext(*look.Next, true);
  look.Cancel.empty() ? state.ShowCancel() : state.SetCancel(look.Cancel);
  state.SetControl("Mode", "", look.Mode, true);
}

// The volume a page chose is let go while the user chooses again.
void close_worker_source(TXDREngine* engine) {
  if (auto* worker = engine ? dynamic_cast<TXDRWorkerGear*>(engine->WorkerGear()) : nullptr)
    worker->CloseSource();
}

bool is_page_data(IXNotification* notification) {
  return AspectOf<XPulse::Dlgs::TXDialogInitPageDataAspect>(notification) != nullptr;
}

// Stop (6) or Continue (7, the default) for a running work thread.
bool ask_stop(const wizard::TXWizardText& question) {
  return ask_user(GetText(question), kXIconQuestion, plat::mrNo, TXCmdStopContinue::StaticClass()) ==
         plat::mrYes;
}

// Why a scan or restore ended with a code above 1 (other than 11), with the
// record's details.
std::string failure_text(const TXErrorData& error, const TXDRDataGear* data) {
  std::string text;
  if (error.Code == errAccessDenied) {
    std::string device;
    if (data) device = data->SourceKind == 2 ? data->ImageFile : data->GetDiskPath();
    text = XDR::View::DeviceAccessRefusedText(device);
  } else if (error.Code == errWrite) {
    text = XCore::Strings::SafeFormat(GetText(wizard::kTextFilesNotWritten),
                                      {std::to_string(error.SubCode)});
  } else {
    text = GetText(wizard::kTextWorkFailed);
  }
  return text + "\n" +
         XCore::Strings::SafeFormat(GetText(wizard::kTextErrorDetails), {error.ToText()});
}

}  // namespace

}  // namespace wizard

using namespace wizard;

// --- Welcome

TXVLMWelcomeWizardPageState::TXVLMWelcomeWizardPageState(IXEngine* engine, TControlInterface* control)
    : TXDRWelcomeWizardPageState(engine, control) {
  PageID = wpWelcome;
  PreviousID = wpNone;
  NextID = wpAction;
}

void TXVLMWelcomeWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {plat::Application().Title(), false, false, GetText(wizard::kTextStart),
                    GetText(wizard::kTextExit), true});
}

TXVLMPageID TXVLMWelcomeWizardPageState::GetNextID() {
  if (TXDRDataGear* data = Data()) {
    if (data->Mode == 0) {
      NextID = wpDisk;
      data->SourceKind = 0;
    } else if (data->Mode == 1) {
      NextID = wpAction;
    }
  }
  return NextID;
}

bool TXVLMWelcomeWizardPageState::QueryCancel(TXVLMPageID&) {
  if (plat::TCustomForm* form = plat::Application().MainForm()) form->Close();
  return true;
}

// --- Action

TXVLMActionWizardPageState::TXVLMActionWizardPageState(IXEngine* engine, TControlInterface* control)
    : TXDRActionWizardPageState(engine, control) {
  PageID = wpAction;
  PreviousID = wpWelcome;
  NextID = wpDisk;
}

void TXVLMActionWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextChooseAction), false, true, "", "", false});
  main_form_normal();
  close_worker_source(Engine);
}

namespace {

// Runs the image-file dialog command: true and the chosen name on success.
template <class Command>
bool ask_image_file(TXDRDataGear* data) {
  Command command(data ? data->ImageFile : std::string());
  command.Execute();
  if (!command.Success) return false;
  if (data) data->ImageFile = command.FileName;
  return true;
}

}  // namespace

TXVLMPageID TXVLMActionWizardPageState::GetNextID() {
  try {
    switch (Action) {
      case 1:
        return ask_image_file<TXDRSaveImageFileCommand>(Data()) ? NextID : wpAction;
      case 2:
        return ask_image_file<TXDROpenImageFileCommand>(Data()) ? NextID : wpAction;
      default:
        return NextID;
    }
  } catch (...) {
    return wpAction;
  }
}

void TXVLMActionWizardPageState::NotifyPage(IXNotification* notification) {
  if (auto* selected = AspectOf<TXDRSelectedActionAspect>(notification)) {
    Action = selected->Action;
    if (TXDRDataGear* data = Data()) data->SourceKind = selected->Action;
    NextID = Action == 1 ? wpImageFileDisk : Action == 2 ? wpFileTypes : wpDisk;
  }
  TXDRActionWizardPageState::NotifyPage(notification);
}

bool TXVLMActionWizardPageState::QueryCancel(TXVLMPageID& target_page_id) {
  target_page_id = wpWelcome;
  return true;
}

// --- Volume for an image file

TXVLMImageFileDiskWizardPageState::TXVLMImageFileDiskWizardPageState(IXEngine* engine,
                                                                     TControlInterface* control)
    : TXDRDiskWizardPageState(engine, control) {
  PageID = wpImageFileDisk;
  PreviousID = wpAction;
  NextID = wpImageFile;
}

void TXVLMImageFileDiskWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextSelectCard), false, true, "", "", false});
  main_form_normal();
  close_worker_source(Engine);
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

bool TXVLMImageFileDiskWizardPageState::QueryCancel(TXVLMPageID& target_page_id) {
  target_page_id = wpWelcome;
  return true;
}

// --- Making the image file

TXVLMImageFileWizardPageState::TXVLMImageFileWizardPageState(IXEngine* engine,
                                                             TControlInterface* control)
    : TXDRImageFileWizardPageState(engine, control) {
  PageID = wpImageFile;
  PreviousID = wpNone;
  NextID = wpImageFileFinish;
}

void TXVLMImageFileWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextPleaseWait) + "...", true, false, std::nullopt,
                    GetText(wizard::kTextStop), false});
  Announce(plat::New<TXLogClearAspect>());
}

void TXVLMImageFileWizardPageState::InitPageData(IXNotification* notification) {
  TXDRImageFileWizardPageState::InitPageData(notification);
  if (is_page_data(notification)) SendToFrame(plat::New<TXDRDialogInitPageDataSaveAspect>(uint8_t{0}));
}

void TXVLMImageFileWizardPageState::AfterEnter() { Announce(plat::New<TXDRActionImageFile>()); }

bool TXVLMImageFileWizardPageState::QueryCancel(TXVLMPageID&) {
  return ask_stop(wizard::kTextStopWork);
}

// --- The image file made

TXVLMImageFileFinishWizardPageState::TXVLMImageFileFinishWizardPageState(IXEngine* engine,
                                                                         TControlInterface* control)
    : TXDRImageFileFinishWizardPageState(engine, control) {
  PageID = wpImageFileFinish;
  PreviousID = wpNone;
  NextID = wpNone;
}

void TXVLMImageFileFinishWizardPageState::BeforeEnter(TXVLMPageID) {
  const int32_t code = Data() ? Data()->ImageFileError.Code : 0;
  const uint32_t header = code == 0   ? wizard::kTextImageReady
                          : code == 1 ? wizard::kTextImageCancelled
                                      : wizard::kTextImageFailed;
  show_look(*this, {GetText(header) + "!", false, false, std::nullopt, GetText(wizard::kTextStartAgain),
                    false});
}

void TXVLMImageFileFinishWizardPageState::InitPageData(IXNotification* notification) {
  TXDRImageFileFinishWizardPageState::InitPageData(notification);
  if (is_page_data(notification)) SendToFrame(plat::New<TXDRDialogInitPageDataSaveAspect>(uint8_t{1}));
}

bool TXVLMImageFileFinishWizardPageState::QueryCancel(TXVLMPageID& target_page_id) {
  target_page_id = wpWelcome;
  return true;
}

// --- Volume to scan

TXVLMDiskWizardPageState::TXVLMDiskWizardPageState(IXEngine* engine, TControlInterface* control)
    : TXDRDiskWizardPageState(engine, control) {
  PageID = wpDisk;
  PreviousID = wpAction;
  NextID = wpFileTypes;
}

void TXVLMDiskWizardPageState::BeforeEnter(TXVLMPageID) {
  const bool simple = Data() && Data()->Mode == 0;
  show_look(*this, {GetText(wizard::kTextSelectCard), false, true,
                    simple ? GetText(wizard::kTextStart) : std::string(), "", false});
  main_form_normal();
  close_worker_source(Engine);
}

TXVLMPageID TXVLMDiskWizardPageState::GetNextID() {
  if (TXDRDataGear* data = Data()) {
    if (data->Mode == 0) return wpScanning;
    if (data->Mode == 1) return wpFileTypes;
  }
  return NextID;
}

TXVLMPageID TXVLMDiskWizardPageState::GetPreviousID() {
  if (TXDRDataGear* data = Data()) {
    if (data->Mode == 0) return wpWelcome;
    if (data->Mode == 1) return wpAction;
  }
  return PreviousID;
}

bool TXVLMDiskWizardPageState::QueryCancel(TXVLMPageID& target_page_id) {
  target_page_id = wpWelcome;
  return true;
}

// --- File types

TXVLMFileTypesWizardPageState::TXVLMFileTypesWizardPageState(IXEngine* engine,
                                                             TControlInterface* control)
    : TXDRFileTypesWizardPageState(engine, control) {
  PageID = wpFileTypes;
  PreviousID = wpNone;
  NextID = wpScanning;
}

void TXVLMFileTypesWizardPageState::BeforeEnter(TXVLMPageID left_page_id) {
  PreviousID = left_page_id;
  show_look(*this, {GetText(wizard::kTextSelectFileTypes), false, true, GetText(wizard::kTextStart), "",
                    false});
}

bool TXVLMFileTypesWizardPageState::QueryCancel(TXVLMPageID& target_page_id) {
  target_page_id = wpWelcome;
  return true;
}

// --- Scanning

TXVLMScanningWizardPageState::TXVLMScanningWizardPageState(IXEngine* engine,
                                                           TControlInterface* control)
    : TXDRScanningWizardPageState(engine, control) {
  PageID = wpScanning;
  PreviousID = wpNone;
  NextID = wpImages;
}

void TXVLMScanningWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextPleaseWait) + "...", true, false, std::nullopt,
                    GetText(wizard::kTextStop), false});
  // The results list starts empty.
  SendToFrame(plat::New<XPulse::Dlgs::TXDialogInitDataAspect>());
}

void TXVLMScanningWizardPageState::InitPageData(IXNotification* notification) {
  TXDRScanningWizardPageState::InitPageData(notification);
  if (is_page_data(notification)) SendToFrame(plat::New<TXDRDialogInitPageDataPreviewAspect>(uint8_t{0}));
}

void TXVLMScanningWizardPageState::AfterEnter() {
  main_form_maximized();
  Announce(plat::New<TXDRActionDeepScan>());
}

bool TXVLMScanningWizardPageState::QueryCancel(TXVLMPageID&) {
  return ask_stop(wizard::kTextStopScan);
}

// --- Results

TXVLMImagesWizardPageState::TXVLMImagesWizardPageState(IXEngine* engine, TControlInterface* control)
    : TXDRImagesPreviewWizardPageState(engine, control) {
  PageID = wpImages;
  PreviousID = wpAction;
  NextID = wpRestoring;
}

void TXVLMImagesWizardPageState::BeforeEnter(TXVLMPageID) {
  const bool failed = Data() && Data()->ScanError.Code != 0;
  show_look(*this, {GetText(failed ? wizard::kTextScanEndedEarly : wizard::kTextScanComplete), false, false,
                    GetText(wizard::kTextRestore), GetText(wizard::kTextExit), false});
}

void TXVLMImagesWizardPageState::InitPageData(IXNotification* notification) {
  TXDRImagesPreviewWizardPageState::InitPageData(notification);
  if (is_page_data(notification)) SendToFrame(plat::New<TXDRDialogInitPageDataPreviewAspect>(uint8_t{1}));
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
    result = MessageBoxCheckProc(GetText(wizard::kTextLeaveResults), "",
                                 GetText(wizard::kTextLeaveResultsCheck),
                                 TXMessageIcon{kXIconWarning, {}}, plat::mrOk, -1,
                                 TXCmdBackExit::StaticClass(), checked);
  if (result != plat::mrCancel || !checked) return false;
  plat::Application().Terminate();
  return true;
}

void TXVLMImagesWizardPageState::NothingChecked() {
  tell_user("Please select at least one file to restore!", kXIconWarning);
}

// --- Restoring

TXVLMRestoringWizardPageState::TXVLMRestoringWizardPageState(IXEngine* engine,
                                                             TControlInterface* control)
    : TXDRRestoringWizardPageState(engine, control) {
  PageID = wpRestoring;
  PreviousID = wpNone;
  NextID = wpFinish;
}

void TXVLMRestoringWizardPageState::BeforeEnter(TXVLMPageID) {
  show_look(*this, {GetText(wizard::kTextRestoring) + "...", true, false, std::nullopt, "", false});
  main_form_normal();
}

void TXVLMRestoringWizardPageState::AfterEnter() { Announce(plat::New<TXDRActionRestoreFiles>()); }

bool TXVLMRestoringWizardPageState::QueryCancel(TXVLMPageID&) {
  return ask_stop(wizard::kTextStopWork);
}

// --- Finish

TXVLMFinishWizardPageState::TXVLMFinishWizardPageState(IXEngine* engine, TControlInterface* control)
    : TXDRFinishWizardPageState(engine, control) {
  PageID = wpFinish;
  PreviousID = wpNone;
  NextID = wpNone;
}

void TXVLMFinishWizardPageState::BeforeEnter(TXVLMPageID) {
  const bool failed = Data() && Data()->RestoreError.Code != 0;
  show_look(*this, {GetText(failed ? wizard::kTextRestoreIncomplete : wizard::kTextFilesRestored) + "!",
                    false, false, std::nullopt, GetText(wizard::kTextStartAgain), false});
}

void TXVLMFinishWizardPageState::InitPageData(IXNotification* notification) {
  TXDRFinishWizardPageState::InitPageData(notification);
  if (is_page_data(notification))
    SendToFrame(plat::New<XPulse::Dlgs::TXDialogInitFolderAspect>(Data() ? Data()->TargetFolder
                                                                         : std::string()));
}

bool TXVLMFinishWizardPageState::QueryCancel(TXVLMPageID& target_page_id) {
  target_page_id = wpWelcome;
  return true;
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
