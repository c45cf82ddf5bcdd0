/*
 * Runs network jobs, each on a worker thread of its own, and reports their course to the main
 * thread. The engine builds a job from its data, a thread and possibly a dialog; the worker then
 * goes through QuerySizes, Transfer and Finish, framed by SyncStart and SyncStop. A file job
 * measures and fetches its files in these steps, while a service job does its work in QuerySizes
 * and leaves Transfer nothing to do. The worker's error code becomes the job's result. After the
 * thread has ended, ThreadEnded tells the dialog and the caller, and a posted message lets the
 * engine free the job once its dialog no longer shows.
 */
#include "online/net_engine.h"

#include <cmath>
#include <filesystem>
#include <thread>

#include "core/error_registry.h"
#include "core/io.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "core/xml_persistence.h"
#include "online/catalogue_filers.h"
#include "online/net_data_filer.h"
#include "online/online_texts.h"
#include "platform/file_utils.h"
#include "platform/save_dialog.h"

namespace {

namespace Err = XCore::Errors;
using XCore::Strings::SafeFormat;

constexpr char kReferer[] = "RIza Client 1.0";
constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library; RIza)";
// A download kept in memory may not grow without bound.
constexpr int64_t kMaxMemoryDownload = int64_t{64} << 20;
// Progress reaches the main thread at most this often; the summary always does.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

std::vector<std::string> Lines(const plat::TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

}  // namespace

// While this is empty, StartDownload runs a job without a window even if ndfShowDialog is set.
std::function<std::unique_ptr<IXNetJobDialog>()> TXNetEngine::MakeDownloadDialog;

// --- the file job's worker

TXSimpleNetFilerThread::TXSimpleNetFilerThread(TXNetWrapper* job)
    : plat::TThread(true),
      job_(job),
      client_(std::make_unique<plat::THttpClient>()),
      proxy_(plat::New<TXProxySettings>()) {
  using namespace online;
  // The texts are read on the thread that makes the job, so the worker can format its progress
  // without going to the language table.
  progress_format_ = XPulse::Lg::GetText(kTxtNetProgress);
  unknown_format_ = XPulse::Lg::GetText(kTxtNetProgressUnknown);
  rate_format_ = XPulse::Lg::GetText(kTxtNetRate);
  summary_format_ = XPulse::Lg::GetText(kTxtNetSummary);
  hour_word_ = XPulse::Lg::GetText(kTxtHours);
  minute_word_ = XPulse::Lg::GetText(kTxtMinutes);
  second_word_ = XPulse::Lg::GetText(kTxtSeconds);
}

TXSimpleNetFilerThread::~TXSimpleNetFilerThread() = default;

// Aborting the client ends a request that is waiting for the server, so a cancel need not wait for
// the read timeout.
void TXSimpleNetFilerThread::TerminatedSet() { client_->Abort(); }

// Leaves the current step by an exception once the thread is told to stop. It is called from the
// client's callbacks too, so it also breaks off a running request. An error that is already set
// stays, and only without one does the stop count as errCancelled.
void TXSimpleNetFilerThread::CheckTerminated() {
  if (!Terminated()) return;
  if (Err::GetErrorCode() == 0) Err::SetFirstError(errCancelled);
  client_->Abort();
  throw EXError(Err::GetErrorCode());
}

void TXSimpleNetFilerThread::Execute() {
  TXOwnErrorEntry entry;
  try {
    client_->ReadTimeout = ReadTimeout;
    proxy_->ApplyTo(*client_);
    client_->OnIdle = [this] { CheckTerminated(); };
    Err::SynchronizeWithEntry([this] { job_->SyncStart(); });
    // Errors left by the start handlers must not become the result of the job.
    Err::ClearError();
    try {
      if (!Terminated()) QuerySizes();
      if (!Terminated()) Transfer();
      if (!Terminated()) Finish();
    } catch (...) {
      // An exception that brought no error code of its own counts as a server that could not be
      // reached.
      if (Err::GetErrorCode() == 0) Err::SetFirstError(errNoServer);
    }
    // A stop noticed between two steps throws nothing, it just skips the rest. Without this line
    // such a job would end with code 0, a success.
    if (Terminated() && Err::GetErrorCode() == 0) Err::SetFirstError(errCancelled);
    result_code_ = Err::GetErrorCode();
    // SyncStop reads the result code, so it has to be set before.
    Err::SynchronizeWithEntry([this] { job_->SyncStop(this); });
  } catch (...) {
  }
}

// Sums up the file sizes with HEAD requests and sorts out files that cannot be fetched, by
// clearing their URL. The callbacks are unbound first so that these requests do not count as
// progress.
void TXSimpleNetFilerThread::QuerySizes() {
  plat::THttpClient& c = *client_;
  c.OnWorkBegin = {};
  c.OnWork = {};
  c.OnWorkEnd = {};
  // Redirects are followed here too, so a moved file keeps its size.
  c.HandleRedirects = true;
  c.Referer.clear();
  c.UserAgent.clear();
  TXNetFileCollection& files = Data->Files();
  for (int i = 0; i < files.Count() && !Terminated(); ++i) {
    TXNetFileItem& item = *files.Items(i);
    // A .cgi address is not asked for its size but keeps its URL, so Transfer still fetches it.
    if (item.URL.empty() || item.URL.find(".cgi") != std::string::npos) continue;
    try {
      item.Size = c.Head(item.URL);
      if (item.Size > 0) total_expected_ += item.Size;
    } catch (const plat::EHttpError& e) {
      CheckTerminated();
      // Without a connection the whole job ends here; the other files are not tried.
      if (e.Kind() == plat::THttpErrorKind::Socket) {
        Err::ReplaceError(errNoServer, e.Code(), e.Message());
        throw;
      }
      // A server that will not answer HEAD may still send the file.
      const bool no_head =
          e.Kind() == plat::THttpErrorKind::Protocol && (e.Code() == 405 || e.Code() == 501);
      // A 404, for example, drops this file and the loop goes on, while 405 and 501 refuse just
      // the method and leave the URL in place.
      if (!no_head) item.URL.clear();
    }
  }
  CheckTerminated();
  bool any = false;
  for (int i = 0; i < files.Count(); ++i) any = any || !files.Items(i)->URL.empty();
  if (!any) {
    Err::ReplaceError(errNoServer);
    throw EXError(errNoServer);
  }
  // Mode 1 has a known total. Mode 2 is a single file whose size may still arrive with the
  // response. In mode 3 several files lack a total, so Transfer turns the overall byte progress
  // off.
  Data->ProgressMode = files.AllSizesKnown() ? 1 : files.Count() == 1 ? 2 : 3;
}

void TXSimpleNetFilerThread::BindTransferEvents() {
  client_->OnWorkBegin = [this](int64_t max) { OnWorkBegin(max); };
  client_->OnWork = [this](int64_t count) { OnWork(count); };
  client_->OnWorkEnd = [this] { OnWorkEnd(); };
}

// One client serves all files of the job, so the headers are set or cleared each time; a GET after
// a POST would otherwise send the headers of the POST.
void TXSimpleNetFilerThread::Fetch(TXNetFileItem& item, plat::TStream& out) {
  plat::THttpClient& c = *client_;
  if (item.IsPost) {
    c.Referer = kReferer;
    c.UserAgent = kUserAgent;
    c.Post(item.URL, Lines(item.PostLines()), out);
  } else {
    c.Referer.clear();
    c.UserAgent.clear();
    c.Get(item.URL, out);
  }
}

void TXSimpleNetFilerThread::Transfer() {
  // Success is already set when a service job got its catalogue in QuerySizes.
  if (Terminated() || Success) return;
  byte_progress_ = Data->ProgressMode != 3;
  style_ = 0;
  started_ = last_work_ = clock::now();
  client_->HandleRedirects = true;
  BindTransferEvents();
  TXNetFileCollection& files = Data->Files();
  const int count = files.Count();
  for (int i = 0; i < count && !Terminated(); ++i) {
    TXNetFileItem& item = *files.Items(i);
    if (item.URL.empty()) continue;
    if (Data->Options & noKeepInMemory) {
      // The body is capped here because it is held in memory. A file that fails is emptied, so no
      // partial body is left as a response, and the loop goes on with the next one.
      client_->MaxBodySize = kMaxMemoryDownload;
      item.Response().Clear();
      try {
        Fetch(item, item.Response());
        item.Done = true;
      } catch (const EXError&) {
        throw;
      } catch (const std::exception&) {
        // An abort can surface as an ordinary client error. This turns it into the cancel it was,
        // before it could be recorded as a failed fetch.
        CheckTerminated();
        item.Response().Clear();
        Err::ReplaceError(errFetchOrWrite, 0, item.URL);
      }
      continue;
    }
    if (item.Target.empty()) continue;
    client_->MaxBodySize = -1;
    const std::string target = item.Target;
    // The temporary file lies next to the target, so the rename below stays within one folder.
    const std::string temp = target + ".~tmp";
    if (!plat::ForceDirectories(plat::ExtractFilePath(target))) {
      Err::ReplaceError(errFetchOrWrite, 0, target);
      continue;
    }
    // The dialog belongs to the main thread. It is looked up inside the call, as it may have
    // closed in the meantime.
    Err::SynchronizeWithEntry([&] {
      if (!Terminated() && job_->Dialog() && job_->Dialog()->Visible())
        job_->Dialog()->SetFileName(target);
    });
    bool done = false;
    // The stream lives inside the try block, so the file is closed before it is deleted in a
    // handler or renamed below.
    try {
      // Made anew without the exec bit and never through a link left there.
      plat::DeleteFile(temp);
      plat::TFileStream out(temp, plat::fmCreateNew);
      Fetch(item, out);
      done = true;
    } catch (const EXError&) {
      plat::DeleteFile(temp);
      throw;
    } catch (const std::exception&) {
      plat::DeleteFile(temp);
      CheckTerminated();
      Err::ReplaceError(errFetchOrWrite, 0, target);
    }
    // One rename replaces the old target, so it stays whole until the new one is.
    if (done && !plat::RenameFile(temp, target)) {
      plat::DeleteFile(temp);
      Err::ReplaceError(errFetchOrWrite, 0, target);
      done = false;
    }
    item.Done = done;
  }
}

void TXSimpleNetFilerThread::OnWorkBegin(int64_t count_max) {
  CheckTerminated();
  // If the first file's size was not known from HEAD, the total grows by the length given with
  // each response: a single file announced with 5000 bytes makes it 0 + 5000.
  if (Data->Files().FirstFileSize() == -1) total_expected_ += count_max;
  current_file_max_ = count_max;
  current_file_bytes_ = 0;
  last_work_count_ = 0;
  // Still no total: the bar turns to marquee, and OnWork reports bytes received instead of a
  // percentage.
  if (total_expected_ == 0) {
    style_ = 1;
    byte_progress_ = false;
  }
}

// Turns the client's running byte count into rate, time left and bar position. The count starts
// anew with each file, so the difference to the last call gives the new bytes: from 30000 to 50000
// in 40 ms is 20000 / 40 = 500 bytes per ms.
void TXSimpleNetFilerThread::OnWork(int64_t count) {
  using namespace XPulse::Online;
  CheckTerminated();
  const auto now = clock::now();
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - last_work_).count();
  // This avoids a division by zero. As nothing is updated yet, a later call for the same file
  // takes these bytes into its difference.
  if (ms == 0) return;
  const int64_t delta = count - last_work_count_;
  total_transferred_ += delta;
  current_file_bytes_ += delta;
  last_work_count_ = count;
  last_work_ = now;
  double rate = static_cast<double>(delta) / static_cast<double>(ms);
  // A call without new bytes has rate 0, by which the time left could not be divided.
  if (rate == 0) rate = 7.0;
  int64_t percent = 0;
  if (byte_progress_) {
    const int64_t remaining = total_expected_ - completed_ - count;
    // One byte per ms is taken as about one KB per second: 1,024,000 bytes left are 1000 KB, and
    // at a rate of 500 that gives 2 seconds.
    const auto seconds = static_cast<int64_t>(std::nearbyint(remaining / 1024.0 / rate));
    if (total_expected_ != 0)
      percent = static_cast<int64_t>(
          std::nearbyint(static_cast<double>(completed_ + count) / total_expected_ * 100));
    info_.ProgressText = SafeFormat(
        progress_format_, {FormatDuration(seconds, hour_word_, minute_word_, second_word_),
                           FormatKBOrMB(900, completed_ + count),
                           FormatKBOrMB(900, total_expected_), std::to_string(percent) + "%"});
  } else if (current_file_max_ == 0) {
    info_.ProgressText = SafeFormat(unknown_format_, {FormatKBOrMB(900, total_transferred_)});
  } else {
    // There is no overall total, but the length of this file is known: the bar follows this file
    // alone and the text keeps its last value.
    percent = static_cast<int64_t>(
        std::nearbyint(static_cast<double>(current_file_bytes_) / current_file_max_ * 100));
  }
  // The range ends at 980, with 50 percent giving 490. The full 1000 is left to Finish.
  position_ = static_cast<int>(std::clamp<int64_t>(percent, 0, 100) * 98 / 10);
  info_.RateText = SafeFormat(rate_format_, {SafeFormat("%0.2f", {rate})});
  if (client_->Connected()) SyncProgress(false);
}

// Moves the finished file into completed_, so that completed_ plus the count of the next file,
// which starts at 0, goes on from there. A response without a length adds nothing.
void TXSimpleNetFilerThread::OnWorkEnd() {
  last_work_count_ = 0;
  if (client_->ResponseContentLength() > 0) completed_ += client_->ResponseContentLength();
}

void TXSimpleNetFilerThread::Finish() {
  using namespace XPulse::Online;
  // This flag belongs to the thread. The job takes its own Success from the result code in
  // SyncStop, so a file that failed still makes the job fail.
  Success = true;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(clock::now() - started_).count();
  // At least one second, as the rate below divides by it. 3,000,000 bytes in 2 seconds give
  // 1500.00, in the same unit as in OnWork.
  const int64_t seconds = std::max<int64_t>(1, elapsed);
  const int64_t bytes = total_transferred_;
  info_.ProgressText = SafeFormat(
      summary_format_,
      {FormatKBOrMB(900, bytes), FormatDuration(seconds, hour_word_, minute_word_, second_word_)});
  info_.RateText = SafeFormat(
      rate_format_, {SafeFormat("%0.2f", {static_cast<double>(bytes) / (seconds * 1000.0)})});
  position_ = 1000;
  SyncProgress(true);
}

// Updates that come too early are dropped, not queued; the next one to pass carries the newest
// texts. With force the interval is ignored, so the summary gets through.
void TXSimpleNetFilerThread::SyncProgress(bool force) {
  const auto now = clock::now();
  if (!force && now - last_sync_ < kProgressInterval) return;
  last_sync_ = now;
  info_.Marquee = style_ == 1;
  info_.Position = position_;
  const TXNetProgressInfo info = info_;
  Err::SynchronizeWithEntry([&] {
    if (!Terminated() && job_->Dialog() && job_->Dialog()->Visible())
      job_->Dialog()->Progress(info);
  });
}

// --- the service job's worker

void TXSimpleTagCgiNetFilerThread::QuerySizes() {
  Data->ProgressMode = 2;
  // The servers are asked when this bit is set. Without it the job goes straight on to Transfer.
  if (!(Data->Options & noAskServers)) return;
  style_ = 1;
  started_ = clock::now();
  BindTransferEvents();
  bool ok = AskServers(Data->Servers());
  if (!ok && !Terminated()) {
    // Waits 200 ms before the second round, in steps of 10 ms so that a cancel is noticed soon.
    for (int waited = 0; waited < 200 && !Terminated(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!Terminated() && RefreshServerList()) ok = AskServers(Data->Servers());
  }
  CheckTerminated();
  if (!ok) {
    // No server of either round answered: a failure, never an empty catalogue.
    const int32_t code = refused_ ? errServiceRefused : errNoServer;
    Err::ReplaceError(code);
    throw EXError(code);
  }
  // Makes Transfer return at once.
  Success = true;
}

// Asks the servers in list order and stops at the first one that gives a usable catalogue.
bool TXSimpleTagCgiNetFilerThread::AskServers(TXServers& servers) {
  for (int i = 0; i < servers.Count() && !Terminated(); ++i)
    if (RequestServer(*servers.Items(i))) return true;
  return false;
}

bool TXSimpleTagCgiNetFilerThread::RequestServer(const TXServerItem& server) {
  Data->CurrentServer = server.GetURL();
  plat::THttpClient& c = Client();
  // With redirects off, a listed server cannot pass the request on to another address.
  c.HandleRedirects = false;
  c.MaxBodySize = TXNetDataFiler::kMaxReply;
  c.Referer = kReferer;
  c.UserAgent = kUserAgent;
  auto reply = plat::MakeOwned<TXNetDataFiler>();
  // These two codes end the attempt even if the reply could be read. The exception does not leave
  // this method: the last handler below swallows it and the code remains set.
  auto raise_quiet_codes = [] {
    const int32_t code = Err::GetErrorCode();
    if (code == errNothingToFetch || code == errCancelled) throw EXError(code);
  };
  try {
    c.Post(Data->CurrentServer + Data->RequestPath, Lines(Data->RequestLines()), reply->Reply());
    raise_quiet_codes();
    if (!Terminated() && reply->ParseReply()) {
      raise_quiet_codes();
      // A catalogue that does not load counts as a failure of this server, and the next one is
      // tried.
      if (!XPulse::Online::LoadCatalogue(Data->Catalogue(), reply->Data)) throw EXError(errRead);
      Data->Files().Clear();
      return true;
    }
    // Remembered across servers, so that a refusal is still reported as such when the servers
    // asked later do not answer at all.
    if (Err::GetErrorCode() == errServiceRefused) refused_ = true;
  } catch (const plat::EHttpError& e) {
    // A server that answered, with what is no readable reply.
    if (e.Kind() == plat::THttpErrorKind::TooLarge || e.Kind() == plat::THttpErrorKind::BadReply)
      Err::ReplaceError(errRead, 0, e.Message());
    else if (e.Kind() != plat::THttpErrorKind::Aborted)
      Err::ReplaceError(errNoServer, e.Code(), e.Message());
  } catch (...) {
  }
  // There is nothing to gain from other servers. Stopping the thread ends the loop in AskServers,
  // and CheckTerminated then throws with this code, as it keeps an error already set.
  if (Err::GetErrorCode() == errNothingToFetch) Terminate();
  return false;
}

bool TXSimpleTagCgiNetFilerThread::RefreshServerList() {
  // TerminatedSet does not abort this second client; a cancel reaches it through OnIdle. It has no
  // progress callbacks either, so the bar does not react to it.
  plat::THttpClient c;
  c.ReadTimeout = ReadTimeout;
  Proxy().ApplyTo(c);
  c.HandleRedirects = false;
  c.MaxBodySize = TXNetDataFiler::kMaxReply;
  c.Referer = kReferer;
  c.UserAgent = kUserAgent;
  c.OnIdle = [this] { CheckTerminated(); };
  const std::string path = XPulse::Online::ServiceSettings().ServerListPath;
  const std::vector<std::string> lines = Lines(Data->RefreshLines());
  auto current = plat::MakeOwned<TXServers>();
  current->Assign(&Data->Servers());
  // The built-in servers are asked first, then the job's present list. A server that fails or
  // sends an unusable list is passed over, and the first usable list replaces the job's own.
  for (TXServers* round : {&Data->BuiltinServers(), current.get()}) {
    for (int i = 0; i < round->Count() && !Terminated(); ++i) {
      try {
        auto reply = plat::MakeOwned<TXNetDataFiler>();
        c.Post(round->Items(i)->GetURL() + path, lines, reply->Reply());
        if (!reply->ParseReply()) continue;
        auto fresh = plat::MakeOwned<TXServers>();
        if (!XCore::Persistence::LoadObjectXMLText(fresh.get(), reply->Data) ||
            !fresh->DropInvalid())
          continue;
        Data->Servers().Assign(fresh.get());
        // SyncStop copies the list back to its source only if this is set.
        Data->Servers().Changed = true;
        return true;
      } catch (...) {
      }
    }
  }
  return false;
}

// --- the job

void TXNetWrapper::BeforeDestruction() {
  // The order matters: the job leaves the engine's list and drops its callbacks, then the thread
  // is stopped and freed, and only then the dialog and the data it works with.
  if (Engine) {
    auto& jobs = Engine->jobs_;
    jobs.erase(std::remove(jobs.begin(), jobs.end(), this), jobs.end());
  }
  Engine = nullptr;
  OnDone = {};
  if (thread_) {
    thread_->OnTerminate = {};
    thread_->Terminate();
    thread_.reset();
  }
  dialog_.reset();
  data_.reset();
  XEngine::TXGear::BeforeDestruction();
}

void TXNetWrapper::Start() {
  if (!thread_ || !data_) return;
  TXInternetDataFiler& d = *data_;
  // The worker gets its own copy of the list. Changed is reset so that afterwards it means a
  // refresh made by this job.
  if (d.SourceServers) {
    d.Servers().Assign(d.SourceServers);
    d.Servers().Changed = false;
  }
  if (TXServers* builtin = XPulse::Online::DefaultServers()) d.BuiltinServers().Assign(builtin);
  thread_->Data = data_.get();
  thread_->Start();
}

// Only asks the thread to stop. The job ends in the usual way through SyncStop and ThreadEnded,
// with errCancelled as its code.
void TXNetWrapper::Cancel() { IntCommand(nullptr, 0, XEngine::xhtCustom, "", ncmCancel, ""); }

void TXNetWrapper::DialogClosed() {
  IntCommand(nullptr, 0, XEngine::xhtCustom, "", ncmDialogClosed, "");
}

void TXNetWrapper::DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                                const std::string& HitName, int32_t Command,
                                const std::string& Args) {
  if (!Engine) return;
  try {
    switch (Command) {
      case ncmCancel:
        if (thread_) thread_->Terminate();
        break;
      case ncmDialogClosed:
        // If the dialog closes while the job still runs, nothing is posted here; ThreadEnded does
        // it later, as it then finds no visible dialog.
        if (Finished) PostEnded();
        break;
      case ncmJobStarted:
      case ncmJobStopped: Engine->IntCommand(Sender, Monitor, Hit, HitName, Command, Args); break;
      default: break;
    }
  } catch (...) {
  }
}

void TXNetWrapper::SyncStart() {
  IntCommand(nullptr, 0, XEngine::xhtCustom, "", ncmJobStarted, "start");
}

// Runs on the main thread while the worker waits, so the worker's data and result can be read
// without a lock.
void TXNetWrapper::SyncStop(TXSimpleNetFilerThread* thread) {
  thread->Data = nullptr;
  if (data_ && data_->SourceServers && data_->Servers().Changed) {
    data_->SourceServers->Assign(&data_->Servers());
    data_->SourceServers->Changed = true;
  }
  ResultCode = thread->ResultCode();
  Success = ResultCode == 0;
  Message.clear();
  // A cancel and an empty fetch leave Message blank, so the dialog has nothing to tell the user
  // about them.
  if (ResultCode == errFetchOrWrite)
    Message = SafeFormat(XPulse::Lg::GetText(online::kTxtNetFileFailed), {Err::GetErrorText()});
  else if (ResultCode != 0 && ResultCode != errCancelled && ResultCode != errNothingToFetch)
    Message = XPulse::Lg::GetText(online::kTxtNetFailed);
  ErrorText = Err::GetErrorText();
  IntCommand(nullptr, 0, XEngine::xhtCustom, "", ncmJobStopped, "stop");
}

void TXNetWrapper::ThreadEnded(plat::TObject*) {
  // Finished has to be set first: the dialog may close itself in the next call, and DialogClosed
  // posts only for a finished job.
  Finished = true;
  if (dialog_) dialog_->Finished(Success, Message);
  if (OnDone) OnDone(nullptr, this);
  if (Engine) {
    // A dialog that still shows keeps the job alive, for instance for its run and folder buttons.
    // Its closing then posts the message.
    if (!dialog_ || !dialog_->Visible()) PostEnded();
  } else if (thread_) {
    // Nobody will free this job on the engine's message: its ended thread
    // goes by itself, joined after this handler.
    thread_->FreeOnTerminate = true;
    thread_.release();
  }
}

// Posted and not called directly, because the callers are still inside methods of the job or its
// dialog, which the engine frees on this message.
void TXNetWrapper::PostEnded() {
  if (Engine) plat::PostMessage(Engine->OwnWindow(), kNetJobEndedMessage, 0, 0);
}

// --- the engine

void TXNetEngine::BeforeDestruction() {
  // Works on a copy in two passes: first all jobs are cut off from the engine and told to stop, so
  // they wind down side by side, then they are freed one by one. With Engine null a job no longer
  // touches jobs_ or posts to the window.
  std::vector<TXNetWrapper*> jobs = jobs_;
  for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
    (*it)->Engine = nullptr;
    if ((*it)->thread_) (*it)->thread_->Terminate();
  }
  jobs_.clear();
  for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) (*it)->Free();
  XEngine::TXEngineBox::BeforeDestruction();
}

void TXNetEngine::WndProc(plat::TMessage& msg) {
  if (msg.Msg == kNetJobEndedMessage) {
    FreeFinishedJobs();
    msg.Result = 0;
    return;
  }
  XEngine::TXEngineBox::WndProc(msg);
}

// The message names no job, so the whole list is searched, and a second message for a job already
// freed finds nothing. Free takes the job out of jobs_, hence the walk from the end and the
// renewed check of the index.
void TXNetEngine::FreeFinishedJobs() {
  for (int i = static_cast<int>(jobs_.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(jobs_.size())) continue;
    TXNetWrapper* job = jobs_[static_cast<size_t>(i)];
    if (!job->Finished || (job->Dialog() && job->Dialog()->Visible())) continue;
    job->Free();
  }
}

void TXNetEngine::DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                               const std::string& HitName, int32_t Command,
                               const std::string& Args) {
  // Only the edges are reported: with two overlapping jobs the count goes 0, 1, 2, 1, 0,
  // OnActivate comes at the first step and OnDeactivate at the last.
  if (Command == ncmJobStarted && running_++ == 0 && OnActivate) OnActivate(this);
  if (Command == ncmJobStopped && running_-- == 1 && OnDeactivate) OnDeactivate(this);
  XEngine::TXEngineBox::DoIntCommand(Sender, Monitor, Hit, HitName, Command, Args);
}

// Builds and lists a job but does not start it, so the caller can still add files to its data. The
// engine's timeout and the proxy settings are taken over at this moment.
TXNetWrapper* TXNetEngine::AddJob(TXNetJobKind kind, std::unique_ptr<IXNetJobDialog> dialog,
                                  TXNetWrapperEvent on_done, const std::string& job_name,
                                  const std::string& job_data, uint8_t options) {
  auto* job = plat::New<TXNetWrapper>(static_cast<plat::TComponent*>(this));
  job->Engine = this;
  job->data_ = plat::MakeOwned<TXInternetDataFiler>();
  job->data_->Options = options;
  job->data_->RequestPath = XPulse::Online::ServiceSettings().CataloguePath;
  if (kind == TXNetJobKind::Service)
    job->thread_.reset(plat::New<TXSimpleTagCgiNetFilerThread>(job));
  else
    job->thread_.reset(plat::New<TXSimpleNetFilerThread>(job));
  job->thread_->ReadTimeout = ReadTimeout;
  job->thread_->Proxy().Assign(&XPulse::Online::GetProxySettings());
  job->thread_->OnTerminate = plat::TNotifyEvent::Of<&TXNetWrapper::ThreadEnded>(job);
  job->JobName = job_name;
  job->JobData = job_data;
  job->OnDone = on_done;
  if (dialog) {
    job->dialog_ = std::move(dialog);
    job->dialog_->SetJob(job);
  }
  jobs_.push_back(job);
  return job;
}

// Takes the suggested name and replaces it with the chosen one. After a cancel or an error the
// name is empty and the result false.
bool TXNetEngine::AskSaveFileName(std::string& file_name) {
  try {
    const std::filesystem::path path(XCore::IO::ExpandMacros(file_name));
    plat::TSaveDialog dialog;
    dialog.InitialDir = path.parent_path().string();
    dialog.FileName = path.filename().string();
    dialog.Options = plat::ofOverwritePrompt | plat::ofHideReadOnly | plat::ofEnableSizing;
    if (dialog.Execute()) {
      file_name = dialog.FileName;
      return true;
    }
  } catch (...) {
  }
  file_name.clear();
  return false;
}

// Returns null if the user cancels the save dialog, no free file name is found or an exception
// occurs. Otherwise the job is already running and belongs to the engine, which frees it after its
// end.
TXNetWrapper* TXNetEngine::StartDownload(const std::string& job_name, const std::string& job_data,
                                         TXNetWrapperEvent on_done, const std::string& url,
                                         const std::string& target, const std::string& post_text,
                                         uint8_t options, int flags) {
  try {
    std::string file = target;
    const bool picked = flags & ndfAskTarget;
    if (picked && !AskSaveFileName(file)) return nullptr;
    if (!file.empty()) file = XCore::IO::ExpandMacros(file);
    // Only a name the user chose may replace a file; a link there is
    // replaced by the rename, never written through.
    if (!picked && !file.empty()) {
      file = XCore::IO::UniqueFileName(file);
      if (file.empty()) return nullptr;
    }
    // Without a target the response is kept in the job's data.
    if (file.empty()) options |= noKeepInMemory;
    std::unique_ptr<IXNetJobDialog> dialog;
    if ((flags & ndfShowDialog) && MakeDownloadDialog) dialog = MakeDownloadDialog();
    TXNetWrapper* job =
        AddJob(TXNetJobKind::File, std::move(dialog), on_done, job_name, job_data, options);
    // The file must be in the list before the start, as the worker reads the list from then on.
    job->Data()->Files().AddFile(url, file, post_text);
    job->Start();
    // The dialog shows only after the thread has started. The worker's updates check Visible and
    // pass over the dialog until then.
    if (job->Dialog() && !job->Finished) job->Dialog()->Started(flags);
    return job;
  } catch (...) {
    return nullptr;
  }
}

namespace XPulse::Online {

// Changes to MB once the size reaches the limit. With a limit of 900 that is at 921,600 bytes: one
// byte less gives 900.00 KB, the limit itself 0.88 MB.
std::string FormatKBOrMB(int64_t limit_kb, int64_t bytes) {
  if (limit_kb * 1024 > bytes) return SafeFormat("%0.2f KB", {bytes / 1024.0});
  return SafeFormat("%0.2f MB", {bytes / 1048576.0});
}

std::string FormatDuration(int64_t seconds, const std::string& hour_word,
                           const std::string& minute_word, const std::string& second_word) {
  // The time left turns negative when more bytes arrive than were expected.
  if (seconds < 0) seconds = 0;
  const int64_t hours = seconds / 3600;
  // From one hour on the seconds are left out: 3725 leaves a rest of 125 and shows 1 hour and 2
  // minutes, while 125 alone shows 2 minutes and 5 seconds.
  const int64_t rest = hours > 0 ? seconds % 3600 : seconds;
  const int64_t minutes = rest / 60;
  if (hours > 0)
    return std::to_string(hours) + " " + hour_word + " " + std::to_string(minutes) + " " +
           minute_word;
  return std::to_string(minutes) + " " + minute_word + " " + std::to_string(rest % 60) + " " +
         second_word;
}

}  // namespace XPulse::Online
