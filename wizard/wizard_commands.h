// The small commands the wizard's pages run between pages: choosing the
// disk-image file to write or read, choosing and checking the restore
// folder, and telling that the disk went away; and the results list's
// sort comparers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/engine.h"
#include "platform/list_view.h"
#include "platform/volumes.h"
#include "recovery/found_files.h"

class TXDRSaveImageFileCommand : public TXCommand {
  PLAT_CLASS(TXDRSaveImageFileCommand, TXCommand)

 public:
  explicit TXDRSaveImageFileCommand(std::string file_name = {}) : FileName(std::move(file_name)) {}
  void Execute() override;

  bool Success = false;
  std::string FileName;  // in: the proposed name; out: the chosen one
};

class TXDROpenImageFileCommand : public TXCommand {
  PLAT_CLASS(TXDROpenImageFileCommand, TXCommand)

 public:
  explicit TXDROpenImageFileCommand(std::string file_name = {}) : FileName(std::move(file_name)) {}
  void Execute() override;

  bool Success = false;
  std::string FileName;
};

class TXDRSelectRestoreFolderCommand : public TXCommand {
  PLAT_CLASS(TXDRSelectRestoreFolderCommand, TXCommand)

 public:
  void Execute() override;

  std::string Folder;  // the chosen folder; empty when none
};

class TXDRCheckRestoreFolderCommand : public TXCommand {
  PLAT_CLASS(TXDRCheckRestoreFolderCommand, TXCommand)

 public:
  TXDRCheckRestoreFolderCommand(std::string folder = {}, uint64_t needed_size = 0)
      : Folder(std::move(folder)), NeededSize(needed_size) {}
  void Execute() override;

  bool Success = false;
  std::string Folder;
  uint64_t NeededSize = 0;  // bytes
};

class TXDRCheckDiskAndRestoreFolderCommand : public TXDRCheckRestoreFolderCommand {
  PLAT_CLASS(TXDRCheckDiskAndRestoreFolderCommand, TXDRCheckRestoreFolderCommand)

 public:
  TXDRCheckDiskAndRestoreFolderCommand(std::string disk_path = {}, uint64_t needed_size = 0,
                                       std::string folder = {})
      : TXDRCheckRestoreFolderCommand(std::move(folder), needed_size),
        DiskPath(std::move(disk_path)) {}
  void Execute() override;

  std::string DiskPath;  // the scanned volume; empty for a disk-image file
};

class TXDRDiskDisconnectedCommand : public TXCommand {
  PLAT_CLASS(TXDRDiskDisconnectedCommand, TXCommand)

 public:
  void Execute() override;
};

// Tells that the scanned or copied device could not be read for want of
// access (a work thread ended with code 10), naming it and how to get access.
class TXDRDeviceAccessRefusedCommand : public TXCommand {
  PLAT_CLASS(TXDRDeviceAccessRefusedCommand, TXCommand)

 public:
  explicit TXDRDeviceAccessRefusedCommand(std::string disk_path = {})
      : DiskPath(std::move(disk_path)) {}
  void Execute() override;

  std::string DiskPath;
};

namespace XDR::View {

// Sort comparers of the results list: items whose data is a TXDRFileItem,
// the direction (+1 or -1) in the parameter's upper 16 bits.
int CompareByPixels(plat::TListItem* item1, plat::TListItem* item2, intptr_t data);
// Larger files first at +1.
int CompareBySize(plat::TListItem* item1, plat::TListItem* item2, intptr_t data);
// Newer files first at +1, by the time the Date column shows (ShownTime).
int CompareByDate(plat::TListItem* item1, plat::TListItem* item2, intptr_t data);
// The time a found file's Date column shows: its creation time, else its
// modification time (FAT entries often lack the first); 0 when neither.
plat::TDateTime ShownTime(const TXDRFileItem& file);

// The texts of the folder checks' messages.
std::string FolderNotCreatedText(const std::string& folder);
std::string NotEnoughSpaceText(const std::string& mount_point);
std::string SameDriveText();
std::string DiskDisconnectedText();
std::string DeviceAccessRefusedText(const std::string& device);

// What the folder checks ask of the machine; tests put in their own, or
// other kernel tables for the machine's own answers.
struct TXRestoreVolumeProbe {
  // Bytes free for the file system holding the folder; false when unknown.
  std::function<bool(const std::string& folder, int64_t& free_bytes)> FreeSpace;
  // The mount point of that file system; empty when unknown.
  std::function<std::string(const std::string& folder)> MountPoint;
  // Whether writing into the folder could change the scanned disk.
  std::function<bool(const std::string& folder, const std::string& disk)> SameDrive;
  plat::TVolumeRoots Roots;
};
// The machine's own; an empty member falls back to it.
void SetRestoreVolumeProbe(TXRestoreVolumeProbe probe);

}  // namespace XDR::View
