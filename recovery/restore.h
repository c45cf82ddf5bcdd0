// Restore: after a scan the user ticks found files and picks a folder; the
// restore thread writes every ticked file, byte for byte from its blocks on
// the source, into that folder under its name, never over an existing file.
#pragma once

#include <string>

#include "recovery/work_gear.h"

namespace XDR::Work::R {

// Writes the selected items of Files from Source into TargetFolder (made
// with its parents), each under a unique name, in collection order, with the
// progress at (index + 1) / count after each item. A file that cannot be
// written is skipped; answers how many selected files were not written.
int RestoreFiles(const std::string& target_folder, TXDRFileCollection& files, plat::TStream& source,
                 IXWorker& worker);

// Creates `wanted`, or when anything of that name exists (a link too, even
// one that leads nowhere), the first free name with 1, 2, ... before its
// extension; never opens an existing file. Created is the name made; none
// (and the failure in the error entry) when no name could be made.
plat::Owned<plat::TFileStream> CreateUniqueFile(const std::string& wanted, std::string& created);

}  // namespace XDR::Work::R

class TXDRRestoreFilesThread : public TXCustomDRThread {
  PLAT_CLASS(TXDRRestoreFilesThread, TXCustomDRThread)

 public:
  using TXCustomDRThread::TXCustomDRThread;
  std::string TargetFolder;
  std::string OperationText() const override { return "Restore"; }

 protected:
  void Work() override;
};

class TXDRDiskRestoreFilesWorkCommand : public TXDRDiskWorkCommand {
  PLAT_CLASS(TXDRDiskRestoreFilesWorkCommand, TXDRDiskWorkCommand)

 public:
  TXDRDiskRestoreFilesWorkCommand(TXDRWorkerGear* gear, int64_t disk_size, std::string disk_path,
                                  std::string target_folder)
      : TXDRDiskWorkCommand(gear, disk_size, std::move(disk_path)),
        TargetFolder(std::move(target_folder)) {}
  std::string TargetFolder;
  TXCustomDRThread* CreateThread() override;
};

// A restore from the image file that the scan left open.
class TXDRDiskImageRestoreFilesWorkCommand : public TXDRDiskImageWorkCommand {
  PLAT_CLASS(TXDRDiskImageRestoreFilesWorkCommand, TXDRDiskImageWorkCommand)

 public:
  TXDRDiskImageRestoreFilesWorkCommand(TXDRWorkerGear* gear, std::string target_folder)
      : TXDRDiskImageWorkCommand(gear, std::string()), TargetFolder(std::move(target_folder)) {}
  std::string TargetFolder;
  TXCustomDRThread* CreateThread() override;
};
