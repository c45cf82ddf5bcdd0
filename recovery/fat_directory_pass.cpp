#include "recovery/fat_directory_pass.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "core/error_registry.h"
#include "platform/exceptions.h"

namespace fat = XDR::Work::F::FAT;

namespace {

// Free clusters are read in runs of this many bytes at most.
constexpr uint32_t kRunBytes = 4 << 20;
// Bytes of a deleted file that must not be all 00 or all FF.
constexpr int64_t kWipeTestBytes = 4096;

// One read of `count` bytes at `position`: the bytes read (fewer at the end
// of the source), or -1 when the source could not read them. A lost device
// and a cancelled scan are not read failures: they end the scan.
int64_t ReadOnce(plat::TStream& stream, int64_t position, uint8_t* buffer, int64_t count) {
  try {
    if (stream.Seek(position, plat::TSeekOrigin::soBeginning) != position) return -1;
    int64_t done = 0;
    while (done < count) {
      const int64_t n = stream.Read(buffer + done, count - done);
      if (n <= 0) break;
      done += n;
    }
    return done;
  } catch (const EXError& e) {
    if (e.Code() == errDeviceNotReady || e.Code() == errCancelled) throw;
    return -1;
  } catch (const plat::EStreamError&) {
    return -1;
  }
}

// Reads up to `count` bytes at `position` and answers how many could be read
// from the start: when the run as a whole fails, unit by unit up to the first
// unit that cannot be read.
int64_t ReadAt(plat::TStream& stream, int64_t position, uint8_t* buffer, int64_t count) {
  const int64_t whole = ReadOnce(stream, position, buffer, count);
  if (whole >= 0) return whole;
  int64_t done = 0;
  while (done < count) {
    const int64_t want = std::min<int64_t>(XDR::Work::F::FAT::kUnitSize, count - done);
    const int64_t n = ReadOnce(stream, position + done, buffer + done, want);
    if (n <= 0) break;
    done += n;
    if (n < want) break;
  }
  return done;
}

bool AllZero(const uint8_t* p, size_t count) {
  return count == 0 || (p[0] == 0 && std::memcmp(p, p + 1, count - 1) == 0);
}

}  // namespace

bool FATFileLooksWiped(plat::TStream& source, const TXBlocks& blocks) {
  const int64_t want = std::min(blocks.Size(), kWipeTestBytes);
  uint8_t head[kWipeTestBytes];
  int64_t got = 0;
  for (const TXBlock& b : blocks) {
    if (got >= want) break;
    const int64_t n = std::min(b.Length, want - got);
    const int64_t read = ReadAt(source, b.Start, head + got, n);
    got += read;
    if (read < n) break;
  }
  // What cannot be read cannot be restored either.
  if (got < want || want == 0) return true;
  if (head[0] != 0 && head[0] != 0xFF) return false;
  return std::memcmp(head, head + 1, static_cast<size_t>(want - 1)) == 0;
}

// --- TXFATWorkerHost --------------------------------------------------------

TXFATWorkerHost::TXFATWorkerHost(IXWorker* worker) : worker_(worker) {
  if (worker_) progress_ = worker_->GetProgress();
}

void TXFATWorkerHost::BeginSection(uint8_t percent) {
  if (progress_) progress_->BeginUntitledSection(percent);
}

void TXFATWorkerHost::SetStepCount(uint32_t count) {
  if (progress_) progress_->SetStepCount(count);
}

void TXFATWorkerHost::StepIt() {
  if (progress_) progress_->StepIt();
}

void TXFATWorkerHost::SetPercent(uint8_t percent) {
  if (progress_) progress_->SetPercent(percent);
}

void TXFATWorkerHost::Complete() {
  if (progress_) progress_->Complete();
}

// --- Directory cluster objects ----------------------------------------------

void TXDRDirClusterObject::Dump(std::vector<std::string>& lines) const {
  lines.push_back(fmt::format("Cluster: {}", ClusterNumber));
  for (int i = 0; i < Entries.Count(); ++i) Entries[i]->Dump(lines);
}

void TXDRDirClusterList::SortByCluster() {
  std::vector<TXDRDirClusterObject*> sorted(begin(), end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
    return a->ClusterNumber < b->ClusterNumber;
  });
  // The list has no setter, so the order is made by exchanges: at each index
  // the object that belongs there is swapped in from where it stands now.
  std::unordered_map<const TXDRDirClusterObject*, int> where;
  for (int i = 0; i < Count(); ++i) where[Items(i)] = i;
  for (int i = 0; i < Count(); ++i) {
    const int j = where[sorted[i]];
    if (j == i) continue;
    where[Items(i)] = j;
    where[sorted[i]] = i;
    Exchange(i, j);
  }
}

int64_t TXDRDirClusterList::EntryCount() const {
  int64_t n = 0;
  for (const TXDRDirClusterObject* o : *this) n += o->Entries.Count();
  return n;
}

// --- TXDRFATDisk ------------------------------------------------------------

void TXDRFATDisk::DoClear() {
  TXPersistent::DoClear();
  FAT.Clear();
  DirClusters.Clear();
  Valid = false;
  parsed_.clear();
  pending_.clear();
}

bool TXDRFATDisk::Open(plat::TStream& source, TXDiskInfoRecord& disk_info, TXFATPassHost& host) {
  stream_ = &source;
  host_ = &host;
  Clear();
  source_size_ = source.Size();
  TXBootSector boot{};
  boot[11] = 512 & 0xFF;
  boot[12] = 512 >> 8;
  boot[13] = 1;
  bool valid = false;
  disk_info_ = &disk_info;
  const std::string& name = disk_info.FileSystemName;
  if (name.empty() || name.find("FAT") != std::string::npos) {
    source.Seek(0, plat::TSeekOrigin::soBeginning);
    source.ReadBuffer(boot.data(), static_cast<int64_t>(boot.size()));
    const uint8_t kind = fat::FATKind(boot);
    valid = kind == 3 || kind == 4;
  }
  if (disk_info.BytesPerSector == 0 || disk_info.ClusterSize == 0) {
    disk_info.BytesPerSector = fat::BytesPerSector(boot);
    disk_info.ClusterSize = fat::ClusterSize(boot);
  }
  FAT.Boot = boot;
  if (valid) {
    try {
      FAT.Open(&source, disk_info);
    } catch (const std::exception&) {
      valid = false;
    }
  }
  Valid = valid;
  parsed_.assign(Valid ? FAT.Clusters.Count() : 0, false);
  DumpDisk();
  return Valid;
}

void TXDRFATDisk::MarkParsed(uint32_t cluster) {
  if (cluster < parsed_.size()) parsed_[cluster] = true;
}

bool TXDRFATDisk::WasParsed(uint32_t cluster) const {
  return cluster < parsed_.size() && parsed_[cluster];
}

int64_t TXDRFATDisk::Available(int64_t position) const {
  return position < 0 || position >= source_size_ ? 0 : source_size_ - position;
}

void TXDRFATDisk::Reserve(int64_t bytes) {
  // Grows only: a run buffer that is cut and regrown would be cleared again
  // every time.
  if (buffer_.size() < static_cast<size_t>(bytes)) buffer_.resize(static_cast<size_t>(bytes));
}

void TXDRFATDisk::Trace(const std::string& line) {
  if (host_) host_->Trace(line);
}

int TXDRFATDisk::ParseDirCluster(uint32_t units, uint32_t cluster, int64_t position) {
  if (cluster == 0 || Terminated()) return -1;
  const int64_t bytes = std::min(int64_t{units} * fat::kUnitSize, Available(position));
  Reserve(bytes);
  const int64_t read = ReadAt(*stream_, position, buffer_.data(), bytes);
  return ParseUnits(buffer_.data(), static_cast<uint32_t>(read / fat::kUnitSize), cluster);
}

int TXDRFATDisk::ParseUnits(const uint8_t* data, uint32_t units, uint32_t cluster) {
  auto object = plat::MakeOwned<TXDRDirClusterObject>();  // handed to DirClusters at the end
  object->ClusterNumber = cluster;
  if (units > 0 && fat::IsDot(data)) object->Flags |= TXDRDirClusterObject::dfDotFirst;
  const bool fat32 = FAT.Kind == 4;
  const uint32_t entries = units * fat::kEntriesPerUnit;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = data + size_t{i} * fat::kEntrySize;
    if (!fat::IsValidEntry(e) || fat::IsEnd(e)) break;
    const bool folder = fat::IsSubdirectory(e);
    if (!folder && !fat::IsFileEntry(e)) continue;
    plat::Owned<TXFileSystemEntry> entry;
    if (folder)
      entry.reset(plat::New<TXFileSystemFolderEntry>());
    else
      entry = plat::MakeOwned<TXFileSystemEntry>();
    entry->Size = fat::EntrySize(e);
    entry->Created = fat::EntryCreated(e);
    entry->Modified = fat::EntryModified(e);
    entry->Accessed = fat::EntryAccessed(e);
    entry->FirstCluster = fat::EntryFirstCluster(e, fat32);
    if (folder) entry->Flags |= TXFileSystemEntry::efFolder;
    if (fat::IsDeleted(e)) entry->Flags |= TXFileSystemEntry::efDeleted;
    entry->Name = fat::EntryName(e);
    object->Entries.Add(entry.release());
  }
  if (FAT.Clusters.Contains(cluster) && FAT.Clusters.State(cluster) == clAvailableFolder)
    object->Flags |= TXDRDirClusterObject::dfFreeSpace;
  MarkParsed(cluster);
  return DirClusters.Add(object.release());
}

void TXDRFATDisk::WalkDirEntries(int index) {
  if (index < 0 || Terminated()) return;
  TXDRDirClusterObject* object = DirClusters[index];
  object->Flags |= TXDRDirClusterObject::dfInTree;
  for (int i = 0; i < object->Entries.Count(); ++i) {
    const TXFileSystemEntry* e = object->Entries[i];
    if (e->Folder() && !e->Deleted() && e->FirstCluster != 0)
      WalkDirChain(e->FirstCluster, FAT.ClusterOffset(e->FirstCluster));
  }
}

void TXDRFATDisk::WalkDirChain(uint32_t cluster, int64_t position) {
  // Folders met on the way are queued rather than walked recursively, so that
  // a hostile tree of any depth cannot exhaust the stack. The objects are
  // sorted by cluster afterwards, so the order of the walk does not show.
  const bool outermost = pending_.empty();
  pending_.emplace_back(cluster, position);
  if (!outermost) return;
  while (!pending_.empty() && !Terminated()) {
    // The front stays in the queue while its chain is walked, which tells
    // nested calls that a walk is under way.
    auto [c, pos] = pending_.front();
    if (c == 0) {
      if (FAT.Kind != 4) {
        if (!WasParsed(1)) {
          const uint32_t units = fat::MaxRootEntries(FAT.Boot) / fat::kEntriesPerUnit;
          WalkDirEntries(
              ParseDirCluster(units, 1, static_cast<int64_t>(fat::RootOffset(FAT.Boot))));
        }
        c = 0;
      } else {
        c = fat::RootCluster(FAT.Boot);
        pos = FAT.ClusterOffset(c);
      }
    }
    // Every step stays inside the volume, and a cluster parsed before ends
    // the chain: a loop, or a folder that holds its own ancestor.
    const uint32_t units = UnitsPerCluster();
    while (FAT.IsDataCluster(c) && !WasParsed(c) && !Terminated()) {
      const uint32_t next = FAT.Clusters.Next(c);
      WalkDirEntries(ParseDirCluster(units, c, pos));
      if (next == 0) break;
      c = next;
      pos = FAT.ClusterOffset(next);
    }
    pending_.pop_front();
  }
  pending_.clear();
}

void TXDRFATDisk::BuildTree() {
  WalkDirChain(0, 0);
  DirClusters.SortByCluster();
  if (!host_ || !host_->Tracing()) return;
  for (int i = 0; i < DirClusters.Count(); ++i) {
    std::vector<std::string> lines;
    DirClusters[i]->Dump(lines);
    for (const auto& l : lines) Trace(l);
    Trace("");
  }
}

void TXDRFATDisk::FindLostDirClusters() {
  BeginLostDirSearch();
  SearchLostDirs(*stream_, nullptr, std::numeric_limits<int64_t>::max(), true);
}

void TXDRFATDisk::BeginLostDirSearch() {
  lost_last_percent_ = -1;
  lost_next_ =
      FAT.Clusters.Count() == 0 || UnitsPerCluster() == 0 ? 0 : FAT.Clusters.NextAvailable(0);
}

bool TXDRFATDisk::ContinueLostDirSearch(TXSweepStream& stream, int64_t end) {
  return SearchLostDirs(stream, &stream, end, false);
}

bool TXDRFATDisk::SearchLostDirs(plat::TStream& stream, TXSweepStream* sweep, int64_t end,
                                 bool report_percent) {
  const uint32_t count = FAT.Clusters.Count();
  const uint32_t cluster_size = FAT.ClusterSize();
  const uint32_t units = UnitsPerCluster();
  const uint32_t entries = units * fat::kEntriesPerUnit;
  const uint32_t max_run = std::max<uint32_t>(1, kRunBytes / std::max<uint32_t>(cluster_size, 1));
  // Up to the end of the source every cluster is tested, a cut one too.
  const bool to_end = end >= source_size_;
  auto inside = [&](uint32_t cluster) {
    return to_end || FAT.ClusterOffset(cluster) + int64_t{cluster_size} <= end;
  };
  uint32_t c = lost_next_;
  while (c != 0 && !Terminated()) {
    if (!inside(c)) break;
    // One read for a run of neighbouring free clusters.
    uint32_t run = 1;
    while (run < max_run && c + run < count && FAT.Clusters.State(c + run) == clAvailable &&
           inside(c + run))
      ++run;
    const int64_t position = FAT.ClusterOffset(c);
    // Clusters held by the sweep are tested where they lie.
    int64_t held = 0;
    const uint8_t* view = sweep ? sweep->View(position, held) : nullptr;
    if (view && held >= cluster_size)
      run = std::min<uint32_t>(run, static_cast<uint32_t>(held / cluster_size));
    else
      view = nullptr;
    const int64_t bytes = std::min(int64_t{run} * cluster_size, Available(position));
    int64_t read = bytes;
    if (!view) {
      Reserve(bytes);
      read = ReadAt(stream, position, buffer_.data(), bytes);
    }
    const uint8_t* base = view ? view : buffer_.data();
    for (uint32_t i = 0; i < run; ++i) {
      const uint32_t cluster = c + i;
      if (report_percent) {
        const int percent = static_cast<int>(std::nearbyint(cluster * 100.0 / count));
        if (percent != lost_last_percent_) {
          lost_last_percent_ = percent;
          host_->SetPercent(static_cast<uint8_t>(percent));
        }
      }
      // A cluster that cannot be read ends the search.
      if (int64_t{i + 1} * cluster_size > read) {
        lost_next_ = 0;
        return false;
      }
      const uint8_t* data = base + size_t{i} * cluster_size;
      if (AllZero(data, fat::kEntrySize)) continue;
      bool directory = true;
      for (uint32_t k = 0; k < entries && directory; ++k)
        directory = fat::IsValidEntry(data + size_t{k} * fat::kEntrySize);
      if (!directory) continue;
      FAT.Clusters.Set(cluster, {0, clAvailableFolder});
      if (!WasParsed(cluster)) ParseUnits(data, units, cluster);
    }
    c = FAT.Clusters.NextAvailable(c + run - 1);
  }
  lost_next_ = c;
  return c != 0;
}

void TXDRFATDisk::Announce(const TXFileSystemEntry& entry, const TXBlocks& blocks, bool deleted,
                           bool& accepted) {
  TXFATFoundFile file;
  file.Name = entry.Name;
  file.Extension = entry.Extension();
  file.Created = entry.Created;
  file.Modified = entry.Modified;
  file.Accessed = entry.Accessed;
  file.Deleted = deleted;
  file.Blocks = &blocks;
  if (deleted) {
    file.WipeTestLeft = host_->TakesWipeTest(file);
    if (!file.WipeTestLeft && FATFileLooksWiped(*stream_, blocks)) {
      accepted = false;
      return;
    }
  }
  accepted = host_->FoundFile(file);
}

void TXDRFATDisk::RecoverLiveFile(TXFileSystemEntry& entry, TXBlocks& used_blocks) {
  entry.Flags |= TXFileSystemEntry::efFound;
  const uint32_t cluster_size = FAT.ClusterSize();
  if (cluster_size == 0) return;
  TXBlocks blocks;
  int64_t remaining = entry.Size;
  uint32_t c = FAT.IsDataCluster(entry.FirstCluster) ? entry.FirstCluster : 0;
  uint32_t last = 0;
  // A chain that comes back to one of its clusters has looped: it does not
  // cover the file, however often it runs round.
  if (chain_mark_.size() != FAT.Clusters.Count() || ++chain_stamp_ == 0) {
    chain_mark_.assign(FAT.Clusters.Count(), 0);
    chain_stamp_ = 1;
  }
  while (c != 0 && remaining > 0) {
    if (chain_mark_[c] == chain_stamp_) return;
    chain_mark_[c] = chain_stamp_;
    blocks.AddBlock(FAT.ClusterOffset(c), std::min<int64_t>(cluster_size, remaining));
    remaining -= cluster_size;
    last = c;
    c = FAT.Clusters.Next(c);
  }
  if (remaining > 0 || last == 0) return;
  for (const TXBlock& b : blocks) used_blocks.AddBlock(b);
  used_blocks.AddBlock(FAT.ClusterOffset(last), cluster_size);
  bool accepted;
  Announce(entry, blocks, false, accepted);
}

void TXDRFATDisk::RecoverDeletedFile(TXFileSystemEntry& entry) {
  entry.Flags |= TXFileSystemEntry::efFound;
  const uint32_t cluster_size = FAT.ClusterSize();
  uint32_t c = entry.FirstCluster;
  if (cluster_size == 0 || !FAT.Clusters.Contains(c) || FAT.Clusters.State(c) != clAvailable)
    return;
  TXBlocks blocks;
  int64_t remaining = entry.Size;
  uint32_t steps = 0;
  while (remaining > 0) {
    if ((++steps & 0xFFFF) == 0 && Terminated()) return;
    blocks.AddBlock(FAT.ClusterOffset(c), std::min<int64_t>(cluster_size, remaining));
    remaining -= cluster_size;
    if (remaining > 0) {
      c = FAT.Clusters.NextAvailable(c);
      if (c == 0) return;
    }
  }
  bool accepted;
  Announce(entry, blocks, true, accepted);
}

void TXDRFATDisk::ScanFATFiles(TXBlocks& used_blocks) {
  if (!Valid || Terminated()) return;
  host_->BeginSection(10);
  BuildTree();
  host_->Complete();
  if (Terminated()) return;
  host_->BeginSection(90);
  host_->SetStepCount(static_cast<uint32_t>(2 * DirClusters.EntryCount() + 1));
  for (int i = 0; i < DirClusters.Count(); ++i) {
    TXDRDirClusterObject* object = DirClusters[i];
    object->Processed = 1;
    for (int k = 0; k < object->Entries.Count(); ++k) {
      if (Terminated()) return;
      TXFileSystemEntry* e = object->Entries[k];
      if (!e->Folder() && !e->Deleted()) RecoverLiveFile(*e, used_blocks);
      host_->StepIt();
    }
  }
  // The loop marks have a cell per cluster and only the live chains use
  // them: they go before the sweep and the thumbnails need the memory.
  std::vector<uint32_t>().swap(chain_mark_);
  for (int i = 0; i < DirClusters.Count(); ++i) {
    TXDRDirClusterObject* object = DirClusters[i];
    for (int k = 0; k < object->Entries.Count(); ++k) {
      if (Terminated()) return;
      TXFileSystemEntry* e = object->Entries[k];
      if (!e->Folder() && e->Deleted()) RecoverDeletedFile(*e);
      host_->StepIt();
    }
  }
  host_->Complete();
}

void TXDRFATDisk::ScanLostFiles() {
  if (!Valid || Terminated()) return;
  host_->BeginSection(50);
  FindLostDirClusters();
  if (Terminated()) {
    RecoverLostFiles();  // only traces: the search was stopped
    return;
  }
  host_->Complete();
  host_->BeginSection(50);
  RecoverLostFiles();
  host_->Complete();
}

void TXDRFATDisk::RecoverLostFiles() {
  if (host_->Tracing()) {
    Trace("Lost Marked");
    for (int i = 0; i < DirClusters.Count(); ++i) {
      if (DirClusters[i]->Processed) continue;
      std::vector<std::string> lines;
      DirClusters[i]->Dump(lines);
      for (const auto& l : lines) Trace(l);
      Trace("");
    }
  }
  if (Terminated()) return;
  host_->SetStepCount(static_cast<uint32_t>(1 + DirClusters.EntryCount()));
  for (int i = 0; i < DirClusters.Count(); ++i) {
    TXDRDirClusterObject* object = DirClusters[i];
    for (int k = 0; k < object->Entries.Count(); ++k) {
      if (Terminated()) return;
      TXFileSystemEntry* e = object->Entries[k];
      if (!e->Folder() && !e->Found()) RecoverDeletedFile(*e);
      host_->StepIt();
    }
  }
}

void TXDRFATDisk::DumpDisk() {
  if (!host_ || !host_->Tracing()) return;
  Trace(Valid ? "FileSystem Valid: True" : "FileSystem Valid: False");
  Trace("Disk Info:");
  std::vector<std::string> info;
  if (disk_info_) disk_info_->Describe(info);
  for (const auto& l : info) Trace(l);
  Trace("");
  Trace("Boot Info:");
  std::vector<std::string> lines;
  fat::DumpBoot(FAT.Boot, lines);
  for (const auto& l : lines) Trace(l);
  Trace("");
  if (!Valid) return;
  Trace(
      "Cluster State: 0 = Available, 1 = Start, 2 = Bad, 3 = Next, 4 = Last, 5 = AvailableFolder");
  Trace("<FAT>");
  const uint32_t count = FAT.Clusters.Count();
  for (uint32_t first = 0; first < count; first += 16) {
    std::string line = fmt::format("{} - ", first);
    for (uint32_t c = first; c < std::min(count, first + 16); ++c) {
      const TXClusterRecord r = FAT.Clusters[c];
      line += fmt::format("{:08X}-{} ", r.Value, static_cast<int>(r.State));
    }
    Trace(line);
  }
  Trace("</FAT>");
}
