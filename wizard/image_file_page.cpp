/*
 * Shows a copy's log in a read-only memo and lets the user save it to a file. Notifications from
 * the observed gear arrive in ClearLog and AddLogLine, which change lines_ and the memo together;
 * a saved log is built from lines_ and not read back from the memo. The save button starts
 * disabled and follows the CanSaveLog value in the page's init data. A save runs from the dialog
 * through a check against the disk being copied to the write, and a failure at either of the last
 * two steps ends in a message box.
 */
#include "wizard/image_file_page.h"

#include "core/io.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/file_utils.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "wizard/wizard_texts.h"

namespace {

void ShowLogWarning(const std::string& text) {
  // With no box procedure set, the warning is dropped silently.
  if (MessageBoxProc)
    MessageBoxProc(text, "", TXMessageIcon{kXIconWarning, {}}, plat::mrOk, TXCmdOK::StaticClass());
}

}  // namespace

void TXDRImageFileFrm::BuildDesign() {
  TXCustomDRFrame::BuildDesign();
  StatusGroupBox = plat::New<TXGroupBox>(this);
  StatusGroupBox->SetParent(this);
  StatusGroupBox->SetAlign(plat::TAlign::alClient);
  StatusGroupBox->SetCaption("Status");
  StatusLog = plat::New<plat::TMemo>(this);
  StatusLog->SetParent(StatusGroupBox);
  StatusLog->SetBounds(8, 24, 593, 273);
  StatusLog->SetAnchors(plat::akLeft | plat::akTop | plat::akRight | plat::akBottom);
  StatusLog->SetReadOnly(true);
  SaveLogBtn = plat::New<TXButton>(this);
  SaveLogBtn->SetParent(StatusGroupBox);
  SaveLogBtn->SetBounds(500, 302, 100, 23);
  SaveLogBtn->SetAnchors(plat::akRight | plat::akBottom);
  SaveLogBtn->SetCaption("Save Log");
  // Only the finished copy's page lets the log be saved.
  SaveLogBtn->SetEnabled(false);
  SaveLogBtn->OnClick = plat::TNotifyEvent::Of<&TXDRImageFileFrm::SaveLogBtnClick>(this);
  SaveLogDlg.DefaultExt = "txt";
  SaveLogDlg.Options = plat::ofOverwritePrompt | plat::ofHideReadOnly | plat::ofEnableSizing;
  SaveLogDlg.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
}

void TXDRImageFileFrm::InitializeFrame() {
  TXCustomDRFrame::InitializeFrame();
  if (Engine && Engine->ViewGear()) ObserveLog(Engine->ViewGear());
}

void TXDRImageFileFrm::FinalizeFrame() {
  // Both keepers are released before the base class finalizes, mirroring InitializeFrame, which
  // subscribes after its base has run.
  clear_keeper_.Reset();
  line_keeper_.Reset();
  TXCustomDRFrame::FinalizeFrame();
}

void TXDRImageFileFrm::ObserveLog(IXObservable* gear) {
  // The old keepers go before the null test, so a null gear simply ends the observation.
  clear_keeper_.Reset();
  line_keeper_.Reset();
  if (!gear) return;
  gear->SubscribeKept(AspectClass<TXLogClearAspect>(), clear_keeper_, {},
                      TXObserverMethod::Of<&TXDRImageFileFrm::ClearLog>(this));
  gear->SubscribeKept(AspectClass<TXLogStringAspect>(), line_keeper_, {},
                      TXObserverMethod::Of<&TXDRImageFileFrm::AddLogLine>(this));
}

void TXDRImageFileFrm::Localize() {
  TXCustomDRFrame::Localize();
  if (!StatusGroupBox) return;
  using XPulse::Lg::GetText;
  StatusGroupBox->SetCaption(GetText(wizard::kTextStatus));
  SaveLogBtn->SetCaption(GetText(wizard::kTextSaveLog));
  SaveLogDlg.Filter = XCore::IO::MakeFilterItem(GetText(wizard::kTextTextFiles), "*.txt") + "|" +
                      XCore::IO::MakeFilterItem(GetText(wizard::kTextAllFiles), "*.*");
}

void TXDRImageFileFrm::ProcessInitDataNotification(IXNotification* notification) {
  TXCustomDRFrame::ProcessInitDataNotification(notification);
  if (auto* save = AspectOf<TXDRDialogInitPageDataSaveAspect>(notification))
    SaveLogBtn->SetEnabled(save->CanSaveLog != 0);
}

void TXDRImageFileFrm::ClearLog(IXNotification*) {
  lines_.clear();
  StatusLog->ClearText();
}

void TXDRImageFileFrm::AddLogLine(IXNotification* notification) {
  auto* aspect = AspectOf<TXLogStringAspect>(notification);
  if (!aspect) return;
  // A line is one line of the file too: a break inside it (a file name may
  // hold one) becomes a plain LF.
  std::string line;
  line.reserve(aspect->Text.size());
  for (size_t i = 0; i < aspect->Text.size(); ++i) {
    const char c = aspect->Text[i];
    if (c == '\r') {
      // The CR of a CR LF pair is skipped and its LF is copied on the next pass, while a lone CR
      // turns into LF: "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < aspect->Text.size() && aspect->Text[i + 1] == '\n') continue;
      line += '\n';
    } else {
      line += c;
    }
  }
  // The first line replaces the memo's whole text and later ones are appended. The test needs
  // lines_ without the new line, so push_back has to stay below it.
  if (lines_.empty())
    StatusLog->SetLines(line);
  else
    StatusLog->InsertLine(StatusLog->LineCount(), line);
  lines_.push_back(std::move(line));
  StatusLog->SetSelStart(StatusLog->GetTextLength());
}

std::string TXDRImageFileFrm::LogFileText(const std::vector<std::string>& lines) {
  // The lines {"a", "b"} give the three signature bytes and then "a\nb\n"; an empty log still
  // gives the three bytes.
  std::string text = "\xEF\xBB\xBF";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string TXDRImageFileFrm::SourceDisk() const {
  // An empty result means that no disk is known, and SaveLogBtnClick then skips its source check.
  if (!Engine || !Engine->DataGear() || !Engine->DataGear()->Disk) return {};
  return Engine->DataGear()->GetDiskPath();
}

void TXDRImageFileFrm::SaveLogBtnClick(plat::TObject*) {
  SaveLogDlg.FileName.clear();
  if (!SaveLogDlg.Execute()) return;
  const std::string path = SaveLogDlg.FileName;
  using XPulse::Lg::GetText;
  // The log is kept for a failing card: nothing goes onto the card itself.
  const std::string disk = SourceDisk();
  if (!disk.empty() && plat::IsOnSourceDrive(path, disk)) {
    ShowLogWarning(GetText(wizard::kTextLogOntoSource));
    return;
  }
  if (!plat::WriteWholeFile(path, LogFileText(lines_)))
    ShowLogWarning(XCore::Strings::SafeFormat(GetText(wizard::kTextLogNotSaved), {path}));
}
