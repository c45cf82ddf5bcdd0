/*
 * Tests how volumes are described: errno mapping, disk geometry, QueryVolume on single devices and
 * ListVolumes on a whole machine. FAT images come from mkfs.fat, while the exFAT, NTFS and FAT12
 * volumes are built byte by byte and served through a fake device layer. Those builders feed the
 * label tests, the table of impossible boot sectors and the fuzz seeds alike, so moving a field in
 * one of them affects several tests. In the device tests the scoped layer is set up before the
 * first query, so paths such as /dev/sdy reach the fake.
 */
#include "platform/volumes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/testing/fake_devices.h"
#include "platform/testing/fake_machine.h"
#include "platform/testing/fuzz_seeds.h"

namespace {

using plat::TDeviceOp;

TEST(Volumes, ErrnoMapsToTheFrameworkCodesInOnePlace) {
  struct Case {
    int err;
    TDeviceOp op;
    bool gone;
    int32_t want;
  };
  // The errno alone does not decide: EIO on a read is 44 while the device is there, but 11 once
  // `gone` says it was pulled out.
  const Case cases[] = {
      {ENOENT, TDeviceOp::Open, false, 11}, {ENXIO, TDeviceOp::Open, false, 11},
      {ENODEV, TDeviceOp::Open, false, 11}, {ENOMEDIUM, TDeviceOp::Open, false, 11},
      {EACCES, TDeviceOp::Open, false, 10}, {EPERM, TDeviceOp::Open, false, 10},
      {EISDIR, TDeviceOp::Open, false, 4},  {EIO, TDeviceOp::Read, false, 44},
      {EIO, TDeviceOp::Read, true, 11},     {ENODEV, TDeviceOp::Read, false, 11},
      {EINVAL, TDeviceOp::Seek, false, 13}, {ENOMEDIUM, TDeviceOp::Seek, false, 11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::DeviceErrorCode(c.err, c.op, c.gone), c.want) << std::strerror(c.err);
  const std::pair<int, int32_t> file_cases[] = {{ENOENT, 31}, {ENOTDIR, 31}, {EACCES, 33},
                                                {EPERM, 33},  {EISDIR, 4},   {EMFILE, 4}};
  for (const auto& [err, want] : file_cases)
    EXPECT_EQ(plat::FileOpenErrorCode(err), want) << std::strerror(err);
}

TEST(Volumes, GeometryMultipliesToTheExactSize) {
  // 8225280 is 255 * 63 * 512, one cylinder of the customary geometry, so the first size is ten
  // whole cylinders. The others are 2048, 40960 and 7 sectors, none of them a multiple of 63, so a
  // fixed 63-sector track could not give them back exactly.
  for (int64_t size :
       {int64_t{8225280} * 10, int64_t{1} << 20, int64_t{20971520}, int64_t{512 * 7}}) {
    const plat::TDiskGeometry g = plat::GeometryForSize(size, 512);
    EXPECT_EQ(g.Cylinders * g.TracksPerCylinder * g.SectorsPerTrack * g.BytesPerSector, size);
  }
  EXPECT_EQ(plat::GeometryForSize(int64_t{8225280} * 10, 512).SectorsPerTrack, 63u);
}

TEST(Volumes, FatImagesGiveLabelSerialAndFileSystem) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  struct Case {
    plat::test::TFatImageOptions opt;
    const char* fs;
    int bits;
  };
  const Case cases[] = {
      {{12, 1024, "SMALL", 0x0000ABCD, 0}, "FAT", 12},
      {{16, 20480, "CARD 16", 0x12345678, 0}, "FAT", 16},
      {{32, 65536, "BIG32", 0xDEADBEEF, 1}, "FAT32", 32},
      {{16, 20480, "", 0xFFFFFFFF, 0}, "FAT", 16},
  };
  plat::test::TTempDir dir;
  // The cases share one path, so an image has to be queried before the next pass writes its own.
  for (const auto& c : cases) {
    const std::string img = dir.File("card.img");
    std::string msg;
    ASSERT_TRUE(plat::test::MakeFatImage(img, c.opt, &msg)) << msg;
    plat::TVolumeInfo info;
    int32_t code = -1;
    int err = -1;
    ASSERT_TRUE(plat::QueryVolume(img, info, code, err));
    EXPECT_TRUE(info.Recognised);
    EXPECT_EQ(info.FileSystem.FileSystemName, c.fs);
    EXPECT_EQ(info.FileSystem.FatBits, c.bits);
    EXPECT_EQ(info.FileSystem.Label, c.opt.Label);
    EXPECT_EQ(info.FileSystem.Serial, c.opt.Serial);
    EXPECT_EQ(info.Size, c.opt.SizeKiB * 1024);
    EXPECT_EQ(info.FileSystem.MaxComponentLength, 255u);
    const auto& fs = info.FileSystem;
    // A fresh volume is free but for the root directory's cluster on FAT32.
    EXPECT_EQ(fs.FreeClusters, fs.TotalClusters - (c.bits == 32 ? 1 : 0));
    // This is at most the size, as the boot sector, the FATs and the root directory of FAT12 and
    // FAT16 lie outside the clusters.
    EXPECT_LE(fs.TotalClusters * fs.SectorsPerCluster * fs.BytesPerSector, info.Size);
  }
}

TEST(Volumes, OpenFailuresGiveTheFrameworkCodes) {
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  layer.FailOpen("/dev/sdx", EACCES);
  plat::TVolumeInfo info;
  int32_t code = 0;
  int err = 0;
  EXPECT_FALSE(plat::QueryVolume("/dev/sdx", info, code, err));
  EXPECT_EQ(code, 10);
  // This path was never given to the layer, so it stands for a device that does not exist.
  EXPECT_FALSE(plat::QueryVolume("/dev/nothing", info, code, err));
  EXPECT_EQ(code, 11);
  layer.AddDevice("/dev/sdy", std::vector<uint8_t>(8192));
  // The open succeeds here and the first 512 bytes, the boot sector, fail: the code has to be the
  // read's 44 and not one of the open codes.
  layer.FailReads("/dev/sdy", 0, 512);
  EXPECT_FALSE(plat::QueryVolume("/dev/sdy", info, code, err));
  EXPECT_EQ(code, 44);
  layer.Heal("/dev/sdy");
  // After healing, the 8192 zero bytes can be read but name no file system. That is a successful
  // query with Recognised false, and the size is still reported.
  EXPECT_TRUE(plat::QueryVolume("/dev/sdy", info, code, err));
  EXPECT_FALSE(info.Recognised);
  EXPECT_EQ(info.Size, 8192);
}

// Low byte first, as these on-disk formats store numbers: 512 (0x0200) becomes 00 02.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
// Writes no terminator, so the caller must store the length itself: as a character count in exFAT,
// as a byte count in NTFS. The cast keeps a char above 127 from being sign-extended.
void PutUtf16(std::vector<uint8_t>& b, size_t at, const char* ascii) {
  for (size_t i = 0; ascii[i]; ++i) Put16(b, at + 2 * i, static_cast<uint8_t>(ascii[i]));
}

// Cluster 16 starts at byte 65536 and record 3 lies 3072 bytes further, at 68608, which puts the
// name attribute at 68664. NtfsVolume, the malformed label case and the seed length all depend on
// these two values.
constexpr size_t kNtfsVolumeRecord = 16 * 4096 + 3 * 1024;  // MFT record 3
constexpr size_t kNtfsVolumeName = kNtfsVolumeRecord + 56;  // its $VOLUME_NAME attribute

// A 1 MiB exFAT volume: 512-byte sectors, 4 KiB clusters, the root directory
// at cluster 4 naming the volume "PHOTO".
std::vector<uint8_t> ExFatVolume() {
  std::vector<uint8_t> v(1 << 20);
  std::memcpy(&v[3], "EXFAT   ", 8);
  // Sector 64 is byte 32768. The 100 clusters of 4096 bytes end at 442368, well inside the 1 MiB
  // buffer.
  Put32(v, 88, 64);           // cluster heap at sector 64
  Put32(v, 92, 100);          // clusters
  Put32(v, 96, 4);            // root directory cluster
  Put32(v, 100, 0xCAFEF00D);  // serial
  // Both sizes are stored as powers of two: 1 << 9 is 512 and 1 << 3 is 8.
  v[108] = 9;                 // 512-byte sectors
  v[109] = 3;                 // 8 sectors a cluster
  // Cluster numbers start at 2, so cluster 4 is two clusters into the heap: 32768 + 8192 = 40960.
  const size_t root = 64 * 512 + 2 * 4096;
  // The label entry: its type, then the number of characters (5), then the characters themselves.
  v[root] = 0x83;
  v[root + 1] = 5;
  PutUtf16(v, root + 2, "PHOTO");
  return v;
}

TEST(Volumes, ExFatLabelComesFromTheRootDirectory) {
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  layer.AddDevice("/dev/mmcblk0p1", ExFatVolume());
  plat::TVolumeInfo info;
  int32_t code = 0;
  int err = 0;
  ASSERT_TRUE(plat::QueryVolume("/dev/mmcblk0p1", info, code, err));
  EXPECT_EQ(info.FileSystem.FileSystemName, "exFAT");
  EXPECT_EQ(info.FileSystem.Label, "PHOTO");
  EXPECT_EQ(info.FileSystem.Serial, 0xCAFEF00Du);
  EXPECT_EQ(info.FileSystem.TotalClusters, 100);
  EXPECT_EQ(info.FileSystem.SectorsPerCluster * info.FileSystem.BytesPerSector, 4096u);
}

// A 1 MiB NTFS volume: 512-byte sectors, 4 KiB clusters, the MFT at cluster
// 16 with 1 KiB records, and record 3 naming the volume "Backup".
std::vector<uint8_t> NtfsVolume() {
  std::vector<uint8_t> v(1 << 20);
  std::memcpy(&v[3], "NTFS    ", 8);
  Put16(v, 11, 512);
  v[13] = 8;
  Put32(v, 40, 2048);        // total sectors
  // The field is 64 bits wide; its high half at 52 stays zero here and is filled by one of the
  // malformed cases.
  Put32(v, 48, 16);          // MFT at cluster 16
  // As a signed byte 0xF6 is -10, and a negative value gives the size as a power of two: 2^10 =
  // 1024.
  v[64] = 0xF6;              // records of 2^10 bytes
  Put32(v, 72, 0x89ABCDEF);  // serial, low half
  Put32(v, 76, 0x01234567);
  const size_t rec = kNtfsVolumeRecord;
  std::memcpy(&v[rec], "FILE", 4);
  // The three entries are the check value and one saved word for each 512-byte half of the record.
  // The check value 7 must also end both halves, at 510 and 1022, or the record counts as torn.
  // The saved words stay zero.
  Put16(v, rec + 4, 48);  // update sequence at 48, 3 entries
  Put16(v, rec + 6, 3);
  Put16(v, rec + 48, 0x0007);
  Put16(v, rec + 510, 0x0007);
  Put16(v, rec + 1022, 0x0007);
  Put16(v, rec + 20, 56);  // first attribute
  const size_t a = kNtfsVolumeName;
  Put32(v, a, 0x60);
  // The header of 24 bytes and the 12 bytes of "Backup" make 36, rounded up to a multiple of 8.
  // The end marker therefore goes at a + 40.
  Put32(v, a + 4, 40);
  Put32(v, a + 16, 12);
  Put16(v, a + 20, 24);
  PutUtf16(v, a + 24, "Backup");
  Put32(v, a + 40, 0xFFFFFFFF);
  return v;
}

TEST(Volumes, NtfsLabelComesFromTheVolumeRecord) {
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  layer.AddDevice("/dev/sdc1", NtfsVolume());
  plat::TVolumeInfo info;
  int32_t code = 0;
  int err = 0;
  ASSERT_TRUE(plat::QueryVolume("/dev/sdc1", info, code, err));
  EXPECT_EQ(info.FileSystem.FileSystemName, "NTFS");
  EXPECT_EQ(info.FileSystem.Label, "Backup");
  // Of the 64-bit serial only the low half is reported.
  EXPECT_EQ(info.FileSystem.Serial, 0x89ABCDEFu);
  // 2048 sectors at 8 a cluster.
  EXPECT_EQ(info.FileSystem.TotalClusters, 256);
}

// A 1 MiB FAT12 volume of 4 KiB sectors, one sector a cluster, whose boot
// sector keeps its FAT size in the 32-bit field.
std::vector<uint8_t> Fat12Volume(uint32_t fat_sectors) {
  std::vector<uint8_t> v(1 << 20);
  v[0] = 0xEB;
  Put16(v, 11, 4096);
  v[13] = 1;
  Put16(v, 14, 1);  // reserved sectors
  v[16] = 1;        // one FAT
  // 128 entries of 32 bytes fill exactly one 4096-byte sector, the second 1 in the total below.
  // With one FAT sector that total is 1 + 1 + 1 + 200 = 203, which fits the 256 sectors of the
  // buffer.
  Put16(v, 17, 128);
  Put32(v, 32, 1 + fat_sectors + 1 + 200);  // 200 clusters behind the root directory
  Put32(v, 36, fat_sectors);                // over the extended boot record, which is then absent
  v[510] = 0x55;
  v[511] = 0xAA;
  return v;
}

// Boot sectors that claim what no volume holds: each is read without undefined
// shifts, overflowing products or tables beyond the volume.
TEST(Volumes, HostileBootSectorsAreReadWithinTheVolume) {
  struct Case {
    const char* what;
    std::vector<uint8_t> volume;
    bool recognised;
    const char* label;
  };
  // Starts from a fresh valid volume each time, so a case differs from a good one just by its own
  // change.
  auto ntfs = [](auto change) {
    std::vector<uint8_t> v = NtfsVolume();
    change(v);
    return v;
  };
  // Byte 13 above 0x80 is a negative power of two: 0xF4 is -12, so 4096 sectors or 2 MiB, the
  // largest cluster accepted here; 0xF1 is -15, so 16 MiB, which is not recognised. A table or
  // label that cannot be reached costs the label alone, and the file system is still recognised.
  const Case cases[] = {
      {"NTFS, 2^127 sectors a cluster", ntfs([](auto& v) { v[13] = 0x81; }), false, ""},
      {"NTFS, 2^32 sectors a cluster", ntfs([](auto& v) { v[13] = 0xE0; }), false, ""},
      {"NTFS, 16 MiB clusters", ntfs([](auto& v) { v[13] = 0xF1; }), false, ""},
      {"NTFS, 2 MiB clusters", ntfs([](auto& v) { v[13] = 0xF4; }), true, ""},
      {"NTFS, MFT past 2^63 bytes", ntfs([](auto& v) {
         // Makes the MFT cluster 2^63 - 1, which no longer fits 64 bits once multiplied by the
         // cluster size.
         Put32(v, 48, 0xFFFFFFFF);
         Put32(v, 52, 0x7FFFFFFF);
       }),
       true, ""},
      {"NTFS, MFT past the volume", ntfs([](auto& v) { Put32(v, 48, 1 << 20); }), true, ""},
      {"NTFS, label longer than its attribute",
       ntfs([](auto& v) { Put32(v, kNtfsVolumeName + 16, 0xFFFFFFF0); }), true, ""},
      {"FAT12, 16 TB FAT", Fat12Volume(0xF0000000), true, ""},
      {"FAT12, FAT past the volume", Fat12Volume(4096), true, ""},
  };
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    layer.AddDevice("/dev/sdh1", c.volume);
    plat::TVolumeInfo info;
    int32_t code = 0;
    int err = 0;
    // A senseless boot sector is not a device error: the query still returns true.
    ASSERT_TRUE(plat::QueryVolume("/dev/sdh1", info, code, err));
    EXPECT_EQ(info.Recognised, c.recognised);
    EXPECT_EQ(info.FileSystem.Label, c.label);
    // Zero is allowed, since 2048 sectors do not fill one 2 MiB cluster; a negative count would
    // mean a product had wrapped.
    EXPECT_GE(info.FileSystem.TotalClusters, 0);
  }
}

// Writes the boot-sector fuzzer's seeds when CORVANE_FUZZ_CORPUS names a
// folder (scripts/fuzz sets it): the starts of the volumes above, far enough
// to hold the tables that name them.
TEST(FuzzSeeds, WritesTheBootSectorSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  auto start = [](std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
  };
  // The lengths end behind the last structure needed: NTFS after record 3 (69632 bytes), exFAT
  // after cluster 4 (45056), FAT12 after the boot sector, FAT, root directory and first cluster
  // (16384).
  std::vector<std::vector<uint8_t>> seeds = {
      start(NtfsVolume(), kNtfsVolumeRecord + 1024),
      start(ExFatVolume(), 64 * 512 + 3 * 4096),
      start(Fat12Volume(1), 4 * 4096),
  };
  plat::test::TTempDir dir;
  for (int bits : {12, 16}) {
    const std::string img = dir.File("seed.img");
    // Without a usable mkfs.fat the image is left out and the hand-built seeds are still written.
    if (!plat::test::MakeFatImage(img, {bits, bits == 12 ? 1024 : 20480, "SEED", 1, 0})) continue;
    std::ifstream in(img, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    seeds.push_back(start(bytes, 128 * 1024));
  }
  EXPECT_TRUE(plat::testing::WriteFuzzSeeds({{"boot_sector", seeds}}));
}

// The sample machine, with two entries whose size sysfs writes oddly.
class FakeMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.AddSampleMachine();
    roots_ = machine_.Roots();
  }
  plat::test::TFakeMachine machine_;
  plat::TVolumeRoots roots_;
};

TEST_F(FakeMachine, ListsVolumesByKindThenNameWithoutOpeningAny) {
  using K = plat::TVolumeKind;
  // Every device would open (but one); listing must not try.
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  // The device that refuses to open is still expected below with its label "LOCKED", so label and
  // file system have to come from the machine's own records.
  layer.FailOpen(roots_.Dev + "/sdc", EACCES);

  const auto list = plat::ListVolumes(roots_);
  struct Want {
    const char* name;
    K kind;
    int64_t size;
    const char* label;
    const char* fs;
    const char* mount;
  };
  // The expected order is removable, fixed, CD-ROM, RAM disk, remote, and by name within a kind.
  // Sizes are counted in 512-byte sectors, and the blank in "/mnt/my disk" must survive.
  const Want want[] = {
      {"mmcblk1p1", K::Removable, 15515648LL * 512, "MY CARD", "exFAT", "/media/card"},
      {"sdb1", K::Removable, 15518720LL * 512, "TESTCARD", "FAT32", ""},
      {"sdc", K::Removable, 4096LL * 512, "LOCKED", "FAT", ""},
      {"mmcblk0p1", K::Fixed, 30000000LL * 512, "", "", ""},
      {"sda1", K::Fixed, 1000000LL * 512, "", "ext4", "/mnt/my disk"},
      {"sda2", K::Fixed, 999000LL * 512, "", "", "/"},
      {"sr0", K::CDRom, 1000LL * 512, "", "", ""},
      {"zram0", K::RamDisk, 8192LL * 512, "", "", ""},
      {"nbd0", K::Remote, 4096LL * 512, "", "", ""},
  };
  // Has to stop the test on a mismatch, because the loop indexes `want` by the list's size.
  ASSERT_EQ(list.size(), std::size(want));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(list[i].Name, want[i].name);
    EXPECT_EQ(list[i].Path, roots_.Dev + "/" + want[i].name);
    EXPECT_EQ(list[i].Kind, want[i].kind);
    EXPECT_EQ(list[i].Size, want[i].size);
    EXPECT_EQ(list[i].Label, want[i].label);
    EXPECT_EQ(list[i].FileSystemName, want[i].fs);
    EXPECT_EQ(list[i].MountPoint, want[i].mount);
  }
  EXPECT_EQ(layer.Opens(), 0);
}

}  // namespace
