/*
 * Checks the path helpers on plain strings and the file routines on real files. The tests that
 * touch the disk work in a folder of their own made by mkdtemp and remove it at the end. Their
 * steps build on one another, so the order of the checks matters.
 */
#include "platform/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace plat {
namespace {

namespace fs = std::filesystem;

TEST(FileUtils, PathPieces) {
  struct Case {
    std::string path, dir, name, ext;
  };
  // The rows cover the edge cases: only the last dot counts, a dot in a folder name gives no
  // extension, an end slash gives an empty name, and a leading dot makes the whole name an
  // extension.
  const Case cases[] = {
      {"/a/b/c.txt", "/a/b/", "c.txt", ".txt"},
      {"c.tar.gz", "", "c.tar.gz", ".gz"},
      {"/a.b/c", "/a.b/", "c", ""},
      {"/a/", "/a/", "", ""},
      {".hidden", "", ".hidden", ".hidden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(ChangeFileExt("/a.b/c", ".jpg"), "/a.b/c.jpg");
  EXPECT_EQ(ChangeFileExt("x.tmp", ""), "x");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_FALSE(SameFileName("A.txt", "a.txt"));
}

TEST(FileUtils, FoldersAndFiles) {
  std::string tmpl = (fs::temp_directory_path() / "file-utils-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string dir = tmpl + "/";

  EXPECT_TRUE(ForceDirectories(dir + "x/y/z/"));
  EXPECT_TRUE(DirectoryExists(dir + "x/y/z"));
  // A folder that exists is a success for ForceDirectories but a failure for CreateDir.
  EXPECT_TRUE(ForceDirectories(dir + "x/y"));
  EXPECT_FALSE(CreateDir(dir + "x"));

  EXPECT_TRUE(CreateNewFile(dir + "f"));
  EXPECT_FALSE(CreateNewFile(dir + "f"));
  EXPECT_TRUE(FileExists(dir + "f"));
  EXPECT_FALSE(FileExists(dir + "x"));
  EXPECT_EQ(FileSize(dir + "f"), 0);
  EXPECT_EQ(FileSize(dir + "none"), -1);
  EXPECT_FALSE(ForceDirectories(dir + "f/sub"));  // a file is in the way

  ASSERT_EQ(::chmod((dir + "f").c_str(), 0444), 0);
  EXPECT_TRUE(ClearFileAttributes(dir + "f"));
  // The mode bits are read back because trying a write would prove nothing when run as root.
  struct stat st;
  ASSERT_EQ(::stat((dir + "f").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);

  EXPECT_FALSE(DeleteFile(dir + "x"));  // folders are not files
  EXPECT_TRUE(DeleteFile(dir + "f"));
  EXPECT_FALSE(FileOrDirectoryExists(dir + "f"));
  EXPECT_FALSE(RemoveDir(dir + "x"));  // not empty
  // Only z goes, as rmdir takes one level; x and x/y are left for remove_all.
  EXPECT_TRUE(RemoveDir(dir + "x/y/z/"));
  fs::remove_all(tmpl);
}

TEST(FileUtils, ATargetOnTheSourceIsRecognised) {
  std::string tmpl = (fs::temp_directory_path() / "file-utils-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string dir = tmpl + "/";
  const std::string source = dir + "card.img";
  // The unnamed stream closes at the end of the statement, so the text is on file before the links
  // are made.
  std::ofstream(source) << "card";
  fs::create_hard_link(source, dir + "hard.img");
  fs::create_symlink(source, dir + "soft.img");
  std::ofstream(dir + "other.img") << "other";

  EXPECT_TRUE(IsOnSourceDrive(source, source));
  EXPECT_TRUE(IsOnSourceDrive(dir + "hard.img", source));
  EXPECT_TRUE(IsOnSourceDrive(dir + "soft.img", source));
  // A source file is its own drive: its neighbours do not touch it.
  EXPECT_FALSE(IsOnSourceDrive(dir + "other.img", source));
  EXPECT_FALSE(IsOnSourceDrive(dir + "new.img", source));
  // Neither path exists here, so there is no source to be touched.
  EXPECT_FALSE(IsOnSourceDrive(dir + "new.img", dir + "missing.img"));

  // The block device that holds the temporary folder, when it has one: a
  // file there lies on it, and on the whole disk of a partition.
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // sysfs lists block devices by number, so device 8:1 is found at /sys/dev/block/8:1.
  const std::string sys =
      "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  // A folder in memory, such as tmpfs, has no entry there: the stream fails to open, name stays
  // empty and the device checks are skipped.
  std::ifstream uevent(sys + "/uevent");
  std::string line, name;
  while (std::getline(uevent, line))
    if (line.rfind("DEVNAME=", 0) == 0) name = line.substr(8);
  struct stat dev {};
  if (!name.empty() && ::stat(("/dev/" + name).c_str(), &dev) == 0 && S_ISBLK(dev.st_mode)) {
    EXPECT_TRUE(IsOnSourceDrive(dir + "new.img", "/dev/" + name));
    EXPECT_TRUE(IsOnSourceDrive(source, "/dev/" + name));
    // The resolved folder of a partition lies inside that of its disk, so .../block/sda/sda1 gives
    // "sda".
    const std::string whole = fs::canonical(sys).parent_path().filename().string();
    // sysfs has a "partition" entry only for partitions; for a whole disk the parent folder is not
    // a disk.
    if (fs::exists(fs::canonical(sys) / "partition") && fs::exists("/dev/" + whole)) {
      EXPECT_TRUE(IsOnSourceDrive(dir + "new.img", "/dev/" + whole));
    }
  }
  // /dev/null is a character device and holds no files.
  EXPECT_FALSE(IsOnSourceDrive(dir + "new.img", "/dev/null"));
  fs::remove_all(tmpl);
}

}  // namespace
}  // namespace plat
