// The progress window of a network job: the file name, a bar (marquee while
// the size is unknown), the progress and rate texts, and, once a download is
// complete, the offer to run or open the file and to open its folder. The
// window is built in code. The job owns its dialog through the link below,
// so the engine frees both together once the window no longer shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "online/net_engine.h"
#include "ui/base_forms.h"
#include "ui/custom_dialog.h"

class TXButton;
class TXCheckBox;
class TXLabel;
class TXProgressBar;

class TXCustomNetDialog : public TXCustomCancelDialog {
  PLAT_CLASS(TXCustomNetDialog, TXCustomCancelDialog)

 public:
  TXCustomNetDialog() = default;
  explicit TXCustomNetDialog(plat::TComponent* owner) { PreConstruct(owner); }
  void BeforeDestruction() override;

  // The job it belongs to; cleared when the job goes.
  TXNetWrapper* Job() const { return job_; }
  void SetJob(TXNetWrapper* job) { job_ = job; }

  virtual void Started(int flags) = 0;
  virtual void Finished(bool success, const std::string& message) = 0;
  virtual void FileDone(const std::string& /*file_name*/) {}
  virtual void SetFileName(const std::string& /*file_name*/) {}
  virtual void SetProgressText(const std::string& /*text*/) {}
  virtual void SetRateText(const std::string& /*text*/) {}
  virtual void SetPosition(int /*permille*/) {}
  virtual void SetMarquee(bool /*on*/) {}

  // Then, unless the dialog is going, the job hears that it closed (a
  // finished job may then be freed).
  int Close(int result) override;

 protected:
  // The job's thread is told to stop, then the window closes.
  void Cancel() override;

 private:
  TXNetWrapper* job_ = nullptr;
  bool destroying_ = false;
};

class TXNetDownloadDialog;

// The base form of network dialogs. The window's close box counts only when
// the dialog can cancel or the job is done, and then acts as Cancel.
class TXCustomNetDlg : public TXWinForm {
  PLAT_CLASS(TXCustomNetDlg, TXWinForm)

 public:
  TXCustomNetDlg() = default;
  explicit TXCustomNetDlg(plat::TComponent* owner) : TXWinForm(owner) {}
  void Construct() override;

  TXCustomNetDialog* Dialog = nullptr;
  bool Done = false;

  void CancelClick(plat::TObject* sender);

 private:
  void RequestClose(plat::TObject* form, bool& handled);
};

// The download form, at its design coordinates scaled to the screen.
class TXNetDownloadDlg : public TXCustomNetDlg {
  PLAT_CLASS(TXNetDownloadDlg, TXCustomNetDlg)

 public:
  TXNetDownloadDlg() = default;
  explicit TXNetDownloadDlg(plat::TComponent* owner) : TXCustomNetDlg(owner) {}
  void Construct() override;

  TXLabel* FileLabel = nullptr;
  TXProgressBar* ProgressBar = nullptr;
  TXLabel* ProgressLabel = nullptr;
  TXLabel* RateLabel = nullptr;
  TXCheckBox* CloseCheckBox = nullptr;
  TXButton* RunButton = nullptr;
  TXButton* FolderButton = nullptr;
  TXButton* CancelButton = nullptr;
};

class TXNetDownloadDialog : public TXCustomNetDialog {
  PLAT_CLASS(TXNetDownloadDialog, TXCustomNetDialog)

 public:
  TXNetDownloadDialog() = default;
  explicit TXNetDownloadDialog(plat::TComponent* owner) { PreConstruct(owner); }
  void BeforeDestruction() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  TXNetDownloadDlg* DownloadForm() const { return form_; }
  int Flags() const { return flags_; }
  bool Success() const { return success_; }
  const std::string& FileName() const { return file_name_; }
  const std::vector<std::string>& FinishedFiles() const { return finished_; }

  void Localize() override;
  void SetCanCancel(bool value) override;
  void Started(int flags) override;
  void Finished(bool success, const std::string& message) override;
  void FileDone(const std::string& file_name) override;
  void SetFileName(const std::string& file_name) override;
  void SetProgressText(const std::string& text) override;
  void SetRateText(const std::string& text) override;
  void SetPosition(int permille) override;
  void SetMarquee(bool on) override;

  void CheckBoxClick(plat::TObject* sender);
  void RunClick(plat::TObject* sender);
  void FolderClick(plat::TObject* sender);

 protected:
  void InitDialog() override;
  void CreateForm() override;
  // The form is owned by the dialog and goes with it: only forgotten here.
  void FreeForm() override;

 private:
  TXNetDownloadDlg* form_ = nullptr;
  int flags_ = 0;
  bool success_ = false;
  std::string file_name_;
  std::vector<std::string> finished_;
};

namespace XPulse::Online {

// What the job holds: the dialog component behind the job's interface,
// freed with the job.
std::unique_ptr<IXNetJobDialog> MakeNetJobDialog(TXCustomNetDialog* dialog);

// Makes the download dialog the engine's progress window of every job.
void RegisterDownloadDialog();

}  // namespace XPulse::Online
