// What a network job asks of its progress dialog, and what the dialog may
// ask of the job. The cancellable dialog of the window layer implements it;
// the job owns its dialog and frees it with itself.
#pragma once

#include <string>

class TXNetWrapper;

// One progress report, made on the job's thread and shown on the main thread.
struct TXNetProgressInfo {
  bool Marquee = false;
  std::string ProgressText;
  std::string RateText;
  int Position = 0;  // 0 ... 1000
};

class IXNetJobDialog {
 public:
  virtual ~IXNetJobDialog() = default;

  // The job it reports on; the dialog calls Cancel and DialogClosed on it.
  virtual void SetJob(TXNetWrapper* job) = 0;
  virtual bool Visible() const = 0;
  // The download-dialog flags of StartDownload.
  virtual void Started(int flags) = 0;
  virtual void SetFileName(const std::string& file_name) = 0;
  virtual void Progress(const TXNetProgressInfo& info) = 0;
  virtual void Finished(bool success, const std::string& message) = 0;
};
