#include "recovery/work_seams.h"

#include "core/error_registry.h"

bool TXStreamIO::Open(const std::string& path, uint8_t /*flags*/) {
  Close();
  try {
    DiskInfo.Clear();
    DoOpen(path);
    return true;
  } catch (...) {
    Close();
    if (XCore::Errors::GetErrorCode() == 0) XCore::Errors::SetFirstError(errOpen, 0, path);
    return false;
  }
}

void TXDiskIO::DoOpen(const std::string& path) {
  auto* stream = plat::New<TXBufDiskStream>(path, xdaRead, 262144);
  stream_.reset(stream);
  DiskInfo = stream->DiskInfo();
}

void TXFileDiskIO::DoOpen(const std::string& path) {
  // An image file reads through the device layer as a volume does; its size
  // is the file's, trailer included.
  auto* stream = plat::New<TXBufDiskStream>(path, xdaRead, 262144);
  stream_.reset(stream);
  DiskInfo.DiskSize = stream->GetSize();
  DiskInfo.TotalSize = DiskInfo.DiskSize;
}
