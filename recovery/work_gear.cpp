#include "recovery/work_gear.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/date_time.h"
#include "platform/file_utils.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/jpeg.h"
#include "platform/known_folders.h"
#include "platform/spill_file.h"
#include "platform/thread_identity.h"
#include "platform/udisks_access.h"
#include "recovery/carving.h"
#include "recovery/recovery_engine.h"
#include "recovery/sweep_stream.h"

namespace {

using XCore::Errors::GetErrorCode;

// Codes that end a scan or a restore as a success: unreadable sectors read
// as zeros, a read at the end of a stream.
bool counts_as_success(int32_t code) {
  return code == 0 || code == 12 || code == errSeek || code == errEndOfStream || code == errRead;
}

}  // namespace

bool XDR::Gears::Work::TakeThumbnail(TXDRScanFormat& format, TXDRFileItem& item,
                                     plat::TStream& source) {
  return TakeThumbnail(format, item, source, *item.Blocks());
}

bool XDR::Gears::Work::TakeThumbnail(TXDRScanFormat& format, TXDRFileItem& item,
                                     plat::TStream& source, const TXBlocks& blocks) {
  TXSize dims;
  plat::Owned<plat::TBitmap> picture(plat::New<plat::TBitmap>());
  const bool ok = format.MakeSmallThumbnail(dims, *picture, blocks, source);
  item.Status.SetThumbnailResult(ok);
  if (ok && !picture->Empty()) item.Thumbnail()->LoadFromObject(picture.get());
  if (item.PictureSize.IsEmpty()) item.PictureSize = dims;
  return ok;
}

// --- TXDRData

TXDRData::TXDRData()
    : FATDisk(plat::New<TXDRFATDisk>()),
      FileIO(plat::New<TXFileDiskIO>()),
      DiskIO(plat::New<TXDiskIO>()) {}

void TXDRData::DoClear() {
  Source = nullptr;
  FileIO->Close();
  DiskIO->Close();
  FATDisk->Clear();
}

void TXDRData::CloseSource() {
  if (Source) Source->Close();
}

// --- TXCustomDRThread

TXCustomDRThread::TXCustomDRThread(IXWorker* worker, TXDRData* data)
    : plat::TThread(true), worker_(worker), data_(data) {
  FreeOnTerminate = true;
}

TXCustomDRThread::~TXCustomDRThread() {
  if (FreedFlag) *FreedFlag = true;
}

void TXCustomDRThread::Execute() {
  TXOwnErrorEntry entry;
  XCore::Errors::SetRaiseMask(kRecoveryRaiseMask);
  // A source the user may not read is asked of the desktop here, where
  // waiting for the user holds up no window; a cancel ends the wait.
  plat::TScopedDeviceAsking asking(&TerminatedFlag());
  try {
    Work();
  } catch (...) {
  }
}

void TXCustomDRThread::TerminatedSet() {
  if (worker_ && !worker_->GetTerminated()) worker_->Terminate(worker_->GetErrorData());
}

bool TXCustomDRThread::Stopped() { return plat::TThread::Terminated() || worker_->GetTerminated(); }

plat::TStream* TXCustomDRThread::SourceStream() const {
  return data_->Source ? data_->Source->GetStream() : nullptr;
}

bool TXCustomDRThread::OpenSource() {
  XCore::Errors::ClearError();
  bool ok = true;
  try {
    if (HasSource) {
      data_->CloseSource();
      if (!DiskPath.empty()) {
        data_->Source = data_->DiskIO.get();
        ok = data_->DiskIO->Open(DiskPath, xioRead);
        // Only an opened volume can lack a size; a failed open keeps its code.
        if (ok) {
          TXCustomBufStream* s = data_->DiskIO->Stream();
          if (DiskSize != 0) {
            data_->DiskIO->DiskInfo.DiskSize = DiskSize;
            s->SetSize(DiskSize);
          }
          if (s->GetSize() == 0) {
            XCore::Errors::ReplaceError(errDeviceNotReady, 0, "", eaRecord);
            ok = false;
          }
        }
      } else {
        data_->Source = data_->FileIO.get();
        ok = data_->FileIO->Open(ImagePath, xioRead);
      }
    } else if (!SourceStream()) {
      XCore::Errors::SetFirstError(errOpen);
      ok = false;
    }
    if (ok)
      if (auto* disk = dynamic_cast<TXBufDiskStream*>(SourceStream()))
        disk->OnSlowRead = TXSlowReadEvent::Of<&TXCustomDRThread::SlowRead>(this);
  } catch (...) {
    ok = false;
  }
  if (GetErrorCode() != 0) {
    worker_->Terminate(XCore::Errors::GetErrorData());
    ok = false;
  }
  return ok;
}

void TXCustomDRThread::SlowRead(plat::TObject* /*sender*/, uint32_t ticks) {
  worker_->Notify(
      TXNotification<TXTimeElapsedTicks>::Make(plat::New<TXTimeElapsedTicks>(ticks), nullptr));
}

void TXCustomDRThread::FinishWorker() {
  if (worker_->GetCancelled()) return;
  const TXErrorData error = XCore::Errors::GetErrorData();
  worker_->Terminate(counts_as_success(error.Code) ? TXErrorData() : error);
}

// --- TXCustomDRScanThread

TXCustomDRScanThread::TXCustomDRScanThread(IXWorker* worker, TXDRData* data)
    : TXCustomDRThread(worker, data),
      Pacer([this] { return Data()->FilesPosted.load() - Data()->FilesDelivered.load(); },
            [this] { return Stopped(); }) {
  StopWithScan(Search);
}

void TXCustomDRScanThread::StopWithScan(TXSearch& search) {
  search.SetTerminatedTest([this] {
    // A device that has gone ends the carving at once instead of reading
    // zeros to the end of the source.
    return Stopped() || GetErrorCode() == errDeviceNotReady;
  });
}

IXProgress& TXCustomDRScanThread::Progress() { return *progress_; }

void TXCustomDRScanThread::Work() {
  IXWorker& worker = *Worker();
  TXDRData& data = *Data();
  const double start = plat::Now();
  data.Duration = start;
  // What an earlier run left undelivered (a cancelled one) does not count.
  data.FilesPosted = 0;
  data.FilesDelivered = 0;
  XCore::Errors::ClearError();
  progress_ = worker.GetProgress();
  OperationName = "Scan";
  worker.SetName(OperationName);
  const auto filter = TXObserverMethod::Of<&TXCustomDRScanThread::OnFoundFile>(this);
  worker.Subscribe(AspectClass<TXDRFoundFileAspect>(), filter);
  try {
    if (OpenSource()) Scan();
  } catch (const EXError&) {
  } catch (const EEmptyError&) {
  } catch (...) {
    // Anything but a recorded failure must not end as a success.
    if (GetErrorCode() == 0) XCore::Errors::SetFirstError(errUnknown);
  }
  data.Duration = plat::Now() - start;
  worker.Unsubscribe(AspectClass<TXDRFoundFileAspect>(), filter);
  Search.SetStream(nullptr);
  worker.SetName(OperationName);
  FinishWorker();
  progress_ = nullptr;
}

bool TXCustomDRScanThread::Terminated() { return Stopped(); }
void TXCustomDRScanThread::BeginSection(uint8_t percent) {
  Progress().BeginUntitledSection(percent);
}
void TXCustomDRScanThread::SetStepCount(uint32_t count) { Progress().SetStepCount(count); }
void TXCustomDRScanThread::StepIt() { Progress().StepIt(); }
void TXCustomDRScanThread::SetPercent(uint8_t percent) { Progress().SetPercent(percent); }
void TXCustomDRScanThread::Complete() { Progress().Complete(); }

bool TXCustomDRScanThread::AwaitsSweep(const TXFATFoundFile& file, TXDRScanFormat* format) {
  if (!AwaitSweep || !Thumbnails || !file.Blocks) return false;
  plat::Owned<TXDRScanFormat> made;
  if (!format) {
    const TXDRScanFormatClass* cls = ScanFormatClassByExtension(file.Extension);
    if (!cls) return false;
    made = cls->Create();
    format = made.get();
  }
  return format->ThumbnailReadsWhole() && Thumbnails->CanAwait(*file.Blocks);
}

bool TXCustomDRScanThread::TakesWipeTest(const TXFATFoundFile& file) {
  return AwaitsSweep(file, nullptr);
}

bool TXCustomDRScanThread::FoundFile(const TXFATFoundFile& file) {
  if (!file.Blocks) return false;
  auto* aspect = plat::New<TXDRFoundFileAspect>();
  const TXNotificationRef note = TXNotification<TXDRFoundFileAspect>::Make(aspect, nullptr);
  TXDRFileItem& item = *aspect->Item();
  item.Name = file.Name;
  item.Extension = file.Extension;
  item.Created = file.Created;
  item.Modified = file.Modified;
  item.Accessed = file.Accessed;
  item.Blocks()->Assign(*file.Blocks);
  if (file.Deleted)
    item.Status.SetDeletedEntry();
  else
    item.Status.SetLiveEntry();
  // The format of the extension checks the first bytes: for a deleted file
  // its answer decides, for a live one the file system's word does. Both get
  // the picture's size and the thumbnail.
  plat::Owned<TXDRScanFormat> format;
  std::unique_ptr<TXHeldFile> held;
  if (const TXDRScanFormatClass* cls = ScanFormatClassByExtension(file.Extension)) {
    plat::TStream* source = Thumbnails ? &Thumbnails->Shared() : SourceStream();
    if (!source) return false;
    format = cls->Create();
    // A photo the sweep will read anyway is checked and decoded from the
    // sweep's bytes, in its turn among the announcements.
    if (AwaitsSweep(file, format.get())) {
      Thumbnails->Await(std::move(format), note, item, file.Deleted, file.WipeTestLeft);
      return true;
    }
    if (file.WipeTestLeft && FATFileLooksWiped(*source, *file.Blocks)) return false;
    // A file the thumbnail reads whole is read once here, then checked and
    // decoded from memory. A deleted one is checked first, through the
    // window its wipe test left, so that a refused one is not read whole.
    const bool whole = Thumbnails && format->ThumbnailReadsWhole();
    if (whole && !file.Deleted) held = Thumbnails->ReadWhole(*file.Blocks);
    const bool valid = held ? format->ValidateBlocks(held->Bytes, held->Blocks)
                            : format->ValidateBlocks(*source, *file.Blocks);
    if (!valid && file.Deleted) return false;
    if (whole && file.Deleted) held = Thumbnails->ReadWhole(*file.Blocks);
    item.PictureSize.Create(format->Width, format->Height);
    if (!Thumbnails) XDR::Gears::Work::TakeThumbnail(*format, item, *source);
  }
  if (Thumbnails)
    Thumbnails->Add(std::move(format), note, item, std::move(held));
  else
    Worker()->NotifyObservers(note);
  return true;
}

void TXCustomDRScanThread::OnFoundFile(IXNotification* notification) {
  auto* aspect = AspectOf<TXDRFoundFileAspect>(notification);
  if (!aspect || !aspect->Item()) return;
  TXDRData& data = *Data();
  if (!data.Files) return;
  TXDRFileItem& found = *aspect->Item();
  if (!Admits(found)) return;
  if (found.Status.Contains(drDeletedEntry) && data.Files->IndexOfBlocks(*found.Blocks()) >= 0)
    return;
  // Named before it joins the collection, which the pages read meanwhile.
  if (found.Name.empty()) {
    ++FoundCount;
    char number[16];
    std::snprintf(number, sizeof number, "%06d", FoundCount);
    found.Name = number + found.Extension;
  }
  // The found file goes with its notification: its picture moves.
  TXDRFileItem* item = data.Files->AddTaking(found);
  TraceFileItem(*item);
  ++data.FilesPosted;
  Worker()->Notify(
      TXNotification<TXDRAddFileAspect>::Make(plat::New<TXDRAddFileAspect>(item), nullptr));
}

bool TXCustomDRScanThread::Admits(const TXDRFileItem& found) const {
  return found.Size() > 0 && Data()->Extensions.contains(recovery::ascii_lower(found.Extension));
}

// --- TXDRDeepScanThread

void TXDRDeepScanThread::Scan() {
  TXDRData& data = *Data();
  OperationName = "DeepScan";
  FoundCount = 0;
  plat::TStream* source = SourceStream();
  if (!source) return;
  Search.SetStream(source);
  if (data.Files) data.Files->Clear();
  data.UsedBlocks.Clear();
  TXDiskInfoRecord info = data.Source->DiskInfo;
  IXProgress& progress = Progress();
  // One helper less than the cores the scan may use, its own thread being
  // one of them.
  const size_t helpers = std::clamp<size_t>(plat::UsableCores(), 2, 5) - 1;
  // The files of a card wait for their thumbnails while the sweep runs.
  constexpr size_t kWaiting = 4096;
  TXThumbnailQueue thumbnails(*source, *Worker(), helpers, kWaiting);
  thumbnails.SetPacer(&Pacer);
  // A card's deleted photos wait for its last live one through the whole
  // sweep: their thumbnails wait on disk, never on the drive being read.
  if (!plat::IsOnSourceDrive(plat::TempFolder(), data.Source->Path()))
    thumbnails.SetSpill(plat::TSpillFile::Create());
  struct TXDone {
    TXThumbnailQueue*& queue;
    ~TXDone() { queue = nullptr; }
  } done{Thumbnails};
  Thumbnails = &thumbnails;
  if (!data.FATDisk->Open(thumbnails.Shared(), info, *this)) {
    Thumbnails = nullptr;
    Sweep(false);
    if (!Stopped()) progress.Complete();
    return;
  }
  progress.BeginUntitledSection(35);
  // The sweep that follows brings the photos' bytes.
  AwaitSweep = true;
  data.FATDisk->ScanFATFiles(data.UsedBlocks);
  AwaitSweep = false;
  // The thumbnails still decoding are announced during the sweep, before
  // anything it finds.
  thumbnails.AnnounceReady();
  progress.Complete();
  if (!Stopped()) {
    // The lost folders are searched for in the sweep, their files announced
    // at its end.
    progress.BeginUntitledSection(15);
    progress.Complete();
  }
  if (!Stopped()) {
    progress.BeginUntitledSection(50);
    Sweep(true);
    if (!Stopped()) progress.Complete();
  }
  // Cancelled before the sweep: the FAT pass's files are still announced
  // (those awaiting the sweep without reading them: the live ones unchecked).
  thumbnails.Drain();
  if (!Stopped()) progress.Complete();
}

void TXDRDeepScanThread::Sweep(bool fat) {
  // Chunks large enough that a device reads at its full speed, small enough
  // that the dozen held (two behind the pass, the rest for the ends of files
  // looked for ahead of it) and those read ahead keep a scan's memory small;
  // a small source gets smaller ones, so that its progress still moves.
  constexpr int64_t kChunk = 1 << 20;
  constexpr int64_t kSmallest = 64 << 10;
  constexpr int kChunks = 12;
  // Readers at once where the source reads positionally: enough to keep a
  // device's queue full and to copy out of the page cache at memory speed.
  constexpr int kReaders = 3;
  TXDRData& data = *Data();
  plat::TStream& source = *SourceStream();
  const int64_t size = source.GetSize();
  const int64_t chunk = std::clamp(size / 64 / kSmallest * kSmallest, kSmallest, kChunk);
  IXProgress& progress = Progress();
  TXBlocks free_regions;
  TXBlocks used_region;
  int64_t last = 0;
  if (data.UsedBlocks.IsEmpty()) {
    free_regions.AddBlock(0, size);
  } else {
    data.UsedBlocks.Normalize();
    last = data.UsedBlocks.Last().LastPosition();
    free_regions.AssignGaps(data.UsedBlocks, size);
    used_region.AddBlock(0, last);
  }
  if (fat) data.FATDisk->BeginLostDirSearch();
  bool lost = fat;
  TXCarveLedger ledger([this](const TXDRFileItem& item) { return Admits(item); });
  TXCarveLedger* keep = fat ? &ledger : nullptr;
  TXThumbnailQueue* queue = fat ? Thumbnails : nullptr;
  if (queue)
    ledger.Pending = [this, queue](const TXBlocks& blocks, const std::string& ext) {
      return queue->Pending(blocks, ext, [this](const TXDRFileItem& item) { return Admits(item); });
    };
  {
    std::optional<TXSweepStream> sweep_chunks;
    TXSweepStream& sweep = sweep_chunks.emplace(source, chunk, kChunks, kReaders, kReaders,
                                                queue ? &queue->SourceLock() : nullptr);
    TXSearch used_search;
    StopWithScan(used_search);
    std::unique_ptr<TXCarver> free_pass, used_pass;
    if (data.Files) {
      free_pass =
          std::make_unique<TXCarver>(Search, sweep, free_regions, *data.Files, *Worker(), keep);
      if (!used_region.IsEmpty())
        used_pass = std::make_unique<TXCarver>(used_search, sweep, used_region, *data.Files,
                                               *Worker(), keep);
    }
    // With the FAT passes the sweep's progress runs through the two halves
    // that free space and the used area had, the second ending early for
    // the announcements.
    const int64_t half = fat ? size / 2 : size;
    if (fat) progress.BeginUntitledSection(50);
    bool second = false;
    int last_percent = -1;
    for (int64_t done = 0; done < size && !Stopped();) {
      const int64_t end = std::min(size, done + sweep.ChunkSize());
      while (sweep.Front() < end && sweep.Advance()) {
      }
      if (lost) lost = data.FATDisk->ContinueLostDirSearch(sweep, end);
      // Before the carving, so that a photo refused by its check is no
      // longer taken for what a carved file duplicates.
      if (queue) queue->Collect(sweep, end);
      if (free_pass) free_pass->Advance(free_pass->LogicalOf(end));
      if (used_pass) used_pass->Advance(end);
      if (free_pass) free_pass->ForgetWindow();
      if (used_pass) used_pass->ForgetWindow();
      sweep.Release(end - 2 * sweep.ChunkSize());
      if (queue) queue->AnnounceReady();
      done = end;
      if (fat && !second && done >= half) {
        progress.Complete();
        progress.BeginUntitledSection(50);
        progress.BeginUntitledSection(90);
        second = true;
        last_percent = -1;
      }
      const int64_t from = second ? half : 0;
      const int64_t span = second ? size - half : half;
      const int percent =
          span > 0 ? static_cast<int>(std::nearbyint((done - from) * 100.0 / span)) : 100;
      if (percent != last_percent && percent <= 100) {
        last_percent = percent;
        progress.SetPercent(static_cast<uint8_t>(percent));
      }
    }
    if (!fat) return;
    // The chunks go before the files still waiting are announced: a card's
    // deleted photos all wait for its last live one, and come now.
    free_pass.reset();
    used_pass.reset();
    sweep_chunks.reset();
    plat::ReturnFreedMemory();
    if (queue) queue->Drain();
    if (Stopped()) {
      // What was found before the cancel is kept.
      ledger.Announce(*Worker(), &Pacer);
      return;
    }
    if (!second) {
      progress.Complete();
      progress.BeginUntitledSection(50);
      progress.BeginUntitledSection(90);
    }
    progress.Complete();
  }
  progress.BeginUntitledSection(10);
  data.FATDisk->RecoverLostFiles();
  if (Thumbnails) Thumbnails->Drain();
  if (Stopped()) return;
  if (data.Files && !ledger.Settle(*data.Files, source)) {
    // The lost folders' files moved a pass elsewhere: the passes run again
    // over the source, as they would have run after them.
    progress.BeginUntitledSection(50);
    CarveRange(size);
    progress.Complete();
    if (Stopped()) return;
    progress.BeginUntitledSection(50);
    data.UsedBlocks.Clear();
    CarveRange(last);
    progress.Complete();
  } else {
    ledger.Announce(*Worker(), &Pacer);
  }
  data.UsedBlocks.Clear();
  if (Stopped()) return;
  progress.Complete();
  progress.Complete();
}

void TXDRDeepScanThread::CarveRange(int64_t limit) {
  TXDRData& data = *Data();
  ProgressLimit = limit;
  auto* buffered = dynamic_cast<TXCustomBufStream*>(SourceStream());
  if (buffered)
    buffered->OnFill =
        limit > 0 ? TXFillEvent::Of<&TXDRDeepScanThread::OnBufferFill>(this) : TXFillEvent();
  TXBlocks regions;
  if (!data.UsedBlocks.IsEmpty())
    regions.AssignGaps(data.UsedBlocks, limit);
  else if (limit > 0)
    regions.AddBlock(0, limit);
  try {
    if (!Stopped() && data.Files)
      XDR::Gears::Work::CarveBlocks(Search, *SourceStream(), regions, *data.Files, *Worker());
  } catch (...) {
    if (buffered) buffered->OnFill = TXFillEvent();
    throw;
  }
  if (buffered) buffered->OnFill = TXFillEvent();
}

void TXDRDeepScanThread::OnBufferFill(plat::TObject* /*sender*/, int64_t buffer_start) {
  if (ProgressLimit <= 0) return;
  const double percent = std::min(100.0, std::nearbyint(static_cast<double>(buffer_start) /
                                                        static_cast<double>(ProgressLimit) * 100));
  Progress().SetPercent(static_cast<uint8_t>(std::max(0.0, percent)));
}

// --- carving

void XDR::Gears::Work::CarveBlocks(TXSearch& search, plat::TStream& source, const TXBlocks& regions,
                                   TXDRFileCollection& files, IXWorker& worker) {
  TXCarver(search, source, regions, files, worker).Advance();
}

// --- TXDRWorkerGear

void TXDRWorkerGear::DoCreate() {
  TXWorkerGear::DoCreate();
  worker_.reset(plat::New<TXWorker>(GetEngine()));
  data_.reset(plat::New<TXDRData>());
  worker_->SubscribeAll(TXObserverMethod::Of<&TXDRWorkerGear::Relay>(this));
}

void TXDRWorkerGear::BeforeDestruction() {
  StopThread();
  if (worker_) worker_->UnsubscribeObserver(this);
  TXWorkerGear::BeforeDestruction();
}

void TXDRWorkerGear::Relay(IXNotification* notification) {
  NotifyObservers(TXNotificationRef(notification));
  if (AspectOf<TXDRAddFileAspect>(notification)) ++data_->FilesDelivered;
}

void TXDRWorkerGear::OnAssemble(IXNotification* /*notification*/) {
  Engine = dynamic_cast<TXDREngine*>(GetEngine());
  if (Engine) {
    Engine->ViewGear()->Subscribe(AspectClass<TXActionCancelAspect>(),
                                  TXObserverMethod::Of<&TXDRWorkerGear::OnCancel>(this));
    data_->Files = Engine->DataGear()->Files.get();
  }
  Subscribe(AspectClass<TXTimeElapsedTicks>(),
            TXObserverMethod::Of<&TXDRWorkerGear::OnElapsed>(this));
  Subscribe(AspectClass<TXOperationTerminatedAspect>(),
            TXObserverMethod::Of<&TXDRWorkerGear::OnOperationTerminated>(this));
}

void TXDRWorkerGear::ExecuteCommand(const TXCommandRef& command) {
  auto* work = dynamic_cast<TXDRWorkCommand*>(command.Get());
  if (!work) {
    TXWorkerGear::ExecuteCommand(command);
    return;
  }
  work->Execute();
  AskOnStall = dynamic_cast<TXDRDiskDeepScanWorkCommand*>(work) != nullptr;
}

void TXDRWorkerGear::OnCancel(IXNotification* /*notification*/) {
  if (!worker_) return;
  AskOnStall = false;
  worker_->Cancel();
  if (thread_) thread_->Terminate();
}

void TXDRWorkerGear::OnElapsed(IXNotification* notification) {
  auto* ticks = AspectOf<TXTimeElapsedTicks>(notification);
  if (!ticks || !AskOnStall || !worker_ || worker_->GetTerminated() || ticks->Ticks <= 3000) return;
  AskOnStall = false;  // asked at most once per command
  if (Engine && Engine->StallQuestion && Engine->StallQuestion())
    OnCancel(TXNotification<TXActionCancelAspect>::Make(plat::New<TXActionCancelAspect>()).Get());
}

void TXDRWorkerGear::OnOperationTerminated(IXNotification* /*notification*/) { AskOnStall = false; }

void TXDRWorkerGear::CloseSource() { data_->CloseSource(); }

std::set<std::string> TXDRWorkerGear::RunExtensions() {
  if (Engine) return Engine->DataGear()->GetRunExtensions();
  std::set<std::string> all;
  for (auto group : {ImageExtensions(), VideoExtensions(), AudioExtensions()})
    for (const char* e : group) all.insert(e);
  return all;
}

void TXDRWorkerGear::StartThread(TXCustomDRThread* thread) {
  thread_ = thread;
  // Reset here, before the thread runs, so that a cancel that comes at once
  // is never undone by the thread's start.
  worker_->GetProgress()->Reset();
  worker_->Reset();
  worker_->SetName(thread->OperationText());
  thread->OnTerminate = plat::TNotifyEvent::Of<&TXDRWorkerGear::OnThreadTerminate>(this);
  thread->Start();
}

void TXDRWorkerGear::OnThreadTerminate(plat::TObject* /*sender*/) {
  thread_ = nullptr;
  // What the thread posted (found files, progress, log lines) reaches the
  // pages before its end does.
  if (auto* engine = dynamic_cast<TXCustomEngine*>(GetEngine())) engine->Queue().Drain();
  worker_->NotifyObservers(TXNotification<TXOperationThreadTerminatedAspect>::Make(
      plat::New<TXOperationThreadTerminatedAspect>(worker_->GetName(), worker_->GetErrorData()),
      worker_.get()));
}

void TXDRWorkerGear::StopThread() {
  TXCustomDRThread* thread = thread_;
  if (!thread) return;
  thread_ = nullptr;
  bool freed = false;
  thread->FreedFlag = &freed;
  thread->OnTerminate = plat::TNotifyEvent();
  if (worker_) worker_->Cancel();
  thread->Terminate();
  thread->WaitFor();
  if (!freed) plat::RunMessageLoopUntil([&freed] { return freed; });
}

// --- commands

void TXDRWorkCommand::Execute() {
  if (!Gear || Gear->Thread()) return;
  Gear->Data()->Extensions = Gear->RunExtensions();
  Gear->StartThread(CreateThread());
}

TXCustomDRThread* TXDRDiskDeepScanWorkCommand::CreateThread() {
  auto* t = plat::New<TXDRDeepScanThread>(static_cast<IXWorker*>(Gear->Worker()), Gear->Data());
  t->DiskPath = Path;
  t->DiskSize = Size;
  t->HasSource = !Path.empty();
  return t;
}

TXCustomDRThread* TXDRDiskImageDeepScanWorkCommand::CreateThread() {
  auto* t = plat::New<TXDRDeepScanThread>(static_cast<IXWorker*>(Gear->Worker()), Gear->Data());
  t->ImagePath = Path;
  t->HasSource = !Path.empty();
  return t;
}
