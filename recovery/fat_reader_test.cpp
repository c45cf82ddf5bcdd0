/*
 * Checks the volume reader from the bottom up: boot-sector arithmetic, then table decoding and
 * chain steps, then single directory entries and entry trees, and last the opening of a volume
 * from a stream. Boot sectors and 32-byte entries come from the image builder, and the tests patch
 * single bytes where a malformed one is wanted. Expected values are mostly worked out by hand, so
 * a slip in the reader's arithmetic can't cancel itself out. Each test builds its own data, but
 * some reuse one boot sector or array through several steps, whose order then matters.
 */
#include "recovery/fat_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recovery/testing/fat_image_builder.h"

namespace fat = XDR::Work::F::FAT;
using recovery::testing::FatGeometry;
using recovery::testing::MakeBootSector;
using recovery::testing::MakeDirEntry;

namespace {

// DOS date and time words.
uint16_t DosDate(int y, int m, int d) {
  // Packs the year since 1980 above a 4-bit month and a 5-bit day: 2013-03-05 gives 33 << 9 | 3 <<
  // 5 | 5 = 16997. Nothing is range-checked, which lets the date cases below store month 13 or day
  // 0.
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
uint16_t DosTime(int h, int m, int s) {
  // Seconds are stored in units of two, so an odd second would be lost; the cases use even ones to
  // get the same text back. Hour 24 still fits its 5 bits and reaches the decoder as written.
  return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2));
}

}  // namespace

// One table is 245 * 512 = 125440 bytes, so two of them after the 2048 reserved bytes put the root
// at 252928. The root takes another 16384 bytes, 512 entries of 32, before the data starts at
// 269312.
TEST(FatGeometry, PlacesTablesRootAndDataOfAFat16Volume) {
  FatGeometry g;
  g.SectorsPerFAT = 245;
  g.TotalSectors = 250000;
  const TXBootSector boot = MakeBootSector(g);
  EXPECT_EQ(fat::FATKind(boot), 3);
  EXPECT_EQ(fat::ClusterSize(boot), 2048u);
  EXPECT_EQ(fat::FATOffset(boot, 0), 2048u);
  EXPECT_EQ(fat::FATOffset(boot, 1), 2048u + 245 * 512);
  EXPECT_EQ(fat::RootOffset(boot), 252928u);
  EXPECT_EQ(fat::DataOffset(boot), 269312u);
  EXPECT_EQ(fat::ClusterOffset(boot, 2), 269312);
  EXPECT_EQ(fat::ClusterOffset(boot, 7), 269312 + 5 * 2048);
  // 62500 - 131 + 2 = 62371 records. The table has room for 245 * 256 = 62720, so here the volume
  // size sets the count, not the table size.
  EXPECT_EQ(fat::FATEntryCount(boot), 250000u / 4 - 269312u / 2048 + 2);
}

// The data area follows the two tables directly, at 16384 + 1024000 = 1040384, with no root term
// between them; the root is found through its cluster number instead.
TEST(FatGeometry, Fat32HasNoFixedRootAndTakesItsTableSizeFromTheLongField) {
  FatGeometry g;
  g.FAT32 = true;
  g.SectorsPerCluster = 8;
  g.ReservedSectors = 32;
  g.MaxRootEntries = 0;
  g.SectorsPerFAT = 1000;
  g.RootCluster = 5;
  g.TotalSectors = 1000000;
  const TXBootSector boot = MakeBootSector(g);
  EXPECT_EQ(fat::FATKind(boot), 4);
  EXPECT_EQ(fat::FATSize(boot), 512000u);
  EXPECT_EQ(fat::DataOffset(boot), 32u * 512 + 2 * 512000u);
  EXPECT_EQ(fat::RootCluster(boot), 5u);
}

TEST(FatGeometry, ZeroSectorSizeOrClusterSizeIsNotFat) {
  // Pass 0 clears the sector size and pass 1 the sectors per cluster; the rest of the geometry
  // stays usable, so either zero alone must be enough for refusal.
  for (int which = 0; which < 2; ++which) {
    FatGeometry g;
    g.SectorsPerFAT = 245;
    g.TotalSectors = 250000;
    if (which == 0)
      g.BytesPerSector = 0;
    else
      g.SectorsPerCluster = 0;
    const TXBootSector boot = MakeBootSector(g);
    EXPECT_EQ(fat::FATKind(boot), 0);
    EXPECT_EQ(fat::FATEntryCount(boot), 0u);
    fat::DataOffset(boot);  // no division by zero
  }
}

// One boot sector is patched step by step. The match is case-sensitive, so "fat16" counts as no
// type, and that text is still at 54 when the one at 82 makes the volume FAT32.
TEST(FatGeometry, KindComesFromTheTypeTexts) {
  TXBootSector boot = MakeBootSector(FatGeometry{});
  std::memcpy(&boot[54], "FAT12   ", 8);
  EXPECT_EQ(fat::FATKind(boot), 2);
  std::memcpy(&boot[54], "fat16   ", 8);
  EXPECT_EQ(fat::FATKind(boot), 0);
  std::memcpy(&boot[82], "FAT32   ", 8);
  EXPECT_EQ(fat::FATKind(boot), 4);
}

TEST(FatGeometry, DumpBootNamesTheFields) {
  FatGeometry g;
  g.SectorsPerFAT = 245;
  g.TotalSectors = 250000;
  std::vector<std::string> lines;
  fat::DumpBoot(MakeBootSector(g), lines);
  // Stops the test on a wrong count, since the indexing below would otherwise read past the
  // vector.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "Jump code: EB 3C 90 ");
  EXPECT_EQ(lines[7], "Total Sectors: 250000");
  EXPECT_EQ(lines[14], "FAT ID: FAT16");
  EXPECT_EQ(lines[15], "Boot end: AA55");
}

TEST(FatTable, DecodesFat16AndFat32Entries) {
  struct Case {
    uint8_t kind;
    uint32_t raw;
    TXClusterRecord want;
  };
  const Case cases[] = {
      {4, 0x0FFFFFFF, {0, clLast}},
      {4, 0x0FFFFFF7, {0, clBad}},
      {4, 5, {5, clNext}},
      {4, 0, {0, clAvailable}},
      {4, 0xF0000005, {5, clNext}},  // the top four bits are not
                                     // part of the entry
      {4, 0xFFFFFFF8, {0, clLast}},
      {4, 0x0FFFFFF8, {0, clLast}},
      {3, 0xFFFF, {0, clLast}},
      {3, 0xFFF8, {0, clLast}},
      {3, 0xFFF7, {0, clBad}},
      {3, 0x0003, {3, clNext}},
      {3, 0x0000, {0, clAvailable}},
  };
  for (const auto& c : cases) {
    // Three records are the least that show a decoded entry, as 0 and 1 are fixed to clStart
    // whatever their raw bytes say. The value 5 lies outside this array and is still stored as
    // clNext: decoding doesn't check range, Next does.
    TXClusterArray a;
    a.Resize(3);
    uint8_t raw[12] = {};
    const int width = c.kind == 4 ? 4 : 2;
    // Writes the value low byte first at record 2, which is byte 8 for 32-bit entries and byte 4
    // for 16-bit ones.
    for (int i = 0; i < width; ++i) raw[2 * width + i] = static_cast<uint8_t>(c.raw >> (8 * i));
    a.DecodeEntries(c.kind, raw, 0, 3);
    EXPECT_EQ(a[0], (TXClusterRecord{0, clStart}));
    EXPECT_EQ(a[1], (TXClusterRecord{0, clStart}));
    EXPECT_EQ(a[2], c.want) << std::hex << c.raw;
  }
}

// With ten records the last valid number is 9, so the link to 9 is followed and the link to 10
// gives 0. Record 9 was never set and is free, which shows that Next doesn't look at the state of
// the cluster it returns.
TEST(FatTable, ChainStepsStayInsideTheVolume) {
  TXClusterArray a;
  a.Resize(10);
  a.Set(2, {3, clNext});
  a.Set(3, {9, clNext});
  a.Set(4, {10, clNext});  // one past the last cluster
  a.Set(5, {1, clNext});   // a reserved record
  a.Set(6, {0, clLast});
  EXPECT_EQ(a.Next(2), 3u);
  EXPECT_EQ(a.Next(3), 9u);
  EXPECT_EQ(a.Next(4), 0u);
  EXPECT_EQ(a.Next(5), 0u);
  EXPECT_EQ(a.Next(6), 0u);
  EXPECT_EQ(a.Next(12345), 0u);
  EXPECT_EQ(a[12345], TXClusterRecord{});
}

TEST(FatTable, NextAvailableSkipsUsedClustersAcrossWords) {
  TXClusterArray a;
  a.Resize(200);
  // Resize leaves new records free, so the two reserved ones must be marked too, or they would
  // stay in the bitmap as available clusters.
  a.Set(0, {0, clStart});
  a.Set(1, {0, clStart});
  for (uint32_t c = 2; c < 200; ++c) a.Set(c, {0, clLast});
  // With 64 clusters to a bitmap word, 20 is in word 0, 130 in word 2 and 199 in word 3, so the
  // search has to cross word 1, which is empty. The last word has unused bits from 200 on, and
  // these must not be reported after 199.
  a.Set(20, {});
  a.Set(130, {});
  a.Set(199, {});
  EXPECT_EQ(a.NextAvailable(0), 20u);
  EXPECT_EQ(a.NextAvailable(20), 130u);
  EXPECT_EQ(a.NextAvailable(130), 199u);
  EXPECT_EQ(a.NextAvailable(199), 0u);
  // A free cluster known to hold a directory must leave the bitmap, so that the search now goes
  // from 20 straight to 199.
  a.Set(130, {0, clAvailableFolder});
  EXPECT_EQ(a.NextAvailable(20), 199u);
}

TEST(FatDirEntry, ValidityOfEntries) {
  using recovery::testing::MakeDirEntry;
  // The four answers are independent: an entry can look like a file or a folder and still be
  // invalid, as the sized folder and the last two cases show.
  struct Case {
    std::vector<uint8_t> entry;
    bool valid, deleted, file, subdir;
    const char* what;
  };
  std::vector<uint8_t> del = MakeDirEntry("\xE5MG_0001JPG", 0x20, 5, 1000);
  std::vector<uint8_t> lower = MakeDirEntry("IMg_0001JPG", 0x20, 5, 1000);
  std::vector<uint8_t> dot16 = MakeDirEntry(".", 0x10, 5, 0);
  std::vector<uint8_t> dot48 = MakeDirEntry(".", 0x30, 5, 0);
  std::vector<uint8_t> dotdot = MakeDirEntry("..", 0x10, 0, 0);
  std::vector<uint8_t> dotname = MakeDirEntry(".X", 0x10, 0, 0);
  std::vector<uint8_t> folder = MakeDirEntry("DCIM", 0x10, 3, 0);
  std::vector<uint8_t> folder_sized = MakeDirEntry("DCIM", 0x10, 3, 100);
  std::vector<uint8_t> label = MakeDirEntry("CORVANE", 0x08, 0, 0);
  std::vector<uint8_t> empty_file = MakeDirEntry("EMPTY   TXT", 0x20, 0, 0);
  std::vector<uint8_t> zeros(32, 0);
  std::vector<uint8_t> end_junk(32, 0);
  // A zero first byte marks the end, but the entry is valid only if the bytes after it are zero as
  // well.
  end_junk[5] = 1;
  std::vector<uint8_t> lfn(32, 0);
  lfn[0] = 0x41;
  lfn[11] = 0x0F;
  std::vector<uint8_t> lfn_cluster = lfn;
  // Byte 26 is the low byte of the first cluster, which a long-name entry must keep at 0.
  lfn_cluster[26] = 1;
  std::vector<uint8_t> tenths = MakeDirEntry("A       JPG", 0x20, 5, 10);
  // Byte 13 is the fine part of the creation time and runs from 0 to 199, so 200 is the first
  // value out of range.
  tenths[13] = 200;
  std::vector<uint8_t> attr64 = MakeDirEntry("A       JPG", 0x40, 5, 10);
  const Case cases[] = {
      {del, true, true, true, false, "deleted file"},
      {lower, false, false, false, false, "lower-case letter"},
      {dot16, true, false, false, false, "dot, attributes 16"},
      {dot48, false, false, false, false, "dot, attributes 48"},
      {dotdot, true, false, false, false, "dot dot"},
      {dotname, false, false, false, false, "dot with a name"},
      {folder, true, false, false, true, "folder"},
      {folder_sized, false, false, false, true, "folder with a size"},
      {label, true, false, false, false, "volume label"},
      {empty_file, true, false, false, false, "empty file"},
      {zeros, true, false, false, false, "end"},
      {end_junk, false, false, false, false, "end with bytes behind it"},
      {lfn, true, false, false, false, "long name"},
      {lfn_cluster, false, false, false, false, "long name with a cluster"},
      {tenths, false, false, true, false, "creation tenths 200"},
      {attr64, false, false, true, false, "attribute bit 6"},
  };
  for (const auto& c : cases) {
    const uint8_t* e = c.entry.data();
    EXPECT_EQ(fat::IsValidEntry(e), c.valid) << c.what;
    EXPECT_EQ(fat::IsDeleted(e), c.deleted) << c.what;
    EXPECT_EQ(fat::IsFileEntry(e), c.file) << c.what;
    EXPECT_EQ(fat::IsSubdirectory(e), c.subdir) << c.what;
  }
}

TEST(FatDirEntry, NamesKeepTheirDotMarkDeletedFilesAndReadTheOemCodePage) {
  struct Case {
    const char* stored;
    const char* name;
  };
  // Some literals are split because a hex escape swallows any hex digits after it: "\xE5AF" would
  // be read as one number. In the last case the stored FF becomes a no-break space and survives,
  // while the ordinary blank behind it is trimmed.
  const Case cases[] = {
      {"README", "README."},
      {"\xE5MG_0001JPG", "!MG_0001.JPG"},
      {"A       B", "A.B"},
      {"CAF\x90    JPG", "CAF\u00C9.JPG"},  // É
      {"\x05"
       "BC     JPG",
       "\u03C3BC.JPG"},  // 05 stands for E5 (σ)
      {"\xE5"
       "AF\x90    JPG",
       "!AF\u00C9.JPG"},  // deleted, with É
      {"NA\x9A"
       "E    \xE1\xFF ",
       "NA\u00DC"
       "E.\u00DF\u00A0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fat::EntryName(MakeDirEntry(c.stored, 0x20, 0, 1).data()), c.name) << c.name;
}

// The cluster number is split into a high word of 3 and a low word of 4; FAT16 must ignore the
// high one and give 4.
TEST(FatDirEntry, FirstClusterUsesTheHighWordOnlyOnFat32) {
  const auto e = MakeDirEntry("A       JPG", 0x20, 0x00030004, 1);
  EXPECT_EQ(fat::EntryFirstCluster(e.data(), true), 0x00030004u);
  EXPECT_EQ(fat::EntryFirstCluster(e.data(), false), 4u);
}

TEST(FatDirEntry, DosDatesBecomeDayCounts) {
  struct Case {
    uint16_t date, time;
    const char* want;
  };
  const Case cases[] = {
      {DosDate(2013, 3, 5), DosTime(7, 4, 8), "2013-03-05T07:04:08"},
      {DosDate(1980, 1, 1), 0, "1980-01-01T00:00:00"},
      {DosDate(2024, 2, 29), DosTime(23, 59, 58), "2024-02-29T23:59:58"},
      {DosDate(2023, 2, 29), 0, ""},  // no such day
      {DosDate(2023, 13, 1), 0, ""},
      {DosDate(2023, 1, 0), 0, ""},
      {0, 0, ""},
      {DosDate(2023, 1, 1), DosTime(24, 0, 0), ""},
      {DosDate(2023, 1, 1), static_cast<uint16_t>((1 << 11) | (60 << 5)), ""},
  };
  for (const auto& c : cases) {
    const auto e = MakeDirEntry("A       JPG", 0x20, 5, 1, c.date, c.time);
    EXPECT_EQ(fat::DateTimeText(fat::EntryModified(e.data())), c.want) << c.want;
    EXPECT_EQ(fat::DateTimeText(fat::EntryCreated(e.data())), c.want) << c.want;
  }
  // The access date has no time; 1899-12-30 is day 0.
  const auto e = MakeDirEntry("A       JPG", 0x20, 5, 1, DosDate(2000, 1, 1), DosTime(12, 0, 0));
  EXPECT_EQ(fat::EntryAccessed(e.data()), 36526.0);
  // Noon adds half a day to the 36526 that the access date gives alone.
  EXPECT_EQ(fat::EntryModified(e.data()), 36526.5);
  std::vector<uint8_t> lfn = e;
  // The date bytes stay as they were; the attribute byte alone turns this into a long-name entry,
  // whose times must read as 0.
  lfn[11] = 0x0F;
  EXPECT_EQ(fat::EntryModified(lfn.data()), 0.0);
}

TEST(FatEntries, DumpWritesOneLinePerEntryDepthFirst) {
  auto folder = plat::MakeOwned<TXFileSystemFolderEntry>();
  folder->Name = "DCIM.";
  folder->FirstCluster = 3;
  folder->Flags = TXFileSystemEntry::efFolder | TXFileSystemEntry::efDeleted;
  auto file = plat::MakeOwned<TXFileSystemEntry>();
  file->Name = "A.JPG";
  file->Size = 10;
  file->FirstCluster = 5;
  fat::DosDateTimeToDateTime(DosDate(2013, 3, 5), DosTime(7, 4, 8), file->Modified);
  // The list owns its entries, so the smart pointer has to let go here or the file would be freed
  // twice.
  folder->Entries.Add(file.release());
  std::vector<std::string> lines;
  folder->Dump(lines);
  ASSERT_EQ(lines.size(), 2u);
  // Fields are name, size, first cluster, three dates and flags. A date of 0 leaves just its dash,
  // and a line without flags still ends in a blank, as the next one does.
  EXPECT_EQ(lines[0], "DCIM. 0 3 c- m- a- df");
  EXPECT_EQ(lines[1], "A.JPG 10 5 c- m-2013-03-05T07:04:08 a- ");
  EXPECT_EQ(folder->Entries[0]->Extension(), ".JPG");
  EXPECT_EQ(folder->Entries[0]->GetEntries().Count(), 0);
}

TEST(FatOpen, ReadsTheFirstTable) {
  FatGeometry g;
  g.SectorsPerCluster = 1;
  g.ReservedSectors = 1;
  g.NumberOfFATs = 2;
  g.MaxRootEntries = 16;
  g.SectorsPerFAT = 1;
  g.TotalSectors = 64;
  plat::TMemoryStream s;
  s.SetSize(64 * 512);
  const TXBootSector boot = MakeBootSector(g);
  s.SetPosition(0);
  s.WriteBuffer(boot.data(), 512);
  // Entry n describes cluster n, so cluster 2 links to 3, which ends the chain, and cluster 6
  // links to 9. The words are written in host byte order, which matches the volume only on a
  // little-endian machine.
  const uint16_t table[] = {0xFFF8, 0xFFFF, 3, 0xFFFF, 0, 0xFFF7, 9};
  s.SetPosition(512);
  s.WriteBuffer(table, sizeof table);
  TXFAT f;
  // Open takes the geometry from Boot, so it must be filled first.
  f.Boot = boot;
  f.Open(&s, {});
  EXPECT_EQ(f.Kind, 3);
  // 64 sectors less the 4 before the data area, plus the 2 reserved records.
  ASSERT_EQ(f.Clusters.Count(), 62u);
  EXPECT_EQ(f.Clusters[0].State, clStart);
  EXPECT_EQ(f.Clusters[2], (TXClusterRecord{3, clNext}));
  EXPECT_EQ(f.Clusters[3].State, clLast);
  EXPECT_EQ(f.Clusters[4].State, clAvailable);
  EXPECT_EQ(f.Clusters[5].State, clBad);
  EXPECT_EQ(f.Clusters.Next(6), 9u);
  f.Clear();
  EXPECT_EQ(f.Kind, 0);
  EXPECT_EQ(f.Clusters.Count(), 0u);
}

TEST(FatOpen, HostileTablesAreCutOrRefused) {
  FatGeometry g;
  g.SectorsPerCluster = 1;
  g.ReservedSectors = 1;
  g.MaxRootEntries = 16;
  g.SectorsPerFAT = 1;
  g.TotalSectors = 4000000000u;  // far more clusters than one table sector holds
  plat::TMemoryStream s;
  s.SetSize(64 * 512);
  TXFAT f;
  f.Boot = MakeBootSector(g);
  f.Open(&s, {});
  // One 512-byte table sector holds 256 entries of 16 bits, and the count is cut to that instead
  // of growing with the claimed four billion sectors.
  EXPECT_EQ(f.Clusters.Count(), 256u);

  // The claimed table is 60000 * 512 = 30720000 bytes, while the stream has 32768, so the read
  // must fail and raise.
  g.SectorsPerFAT = 60000;  // a table beyond the end of the volume
  f.Clear();
  f.Boot = MakeBootSector(g);
  EXPECT_THROW(f.Open(&s, {}), plat::EReadError);

  // Without a sector size the kind is 0, and Open must refuse the volume with the same exception
  // type as a failed read.
  g.BytesPerSector = 0;
  f.Clear();
  f.Boot = MakeBootSector(g);
  EXPECT_THROW(f.Open(&s, {}), plat::EReadError);
}
