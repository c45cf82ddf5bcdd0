// The network engine: every HTTP exchange of the program runs as a job, one
// worker thread with its own HTTP client, a data bag, an optional progress
// dialog and a completion callback that runs on the main thread.
//
// A file job asks each file's size, then fetches or posts it into memory or
// into "<target>.~tmp", renamed over the target in one step when complete.
// A service job posts the request to the service's servers in turn until one
// answers, reads the catalogue from the reply, and refreshes the server list
// once when none answers.
//
// The worker touches main-thread objects only inside synchronous calls
// (start, file name, progress, stop), during which the main thread's error
// look-ups go to the worker's entry. The dialog's Finished and the
// completion callback run from the thread-ended handler, after the worker's
// last call returned; the engine frees a finished job on message 0xB021,
// never while its dialog shows.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/component_gears.h"
#include "online/net_files.h"
#include "online/net_job_dialog.h"
#include "online/proxy_settings.h"
#include "platform/component.h"
#include "platform/http_client.h"
#include "platform/message_queue.h"
#include "platform/thread.h"

class TXNetWrapper;
class TXNetEngine;
using TXNetWrapperEvent = plat::TMethod<void(plat::TObject* sender, TXNetWrapper* wrapper)>;

// The engine's message: a job has ended.
inline constexpr plat::UINT kNetJobEndedMessage = 0xB021;

// Flags of StartDownload.
enum : int {
  ndfShowDialog = 1,
  ndfCloseWhenDone = 4,
  ndfShowFileName = 8,
  ndfAskTarget = 0x10,
  ndfOfferRun = 0x20,
};

enum class TXNetJobKind { File, Service };

// The worker of a file job.
class TXSimpleNetFilerThread : public plat::TThread {
  PLAT_CLASS(TXSimpleNetFilerThread, plat::TThread)

 public:
  explicit TXSimpleNetFilerThread(TXNetWrapper* job);
  ~TXSimpleNetFilerThread() override;

  TXNetWrapper* Job() const { return job_; }
  int32_t ResultCode() const { return result_code_; }
  // Milliseconds of silence before a request fails.
  int ReadTimeout = 30000;
  TXProxySettings& Proxy() { return *proxy_; }
  TXInternetDataFiler* Data = nullptr;

  // The bytes moved in all, for the summary.
  int64_t TotalTransferred() const { return total_transferred_; }

 protected:
  void Execute() override;
  void TerminatedSet() override;
  virtual void QuerySizes();
  virtual void Transfer();
  void Finish();

  plat::THttpClient& Client() { return *client_; }
  // Ends the running request when the thread was told to stop.
  void CheckTerminated();
  void BindTransferEvents();
  void Fetch(TXNetFileItem& item, plat::TStream& out);
  void SyncProgress(bool force);
  bool Success = false;

  using clock = std::chrono::steady_clock;
  clock::time_point started_, last_work_, last_sync_;
  int style_ = 1;  // 1 marquee, 0 normal
  int position_ = 0;

 private:
  void OnWorkBegin(int64_t count_max);
  void OnWork(int64_t count);
  void OnWorkEnd();

  TXNetWrapper* job_;
  std::unique_ptr<plat::THttpClient> client_;
  plat::Owned<TXProxySettings> proxy_;
  bool byte_progress_ = true;
  int32_t result_code_ = 0;
  int64_t total_expected_ = 0, completed_ = 0, current_file_bytes_ = 0, current_file_max_ = 0,
          total_transferred_ = 0, last_work_count_ = 0;
  std::string progress_format_, unknown_format_, rate_format_, summary_format_, hour_word_,
      minute_word_, second_word_;
  TXNetProgressInfo info_;
};

// The worker of a service job.
class TXSimpleTagCgiNetFilerThread : public TXSimpleNetFilerThread {
  PLAT_CLASS(TXSimpleTagCgiNetFilerThread, TXSimpleNetFilerThread)

 public:
  using TXSimpleNetFilerThread::TXSimpleNetFilerThread;

 protected:
  void QuerySizes() override;

 private:
  bool RequestServer(const TXServerItem& server);
  bool AskServers(TXServers& servers);
  bool RefreshServerList();

  // Some server refused the request (code 3).
  bool refused_ = false;
};

// Gear commands of a job: the dialog's cancel and close, and the running
// count the job passes on to its engine.
enum : int32_t { ncmCancel = 102, ncmJobStarted = 107, ncmJobStopped = 108, ncmDialogClosed = -3 };

class TXNetWrapper : public XEngine::TXGear {
  PLAT_CLASS(TXNetWrapper, XEngine::TXGear)

 public:
  TXNetWrapper() = default;
  explicit TXNetWrapper(plat::TComponent* owner) { PreConstruct(owner); }
  void BeforeDestruction() override;

  void Start();
  // The dialog's cancel (command 102): the worker stops at its next check.
  void Cancel();
  // The dialog was closed (command -3): a finished job may go now.
  void DialogClosed();
  // Only while the job has an engine; failures are swallowed.
  void DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                    const std::string& HitName, int32_t Command, const std::string& Args) override;

  TXNetEngine* Engine = nullptr;
  // The bag; not to be touched while the thread runs it.
  TXInternetDataFiler* Data() const { return data_.get(); }
  TXSimpleNetFilerThread* Thread() const { return thread_.get(); }
  IXNetJobDialog* Dialog() const { return dialog_.get(); }
  int32_t ResultCode = 0;
  bool Success = false;
  std::string Message;
  // The error entry's text at the end (the target's name for code 30).
  std::string ErrorText;
  std::string JobName;
  std::string JobData;
  TXNetWrapperEvent OnDone;
  bool Finished = false;

 private:
  friend class TXNetEngine;
  friend class TXSimpleNetFilerThread;
  void SyncStart();
  void SyncStop(TXSimpleNetFilerThread* thread);
  void ThreadEnded(plat::TObject* sender);
  void PostEnded();

  plat::Owned<TXSimpleNetFilerThread> thread_;
  plat::Owned<TXInternetDataFiler> data_;
  std::unique_ptr<IXNetJobDialog> dialog_;
};

class TXNetEngine : public XEngine::TXEngineBox {
  PLAT_CLASS(TXNetEngine, XEngine::TXEngineBox)

 public:
  TXNetEngine() = default;
  explicit TXNetEngine(plat::TComponent* owner) { PreConstruct(owner); }
  // Cancels every job and waits for its thread before anything goes.
  void BeforeDestruction() override;

  plat::TNotifyEvent OnActivate;
  plat::TNotifyEvent OnDeactivate;
  TXNetWrapperEvent OnDownloadComplete;
  // Copied into every new job's thread (tests shorten it).
  int ReadTimeout = 30000;
  int RunningJobs() const { return running_; }
  int JobCount() const { return static_cast<int>(jobs_.size()); }
  // 107 and 108 from the jobs count the running ones.
  void DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                    const std::string& HitName, int32_t Command, const std::string& Args) override;
  // 0xB021 frees the finished jobs.
  void WndProc(plat::TMessage& msg) override;

  // A new job owned by the engine, not started. The dialog (optional) is owned by the job.
  TXNetWrapper* AddJob(TXNetJobKind kind, std::unique_ptr<IXNetJobDialog> dialog,
                       TXNetWrapperEvent on_done, const std::string& job_name,
                       const std::string& job_data, uint8_t options);
  // One file job; any failure to start it is swallowed (none answered).
  virtual TXNetWrapper* StartDownload(const std::string& job_name, const std::string& job_data,
                                      TXNetWrapperEvent on_done, const std::string& url,
                                      const std::string& target, const std::string& post_text,
                                      uint8_t options, int flags);

  // The save dialog, opened at the folder and name of the expanded
  // `file_name`: the chosen path and true on OK, else empty and false.
  static bool AskSaveFileName(std::string& file_name);
  // The window layer's download dialog; without it no dialog is shown.
  static std::function<std::unique_ptr<IXNetJobDialog>()> MakeDownloadDialog;

 private:
  friend class TXNetWrapper;
  void FreeFinishedJobs();

  int32_t running_ = 0;
  std::vector<TXNetWrapper*> jobs_;
};

namespace XPulse::Online {

// "%0.2f KB" below limit_kb KiB, else "%0.2f MB".
std::string FormatKBOrMB(int64_t limit_kb, int64_t bytes);
// "1 h 2 min" from an hour on, else "0 min 59 s".
std::string FormatDuration(int64_t seconds, const std::string& hour_word,
                           const std::string& minute_word, const std::string& second_word);

}  // namespace XPulse::Online
