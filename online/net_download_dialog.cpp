/*
 * Shows a download job's progress in a form and, when it is done, can offer to run the file or
 * open its folder. The job speaks to the dialog through a link object that forwards each call; in
 * the other direction Close and Cancel inform the job. Started resets the state and shows the
 * form, the setters update it, and Finished closes it or turns it into a completion view. The form
 * can go before the dialog does, so the methods that touch its controls first check form_ or
 * create it.
 */
#include "online/net_download_dialog.h"

#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "online/download_runner.h"
#include "online/online_texts.h"
#include "platform/file_utils.h"
#include "ui/buttons.h"
#include "ui/command_rows.h"
#include "ui/indicators.h"
#include "ui/labels.h"
#include "ui/message_box_proc.h"
#include "ui/shell_utils.h"
#include "ui/ui_texts.h"

namespace {

using XCore::Screen::Scaled;

std::string Text(uint32_t id) { return XPulse::Lg::GetText(id); }

// The job's side of a dialog component: the job owns this link, the link
// owns the component.
class TXNetJobDialogLink : public IXNetJobDialog {
 public:
  explicit TXNetJobDialogLink(TXCustomNetDialog* dialog) : dialog_(dialog) {}
  // The destructor body runs before dialog_ is released, so the dialog has already let go of the
  // job when its own teardown starts.
  ~TXNetJobDialogLink() override { dialog_->SetJob(nullptr); }

  void SetJob(TXNetWrapper* job) override { dialog_->SetJob(job); }
  bool Visible() const override { return dialog_->IsVisible(); }
  void Started(int flags) override { dialog_->Started(flags); }
  void SetFileName(const std::string& file_name) override { dialog_->SetFileName(file_name); }
  void Progress(const TXNetProgressInfo& info) override {
    dialog_->SetMarquee(info.Marquee);
    dialog_->SetProgressText(info.ProgressText);
    dialog_->SetRateText(info.RateText);
    dialog_->SetPosition(info.Position);
  }
  void Finished(bool success, const std::string& message) override {
    dialog_->Finished(success, message);
  }

 private:
  plat::Owned<TXCustomNetDialog> dialog_;
};

}  // namespace

// ---- TXCustomNetDialog

void TXCustomNetDialog::BeforeDestruction() {
  // Set before the inherited teardown, so that a Close during it does not call back into the job.
  destroying_ = true;
  job_ = nullptr;
  TXCustomCancelDialog::BeforeDestruction();
}

int TXCustomNetDialog::Close(int result) {
  const int closed = TXCustomCancelDialog::Close(result);
  // The job hears of the closing only after the inherited Close is through. The result is already
  // in a local, so no member is read after this call.
  if (!destroying_ && job_) job_->DialogClosed();
  return closed;
}

void TXCustomNetDialog::Cancel() {
  if (job_) job_->Cancel();
  TXCustomCancelDialog::Cancel();
}

// ---- TXCustomNetDlg

void TXCustomNetDlg::Construct() {
  TXWinForm::Construct();
  OnRequestClose = TXFormRequestEvent::Of<&TXCustomNetDlg::RequestClose>(this);
}

void TXCustomNetDlg::RequestClose(plat::TObject*, bool& handled) {
  // The request counts as handled in every case. It acts as a click on Cancel if cancelling is
  // allowed or the job is done; otherwise it has no effect.
  handled = true;
  if (Dialog && (Dialog->CanCancel() || Done)) CancelClick(this);
}

// The same button serves two states: once Done is set it closes with mrOk, before that it only
// marks the dialog as cancelled and does not close it here.
void TXCustomNetDlg::CancelClick(plat::TObject*) {
  if (!Dialog) return;
  if (Done)
    Dialog->Close(plat::mrOk);
  else
    Dialog->SetCanceled(true);
}

// ---- TXNetDownloadDlg

void TXNetDownloadDlg::Construct() {
  TXCustomNetDlg::Construct();
  SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  SetPosition(plat::TPosition::poScreenCenter);
  SetCaption("");
  SetClientSize(Scaled(448), Scaled(129));
  // Takes unscaled design units and scales each one. The full-width rows are 432 wide: the client
  // width of 448 less a margin of 8 on both sides.
  auto place = [this](plat::TControl* c, int left, int top, int width, int height) {
    c->SetParent(this);
    c->SetBounds(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
  };
  FileLabel = plat::New<TXLabel>(this);
  // A fixed width gives the path ellipsis an edge to shorten against; with auto-size the label
  // would follow the text.
  FileLabel->SetAutoSize(false);
  FileLabel->SetEllipsis(xepPathEllipsis);
  place(FileLabel, 8, 12, 432, 17);
  ProgressBar = plat::New<TXProgressBar>(this);
  // Positions are in thousandths, so 250 is a quarter of the bar.
  ProgressBar->SetMax(1000);
  place(ProgressBar, 8, 34, 432, 16);
  ProgressLabel = plat::New<TXLabel>(this);
  ProgressLabel->SetAutoSize(false);
  place(ProgressLabel, 8, 59, 432, 17);
  RateLabel = plat::New<TXLabel>(this);
  RateLabel->SetAutoSize(false);
  place(RateLabel, 8, 80, 432, 17);
  // File names and progress texts come from the server: "&" shows as it stands.
  for (TXLabel* label : {FileLabel, ProgressLabel, RateLabel}) label->SetShowAccelChar(false);
  CloseCheckBox = plat::New<TXCheckBox>(this);
  // Reaches from 8 to 318 and so overlaps the Run and Folder buttons, which start at 176 and 258.
  // They share the row in turn: Finished hides the check box before it shows the buttons.
  place(CloseCheckBox, 8, 101, 310, 17);
  RunButton = plat::New<TXButton>(this);
  place(RunButton, 176, 98, 75, 23);
  FolderButton = plat::New<TXButton>(this);
  place(FolderButton, 258, 98, 100, 23);
  CancelButton = plat::New<TXButton>(this);
  CancelButton->SetCancel(true);
  place(CancelButton, 365, 98, 75, 23);
  CancelButton->OnClick = plat::TNotifyEvent::Of<&TXCustomNetDlg::CancelClick>(this);
  RunButton->SetVisible(false);
  FolderButton->SetVisible(false);
}

// ---- TXNetDownloadDialog

void TXNetDownloadDialog::InitDialog() {
  // The form lives as long as the dialog; a download can be cancelled.
  free_form_ = false;
  SetCanCancel(true);
}

void TXNetDownloadDialog::CreateForm() {
  if (form_) return;
  form_ = plat::New<TXNetDownloadDlg>(static_cast<plat::TComponent*>(this));
  form_->Dialog = this;
  SetForm(form_);
  form_->CloseCheckBox->OnClick = plat::TNotifyEvent::Of<&TXNetDownloadDialog::CheckBoxClick>(this);
  form_->RunButton->OnClick = plat::TNotifyEvent::Of<&TXNetDownloadDialog::RunClick>(this);
  form_->FolderButton->OnClick = plat::TNotifyEvent::Of<&TXNetDownloadDialog::FolderClick>(this);
  // Looks redundant but is not: the value may have been set while there was no form, and this
  // passes it on to the new Cancel button.
  SetCanCancel(CanCancel());
  Localize();
}

void TXNetDownloadDialog::BeforeDestruction() {
  TXCustomNetDialog::BeforeDestruction();
  finished_.clear();
}

void TXNetDownloadDialog::Notification(plat::TComponent* component, plat::TOperation operation) {
  // Clears the pointer when the form is removed by someone else; the form_ checks throughout rely
  // on it.
  if (operation == plat::TOperation::opRemove && component == form_) form_ = nullptr;
  TXCustomNetDialog::Notification(component, operation);
}

void TXNetDownloadDialog::FreeForm() {
  SetForm(nullptr);
  form_ = nullptr;
}

void TXNetDownloadDialog::Localize() {
  SetCaption(Text(online::kTxtDownloadCaption));
  if (!form_) return;
  form_->CancelButton->SetCaption(Text(success_ ? ui::kTxtClose : ui::kTxtCancel));
  form_->CloseCheckBox->SetCaption(Text(online::kTxtCloseWhenDone));
  form_->FolderButton->SetCaption(Text(ui::kTxtOpenFolder));
  // The Run button's caption depends on the kind of file, so it waits for a name.
  if (!file_name_.empty())
    form_->RunButton->SetCaption(
        Text(XPulse::Online::IsProgramDownload(file_name_) ? ui::kTxtRun : ui::kTxtOpen));
}

void TXNetDownloadDialog::SetCanCancel(bool value) {
  TXCustomNetDialog::SetCanCancel(value);
  if (form_) form_->CancelButton->SetEnabled(value);
}

// The form is kept from one job to the next, so everything an earlier run left behind is reset
// here, including Done, the cancelled mark and the file name. The dialog is shown last, because a
// modal run does not return until it is closed.
void TXNetDownloadDialog::Started(int flags) {
  flags_ = flags;
  success_ = false;
  file_name_.clear();
  finished_.clear();
  SetCanceled(false);
  if (!form_) CreateForm();
  form_->Done = false;
  form_->CloseCheckBox->SetChecked(flags & ndfCloseWhenDone);
  // With closing already asked for by the flags there is nothing left to choose, so the box is
  // hidden.
  form_->CloseCheckBox->SetVisible(!(flags & ndfCloseWhenDone));
  form_->RunButton->SetVisible(false);
  form_->FolderButton->SetVisible(false);
  form_->ProgressBar->SetPosition(0);
  form_->ProgressLabel->SetCaption(Text(online::kTxtConnecting) + "...");
  form_->FileLabel->SetCaption("");
  form_->RateLabel->SetCaption("");
  form_->CancelButton->SetCaption(Text(ui::kTxtCancel));
  SetMarquee(true);
  if (flags & 2)
    ExecuteModal();
  else
    Show();
}

// Any message is shown first, before the state changes. A failure then closes with mrCancel; a
// success closes with mrOk or stays open as a completion view, depending on ndfCloseWhenDone.
void TXNetDownloadDialog::Finished(bool success, const std::string& message) {
  if (!message.empty() && MessageBoxProc)
    MessageBoxProc(message, "", TXMessageIcon{kXIconWarning, {}}, plat::mrOk,
                   TXCmdOK::StaticClass());
  success_ = success;
  if (form_) form_->Done = success;
  // Comes before the check for cancelling, so a file that did arrive is recorded even if the user
  // cancelled or the form is gone.
  if (success && !file_name_.empty()) FileDone(file_name_);
  if (Canceled() || !form_) return;
  if (!success) {
    Close(plat::mrCancel);
  } else if (flags_ & ndfCloseWhenDone) {
    Close(plat::mrOk);
  } else {
    form_->CloseCheckBox->SetVisible(false);
    SetMarquee(false);
    // Filling the bar needs the normal style, so the marquee is switched off first.
    form_->ProgressBar->SetPosition(form_->ProgressBar->Max());
    form_->SetCaption(Text(online::kTxtDownloadComplete));
    form_->CancelButton->SetCaption(Text(ui::kTxtClose));
    if ((flags_ & ndfOfferRun) && !file_name_.empty()) {
      Localize();
      // Localize has just put the ordinary download caption back, so the completion caption is set
      // a second time.
      form_->SetCaption(Text(online::kTxtDownloadComplete));
      form_->RunButton->SetVisible(true);
      form_->FolderButton->SetVisible(true);
    }
  }
}

void TXNetDownloadDialog::FileDone(const std::string& file_name) { finished_.push_back(file_name); }

// The name is kept in any case, since Finished and the Run and Folder buttons use it; the flag
// decides only whether it is displayed.
void TXNetDownloadDialog::SetFileName(const std::string& file_name) {
  file_name_ = file_name;
  if (form_ && (flags_ & ndfShowFileName)) form_->FileLabel->SetCaption(file_name);
}

void TXNetDownloadDialog::SetProgressText(const std::string& text) {
  if (form_) form_->ProgressLabel->SetCaption(text);
}

void TXNetDownloadDialog::SetRateText(const std::string& text) {
  if (form_) form_->RateLabel->SetCaption(text);
}

void TXNetDownloadDialog::SetPosition(int permille) {
  if (form_) form_->ProgressBar->SetPosition(permille);
}

void TXNetDownloadDialog::SetMarquee(bool on) {
  if (form_)
    form_->ProgressBar->SetStyle(on ? plat::TProgressBarStyle::pbstMarquee
                                    : plat::TProgressBarStyle::pbstNormal);
}

// Writes the choice into flags_, which Finished reads at the end, so it can be changed for as long
// as the download runs.
void TXNetDownloadDialog::CheckBoxClick(plat::TObject*) {
  if (!form_) return;
  if (form_->CloseCheckBox->Checked())
    flags_ |= ndfCloseWhenDone;
  else
    flags_ &= ~ndfCloseWhenDone;
}

// The job may already be detached, or hold no files. The URL then stays empty, and without a job
// the engine is null; otherwise the first file's URL is used.
void TXNetDownloadDialog::RunClick(plat::TObject*) {
  TXNetWrapper* job = Job();
  std::string url;
  if (job && job->Data() && job->Data()->Files().Count() > 0)
    url = job->Data()->Files().Items(0)->URL;
  XPulse::Online::RunOrOpenDownload(job ? job->Engine : nullptr, url, file_name_);
  Close(plat::mrOk);
}

void TXNetDownloadDialog::FolderClick(plat::TObject*) {
  // The folder is cut from the stored name: "C:\dl\a.zip" gives "C:\dl\".
  const std::string folder = plat::ExtractFilePath(file_name_);
  XShellUtils::ShellExecuteFile("open", folder, "", folder);
  Close(plat::mrOk);
}

namespace XPulse::Online {

// Takes over the dialog: the returned link frees it, so the caller must not.
std::unique_ptr<IXNetJobDialog> MakeNetJobDialog(TXCustomNetDialog* dialog) {
  return std::make_unique<TXNetJobDialogLink>(dialog);
}

void RegisterDownloadDialog() {
  // The component gets no owner, which leaves the link as the one that frees it.
  TXNetEngine::MakeDownloadDialog = [] {
    return MakeNetJobDialog(
        plat::New<TXNetDownloadDialog>(static_cast<plat::TComponent*>(nullptr)));
  };
}

}  // namespace XPulse::Online
