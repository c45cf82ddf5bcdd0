#include "recovery/restore.h"

#include <cerrno>
#include <cmath>

#include "core/io.h"
#include "platform/file_utils.h"

namespace {

// Names tried before a file counts as not writable.
constexpr uint32_t kMaxNameAttempts = 1000000;

}  // namespace

plat::Owned<plat::TFileStream> XDR::Work::R::CreateUniqueFile(const std::string& wanted,
                                                              std::string& created) {
  created.clear();
  const std::string ext = plat::ExtractFileExt(wanted);
  const std::string stem = wanted.substr(0, wanted.size() - ext.size());
  for (uint32_t n = 0; n < kMaxNameAttempts; ++n) {
    const std::string name = n == 0 ? wanted : stem + std::to_string(n) + ext;
    try {
      plat::Owned<plat::TFileStream> file(plat::New<plat::TFileStream>(name, plat::fmCreateNew));
      created = name;
      return file;
    } catch (const plat::EFCreateError& e) {
      // A file, a folder or a link of that name (dangling or not): the next.
      if (e.OSError() == EEXIST || e.OSError() == ELOOP || e.OSError() == EISDIR) continue;
      XCore::Errors::ClearError();
      XCore::Errors::SetError(false, errOpen, e.OSError(), name);
      XCore::Errors::CheckError();
      return nullptr;
    }
  }
  XCore::Errors::SetFirstError(errOpen, EEXIST, wanted);
  return nullptr;
}

int XDR::Work::R::RestoreFiles(const std::string& target_folder, TXDRFileCollection& files,
                               plat::TStream& source, IXWorker& worker) {
  XCore::IO::ForceFolder(target_folder);
  const std::string folder = XCore::IO::AddPathDelimiter(target_folder);
  plat::IRef<IXProgress> progress = worker.GetProgress();
  int failed = 0;
  const int count = files.Count();
  for (int i = 0; i < count; ++i) {
    if (worker.GetTerminated()) break;
    TXDRFileItem* item = files.Items(i);
    if (item->Selected) {
      bool written = false;
      try {
        // Made exclusively under a free name: nothing can appear between
        // the test and the creation, and a link at the name is not followed.
        std::string name;
        plat::Owned<plat::TFileStream> file =
            item->Blocks() ? CreateUniqueFile(folder + item->Name, name) : nullptr;
        written = file && item->Blocks()->CopyData(source, *file);
      } catch (const EXError& e) {
        // A vanished device (or cancel) ends the whole restore.
        if (e.Code() == errDeviceNotReady || e.Code() == errCancelled) throw;
      } catch (...) {
      }
      if (!written) ++failed;
    }
    progress->SetPermille(
        static_cast<uint16_t>(std::nearbyint(static_cast<double>(i + 1) / count * 1000)));
  }
  if (count == 0) progress->SetPermille(1000);
  return failed;
}

void TXDRRestoreFilesThread::Work() {
  IXWorker& worker = *Worker();
  worker.SetName("Restore");
  XCore::Errors::ClearError();
  int failed = 0;
  try {
    if (OpenSource() && Data()->Files)
      failed = XDR::Work::R::RestoreFiles(TargetFolder, *Data()->Files, *SourceStream(), worker);
  } catch (...) {
    if (XCore::Errors::GetErrorCode() == 0) XCore::Errors::SetFirstError(errUnknown);
  }
  // Files that could not be written make the restore a failure, whatever
  // code the last item left behind; the count goes with it.
  if (failed > 0) {
    const TXErrorData e = XCore::Errors::GetErrorData();
    XCore::Errors::ReplaceError(
        e.Code != 0 && e.Code != errSeek && e.Code != errRead && e.Code != errEndOfStream
            ? e.Code
            : errWrite,
        failed, std::to_string(failed));
  }
  FinishWorker();
}

TXCustomDRThread* TXDRDiskRestoreFilesWorkCommand::CreateThread() {
  auto* t = plat::New<TXDRRestoreFilesThread>(static_cast<IXWorker*>(Gear->Worker()), Gear->Data());
  t->TargetFolder = TargetFolder;
  t->DiskPath = Path;
  t->DiskSize = Size;
  t->HasSource = !Path.empty();
  return t;
}

TXCustomDRThread* TXDRDiskImageRestoreFilesWorkCommand::CreateThread() {
  auto* t = plat::New<TXDRRestoreFilesThread>(static_cast<IXWorker*>(Gear->Worker()), Gear->Data());
  t->TargetFolder = TargetFolder;
  t->ImagePath = Path;
  t->HasSource = false;
  return t;
}
