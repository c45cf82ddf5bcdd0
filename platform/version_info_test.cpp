/*
 * Reads back the version record that PLAT_PROGRAM_VERSION puts into this test program, then checks
 * that damaged, foreign and absent files give false.
 */
#include "platform/version_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// This test program's own version, as a program of ours declares it.
PLAT_PROGRAM_VERSION(7, 2, 65535, 1234);

namespace plat {
namespace {

namespace fs = std::filesystem;

TEST(VersionInfo, ReadsTheRecordBuiltIntoAProgram) {
  TVersionRecord r{};
  ASSERT_TRUE(ReadVersionRecord(fs::read_symlink("/proc/self/exe").string(), r));
  EXPECT_EQ(r.FileVersionMS, (7u << 16) | 2u);
  // 65535 fills its 16 bits completely, which shows that neither half spills into the other.
  EXPECT_EQ(r.FileVersionLS, (65535u << 16) | 1234u);
  EXPECT_EQ(r.ProductVersionMS, r.FileVersionMS);
  EXPECT_EQ(r.ProductVersionLS, r.FileVersionLS);
}

TEST(VersionInfo, FilesWithoutARecordGiveNone) {
  // The process id keeps test programs running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("version-info-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  std::string bytes(static_cast<size_t>(fs::file_size(exe)), '\0');
  std::ifstream(exe, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cut-off copies: the section table or the record itself is missing.
  std::ofstream(dir / "head", std::ios::binary) << bytes.substr(0, 4096);
  // Linkers usually put the section table last, so this cut tends to lose the final headers, often
  // including that of the name table, which is needed before the search can start.
  std::ofstream(dir / "most", std::ios::binary) << bytes.substr(0, bytes.size() - 100);
  std::ofstream(dir / "text", std::ios::binary) << "not a program";

  TVersionRecord r{};
  EXPECT_FALSE(ReadVersionRecord((dir / "head").string(), r));
  EXPECT_FALSE(ReadVersionRecord((dir / "most").string(), r));
  EXPECT_FALSE(ReadVersionRecord((dir / "text").string(), r));
  EXPECT_FALSE(ReadVersionRecord((dir / "none").string(), r));
  // A directory can be opened for reading but is not a regular file, so its size counts as 0 and
  // the first read fails.
  EXPECT_FALSE(ReadVersionRecord(dir.string(), r));
  EXPECT_FALSE(ReadVersionRecord("/bin/true", r));  // an ELF program, but not ours
  fs::remove_all(dir);
}

}  // namespace
}  // namespace plat
