/*
 * Runs TXDRFATDisk over FAT16 and FAT32 volumes and compares what it announces with what was put
 * there. Larger volumes come from FatImageBuilder as image files, which PassRun opens and scans;
 * MiniVolume writes its boot sector, table and entries byte by byte in memory, for chains that an
 * ordinary tool would not produce. In both cases Open loads the volume, ScanFATFiles walks the
 * directory tree and fills the list of used blocks, and ScanLostFiles then searches free space, in
 * that order. Results reach the tests through a host object that copies each announcement and can
 * ask the scan to stop. One further test writes seed files for a fuzzer and is skipped unless an
 * environment variable is set.
 */
#include "recovery/fat_directory_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "recovery/testing/fat_image_builder.h"
#include "recovery/testing/test_streams.h"

namespace fat = XDR::Work::F::FAT;
using namespace recovery::testing;

namespace {

// A copy of one announcement. The blocks are copied out of the list that the pass hands over, so
// the tests can read them after the callback has returned.
struct FoundEntry {
  std::string Name, Extension;
  double Created = 0, Modified = 0, Accessed = 0;
  bool Deleted = false;
  std::vector<TXBlock> Blocks;
};

// Records what the pass announces and how it reports progress.
class RecordingHost : public TXFATPassHost {
 public:
  std::vector<FoundEntry> found;
  std::vector<std::string> calls;  // sections, step counts and completions
  int steps = 0;
  // A negative value means that the scan is never stopped. With 3, Terminated turns true as soon
  // as the third file has been recorded, and it stays true for a later pass on the same host.
  int stop_after_found = -1;

  bool Terminated() override {
    return stop_after_found >= 0 && int(found.size()) >= stop_after_found;
  }
  void BeginSection(uint8_t percent) override { calls.push_back("B" + std::to_string(percent)); }
  void SetStepCount(uint32_t count) override { calls.push_back("S" + std::to_string(count)); }
  void StepIt() override { ++steps; }
  void Complete() override { calls.push_back("C"); }
  bool FoundFile(const TXFATFoundFile& f) override {
    found.push_back(
        {f.Name, f.Extension, f.Created, f.Modified, f.Accessed, f.Deleted, f.Blocks->ToVector()});
    return true;
  }

  // Returns the first match, or null when there is none. The pointer leads into the vector, so it
  // must not be kept across another scan that adds to it.
  const FoundEntry* Find(const std::string& name) const {
    for (const auto& f : found)
      if (f.Name == name) return &f;
    return nullptr;
  }
  // A set hides duplicates: a file announced twice looks the same as one announced once. Tests
  // that care about repeats compare found.size() instead.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& f : found) names.insert(f.Name);
    return names;
  }
};

// Joins the blocks in their given order, so a fragmented file compares equal to its source only if
// the order and the length of the last block are right as well.
std::vector<uint8_t> ReadThrough(plat::TStream& s, const std::vector<TXBlock>& blocks) {
  std::vector<uint8_t> out;
  for (const auto& b : blocks) {
    std::vector<uint8_t> part(static_cast<size_t>(b.Length));
    s.SetPosition(b.Start);
    s.ReadBuffer(part.data(), b.Length);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// 2013-03-05 07:04:08 UTC, and the same as a DOS date.
constexpr int64_t kMtime = 1362467048;
// Uses the same conversion as the reader, so the tests can compare the doubles for exact equality
// instead of allowing a tolerance.
double MtimeDays() {
  double d = 0;
  fat::DosDateTimeToDateTime(0x4265, 0x3884, d);
  return d;
}

// A disk-information record naming its file system; fresh on every call.
TXDiskInfoRecord& Named(const std::string& file_system_name) {
  // The record is shared by all callers: the next call resets the object that an earlier reference
  // still points to. A test that inspects the record after Open has to do so before it calls Named
  // again.
  static TXDiskInfoRecord info;
  info = {};
  info.FileSystemName = file_system_name;
  return info;
}

// The block must lie inside a single used block. One that stretches over two neighbouring used
// blocks would count as not covered, so the check relies on the pass joining adjacent clusters.
bool Covers(const TXBlocks& used, const TXBlock& b) {
  for (const TXBlock& u : used)
    if (u.Start <= b.Start && b.Start + b.Length <= u.Start + u.Length) return true;
  return false;
}

// Opens the image and runs both passes.
struct PassRun {
  // The disk works on the stream and the host after Open has returned, so both are declared before
  // it and are therefore destroyed after it.
  plat::TFileStream stream;
  RecordingHost host;
  TXDRFATDisk disk;
  TXBlocks used;
  explicit PassRun(const std::string& image, bool lost = true) : stream(image, plat::fmOpenRead) {
    EXPECT_TRUE(disk.Open(stream, Named(""), host));
    disk.ScanFATFiles(used);
    if (lost) disk.ScanLostFiles();
  }
};

// Where the table entry of a cluster lies in the first table.
int64_t TableEntryOffset(const TXBootSector& boot, uint32_t cluster) {
  // An entry takes 4 bytes on FAT32 and 2 on FAT16: cluster 3 lies 12 or 6 bytes into the table.
  return static_cast<int64_t>(fat::FATOffset(boot, 0)) +
         cluster * (fat::FATKind(boot) == 4 ? 4 : 2);
}

std::vector<uint8_t> EndOfChain(const TXBootSector& boot) {
  if (fat::FATKind(boot) == 4) return {0xFF, 0xFF, 0xFF, 0x0F};
  return {0xFF, 0xFF};
}

// Gives as many bytes as one table entry has. On FAT16 the upper half of the value is dropped, so
// 0x0123 becomes 23 01, and on FAT32 23 01 00 00.
std::vector<uint8_t> LittleEndian(const TXBootSector& boot, uint32_t v) {
  std::vector<uint8_t> out;
  for (int i = 0; i < (fat::FATKind(boot) == 4 ? 4 : 2); ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

class FatVolume : public ::testing::TestWithParam<int> {
 protected:
  // FAT16 on 2 KB clusters, FAT32 on 512-byte clusters.
  FatImageBuilder Make() const {
    if (GetParam() == 16) return FatImageBuilder(16, 16384, 4);
    return FatImageBuilder(32, 40000, 1);
  }
};

}  // namespace

TEST_P(FatVolume, AnnouncesLiveDeletedAndLostFilesWithTheirNamesDatesAndData) {
  FatImageBuilder b = Make();
  std::map<std::string, std::vector<uint8_t>> sources;
  uint32_t seed = 0;
  auto add = [&](const std::string& path, size_t size, const std::string& found_as) {
    // Each file gets its own seed, so a block taken from another file's clusters shows up as a
    // difference in content. The map is keyed by the name the pass should report, which is not the
    // path that was written.
    sources[found_as] = PatternBytes(size, ++seed);
    b.AddFile(path, sources[found_as], kMtime);
  };
  b.MakeDir("DCIM");
  b.MakeDir("DCIM/100CANON");
  b.MakeDir("MUSIC");
  b.MakeDir("TRIP");
  add("DCIM/100CANON/IMG_0001.JPG", 3000, "IMG_0001.JPG");
  add("DCIM/100CANON/IMG_0002.JPG", 10000, "IMG_0002.JPG");
  add("MUSIC/SONG.MP3", 5000, "SONG.MP3");
  // The reader puts a dot between name and extension even when the extension is blank, hence the
  // trailing dot.
  add("README", 700, "README.");
  add("DCIM/A.JPG", 3000, "A.JPG");
  add("DCIM/B.JPG", 5000, "B.JPG");
  add("DCIM/C.JPG", 2000, "C.JPG");
  if (GetParam() == 32) {
    // mtools allocates from the volume's next-free hint on FAT32: point it at
    // the hole that B is about to leave.
    PassRun before(b.ImagePath(), false);
    const TXBootSector boot = b.Boot();
    const int64_t start = before.host.Find("B.JPG")->Blocks.at(0).Start;
    // The inverse of ClusterOffset. With 512-byte clusters, a start 1,536 bytes behind cluster 2
    // gives 1536 / 512 + 2 = 5.
    const uint32_t cluster =
        uint32_t((start - fat::ClusterOffset(boot, 2)) / fat::ClusterSize(boot) + 2);
    // Bytes 48 and 49 of a FAT32 boot sector hold the number of the information sector, and the
    // next-free hint lies 492 bytes into that. The hint is little-endian; its top byte is written
    // as 0 because the cluster numbers here fit in three bytes.
    const int64_t info = int64_t(boot[48] | (boot[49] << 8)) * fat::BytesPerSector(boot);
    b.Patch(info + 492, {uint8_t(cluster), uint8_t(cluster >> 8), uint8_t(cluster >> 16), 0});
  }
  b.Delete("DCIM/B.JPG");
  // D.JPG is about to take over B's clusters, so B can no longer be recovered and must not be
  // announced.
  sources.erase("B.JPG");
  add("DCIM/D.JPG", 9000, "D.JPG");  // fills the hole that B left, then goes on behind C
  // Deleting overwrites the first character of a name, which the reader shows as an exclamation
  // mark. The two names differ in their second character so that they stay distinct afterwards.
  add("TRIP/X1.JPG", 4000, "!1.JPG");
  add("TRIP/X2.JPG", 6000, "!2.JPG");
  add("OLD.JPG", 4500, "!LD.JPG");
  b.Delete("OLD.JPG");
  // With the folder itself deleted, its two files have to be reached through the search of free
  // space; the count of dfFreeSpace folders at the end confirms that route.
  b.DeleteTree("TRIP");

  PassRun r(b.ImagePath());
  std::set<std::string> want;
  for (const auto& [name, bytes] : sources) want.insert(name);
  EXPECT_EQ(r.host.Names(), want);
  for (const auto& [name, bytes] : sources) {
    const FoundEntry* f = r.host.Find(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(ReadThrough(r.stream, f->Blocks), bytes) << name;
    EXPECT_EQ(f->Deleted, name[0] == '!') << name;
    EXPECT_EQ(f->Modified, MtimeDays()) << name;
    EXPECT_EQ(f->Created, MtimeDays()) << name;
    // A directory entry stores a date but no time for the last access, so the expected value is
    // the whole day.
    EXPECT_EQ(f->Accessed, std::floor(MtimeDays())) << name;
    const std::string ext = name.substr(name.rfind('.'));
    EXPECT_EQ(f->Extension, ext) << name;
    // Blocks of live files must lie in the used list and blocks of deleted files must not, since
    // whatever is in the list counts as taken.
    for (const auto& block : f->Blocks) EXPECT_EQ(Covers(r.used, block), !f->Deleted) << name;
  }
  EXPECT_GT(r.host.Find("D.JPG")->Blocks.size(), 1u) << "the fixture must fragment D.JPG";
  // The deleted folder's cluster was found in free space.
  int lost = 0;
  for (int i = 0; i < r.disk.DirClusters.Count(); ++i)
    if (r.disk.DirClusters[i]->Flags & TXDRDirClusterObject::dfFreeSpace) ++lost;
  EXPECT_EQ(lost, 1);
}

TEST_P(FatVolume, LiveFileWhoseChainDoesNotCoverItsSizeIsNotAnnounced) {
  // The second cluster of a 20,000-byte file: ends the chain, points to
  // itself, points back to the first.
  struct Case {
    const char* what;
    int next;
  };  // -1: end of chain; else first + next
  const Case cases[] = {{"short", -1}, {"self loop", 1}, {"loop to the start", 0}};
  for (const auto& c : cases) {
    FatImageBuilder b = Make();
    b.AddFile("LONG.JPG", PatternBytes(20000, 1));
    b.AddFile("OK.JPG", PatternBytes(900, 2));
    uint32_t first = 0;
    {
      PassRun r(b.ImagePath());
      ASSERT_EQ(r.host.Names(), (std::set<std::string>{"LONG.JPG", "OK.JPG"}));
      // Relies on the first directory record being the root and on its first entry being LONG.JPG,
      // which was added first. The enclosing scope ends the run, and closes the image, before the
      // table is patched.
      first = r.disk.DirClusters[0]->Entries[0]->FirstCluster;
    }
    // Assumes that the file was stored in consecutive clusters, so that first + 1 is its second
    // one. At 20,000 bytes it needs 10 clusters on FAT16 and 40 on FAT32, so each of the three
    // patches leaves the chain far too short or endless.
    b.Patch(TableEntryOffset(b.Boot(), first + 1),
            c.next < 0 ? EndOfChain(b.Boot()) : LittleEndian(b.Boot(), first + c.next));
    PassRun r(b.ImagePath());
    EXPECT_EQ(r.host.Names(), (std::set<std::string>{"OK.JPG"})) << c.what;
  }
}

TEST_P(FatVolume, DeletedFileWhoseStartIsWipedIsNotAnnounced) {
  struct Case {
    uint8_t fill;
    size_t count;
    bool announced;
  };
  // The boundary is 4,096 bytes of one repeated value, 00 or FF. The last case wipes one byte
  // less, so the 4,096th byte keeps its pattern value and the file must still be announced.
  const Case cases[] = {{0x00, 4096, false}, {0xFF, 4096, false}, {0x00, 4095, true}};
  for (const auto& c : cases) {
    FatImageBuilder b = Make();
    b.AddFile("GONE.JPG", PatternBytes(6000, 3));
    int64_t start = 0;
    {
      // The start has to be looked up while the file is still live; the wipe then happens after
      // the deletion, directly in the image.
      PassRun r(b.ImagePath());
      start = r.host.found.at(0).Blocks.at(0).Start;
    }
    b.Delete("GONE.JPG");
    b.Patch(start, std::vector<uint8_t>(c.count, c.fill));
    PassRun r(b.ImagePath());
    EXPECT_EQ(r.host.Find("!ONE.JPG") != nullptr, c.announced) << int(c.fill) << " " << c.count;
  }
}

TEST_P(FatVolume, DirectoryChainThatLoopsIsParsedOnce) {
  FatImageBuilder b = Make();
  b.MakeDir("DCIM");
  b.AddFile("DCIM/A.JPG", PatternBytes(100, 1));
  uint32_t dir = 0;
  {
    PassRun r(b.ImagePath());
    // Picks the folder by its leading dot entry, which the root does not have, so dir ends up as
    // DCIM's cluster.
    for (int i = 0; i < r.disk.DirClusters.Count(); ++i)
      if (r.disk.DirClusters[i]->Flags & TXDRDirClusterObject::dfDotFirst)
        dir = r.disk.DirClusters[i]->ClusterNumber;
  }
  ASSERT_NE(dir, 0u);
  // The folder's table entry now names the folder's own cluster. A walk without a check for
  // visited clusters would never end, or would announce A.JPG again and again.
  b.Patch(TableEntryOffset(b.Boot(), dir), LittleEndian(b.Boot(), dir));
  PassRun r(b.ImagePath());
  int seen = 0;
  for (int i = 0; i < r.disk.DirClusters.Count(); ++i)
    if (r.disk.DirClusters[i]->ClusterNumber == dir) ++seen;
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(r.host.Names(), (std::set<std::string>{"A.JPG"}));
}

TEST_P(FatVolume, QuickFormatLeavesFoldersThatTheLostDirectorySearchFinds) {
  FatImageBuilder b = Make();
  b.MakeDir("DCIM");
  b.MakeDir("DCIM/100CANON");
  const auto one = PatternBytes(5000, 1), two = PatternBytes(7000, 2);
  b.AddFile("DCIM/100CANON/IMG_0001.JPG", one, kMtime);
  b.AddFile("DCIM/100CANON/IMG_0002.JPG", two, kMtime);
  b.QuickFormat();

  // The passes are run separately to show which one finds what: after the format the root is
  // empty, so the first pass must announce nothing.
  PassRun r(b.ImagePath(), false);
  EXPECT_TRUE(r.host.found.empty());
  r.disk.ScanLostFiles();
  ASSERT_EQ(r.host.Names(), (std::set<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
  EXPECT_EQ(ReadThrough(r.stream, r.host.Find("IMG_0001.JPG")->Blocks), one);
  EXPECT_EQ(ReadThrough(r.stream, r.host.Find("IMG_0002.JPG")->Blocks), two);
  // The files count as deleted because their folder was found in free space, yet their names are
  // intact: formatting did not put the deleted mark into these entries.
  EXPECT_TRUE(r.host.Find("IMG_0001.JPG")->Deleted);
  EXPECT_EQ(r.host.Find("IMG_0001.JPG")->Modified, MtimeDays());
}

INSTANTIATE_TEST_SUITE_P(Fat, FatVolume, ::testing::Values(16, 32),
                         [](const auto& info) { return "FAT" + std::to_string(info.param); });

TEST(FatLostDirectories, ReadEveryUnitOfLargeSectorClusters) {
  // 4,096-byte sectors, one per cluster: a cluster holds 8 units of 512 bytes.
  FatImageBuilder b(16, 24576, 1, 4096);
  b.MakeDir("PICS");
  std::set<std::string> want;
  // Forty files and the two dot entries take at least 42 * 32 = 1,344 bytes, which reaches into
  // the third unit of the cluster. Reading just the first unit would yield no more than 14 of the
  // names.
  for (int i = 0; i < 40; ++i) {
    const std::string name = "F" + std::to_string(100 + i) + ".JPG";
    b.AddFile("PICS/" + name, PatternBytes(100, uint32_t(i)));
    want.insert(name);
  }
  b.QuickFormat();
  PassRun r(b.ImagePath());
  EXPECT_EQ(r.host.Names(), want);
}

namespace {

// A volume in memory with one table of one sector: by default FAT32 with
// 4,096-byte clusters 2 to 65 and the root at cluster 5; FAT16 has a fixed
// root of 16 entries, addressed as cluster 1.
class MiniVolume {
 public:
  static constexpr uint32_t kClusterSize = 4096;

  explicit MiniVolume(bool fat32 = true, uint8_t sectors_per_cluster = 8, uint32_t clusters = 64)
      : fat32_(fat32) {
    FatGeometry g;
    g.FAT32 = fat32;
    g.SectorsPerCluster = sectors_per_cluster;
    g.ReservedSectors = 1;
    g.NumberOfFATs = 1;
    // Sixteen entries of 32 bytes fill exactly one 512-byte sector, the third of the sectors in
    // front of the data on FAT16.
    g.MaxRootEntries = fat32 ? 0 : 16;
    g.SectorsPerFAT = 1;
    g.RootCluster = 5;
    // The boot sector and the table make 2 sectors, and the fixed root of FAT16 adds one. By
    // default this is 2 + 64 * 8 = 514 sectors, from which FATEntryCount gets 64 - 0 + 2 = 66
    // entries, so 65 is the last cluster.
    g.TotalSectors = (fat32 ? 2 : 3) + clusters * sectors_per_cluster;
    boot = MakeBootSector(g);
    stream.SetSize(int64_t{g.TotalSectors} * 512);
    Write(0, std::vector<uint8_t>(boot.begin(), boot.end()));
    SetNext(0, 0x0FFFFFF8);
    SetNext(1, 0x0FFFFFFF);
    if (fat32) SetNext(5, 0x0FFFFFFF);
  }
  int64_t ClusterOffset(uint32_t c) const { return fat::ClusterOffset(boot, c); }
  void Write(int64_t pos, const std::vector<uint8_t>& bytes) {
    stream.SetPosition(pos);
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  }
  // Writes to the table in sector 1. FAT16 keeps the low 16 bits, so the same end mark 0x0FFFFFFF
  // serves both kinds. Open loads the table, so a change made after it takes effect with the next
  // Open.
  void SetNext(uint32_t c, uint32_t v) {
    if (fat32_)
      Write(512 + 4 * c, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    else
      Write(512 + 2 * c, {uint8_t(v), uint8_t(v >> 8)});
  }
  // The slot is not checked against the directory's size: on a 4,096-byte cluster slots 0 to 127
  // fit, and a higher one would land in the following cluster.
  void AddEntry(uint32_t dir, int slot, const std::vector<uint8_t>& entry) {
    const int64_t at = !fat32_ && dir == 1 ? int64_t(fat::RootOffset(boot)) : ClusterOffset(dir);
    Write(at + 32 * slot, entry);
  }
  // Gives a cluster content that is not blank; a deleted file whose start is wiped would not be
  // announced.
  void Fill(uint32_t cluster, uint32_t seed) {
    Write(ClusterOffset(cluster), PatternBytes(fat::ClusterSize(boot), seed));
  }

  TXBootSector boot;
  plat::TMemoryStream stream;

 private:
  bool fat32_;
};

}  // namespace

TEST(FatMiniVolume, FollowsChainsAndFreeClustersAsTheTableSays) {
  MiniVolume v;
  v.AddEntry(5, 0, MakeDirEntry("LIVE    JPG", 0x20, 7, 10000));
  v.SetNext(7, 8);
  v.SetNext(8, 9);
  v.SetNext(9, 0x0FFFFFFF);
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, the E of the name would become part of the escape.
  v.AddEntry(5, 1,
             MakeDirEntry("\xE5"
                          "EL     JPG",
                          0x20, 20, 5000));
  v.SetNext(21, 0x0FFFFFFF);  // in use by something else
  v.Fill(20, 1);
  v.Fill(22, 2);
  // Cluster 65 is the last one of the volume and the file fills it exactly, which tests the upper
  // limit of the free-cluster search.
  v.AddEntry(5, 2,
             MakeDirEntry("\xE5"
                          "AST    JPG",
                          0x20, 65, 4096));
  v.Fill(65, 3);
  for (uint32_t c = 23; c < 65; ++c) v.SetNext(c, 0x0FFFFFFF);
  // A size of 1 MB needs 256 clusters, more than the volume has, and the chain 40, 41, 40 never
  // ends. The file must be dropped without an endless walk.
  v.AddEntry(5, 3, MakeDirEntry("LOOP    JPG", 0x20, 40, 1 << 20));
  v.SetNext(40, 41);
  v.SetNext(41, 40);
  v.AddEntry(5, 4, MakeDirEntry("FAR     JPG", 0x20, 5000, 100));
  v.AddEntry(5, 5, MakeDirEntry("OUT     JPG", 0x20, 42, 9000));
  v.SetNext(42, 0x0ABCDEF0);  // a step outside the volume
  v.AddEntry(5, 6, MakeDirEntry("SUB", 0x10, 10, 0));
  v.SetNext(10, 0x0FFFFFFF);
  v.AddEntry(10, 0, MakeDirEntry(".", 0x10, 10, 0));
  // Cluster 0 in a double-dot entry stands for the root, whatever the root's real cluster is.
  v.AddEntry(10, 1, MakeDirEntry("..", 0x10, 0, 0));
  v.AddEntry(10, 2, MakeDirEntry("UP", 0x10, 5, 0));  // its own ancestor
  v.AddEntry(10, 3, MakeDirEntry("SELF", 0x10, 10, 0));
  v.AddEntry(10, 4, MakeDirEntry("HUGE", 0x10, 0x0FFFFFF0, 0));

  RecordingHost host;
  TXDRFATDisk disk;
  ASSERT_TRUE(disk.Open(v.stream, Named("FAT32"), host));
  TXBlocks used;
  disk.ScanFATFiles(used);

  // The root and SUB. UP, SELF and HUGE add no record, since the first two lead to folders already
  // visited and the third lies outside the volume.
  ASSERT_EQ(disk.DirClusters.Count(), 2);
  EXPECT_EQ(disk.DirClusters[0]->ClusterNumber, 5u);
  EXPECT_EQ(disk.DirClusters[1]->ClusterNumber, 10u);
  EXPECT_EQ(disk.DirClusters[1]->Flags,
            TXDRDirClusterObject::dfDotFirst | TXDRDirClusterObject::dfInTree);
  EXPECT_EQ(host.Names(), (std::set<std::string>{"LIVE.JPG", "!EL.JPG", "!AST.JPG"}));
  EXPECT_EQ(host.Find("LIVE.JPG")->Blocks, (std::vector<TXBlock>{{v.ClusterOffset(7), 10000}}));
  // The used list takes whole clusters, 3 * 4096 = 12,288 bytes, while the announced block stops
  // at the file's 10,000. The clusters of the folders and of the rejected files are not in it.
  EXPECT_EQ(used.ToVector(), (std::vector<TXBlock>{{v.ClusterOffset(7), 12288}}));
  // The deleted file starts at 20, steps over 21, which is in use, and goes on at 22: 4,096 + 904
  // = 5,000 bytes.
  EXPECT_EQ(host.Find("!EL.JPG")->Blocks,
            (std::vector<TXBlock>{{v.ClusterOffset(20), 4096}, {v.ClusterOffset(22), 904}}));
  EXPECT_EQ(host.Find("!AST.JPG")->Blocks, (std::vector<TXBlock>{{v.ClusterOffset(65), 4096}}));

  // The same file whose chain ends at cluster 8 is not announced.
  v.SetNext(8, 0x0FFFFFFF);
  RecordingHost again;
  // The same disk object is opened again, so nothing may be left over from the first run. Two
  // clusters give 8,192 bytes, less than the 10,000 of the entry, and the rejected file must not
  // mark its clusters as used either.
  ASSERT_TRUE(disk.Open(v.stream, Named("FAT32"), again));
  TXBlocks used_again;
  disk.ScanFATFiles(used_again);
  EXPECT_EQ(again.Find("LIVE.JPG"), nullptr);
  EXPECT_TRUE(used_again.IsEmpty());
}

TEST(FatMiniVolume, ProgressIsSplitIntoSectionsAndStepsPerEntry) {
  MiniVolume v;
  v.AddEntry(5, 0, MakeDirEntry("A       JPG", 0x20, 7, 100));
  v.SetNext(7, 0x0FFFFFFF);
  v.AddEntry(5, 1, MakeDirEntry("\xE5       JPG", 0x20, 8, 100));
  v.Fill(8, 1);
  RecordingHost host;
  TXDRFATDisk disk;
  ASSERT_TRUE(disk.Open(v.stream, Named(""), host));
  TXBlocks used;
  disk.ScanFATFiles(used);
  // Pins the exact order of sections, step counts and completions, so any change in how the pass
  // divides its work has to be reflected here.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"B10", "C", "B90", "S5", "C"}));
  EXPECT_EQ(host.steps, 4);
  disk.ScanLostFiles();
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"B10", "C", "B90", "S5", "C", "B50", "C", "B50", "S3", "C"}));
  // The total over both passes: the search of free space must not announce the two files of the
  // first pass again.
  EXPECT_EQ(host.found.size(), 2u);
}

TEST(FatMiniVolume, StopsWhenTheScanIsTerminated) {
  MiniVolume v;
  for (int i = 0; i < 10; ++i) {
    v.AddEntry(5, i, MakeDirEntry("F" + std::to_string(i) + "      JPG", 0x20, 7 + i, 100));
    v.SetNext(7 + i, 0x0FFFFFFF);
  }
  RecordingHost host;
  host.stop_after_found = 3;
  TXDRFATDisk disk;
  ASSERT_TRUE(disk.Open(v.stream, Named(""), host));
  TXBlocks used;
  disk.ScanFATFiles(used);
  disk.ScanLostFiles();
  // Exactly three, although ten files are there and the second pass is started as well: the stop
  // has to be noticed between two files, and ScanLostFiles must respect it too.
  EXPECT_EQ(host.found.size(), 3u);
}

TEST(FatOpenDisk, RefusesWhatIsNotFat16OrFat32) {
  MiniVolume v;
  RecordingHost host;
  TXDRFATDisk disk;
  // The name in the record decides here: the volume itself is the same FAT32 that is accepted two
  // lines further down.
  EXPECT_FALSE(disk.Open(v.stream, Named("NTFS"), host));
  TXDiskInfoRecord& info = Named("FAT32");
  EXPECT_TRUE(disk.Open(v.stream, info, host));
  // A record without a geometry takes the boot sector's.
  EXPECT_EQ(info.BytesPerSector, 512u);
  EXPECT_EQ(info.ClusterSize, 4096u);
  // Zero sectors per cluster: no geometry at all.
  v.Write(13, {0});
  EXPECT_FALSE(disk.Open(v.stream, Named(""), host));
  // Puts the sectors per cluster back, so that the next refusal is due to the zero sector size
  // alone.
  v.Write(13, {8});
  v.Write(11, {0, 0});
  EXPECT_FALSE(disk.Open(v.stream, Named(""), host));
  TXBlocks used;
  // After a refused Open both scans must be harmless calls that find nothing.
  disk.ScanFATFiles(used);
  disk.ScanLostFiles();
  EXPECT_TRUE(host.found.empty());
  // A source shorter than a boot sector cannot be read.
  plat::TMemoryStream tiny;
  // A short source is an error and not a refusal: Open throws instead of returning false.
  tiny.SetSize(100);
  EXPECT_THROW(disk.Open(tiny, Named(""), host), plat::EReadError);
}

// Writes the seeds of the FAT fuzzer (its first byte chooses the type text
// and the padding) when CORVANE_FUZZ_CORPUS names a folder.
TEST(FuzzSeeds, WritesTheFatReaderSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  auto fill = [](FatImageBuilder& b) {
    b.MakeDir("DCIM");
    b.MakeDir("DCIM/SUB");
    b.AddFile("DCIM/A.JPG", PatternBytes(3000, 1));
    b.AddFile("DCIM/SUB/B.JPG", PatternBytes(1500, 2));
    b.AddFile("C.JPG", PatternBytes(700, 3));
    b.MakeDir("GONE");
    b.AddFile("GONE/D.JPG", PatternBytes(900, 4));
    b.Delete("C.JPG");
    b.DeleteTree("GONE");
  };
  std::vector<std::vector<uint8_t>> seeds;
  // Cuts the image first and then puts the mode byte in front, so a seed can be one byte longer
  // than its limit. The image is taken by value because both steps change it.
  auto add = [&](uint8_t mode, std::vector<uint8_t> image, size_t limit) {
    if (image.size() > limit) image.resize(limit);
    image.insert(image.begin(), mode);
    seeds.push_back(std::move(image));
  };
  {
    // The smallest FAT32 that mtools accepts, with one table, cut behind its
    // first data clusters.
    FatImageBuilder b(32, 34000, 1, 0, {"-f", "1"});
    fill(b);
    add(0, b.ReadImage(), 600 << 10);
    add(2, b.ReadImage(), 600 << 10);
  }
  {
    FatImageBuilder b(16, 2200, 1);
    fill(b);
    add(1, b.ReadImage(), 1 << 19);
    add(3, b.ReadImage(), 1 << 17);
  }
  // Small hand-made volumes with 512-byte clusters, so that most runs are quick.
  for (bool fat32 : {true, false}) {
    MiniVolume v(fat32, 1, 60);
    const uint32_t root = fat32 ? 5 : 1;
    v.AddEntry(root, 0, MakeDirEntry("LIVE    JPG", 0x20, 7, 1000));
    v.SetNext(7, 8);
    // On FAT32 the top four bits are set as well; the reader masks them off and still sees an end
    // mark.
    v.SetNext(8, 0xFFFFFFFF);
    v.AddEntry(root, 1, MakeDirEntry("LOOP    JPG", 0x20, 12, 5000));
    v.SetNext(12, 13);
    v.SetNext(13, 12);
    v.AddEntry(root, 2, MakeDirEntry("SUB", 0x10, 10, 0));
    v.SetNext(10, 0xFFFFFFFF);
    v.AddEntry(root, 3,
               MakeDirEntry("\xE5"
                            "EL     JPG",
                            0x20, 20, 1200));
    v.Fill(20, 1);
    v.AddEntry(10, 0, MakeDirEntry(".", 0x10, 10, 0));
    v.AddEntry(10, 1, MakeDirEntry("..", 0x10, 0, 0));
    // Cluster 5 is the root on FAT32, so this folder leads back to its ancestor; on FAT16 it is
    // merely a free cluster.
    v.AddEntry(10, 2, MakeDirEntry("UP", 0x10, 5, 0));
    v.AddEntry(10, 3, MakeDirEntry("B       JPG", 0x20, 30, 100));
    v.SetNext(30, 0xFFFFFFFF);
    v.AddEntry(40, 0, MakeDirEntry(".", 0x10, 40, 0));  // a lost folder
    v.AddEntry(40, 1, MakeDirEntry("LOST    JPG", 0x20, 41, 300));
    v.Fill(41, 2);
    add(fat32 ? 0 : 1, v.stream.Bytes(), 1 << 19);
  }

  const auto dir = std::filesystem::path(root) / "fat_reader";
  std::filesystem::create_directories(dir);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(dir / ("fat-seed" + std::to_string(i)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
    ASSERT_TRUE(out.good());
  }
}

namespace {

// The worker's host, with the found files counted.
class CountingWorkerHost : public TXFATWorkerHost {
 public:
  using TXFATWorkerHost::TXFATWorkerHost;
  bool FoundFile(const TXFATFoundFile&) override {
    ++found;
    // Cancels from inside the callback, as a user could in the middle of a scan. The default of -1
    // never equals the count, which is at least 1 here.
    if (terminate_at == found) Worker()->Cancel();
    return true;
  }
  int found = 0;
  int terminate_at = -1;
};

}  // namespace

TEST(FatWorkerHost, DrivesTheWorkersProgressAndStopsWhenItIsCancelled) {
  MiniVolume v;
  for (int i = 0; i < 6; ++i) {
    v.AddEntry(5, i, MakeDirEntry("F" + std::to_string(i) + "      JPG", 0x20, 7 + i, 100));
    v.SetNext(7 + i, 0x0FFFFFFF);
  }
  {
    auto worker = plat::MakeOwned<TXWorker>();
    CountingWorkerHost host(worker.get());
    auto disk = plat::MakeOwned<TXDRFATDisk>();
    ASSERT_TRUE(disk->Open(v.stream, Named(""), host));
    TXBlocks used;
    disk->ScanFATFiles(used);
    EXPECT_EQ(host.found, 6);
    // The first pass alone brings the position to 1000; the search for lost folders has not been
    // run at this point.
    EXPECT_EQ(worker->GetProgress()->GetPosition(), 1000);
  }
  auto worker = plat::MakeOwned<TXWorker>();
  CountingWorkerHost host(worker.get());
  host.terminate_at = 2;
  auto disk = plat::MakeOwned<TXDRFATDisk>();
  ASSERT_TRUE(disk->Open(v.stream, Named(""), host));
  TXBlocks used;
  disk->ScanFATFiles(used);
  disk->ScanLostFiles();
  EXPECT_EQ(host.found, 2);
}

TEST(FatMiniVolume, UnreadableUnitsEndTheDirectoryAndTheLostSearch) {
  MiniVolume v;
  v.AddEntry(5, 0, MakeDirEntry("A       JPG", 0x20, 7, 100));
  v.SetNext(7, 0x0FFFFFFF);
  v.Fill(7, 1);
  v.AddEntry(5, 1, MakeDirEntry("SUB", 0x10, 10, 0));
  v.SetNext(10, 0x0FFFFFFF);
  v.AddEntry(10, 0, MakeDirEntry(".", 0x10, 10, 0));
  v.AddEntry(10, 1, MakeDirEntry("B       JPG", 0x20, 11, 100));
  v.AddEntry(10, 16, MakeDirEntry("C       JPG", 0x20, 12, 100));  // in the second unit
  v.SetNext(11, 0x0FFFFFFF);
  v.SetNext(12, 0x0FFFFFFF);
  v.Fill(11, 2);
  v.Fill(12, 3);
  // Two lost folders in free space, the second behind an unreadable cluster.
  for (uint32_t lost : {30u, 50u}) {
    v.AddEntry(lost, 0, MakeDirEntry(".", 0x10, lost, 0));
    v.AddEntry(lost, 1, MakeDirEntry("L" + std::to_string(lost) + "     JPG", 0x20, lost + 1, 100));
    v.Fill(lost + 1, lost);
  }
  recovery::testing::TFaultyStream faulty(v.stream.Bytes());
  // The first range is the second 512-byte unit of SUB, where slot 16 puts C.JPG. The second
  // begins cluster 40, between the lost folders at 30 and 50.
  faulty.AddBadRange(v.ClusterOffset(10) + 512, v.ClusterOffset(10) + 1023);
  faulty.AddBadRange(v.ClusterOffset(40), v.ClusterOffset(40));

  RecordingHost host;
  auto disk = plat::MakeOwned<TXDRFATDisk>();
  ASSERT_TRUE(disk->Open(faulty, Named(""), host));
  TXBlocks used;
  disk->ScanFATFiles(used);
  disk->ScanLostFiles();
  // B.JPG was read before the bad unit and is kept, while C.JPG behind it is lost. The search of
  // free space ends at cluster 40, so L30 is found and L50 is not.
  EXPECT_EQ(host.Names(), (std::set<std::string>{"A.JPG", "B.JPG", "L30.JPG"}));
}

namespace {

// A stream whose device goes away after a number of reads.
class VanishingStream : public plat::TMemoryStream {
 public:
  int reads_left = 0;
  int64_t Read(void* buffer, int64_t count) override {
    // Once the count is used up, each further read fails with the device error, unlike a bad
    // range, which spares the rest of the stream.
    if (reads_left-- <= 0) throw EXError(errDeviceNotReady);
    return plat::TMemoryStream::Read(buffer, count);
  }
};

}  // namespace

TEST(FatMiniVolume, ALostDeviceEndsThePass) {
  MiniVolume v;
  v.AddEntry(5, 0, MakeDirEntry("A       JPG", 0x20, 7, 100));
  v.SetNext(7, 0x0FFFFFFF);
  VanishingStream s;
  s.WriteBuffer(v.stream.Memory(), v.stream.Size());
  s.reads_left = 2;  // the boot sector and the table
  RecordingHost host;
  auto disk = plat::MakeOwned<TXDRFATDisk>();
  ASSERT_TRUE(disk->Open(s, Named(""), host));
  TXBlocks used;
  // Catches by hand to check the error code as well as the type. Unlike an unreadable unit, which
  // quietly ends a directory, a lost device has to reach the caller.
  try {
    disk->ScanFATFiles(used);
    ADD_FAILURE() << "the lost device was not reported";
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), errDeviceNotReady);
  }
}
