// The FAT pass of the deep scan: on a FAT16 or FAT32 source, recover what the
// file system still knows before any carving. It walks the directory tree
// from the root, turns every live file whose cluster chain covers its size
// into a found file, tries every deleted file on the assumption that its
// clusters were the next free ones, then looks through the free clusters for
// directories left behind (a deleted folder, a quick format) and tries their
// files too. Files restored this way keep their own names and dates, which
// carving cannot give them.
//
// The clusters of live files become the "used" blocks, which tell the carving
// pass where free space begins and ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/block_list.h"
#include "core/collections.h"
#include "core/disk_info.h"
#include "core/object_model.h"
#include "core/worker.h"
#include "platform/object.h"
#include "platform/stream.h"
#include "recovery/fat_reader.h"
#include "recovery/sweep_stream.h"

// A file the pass accepts, as the scan's found-file item needs it.
struct TXFATFoundFile {
  std::string Name;       // "IMG_0001.JPG"; a deleted entry's begins with "!"
  std::string Extension;  // with its dot, as written (".JPG")
  double Created = 0;
  double Modified = 0;
  double Accessed = 0;
  bool Deleted = false;  // found through a deleted entry (or a lost directory)
  // A deleted file not yet tested for being wiped: the host tests it (it
  // answered TakesWipeTest).
  bool WipeTestLeft = false;
  // The file's extents on the source, in file order; valid during the call.
  const TXBlocks* Blocks = nullptr;
};

// What the pass needs of the scan that runs it: the stop test, the nested
// progress, the found files and the diagnostic trace. The deep scan connects
// it to its worker; tests record what arrives.
class TXFATPassHost {
 public:
  virtual ~TXFATPassHost() = default;

  virtual bool Terminated() { return false; }
  virtual void BeginSection(uint8_t /*percent*/) {}
  virtual void SetStepCount(uint32_t /*count*/) {}
  virtual void StepIt() {}
  virtual void SetPercent(uint8_t /*percent*/) {}
  virtual void Complete() {}
  // A live file is announced on the file system's word. A deleted one has
  // passed the wipe test; the host may still refuse it (a header that does
  // not fit its extension) by answering false. The answer for a live file is
  // not used.
  virtual bool FoundFile(const TXFATFoundFile& file) = 0;
  // Whether the host tests this deleted file for being wiped itself, later,
  // from bytes it gets anyway; the pass then announces it untested.
  virtual bool TakesWipeTest(const TXFATFoundFile& /*file*/) { return false; }
  virtual bool Tracing() { return false; }
  virtual void Trace(const std::string& /*line*/) {}
};

// A host over the scan's worker: its terminated state is the stop test and
// its progress takes the sections and steps. What becomes of a found file is
// left to the scan that derives from it.
class TXFATWorkerHost : public TXFATPassHost {
 public:
  explicit TXFATWorkerHost(IXWorker* worker);

  bool Terminated() override { return worker_ && worker_->GetTerminated(); }
  void BeginSection(uint8_t percent) override;
  void SetStepCount(uint32_t count) override;
  void StepIt() override;
  void SetPercent(uint8_t percent) override;
  void Complete() override;

  IXWorker* Worker() const { return worker_; }

 private:
  IXWorker* worker_;                 // not owned
  plat::IRef<IXProgress> progress_;  // the worker's, held for the pass
};

// Whether a deleted file's first bytes (up to 4 KiB, read from `source`
// through `blocks`) are all 00 or all FF, or cannot be read: its clusters were
// wiped or reused, and it is not worth offering.
bool FATFileLooksWiped(plat::TStream& source, const TXBlocks& blocks);

// The directory data of one cluster (or of the fixed FAT16 root).
class TXDRDirClusterObject : public TXObject {
  PLAT_CLASS(TXDRDirClusterObject, TXObject)

 public:
  enum : uint8_t { dfDotFirst = 1, dfInTree = 2, dfFreeSpace = 4 };

  uint32_t ClusterNumber = 0;  // 1 stands for the fixed root of FAT16
  uint8_t Flags = 0;
  uint8_t Processed = 0;  // 1 once the live-file round has handled it
  TXFileSystemEntryList Entries;

  void Dump(std::vector<std::string>& lines) const;
};

// Owns its objects.
class TXDRDirClusterList : public TXObjectList<TXDRDirClusterObject> {
  PLAT_CLASS(TXDRDirClusterList, TXObjectList<TXDRDirClusterObject>)

 public:
  TXDRDirClusterObject* operator[](int index) const { return Items(index); }
  // Ascending by cluster number.
  void SortByCluster();
  // Entries of all objects.
  int64_t EntryCount() const;
};

class TXDRFATDisk : public TXPersistent {
  PLAT_CLASS(TXDRFATDisk, TXPersistent)

 public:
  TXFAT FAT;
  TXDRDirClusterList DirClusters;
  bool Valid = false;

  // Clears FAT and DirClusters; not valid.
  void DoClear() override;

  // Reads the boot sector and the first table of `source`; true for a FAT16
  // or FAT32 volume. A `disk_info` whose FileSystemName is set and does not
  // contain "FAT" makes the volume not valid unread; its BytesPerSector and
  // ClusterSize, when 0, take the boot sector's. A boot sector that cannot be
  // read raises. `host` serves every pass that follows.
  bool Open(plat::TStream& source, TXDiskInfoRecord& disk_info, TXFATPassHost& host);

  // The FAT pass proper: the tree, then its live files, then its deleted
  // files, in sections of 10 and 90 per cent.
  void ScanFATFiles(TXBlocks& used_blocks);
  // The lost-directory pass, in two halves: the search of the free clusters,
  // then their files.
  void ScanLostFiles();

  // The steps of the passes, for the deep scan and for tests.
  void BuildTree();
  void FindLostDirClusters();
  // The lost-folder search in stretches, for a scan that reads the source
  // once in order: BeginLostDirSearch, then ContinueLostDirSearch for each
  // stretch read, which tests the free clusters that end at or before `end`
  // through `stream` (no percentages); false once the search has ended.
  void BeginLostDirSearch();
  bool ContinueLostDirSearch(TXSweepStream& stream, int64_t end);
  // The second half of the lost-directory pass: the found folders traced,
  // then their files that no round has turned into found files, one step each.
  void RecoverLostFiles();
  // Index in DirClusters of a new object for up to `units` units of 512 bytes
  // of directory data at `position`, or -1.
  int ParseDirCluster(uint32_t units, uint32_t cluster, int64_t position);
  void WalkDirChain(uint32_t cluster, int64_t position);
  void WalkDirEntries(int index);
  void RecoverLiveFile(TXFileSystemEntry& entry, TXBlocks& used_blocks);
  void RecoverDeletedFile(TXFileSystemEntry& entry);
  void DumpDisk();

  // Directory units of 512 bytes in one cluster.
  uint32_t UnitsPerCluster() const { return FAT.ClusterSize() / XDR::Work::F::FAT::kUnitSize; }

 private:
  bool Terminated() const { return !host_ || host_->Terminated(); }
  // Tests the free clusters that end at or before `end`, reading them
  // through `sweep`'s chunks when given, else through `stream`.
  bool SearchLostDirs(plat::TStream& stream, TXSweepStream* sweep, int64_t end,
                      bool report_percent);
  int ParseUnits(const uint8_t* data, uint32_t units, uint32_t cluster);
  // Bytes of the source from `position` to its end.
  int64_t Available(int64_t position) const;
  void Reserve(int64_t bytes);
  void Announce(const TXFileSystemEntry& entry, const TXBlocks& blocks, bool deleted,
                bool& accepted);
  void MarkParsed(uint32_t cluster);
  bool WasParsed(uint32_t cluster) const;
  void Trace(const std::string& line);

  plat::TStream* stream_ = nullptr;              // the source, not owned
  const TXDiskInfoRecord* disk_info_ = nullptr;  // the source's, not owned
  TXFATPassHost* host_ = nullptr;                // not owned
  int64_t source_size_ = 0;
  std::vector<uint8_t> buffer_;
  std::vector<bool> parsed_;          // clusters that have an object
  std::vector<uint32_t> chain_mark_;  // the stamp of the chain that last met a cluster
  uint32_t chain_stamp_ = 0;
  std::deque<std::pair<uint32_t, int64_t>> pending_;  // directory chains still to walk
  uint32_t lost_next_ = 0;  // the next free cluster the lost-folder search tests, 0 at its end
  int lost_last_percent_ = -1;
};
