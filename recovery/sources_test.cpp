/*
 * Tests how a volume or a saved image of one is opened, recognised and written back. TXFileDiskIO
 * opens images in temporary files and TXDiskIO opens devices faked by a scoped device layer; both
 * fill DiskInfo and FileSystemKind and hand out a stream. An image's description comes from an XML
 * trailer near its end, or from its boot sector when it has none. Saving a volume writes its bytes
 * followed by such a trailer, which the round-trip tests read back. Failures are checked through
 * the XCore error entry, so tests clear it around the calls they check.
 */
#include "recovery/sources.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/error_registry.h"
#include "platform/testing/fake_devices.h"
#include "recovery/testing/test_streams.h"

using recovery::testing::Put;
using recovery::testing::RandomBytes;

namespace {

// DiskSize is left unset, so a test that finds it filled knows it came from the opened file and
// not from this record. The serial tells several records in one image apart.
TXDiskInfoRecord SampleInfo(uint32_t serial) {
  TXDiskInfoRecord info;
  info.VolumeSerial = serial;
  info.MaxComponentLength = 255;
  info.VolumeName = "CARD";
  info.FileSystemName = "FAT32";
  info.BytesPerSector = 512;
  info.ClusterSize = 4096;
  info.TotalClusters = 1000;
  info.FreeClusters = 10;
  return info;
}

// Opens `path` as a disk image.
plat::Owned<TXFileDiskIO> OpenImage(const std::string& path) {
  auto io = plat::MakeOwned<TXFileDiskIO>();
  // GoogleTest's ASSERT macros need a void function, so a failed open is only recorded here and
  // the caller still gets the unopened object.
  EXPECT_TRUE(io->Open(path, xioRead)) << XCore::Errors::GetErrorCode();
  return io;
}

}  // namespace

TEST(DiskImage, TheTrailerNearTheEndDescribesTheVolume) {
  plat::test::TTempDir dir;
  const auto xml = SampleInfo(0xCAFE).SaveToXML();
  auto bytes = RandomBytes(19700, 5);
  // Offset 19700 is the end of the random bytes, so the trailer is the last thing in the file.
  Put(bytes, 19700, recovery::testing::Bytes(xml));
  plat::test::WriteFileBytes(dir.File("card.bin"), bytes);

  auto io = OpenImage(dir.File("card.bin"));
  EXPECT_EQ(io->DiskInfo.VolumeSerial, 0xCAFEu);
  EXPECT_EQ(io->DiskInfo.ClusterSize, 4096u);
  // The size is the whole file's, trailer included, not the 1000 * 4096 = 4096000 bytes the
  // record's clusters would give.
  EXPECT_EQ(io->DiskInfo.DiskSize, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(io->FileSystemKind, fskFAT32);
  EXPECT_EQ(io->GetStream()->Size(), static_cast<int64_t>(bytes.size()));
}

TEST(DiskImage, TheFirstTagInTheLastWindowIsTaken) {
  plat::test::TTempDir dir;
  // Spaces cannot form a tag, so the three records put in below are the only candidates.
  auto bytes = std::vector<uint8_t>(100000, 0x20);
  // Before the last 32 KiB: ignored.
  Put(bytes, 60000, recovery::testing::Bytes(SampleInfo(1).SaveToXML()));
  // The last 32 KiB start at 100000 - 32768 = 67232. The records at 70000 and 98700 both lie
  // inside, and the earlier one wins.
  Put(bytes, 70000, recovery::testing::Bytes(SampleInfo(2).SaveToXML()));
  Put(bytes, 99000 - 300, recovery::testing::Bytes(SampleInfo(3).SaveToXML()));
  plat::test::WriteFileBytes(dir.File("twice.bin"), bytes);
  auto io = OpenImage(dir.File("twice.bin"));
  EXPECT_EQ(io->DiskInfo.VolumeSerial, 2u);
  EXPECT_EQ(io->DiskInfo.DiskSize, 100000);
}

TEST(DiskImage, AFileWithoutTrailerIsItsSizeAndItsBootSector) {
  plat::test::TTempDir dir;
  struct Case {
    int fat_bits;
    uint8_t kind;
  };
  for (const Case c : {Case{16, fskFAT16}, Case{32, fskFAT32}}) {
    plat::test::TFatImageOptions options;
    options.FatBits = c.fat_bits;
    // FAT32 needs at least 65525 clusters: 40960 KiB is 81920 sectors of 512 bytes, enough with
    // one-sector clusters, while 20480 KiB has only 40960.
    options.SizeKiB = c.fat_bits == 32 ? 40960 : 20480;
    const std::string path = dir.File("fat" + std::to_string(c.fat_bits) + ".img");
    std::string message;
    ASSERT_TRUE(plat::test::MakeFatImage(path, options, &message)) << message;
    auto io = OpenImage(path);
    EXPECT_EQ(io->DiskInfo.DiskSize, options.SizeKiB * 1024);
    EXPECT_EQ(io->DiskInfo.TotalSize, options.SizeKiB * 1024);
    // With no trailer the name stays empty, so the kind checked next can only come from the boot
    // sector.
    EXPECT_EQ(io->DiskInfo.FileSystemName, "");
    EXPECT_EQ(io->FileSystemKind, c.kind);
  }
}

TEST(DiskImage, AMissingFileFailsToOpen) {
  plat::test::TTempDir dir;
  XCore::Errors::ClearError();
  auto io = plat::MakeOwned<TXFileDiskIO>();
  EXPECT_FALSE(io->Open(dir.File("none.bin"), xioRead));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errFileNotFound);
  EXPECT_EQ(io->GetStream(), nullptr);
  // The error entry outlives the test, so the expected failure is removed before another test
  // runs.
  XCore::Errors::ClearError();
}

TEST(DetectFileSystem, NamesAndBootSectorTexts) {
  struct Case {
    const char* name;
    int offset;        // of a boot-sector text, -1 for none
    const char* text;  // 8 bytes
    uint8_t want;
  };
  // Offsets 54 and 82 hold the type text in FAT12/16 and FAT32 boot sectors, and 3 holds exFAT's
  // name. The text decides when the name is empty or just "FAT"; without a text "FAT" stays the
  // general fskFAT. A more specific name such as "NTFS" wins over a text that disagrees, and the
  // text is matched by case too.
  const Case cases[] = {
      {"FAT", 54, "FAT16   ", fskFAT16},
      {"FAT", 54, "FAT12   ", fskFAT12},
      {"FAT", -1, "", fskFAT},
      {"FAT32", 54, "FAT16   ", fskFAT32},  // the name alone decides
      {"", 3, "EXFAT   ", fskExFAT},
      {"", 82, "FAT32   ", fskFAT32},
      {"fat32", -1, "", fskUnknown},  // names are compared exactly
      {"NTFS", 54, "FAT16   ", fskNTFS},
      {"CDFS", -1, "", fskCDFS},
      {"HFS", -1, "", fskHFS},
      {"exFAT", -1, "", fskExFAT},
      {"", 54, "fat16   ", fskUnknown},
  };
  plat::test::TTempDir dir;
  for (const auto& c : cases) {
    // A fresh zeroed sector for each case keeps the text of the case before from being found
    // again.
    auto sector = std::vector<uint8_t>(512, 0);
    if (c.offset >= 0) Put(sector, static_cast<size_t>(c.offset), recovery::testing::Bytes(c.text));
    plat::test::WriteFileBytes(dir.File("boot.bin"), sector);
    auto io = OpenImage(dir.File("boot.bin"));
    // The name is set after opening, and detection is run again so that it sees this name together
    // with the sector's text.
    io->DiskInfo.FileSystemName = c.name;
    io->DetectFileSystem();
    EXPECT_EQ(io->FileSystemKind, c.want) << c.name << " / " << c.text;
  }
}

TEST(DetectFileSystem, LeavesNoErrorBehind) {
  auto io = plat::MakeOwned<TXFileDiskIO>();
  XCore::Errors::SetError(false, errRead);
  // Nothing has been opened, so there is no boot sector to read; detection has to cope with that
  // without touching the entry.
  io->DetectFileSystem();
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);  // kept: it was there before
  XCore::Errors::ClearError();
}

TEST(Volume, OpeningFailuresGiveTheirCodes) {
  plat::test::TFakeDeviceLayer layer;
  // Declared before the guard that installs it, so the layer is destroyed after the guard.
  plat::TScopedDeviceLayer scoped(layer);
  layer.FailOpen("/dev/sdz1", EACCES);
  struct Case {
    const char* path;
    int32_t code;
  };
  for (const Case c :
       {Case{"/dev/nosuchdisk9", errDeviceNotReady}, Case{"/dev/sdz1", errAccessDenied}}) {
    // Cleared for each path, so the second case cannot pass or fail on the first one's code.
    XCore::Errors::ClearError();
    auto io = plat::MakeOwned<TXDiskIO>();
    EXPECT_FALSE(io->Open(c.path, xioRead));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), c.code) << c.path;
    EXPECT_EQ(io->GetStream(), nullptr);
  }
  XCore::Errors::ClearError();
}

TEST(Volume, SavesItselfAsAnImageThatReadsBack) {
  plat::test::TTempDir dir;
  plat::test::TFatImageOptions options;
  options.FatBits = 16;
  options.SizeKiB = 20480;
  options.Label = "HOLIDAY";
  const std::string fat = dir.File("card.img");
  ASSERT_TRUE(plat::test::MakeFatImage(fat, options));

  const std::string image = dir.File("card.bin");
  // Lives outside the block below because its DiskInfo is compared with the image's after the
  // device is gone.
  auto volume = plat::MakeOwned<TXDiskIO>();
  {
    // The card as a device; the image is read back as a plain file.
    plat::test::TFakeDeviceLayer layer;
    plat::TScopedDeviceLayer scoped(layer);
    layer.AddFileDevice("/dev/sdy1", fat);
    ASSERT_TRUE(volume->Open("/dev/sdy1", xioRead)) << XCore::Errors::GetErrorCode();
    EXPECT_EQ(volume->FileSystemKind, fskFAT16);
    ASSERT_TRUE(volume->SaveToFile(image));
    // Closed while the fake layer still exists, since the stream it holds came from that layer.
    // Close must leave DiskInfo and FileSystemKind as they were for the comparisons below.
    volume->Close();
  }

  auto io = plat::MakeOwned<TXFileDiskIO>();
  ASSERT_TRUE(io->Open(image, xioRead)) << XCore::Errors::GetErrorCode();
  EXPECT_EQ(io->DiskInfo.VolumeSerial, volume->DiskInfo.VolumeSerial);
  EXPECT_EQ(io->DiskInfo.ClusterSize, volume->DiskInfo.ClusterSize);
  EXPECT_EQ(io->DiskInfo.DiskSize, io->GetStream()->Size());
  // The volume alone is 20480 * 1024 = 20971520 bytes; anything beyond that is the trailer.
  EXPECT_GT(io->GetStream()->Size(), 20480 * 1024);
  EXPECT_EQ(io->FileSystemKind, volume->FileSystemKind);
  io->Close();
  EXPECT_EQ(io->GetStream(), nullptr);
  // After Close there is nothing to copy, and saving answers false.
  EXPECT_FALSE(io->SaveToStream(*plat::MakeOwned<plat::TMemoryStream>()));
}

TEST(DiskAspect, CopiesItsFields) {
  TXDiskAspect a("/dev/sdb1", 1000, 1), b;
  EXPECT_TRUE(b.AssignFrom(&a));
  EXPECT_EQ(b.Path, "/dev/sdb1");
  EXPECT_EQ(b.Size, 1000);
  EXPECT_EQ(b.OpenFailed, 1);
  TXObject other;
  // A plain TXObject has no aspect fields: the call still returns true but changes nothing, so the
  // result does not tell whether anything was copied.
  EXPECT_TRUE(b.AssignFrom(&other));
  EXPECT_EQ(b.Path, "/dev/sdb1");
}

TEST(StreamIO, AnswersItsInterface) {
  auto io = plat::MakeOwned<TXFileDiskIO>();
  IXStreamIO* found = nullptr;
  EXPECT_EQ(io->QueryInterface(IXStreamIO::IID, reinterpret_cast<void**>(&found)), plat::S_OK);
  // An interface base may sit at another address than the object itself, so the pointer is
  // compared after the same conversion.
  EXPECT_EQ(found, static_cast<IXStreamIO*>(io.get()));
}

TEST(DiskImage, ATrailerWithImpossibleSizesGivesNoSize) {
  const std::string xml =
      "<xml>\r\n<volume_serial>1</volume_serial><cluster_size>32768</cluster_size>"
      "<total_clusters>10001387595455500</total_clusters>"
      "<free_clusters>-10001387595455500</free_clusters>\r\n</xml>";
  plat::TMemoryStream image;
  recovery::testing::LoadStream(image, recovery::testing::Bytes(xml));
  TXDiskInfoRecord info;
  EXPECT_TRUE(recovery::read_image_trailer(image, info));
  // 32768 * 10001387595455500 is about 3.3e20, far above the int64_t limit of about 9.2e18, so the
  // product is given as 0 instead of overflowing. The free count is negative as well. DiskSize is
  // still set, from the stream's length.
  EXPECT_EQ(info.TotalSize, 0);
  EXPECT_EQ(info.FreeSize, 0);
  EXPECT_EQ(info.DiskSize, static_cast<int64_t>(xml.size()));
}

// Choosing a drive must not wait on a dying card: one open, the kernel's size
// and the start of the volume; the FAT is counted only for an image's trailer.
TEST(Volume, OpeningReadsOnlyTheStartAndTheTrailerCountsTheFat) {
  plat::test::TTempDir dir;
  const std::string fat = dir.File("card.img");
  ASSERT_TRUE(plat::test::MakeFatImage(fat, {16, 20480, "HOLIDAY", 0x1234, 0}));
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scoped(layer);
  layer.AddFileDevice("/dev/sdy1", fat);

  auto volume = plat::MakeOwned<TXDiskIO>();
  ASSERT_TRUE(volume->Open("/dev/sdy1", xioRead)) << XCore::Errors::GetErrorCode();
  EXPECT_EQ(layer.Opens(), 1);
  for (const plat::test::TDeviceRead& r : layer.Reads("/dev/sdy1")) EXPECT_EQ(r.Offset, 0);
  EXPECT_EQ(volume->FileSystemKind, fskFAT16);
  EXPECT_EQ(volume->DiskInfo.DiskSize, 20480 * 1024);
  EXPECT_EQ(volume->DiskInfo.VolumeName, "HOLIDAY");  // the boot sector's copy
  EXPECT_EQ(volume->DiskInfo.FreeClusters, 0);        // not counted yet

  auto image = plat::MakeOwned<plat::TMemoryStream>();
  ASSERT_TRUE(volume->SaveToStream(*image));
  // Saving reads through the stream already open and does not open the device again.
  EXPECT_EQ(layer.Opens(), 1);
  // The trailer begins right after the volume's 20971520 bytes, so the rest of the image is the
  // XML alone.
  const std::string bytes(reinterpret_cast<const char*>(image->Memory()) + 20480 * 1024,
                          static_cast<size_t>(image->Size() - 20480 * 1024));
  TXDiskInfoRecord trailer;
  trailer.LoadFromXML(bytes);
  EXPECT_EQ(trailer.VolumeName, "HOLIDAY");
  EXPECT_GT(trailer.FreeClusters, 0);
  // The new image holds no files, and a FAT16 root directory lies outside the clusters, so every
  // cluster counts as free.
  EXPECT_EQ(trailer.FreeClusters, trailer.TotalClusters);
}
