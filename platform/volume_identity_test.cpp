/*
 * Checks IsOnSourceDrive, FolderMountPoint and FolderFreeSpace against a real temporary folder
 * combined with a made-up sysfs, device folder and mount table. The code under test calls the real
 * stat, so the fixture gives invented devices the temporary folder's true device number, and that
 * shared number makes a target count as lying on the scanned drive. Table cases hold a closure
 * that builds their devices, run only after the machine is cleared. Cases needing a second real
 * file system are skipped where none is found.
 */
#include "platform/volume_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <functional>

#include "platform/testing/fake_devices.h"
#include "platform/testing/fake_machine.h"

namespace {

namespace fs = std::filesystem;

std::string NumberOf(const std::string& path) { return plat::FileSystemDevice(path); }

// A folder on a file system other than the temporary folder's, for a link
// that leads off it; empty when the machine has none.
std::string OtherFileSystem(const std::string& than) {
  // Tests only name paths below the folder returned and create nothing in it, so read-only
  // candidates such as /proc serve as well.
  for (const char* candidate : {"/dev/shm", "/proc", "/sys", "/dev", "/run"})
    if (fs::is_directory(candidate) && NumberOf(candidate) != NumberOf(than)) return candidate;
  return {};
}

// A fake sysfs and mount table beside a real folder: the scanned device
// "sdz" and whatever each case stacks or mounts around it.
class SameDrive : public ::testing::Test {
 protected:
  // Only "data" is made, so a target such as data/restore/2024 is judged by its nearest existing
  // ancestor, which carries here_.
  void SetUp() override {
    fs::create_directories(dir_.File("data"));
    here_ = NumberOf(dir_.Path());
  }

  // A device of sysfs; `parent` makes it a partition of that disk.
  void Device(const std::string& name, const std::string& number, const std::string& parent = "") {
    if (parent.empty())
      machine_.Disk(name, number);
    else
      machine_.Partition(parent, name, number, "1000");
  }
  void Holds(const std::string& lower, const std::string& upper) { machine_.Holds(lower, upper); }
  // PathDevices picks mount entries by device number, not by mount point, so `number` has to be
  // here_ for `source` to count.
  void Mount(const std::string& number, const std::string& source) {
    machine_.Mount(number, dir_.Path(), "fuseblk", source);
  }

  plat::test::TTempDir dir_;
  plat::test::TFakeMachine machine_;
  // Bound to machine_ during construction, so machine_ has to be declared before it.
  const plat::TVolumeRoots& roots_ = machine_.Roots();
  std::string here_;  // the temporary folder's device number
};

TEST_F(SameDrive, AFolderOnTheScannedDriveIsFoundByIdentity) {
  struct Case {
    const char* what;
    std::function<void()> build;
    bool same;
  };
  const Case cases[] = {
      {"the folder's device number", [&] { Device("sdz", here_); }, true},
      {"a partition of the device",
       [&] {
         // The disk's own number does not match; the drive becomes {250:0, here_} only because
         // DriveNames also takes in the partition.
         Device("sdz", "250:0");
         Device("sdz1", here_, "sdz");
       },
       true},
      {"a mount whose source names it",
       [&] {
         // The target's devices become {here_, 250:0}: the mount's source is looked up under
         // roots_.Dev and adds the second number, which is the drive's.
         Device("sdz", "250:0");
         Mount(here_, "/dev/sdz");
       },
       true},
      {"a mount whose source is a udev link to it",
       [&] {
         Device("sdz", "250:0");
         fs::create_directories(roots_.Dev + "/disk/by-uuid");
         plat::test::WriteFileText(roots_.Dev + "/sdz", "");  // the node the link leads to
         // BlockDeviceName takes the base name after resolving links, here "sdz"; the unresolved
         // "1234-ABCD" has no sysfs entry.
         fs::create_symlink("../../sdz", roots_.Dev + "/disk/by-uuid/1234-ABCD");
         Mount(here_, "/dev/disk/by-uuid/1234-ABCD");
       },
       true},
      {"a device stacked on a partition of it",
       [&] {
         // Two levels of stacking: the walk goes sdz, sdz1, dm-7, dm-8, and only the last has
         // here_, so stopping after one holder would miss it.
         Device("sdz", "250:0");
         Device("sdz1", "250:1", "sdz");
         Device("dm-7", "253:7");
         Device("dm-8", here_);
         Holds("sdz1", "dm-7");
         Holds("dm-7", "dm-8");
       },
       true},
      {"another device",
       [&] {
         Device("sdz", "250:0");
         Device("sdy", here_);
         Mount(here_, "/dev/sdy");
       },
       false},
      {"a mount of another source",
       [&] {
         // A source without a leading slash names no device, so the target's devices stay {here_}
         // against a drive of {250:0}.
         Device("sdz", "250:0");
         Mount(here_, "tmpfs");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Devices left from the case before could still carry here_ and make a negative case match.
    machine_.Clear();
    c.build();
    // A restore folder not made yet, and a file in a folder that exists.
    EXPECT_EQ(plat::IsOnSourceDrive(dir_.File("data/restore/2024"), roots_.Dev + "/sdz", roots_),
              c.same);
    EXPECT_EQ(plat::IsOnSourceDrive(dir_.File("data/card.bin"), roots_.Dev + "/sdz", roots_),
              c.same);
    // Empty paths give false even in the cases where the folder is on the drive.
    EXPECT_FALSE(plat::IsOnSourceDrive("", roots_.Dev + "/sdz", roots_));
    EXPECT_FALSE(plat::IsOnSourceDrive(dir_.File("data/restore"), "", roots_));
  }
}

TEST_F(SameDrive, ALinkIsFollowedToTheFileSystemItLeadsTo) {
  const std::string other = OtherFileSystem(dir_.Path());
  if (other.empty()) GTEST_SKIP() << "no second file system";
  fs::create_symlink(other, dir_.File("data/link"));
  // The device gets the number of the link's destination, so only the path through the link may
  // match; its neighbour in the same folder must not.
  Device("sdz", NumberOf(other));
  EXPECT_TRUE(plat::IsOnSourceDrive(dir_.File("data/link/restore"), roots_.Dev + "/sdz", roots_));
  EXPECT_FALSE(plat::IsOnSourceDrive(dir_.File("data/restore"), roots_.Dev + "/sdz", roots_));
}

TEST_F(SameDrive, AnImageFileIsItsOwnDriveWhateverItIsCalled) {
  // A file named like a device is not that device.
  Device("sdz", here_);
  // The base name equals a sysfs device that even has here_, but the file is not under roots_.Dev,
  // so its drive is empty. It matches itself by device and inode.
  const std::string image = dir_.File("data/sdz");
  plat::test::WriteFileText(image, "card");
  EXPECT_TRUE(plat::IsOnSourceDrive(image, image, roots_));
  EXPECT_FALSE(plat::IsOnSourceDrive(dir_.File("data/copy.bin"), image, roots_));
  // ... unless a loop device reads it and the target lies on that loop device.
  Device("loop9", "7:9");
  fs::create_directories(machine_.File("sys/devices/loop9/loop"));
  plat::test::WriteFileText(machine_.File("sys/devices/loop9/loop/backing_file"), image + "\n");
  // The mount adds 7:9 to the target's devices; LoopBackedBy turns that into loop9, whose backing
  // file is the source image.
  Mount(here_, "/dev/loop9");
  EXPECT_TRUE(plat::IsOnSourceDrive(dir_.File("data/copy.bin"), image, roots_));
}

TEST_F(SameDrive, ALoopDeviceOfTheDriveIsAsItsBackingFileAndTheFileSystemHoldingIt) {
  const std::string image = dir_.File("data/card.img");
  plat::test::WriteFileText(image, "card");
  const std::string other = OtherFileSystem(dir_.Path());
  // A loop device as sysfs shows it: the file it reads under loop/, its
  // partitions beside that.
  auto loop = [&](const std::string& name, const std::string& number, const std::string& backing) {
    Device(name, number);
    fs::create_directories(machine_.File("sys/devices/" + name + "/loop"));
    plat::test::WriteFileText(machine_.File("sys/devices/" + name + "/loop/backing_file"),
                              backing + "\n");
  };
  struct Case {
    const char* what;
    std::function<void()> build;
    std::string source;
    std::string target;
    bool same;
  };
  const std::string dev = roots_.Dev + "/";
  const Case cases[] = {
      {"the loop's backing file", [&] { loop("loop9", "7:9", image); }, dev + "loop9", image, true},
      {"another file beside it", [&] { loop("loop9", "7:9", image); }, dev + "loop9",
       dir_.File("data/copy.bin"), true},
      {"a new folder beside it", [&] { loop("loop9", "7:9", image); }, dev + "loop9",
       dir_.File("data/new/copy.bin"), true},
      {"a partition of the loop",
       [&] {
         // The partition has no loop/ folder of its own; LoopBackingFile steps up to the disk's
         // directory to find it.
         loop("loop9", "7:9", image);
         Device("loop9p1", "259:1", "loop9");
       },
       dev + "loop9p1", image, true},
      {"a backing file removed since", [&] { loop("loop9", "7:9", image + " (deleted)"); },
       dev + "loop9", dir_.File("data/copy.bin"), true},
      {"a device stacked on the loop",
       [&] {
         // Here the source is the upper device, so the loop is reached downwards, through the
         // slaves LowerNames follows, not through holders.
         loop("loop9", "7:9", image);
         Device("dm-4", "253:4");
         Holds("loop9", "dm-4");
       },
       dev + "dm-4", image, true},
      {"a loop that reads nothing", [&] { Device("loop8", "7:8"); }, dev + "loop8", image, false},
      {"a loop whose file lies on another file system",
       [&] { loop("loop9", "7:9", other + "/card.img"); }, dev + "loop9", image, false},
      {"a target on another file system", [&] { loop("loop9", "7:9", image); }, dev + "loop9",
       other + "/copy.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With `other` empty, "/card.img" and "/copy.bin" would fall on the root file system, which
    // may be the temporary folder's own, so no negative result could be relied on.
    if (other.empty() && !c.same) continue;  // no second file system here
    machine_.Clear();
    c.build();
    EXPECT_EQ(plat::IsOnSourceDrive(c.target, c.source, roots_), c.same);
  }
}

TEST_F(SameDrive, TheMountPointIsTheDeepestMountOfTheFolderFileSystem) {
  // FolderMountPoint compares mount points with the folder's resolved path as text, so the table
  // needs the canonical spelling.
  const std::string real = fs::canonical(dir_.Path()).string();
  fs::create_directories(dir_.File("data/a"));
  // All three mounts lie over data/a. The longest, data/a, has number 250:9 and is passed over for
  // data, which has here_. The "shared:1" field appears in one row only, so fields after it shift.
  plat::test::WriteFileText(roots_.MountInfo, "1 0 " + here_ +
                                                  " / / rw - ext4 /dev/sda1 rw\n"
                                                  "2 1 " +
                                                  here_ + " / " + real +
                                                  "/data rw shared:1 - ext4 /dev/sda1 rw\n"
                                                  "3 2 250:9 / " +
                                                  real + "/data/a rw - vfat /dev/sdz1 rw\n");
  // data/a is not mounted here (its number is the folder's own), so data is
  // the deepest mount of that file system over it.
  EXPECT_EQ(plat::FolderMountPoint(dir_.File("data/a/new/folder"), roots_), real + "/data");
  // Only the "/" row covers the root, so the answer is "/" whether or not the root's real number
  // is here_.
  EXPECT_EQ(plat::FolderMountPoint("/", roots_), "/");

  int64_t free_new = -1;
  ASSERT_TRUE(plat::FolderFreeSpace(dir_.File("data/a/new/folder"), free_new));
  struct statvfs sv {};
  ASSERT_EQ(::statvfs(dir_.Path().c_str(), &sv), 0);
  EXPECT_GE(free_new, 0);
  // Only bounded by the total, since free space can change between the two calls.
  EXPECT_LE(static_cast<uint64_t>(free_new), sv.f_blocks * sv.f_frsize);
}

}  // namespace
