// A network job's dialog that records what the job tells it, for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "online/net_job_dialog.h"

namespace online::testing {

// Kept apart from the dialog so that a test can read it after the dialog is gone. Progress reports
// have their own list, so their order relative to Calls is not recorded.
struct TDialogLog {
  std::vector<std::string> Calls;  // "started 1", "file NAME", "finished 1 MESSAGE"
  std::vector<TXNetProgressInfo> Progress;
  // The job last passed to SetJob, null before that; not owned.
  TXNetWrapper* Job = nullptr;
};

class TRecordingNetDialog : public IXNetJobDialog {
 public:
  explicit TRecordingNetDialog(std::shared_ptr<TDialogLog> log) : log_(std::move(log)) {}
  bool Shown = true;

  void SetJob(TXNetWrapper* job) override { log_->Job = job; }
  bool Visible() const override { return Shown; }
  void Started(int flags) override { log_->Calls.push_back("started " + std::to_string(flags)); }
  void SetFileName(const std::string& name) override { log_->Calls.push_back("file " + name); }
  void Progress(const TXNetProgressInfo& info) override { log_->Progress.push_back(info); }
  void Finished(bool success, const std::string& message) override {
    // The flag prints as 1 or 0, and an empty message leaves a trailing space: "finished 1 ".
    log_->Calls.push_back("finished " + std::to_string(success) + " " + message);
  }

 private:
  std::shared_ptr<TDialogLog> log_;
};

}  // namespace online::testing
