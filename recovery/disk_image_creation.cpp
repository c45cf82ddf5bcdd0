/*
 * Runs the copy of a volume into an image file on a worker thread. CreateThread fills the thread
 * from the command, and Work then goes through the source one cluster at a time into a temporary
 * file, which is renamed to the target at the end. Unreadable clusters are written as zeros, so
 * offsets in the image match those on the source. The bad-range fields are shared by Work and
 * LogBadRange, which must be called to close a run before other lines about it. Failures collect
 * in the error registry and are turned into one final result after the loop.
 */
#include "recovery/disk_image_creation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/file_utils.h"
#include "recovery/recovery_engine.h"
#include "recovery/recovery_texts.h"
#include "recovery/restore.h"

std::string XDR::Gears::Work::I::LogText(uint32_t id) { return XPulse::Lg::GetText(id); }

using XDR::Gears::Work::I::LogText;

void TXDRDiskImageThread::Log(const std::string& line) {
  Worker()->Notify(
      TXNotification<TXLogStringAspect>::Make(plat::New<TXLogStringAspect>(line), nullptr));
}

// Logs the pending run of bad clusters and resets it to -1, so a second call does nothing.
// Failures at clusters 5, 6 and 7 give one line, "5-7"; a lone failure gives just its number.
void TXDRDiskImageThread::LogBadRange() {
  if (first_ < 0) return;
  if (first_ == last_)
    Log(LogText(recovery::kTxtImageBadCluster) + ": " + std::to_string(first_));
  else
    Log(LogText(recovery::kTxtImageBadClusters) + ": " + std::to_string(first_) + "-" +
        std::to_string(last_));
  first_ = last_ = -1;
}

void TXDRDiskImageThread::Work() {
  IXWorker& worker = *Worker();
  worker.SetName("ImageFile");
  XCore::Errors::ClearError();
  plat::IRef<IXProgress> progress = worker.GetProgress();
  int64_t index = 0;
  bool complete = false;
  plat::Owned<plat::TFileStream> target;
  std::string part;  // the image while it is written, beside TargetFile
  // The copy must never land on what it copies: refused before anything is
  // opened, with nothing written.
  if (plat::IsOnSourceDrive(TargetFile, DiskPath.empty() ? ImagePath : DiskPath)) {
    Log(XCore::Strings::SafeFormat(LogText(recovery::kTxtImageTargetOnSource), {TargetFile}));
    worker.Terminate(TXErrorData::CreateWithText(errTargetOnSource, 0, TargetFile));
    return;
  }
  try {
    if (!OpenSource()) XCore::Errors::RaiseCurrentError();
    plat::TStream& source = *SourceStream();
    const int64_t size = source.GetSize();
    // An existing file of that name is replaced only by the finished copy.
    target = XDR::Work::R::CreateUniqueFile(TargetFile + ".part", part);
    if (!target) XCore::Errors::RaiseCurrentError();
    Log(XCore::Strings::SafeFormat(LogText(recovery::kTxtImageCreating), {TargetFile}));
    first_ = last_ = -1;
    Dialog.Choice = TXDRClusterErrorData::chNotAsked;
    Dialog.SkipCount = 10;
    const int64_t cluster = Data()->Source->DiskInfo.GetClusterSize();
    Dialog.ClusterCount = size / cluster;
    Dialog.ClusterSize = cluster;
    // A source smaller than one cluster is copied in a single pass. With size 0 the loop never
    // runs and the image holds only the description.
    const int64_t chunk = std::min(size, cluster);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max<int64_t>(chunk, 0)));
    int64_t remaining = size;
    while (remaining > 0 && !Stopped()) {
      const int64_t count = std::min(chunk, remaining);
      bool failed = false;
      try {
        // Seeks by absolute position each time, because a failed read or a skip leaves the stream
        // somewhere else.
        source.Seek(index * chunk, plat::TSeekOrigin::soBeginning);
        failed = source.Read(buffer.data(), count) != count;
      } catch (const EXError& e) {
        // These two end the copy through the outer handler; treated as bad clusters, they would
        // turn the rest of the volume into zeros.
        if (e.Code() == errDeviceNotReady || e.Code() == errCancelled) throw;
        failed = true;
      } catch (const plat::Exception&) {
        failed = true;
      }
      if (failed) {
        // The user's choice decides about a bad cluster; it leaves no failure.
        XCore::Errors::ClearError();
        // A short read may have filled part of the buffer, so all of it is cleared.
        std::fill(buffer.begin(), buffer.end(), 0);
        if (Dialog.Choice != TXDRClusterErrorData::chIgnoreAll) {
          // The question counts from 1, the log from 0: index 7 is asked about as 8 but logged as
          // 7.
          Dialog.ClusterNumber = index + 1;
          // A cancel or shut-down may come while the call waits for the main
          // thread: the question is then not put, and the loop ends.
          if (Asker)
            plat::TThread::Synchronize([this] {
              if (!Stopped()) Asker->AskClusterError(Dialog);
            });
          else
            Dialog.Choice = TXDRClusterErrorData::chIgnoreAll;
        }
        if (first_ < 0) first_ = index;
        last_ = index;
      } else {
        LogBadRange();
      }
      if (failed && Dialog.Choice == TXDRClusterErrorData::chFinish) {
        LogBadRange();
        XCore::Errors::SetFirstError(errStoppedAfterReadError, 0, "", eaRaise);
      }
      if (failed && Dialog.Choice == TXDRClusterErrorData::chSkipSeveral) {
        const int64_t skip = std::max<int64_t>(Dialog.SkipCount, 1);
        // Rounded up to count a cut last cluster: 10000 bytes in chunks of 4096 make 3. The logged
        // range is held to this count, so a skip of 10 from index 1 reads "1-2".
        const int64_t clusters = (size + chunk - 1) / chunk;
        if (skip > 1) {
          LogBadRange();
          Log(LogText(recovery::kTxtImageSkippedClusters) + ": " + std::to_string(index) + "-" +
              std::to_string(std::min(index + skip, clusters) - 1));
        }
        // A long run (the count is the user's) still ends with a cancel.
        for (int64_t k = 0; k < skip && remaining > 0 && !Stopped(); ++k) {
          // The buffer still holds zeros here, so skipped clusters are written without being read.
          const int64_t n = std::min(chunk, remaining);
          target->WriteBuffer(buffer.data(), n);
          remaining -= n;
          ++index;
        }
      } else {
        target->WriteBuffer(buffer.data(), count);
        remaining -= count;
        ++index;
      }
      // A cut last cluster would pass 100: with 10000 bytes and chunks of 4096, index 3 gives 123,
      // held to 100.
      progress->SetPercent(static_cast<uint8_t>(std::min(
          100.0,
          std::nearbyint(static_cast<double>(index * chunk) / static_cast<double>(size) * 100))));
    }
    // Only an image of every chunk gets its description.
    complete = remaining == 0;
    if (complete) {
      Data()->Source->ReadVolumeDetails();
      const std::string trailer = Data()->Source->DiskInfo.SaveToXML();
      target->WriteBuffer(trailer.data(), static_cast<int64_t>(trailer.size()));
    }
  } catch (...) {
    // An error already recorded is kept, such as the one raised for a finish.
    if (XCore::Errors::GetErrorCode() == 0) XCore::Errors::SetFirstError(errWrite);
  }
  target.reset();
  // Whatever was copied (a finish or a cancel leaves a shorter image) takes
  // the chosen name.
  if (!part.empty() && !plat::RenameFile(part, TargetFile) && XCore::Errors::GetErrorCode() == 0)
    XCore::Errors::SetFirstError(errWrite, errno, TargetFile);
  Data()->CloseSource();
  TXErrorData error = XCore::Errors::GetErrorData();
  // A cancel overrides any other error, and a loop that was stopped early without an error counts
  // as cancelled too.
  if (worker.GetCancelled() || (!complete && error.Code == 0))
    error = TXErrorData::Create(errCancelled);
  else if (error.Code == errEndOfStream ||
           (complete && (error.Code == errSeek || error.Code == errRead)))
    error.Clear();  // unreadable clusters were handled as the user chose
  // Closes a run that reached the end of the copy, with no good cluster after it to log it.
  LogBadRange();
  // The index is the number of clusters written, so the last one is index - 1, or 0 when there was
  // none.
  const std::string stopped = LogText(recovery::kTxtImageStoppedAt) + ": " +
                              std::to_string(std::max<int64_t>(index - 1, 0));
  if (error.Code == 0) {
    Log(LogText(recovery::kTxtImageFinished));
  } else if (error.Code == errCancelled) {
    Log(stopped);
    Log(LogText(recovery::kTxtImageCancelled));
  } else if (error.Code == errDeviceNotReady) {
    Log(stopped);
    Log(LogText(recovery::kTxtImageDiskDisconnected));
    Log(LogText(recovery::kTxtImageReconnectDisk));
  }
  if (!worker.GetCancelled()) worker.Terminate(error);
}

// Path becomes DiskPath, which Work checks against TargetFile before it opens anything.
TXCustomDRThread* TXDRDiskImageCreateWorkCommand::CreateThread() {
  auto* t = plat::New<TXDRDiskImageThread>(static_cast<IXWorker*>(Gear->Worker()), Gear->Data());
  t->TargetFile = TargetFile;
  t->DiskPath = Path;
  t->DiskSize = Size;
  t->HasSource = true;
  t->Asker = Gear->ClusterErrorAsker;
  return t;
}
