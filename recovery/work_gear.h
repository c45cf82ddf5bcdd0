// The work side of the recovery engine: the worker gear takes work commands,
// runs one work thread at a time (deep scan, restore, disk-image copy) and
// hands the thread's notifications to the engine; the deep scan itself is the
// FAT pass, the lost-directory pass and signature carving over free space
// and then over the used area, the last three in one sweep that reads the
// source once.
//
// A work thread touches no window and no gear: progress, found files, log
// lines and its end reach the main thread through its worker. Each work
// thread keeps its failures in an error entry of its own, so that nothing the
// main thread does in the meantime changes a scan's result.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "core/block_list.h"
#include "core/engine.h"
#include "core/worker.h"
#include "platform/thread.h"
#include "recovery/announce_pacer.h"
#include "recovery/byte_search.h"
#include "recovery/fat_directory_pass.h"
#include "recovery/found_files.h"
#include "recovery/scan_format.h"
#include "recovery/sources.h"
#include "recovery/thumbnail_queue.h"

class TXDREngine;
class TXDRWorkerGear;
class IXDRClusterErrorAsker;

// The run data shared by the gear and its thread.
class TXDRData : public TXPersistent {
  PLAT_CLASS(TXDRData, TXPersistent)

 public:
  TXDRData();
  void DoClear() override;

  plat::Owned<TXDRFATDisk> FATDisk;
  plat::Owned<TXFileDiskIO> FileIO;
  plat::Owned<TXDiskIO> DiskIO;
  TXBlocks UsedBlocks;
  // The extensions a run admits, lower case with their dot.
  std::set<std::string> Extensions;
  TXCustomDiskIO* Source = nullptr;     // FileIO, DiskIO or none
  TXDRFileCollection* Files = nullptr;  // the engine's, not owned
  // The start time while running, the elapsed time afterwards (days).
  double Duration = 0;
  // Found files posted by the scan thread, and those the main thread has
  // delivered: how far the scan runs ahead of the pages.
  std::atomic<int64_t> FilesPosted{0};
  std::atomic<int64_t> FilesDelivered{0};

  void CloseSource();
};

// The base of the recovery work threads: created suspended, frees itself
// when it ends; its end runs the gear's handler on the main thread.
class TXCustomDRThread : public plat::TThread {
  PLAT_CLASS(TXCustomDRThread, plat::TThread)

 public:
  TXCustomDRThread(IXWorker* worker, TXDRData* data);
  ~TXCustomDRThread() override;

  std::string ImagePath;
  std::string DiskPath;
  int64_t DiskSize = 0;
  bool HasSource = false;

  IXWorker* Worker() const { return worker_; }
  TXDRData* Data() const { return data_; }
  // The operation's name, which its end notification carries.
  virtual std::string OperationText() const = 0;
  // Set by whoever waits for the object to go; cleared in the destructor (on
  // the main thread).
  bool* FreedFlag = nullptr;

 protected:
  // Runs Work inside the thread's own error entry (raise mask 2050).
  void Execute() final;
  virtual void Work() = 0;
  void TerminatedSet() override;

  // Opens the run's source; false with the worker terminated by the failure.
  bool OpenSource();
  plat::TStream* SourceStream() const;
  bool Stopped();
  // The worker ends with 0 for the codes that count as success, else with
  // the thread's error data; a cancelled worker keeps its code 1.
  void FinishWorker();
  void SlowRead(plat::TObject* sender, uint32_t ticks);

 private:
  IXWorker* worker_;
  TXDRData* data_;
};

// A scan: opens the source, subscribes the found-file filter, runs Scan.
class TXCustomDRScanThread : public TXCustomDRThread, public TXFATPassHost {
  PLAT_CLASS(TXCustomDRScanThread, TXCustomDRThread)

 public:
  TXCustomDRScanThread(IXWorker* worker, TXDRData* data);

  TXSearch Search;
  std::string OperationName = "Scan";
  std::string OperationText() const override { return "Scan"; }
  int32_t FoundCount = 0;

  // The filter between the passes and the collection (scan thread).
  void OnFoundFile(IXNotification* notification);
  // Whether the filter lets a found file into the collection (a deleted
  // entry's file may still be refused as a duplicate).
  bool Admits(const TXDRFileItem& found) const;

  // TXFATPassHost
  bool Terminated() override;
  void BeginSection(uint8_t percent) override;
  void SetStepCount(uint32_t count) override;
  void StepIt() override;
  void SetPercent(uint8_t percent) override;
  void Complete() override;
  bool FoundFile(const TXFATFoundFile& file) override;
  bool TakesWipeTest(const TXFATFoundFile& file) override;

 protected:
  void Work() override;
  virtual void Scan() = 0;
  IXProgress& Progress();
  // Makes a search stop with the scan, and at once when the device has gone.
  void StopWithScan(TXSearch& search);
  // While set, the FAT passes' thumbnails are decoded on its helpers and
  // their source reads go through it.
  TXThumbnailQueue* Thumbnails = nullptr;
  // While set (the FAT pass before a sweep), photos the thumbnails read
  // whole await their bytes from the sweep instead of being read now.
  bool AwaitSweep = false;
  // Keeps runs of announcements within reach of the main thread.
  TXAnnouncePacer Pacer;

 private:
  // Whether a found file (of `format`, when known) awaits the sweep.
  bool AwaitsSweep(const TXFATFoundFile& file, TXDRScanFormat* format);
  plat::IRef<IXProgress> progress_;
};

class TXDRDeepScanThread : public TXCustomDRScanThread {
  PLAT_CLASS(TXDRDeepScanThread, TXCustomDRScanThread)

 public:
  using TXCustomDRScanThread::TXCustomDRScanThread;
  int64_t ProgressLimit = 0;

  void CarveRange(int64_t limit);

 protected:
  void Scan() override;

 private:
  // What follows the FAT pass, in one read of the source: the lost-folder
  // search (with `fat`), the free-space carving and the used-area carving
  // all take their bytes from the same chunks; the lost folders' files and
  // the carved files are announced at its end, in the passes' order.
  void Sweep(bool fat);
  void OnBufferFill(plat::TObject* sender, int64_t buffer_start);
};

namespace XDR::Gears::Work {

// Carves Regions of Source: every 512 bytes a signature probe, then the
// format's end; found files go to the worker's observers at once (found-file
// notifications), duplicates of Files (same blocks and extension) are left
// out, and JPEGs only when their thumbnail decodes. `terminated` stops it.
void CarveBlocks(TXSearch& search, plat::TStream& source, const TXBlocks& regions,
                 TXDRFileCollection& files, IXWorker& worker);

// The item's thumbnail by its format (true at once for a format without
// one), read from Source through the item's blocks: the status tells which,
// the picture is kept, and an empty PictureSize takes the decoded size.
bool TakeThumbnail(TXDRScanFormat& format, TXDRFileItem& item, plat::TStream& source);
// The same with the file read through `blocks` of `source` in place of the
// item's own (the file's bytes already held in memory).
bool TakeThumbnail(TXDRScanFormat& format, TXDRFileItem& item, plat::TStream& source,
                   const TXBlocks& blocks);

}  // namespace XDR::Gears::Work

// The framework's gear that runs work for an engine.
class TXWorkerGear : public TXGear {
  PLAT_CLASS(TXWorkerGear, TXGear)

 public:
  using TXGear::TXGear;
  virtual void OnAssemble(IXNotification* /*notification*/) {}
};

class TXDRWorkerGear : public TXWorkerGear {
  PLAT_CLASS(TXDRWorkerGear, TXWorkerGear)

 public:
  explicit TXDRWorkerGear(IXEngine* engine = nullptr) : TXWorkerGear(engine, "Worker") {}
  void DoCreate() override;
  void BeforeDestruction() override;

  TXDREngine* Engine = nullptr;
  bool AskOnStall = false;
  // Asks the read-error question of the image copy (not owned).
  IXDRClusterErrorAsker* ClusterErrorAsker = nullptr;
  TXWorker* Worker() const { return worker_.get(); }
  TXDRData* Data() const { return data_.get(); }
  TXCustomDRThread* Thread() const { return thread_; }

  void OnAssemble(IXNotification* notification) override;
  void ExecuteCommand(const TXCommandRef& command) override;
  void OnCancel(IXNotification* notification);
  void OnElapsed(IXNotification* notification);
  void OnOperationTerminated(IXNotification* notification);
  void CloseSource();

  // Starts a thread made by a command (one at a time).
  void StartThread(TXCustomDRThread* thread);
  // Cancels a running thread and waits until it is gone, running the calls
  // it makes into the main thread meanwhile.
  void StopThread();
  // The run extensions of the engine (all when there is none).
  std::set<std::string> RunExtensions();

 private:
  void Relay(IXNotification* notification);
  void OnThreadTerminate(plat::TObject* sender);

  plat::Owned<TXWorker> worker_;
  plat::Owned<TXDRData> data_;
  TXCustomDRThread* thread_ = nullptr;  // frees itself
};

// A work command: starts its thread on the gear unless one runs.
class TXDRWorkCommand : public TXCommand {
  PLAT_CLASS(TXDRWorkCommand, TXCommand)

 public:
  TXDRWorkCommand(TXDRWorkerGear* gear, int64_t size, std::string path)
      : Gear(gear), Path(std::move(path)), Size(size) {}
  TXDRWorkCommand(TXDRWorkerGear* gear, std::string path)
      : TXDRWorkCommand(gear, 0, std::move(path)) {}

  TXDRWorkerGear* Gear;
  std::string Path;
  int64_t Size;

  void Execute() override;
  virtual TXCustomDRThread* CreateThread() = 0;
};

class TXDRDiskWorkCommand : public TXDRWorkCommand {
  PLAT_CLASS(TXDRDiskWorkCommand, TXDRWorkCommand)

 public:
  using TXDRWorkCommand::TXDRWorkCommand;
};

class TXDRDiskImageWorkCommand : public TXDRWorkCommand {
  PLAT_CLASS(TXDRDiskImageWorkCommand, TXDRWorkCommand)

 public:
  using TXDRWorkCommand::TXDRWorkCommand;
};

class TXDRDiskDeepScanWorkCommand : public TXDRDiskWorkCommand {
  PLAT_CLASS(TXDRDiskDeepScanWorkCommand, TXDRDiskWorkCommand)

 public:
  using TXDRDiskWorkCommand::TXDRDiskWorkCommand;
  TXCustomDRThread* CreateThread() override;
};

class TXDRDiskImageDeepScanWorkCommand : public TXDRDiskImageWorkCommand {
  PLAT_CLASS(TXDRDiskImageDeepScanWorkCommand, TXDRDiskImageWorkCommand)

 public:
  using TXDRDiskImageWorkCommand::TXDRDiskImageWorkCommand;
  TXCustomDRThread* CreateThread() override;
};
