/*
 * Tests the record through each of its sources: the trailer text, a real FAT image and a fake
 * device without a file system. The trailer tests compare exact bytes first and then read them
 * back, including damaged input. The image test also sends a record read from a volume through the
 * trailer and back.
 */
#include "core/disk_info.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_devices.h"

namespace {

// Uses the largest serial, which a signed reading would spoil, and a name with all five characters
// that XML escapes. The derived fields are left at 0, so a test that reads the record back can
// show them being computed.
TXDiskInfoRecord Sample() {
  TXDiskInfoRecord r;
  r.VolumeSerial = 4294967295u;
  r.MaxComponentLength = 255;
  r.VolumeName = "A&B <\"x'>";
  r.FileSystemName = "FAT32";
  r.BytesPerSector = 512;
  r.ClusterSize = 4096;
  r.TotalClusters = 1000;
  r.FreeClusters = 10;
  return r;
}

TEST(DiskInfo, TrailerIsWrittenByteExactly) {
  EXPECT_EQ(Sample().SaveToXML(),
            "<xml>\r\n"
            "<volume_serial>4294967295</volume_serial>"
            "<volume_max_length>255</volume_max_length>"
            "<volume_name>A&amp;B &lt;&quot;x&apos;&gt;</volume_name>"
            "<file_system>FAT32</file_system>"
            "<sector_size>512</sector_size>"
            "<cluster_size>4096</cluster_size>"
            "<total_clusters>1000</total_clusters>"
            "<free_clusters>10</free_clusters>"
            "\r\n</xml>");
}

TEST(DiskInfo, TrailerReadsBackWithTheUnsignedSerial) {
  TXDiskInfoRecord r;
  r.LoadFromXML(Sample().SaveToXML());
  EXPECT_EQ(r.VolumeSerial, 4294967295u);
  EXPECT_EQ(r.VolumeName, "A&B <\"x'>");
  EXPECT_EQ(r.FileSystemName, "FAT32");
  // Never set in the sample: 4096 / 512 gives 8.
  EXPECT_EQ(r.SectorsPerCluster, 8u);
  EXPECT_EQ(r.TotalSize, 1000 * 4096);
  EXPECT_EQ(r.DiskSize, 1000 * 4096);
  EXPECT_EQ(r.FreeSize, 10 * 4096);
  EXPECT_EQ(r.RootPath, "");

  // Missing, malformed and out-of-range values read as 0; "&amp;lt;" is
  // unescaped once.
  r.LoadFromXML(
      "garbage<xml><volume_serial>4294967296</volume_serial><sector_size>0</sector_size>"
      "<cluster_size>x12</cluster_size><volume_name>&amp;lt;</volume_name>"
      "<total_clusters> 77 </total_clusters></xml>");
  // 4294967296 is one above the largest 32-bit serial, so it reads as 0 instead of wrapping.
  EXPECT_EQ(r.VolumeSerial, 0u);
  EXPECT_EQ(r.SectorsPerCluster, 0u);
  EXPECT_EQ(r.ClusterSize, 0u);
  EXPECT_EQ(r.VolumeName, "&lt;");
  EXPECT_EQ(r.TotalClusters, 77);
  // "x12" left the cluster size at 0, which makes the getter answer its default.
  EXPECT_EQ(r.GetClusterSize(), 1024u);
}

TEST(DiskInfo, DescribeListsTheRecord) {
  TXDiskInfoRecord r = Sample();
  r.RootPath = "/dev/sdb1/";
  r.FileSystemFlags = 0x6;
  r.TotalSize = 1024;
  std::vector<std::string> lines;
  r.Describe(lines);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "/dev/sdb1/");
  EXPECT_EQ(lines[3], "Serial: 4294967295");
  EXPECT_EQ(lines[5], "Flags: 6 , FilePreserveCase, SupportsUnicode");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[11], "Total space: 1024 1.00 KB");
  // Describe prints the stored fields without deriving them: FreeSize is still 0 although the
  // sample has 10 free clusters.
  EXPECT_EQ(lines[13], "Free space: 0 0 bytes");
}

TEST(DiskInfo, ReadVolumeOfAFatImage) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  plat::test::TTempDir dir;
  const std::string img = dir.File("card.img");
  ASSERT_TRUE(plat::test::MakeFatImage(img, {32, 65536, "HOLIDAY", 0x80000001u, 1}));
  TXDiskInfoRecord r;
  // The image is a plain file, so opening it works only because the added delimiter is stripped
  // first; RootPath keeps it.
  ASSERT_TRUE(r.ReadVolume(img + "/"));
  EXPECT_EQ(r.RootPath, img + "/");
  EXPECT_EQ(r.FileSystemName, "FAT32");
  EXPECT_EQ(r.VolumeName, "HOLIDAY");
  EXPECT_EQ(r.VolumeSerial, 0x80000001u);
  EXPECT_EQ(r.ClusterSize, 512u);
  EXPECT_EQ(r.DiskSize, 65536 * 1024);
  EXPECT_GT(r.TotalSize, 0);
  EXPECT_LT(r.TotalSize, r.DiskSize);
  // A fresh FAT32 volume has one cluster in use, that of its root directory.
  EXPECT_EQ(r.FreeClusters, r.TotalClusters - 1);

  TXDiskInfoRecord back;
  back.LoadFromXML(r.SaveToXML());
  EXPECT_EQ(back.VolumeSerial, r.VolumeSerial);
  // DiskSize is not compared, since the trailer carries only the cluster total, which is smaller
  // here.
  EXPECT_EQ(back.TotalSize, r.TotalSize);
}

TEST(DiskInfo, AnUnformattedDeviceFallsBackToItsGeometry) {
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  // 3 MiB is exactly 96 tracks of 32768 bytes, so the geometry loses nothing to rounding.
  layer.AddDevice("/dev/sdz", std::vector<uint8_t>(3 << 20));
  TXDiskInfoRecord r;
  EXPECT_FALSE(r.ReadVolume("/dev/sdz"));
  EXPECT_EQ(r.TotalSize, 0);
  ASSERT_TRUE(r.ReadGeometry("/dev/sdz"));
  EXPECT_EQ(r.DiskSize, 3 << 20);
  EXPECT_EQ(r.BytesPerSector, 512u);
  EXPECT_EQ(r.ClusterSize, 512u * 64);
  EXPECT_FALSE(r.ReadGeometry("/dev/none"));
  // The failed read for the missing device must leave the earlier sizes in place.
  EXPECT_EQ(r.DiskSize, 3 << 20);
}

}  // namespace
