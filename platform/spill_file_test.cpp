/*
 * Writes pieces to a spill file from several threads at once, then rebuilds the same bytes from
 * their seeds to check what Get returns for the offsets Put stored, and checks that creation gives
 * null where the folder does not exist.
 */
#include "platform/spill_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

// 31 is odd, so the seeds 0 to 199 used here give 200 different first bytes modulo 256, and a
// mix-up of two pieces shows.
std::vector<uint8_t> Piece(int seed, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7);
  return bytes;
}

// Pieces put from several threads at once read back to the byte, and the
// file leaves no name behind in its folder.
TEST(SpillFile, PiecesPutFromManyThreadsReadBackWhole) {
  char folder[] = "/tmp/spill-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  {
    std::unique_ptr<plat::TSpillFile> spill = plat::TSpillFile::Create(folder);
    ASSERT_NE(spill, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    constexpr int kThreads = 4, kEach = 50;
    // Sized before the threads start: each thread writes its own elements, so the offsets need no
    // lock.
    std::vector<std::vector<uint64_t>> offsets(kThreads, std::vector<uint64_t>(kEach));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          const std::vector<uint8_t> piece =
              Piece(t * kEach + i, 100 + static_cast<size_t>(i) * 37);
          ASSERT_TRUE(spill->Put(piece.data(), piece.size(), offsets[t][i]));
        }
      });
    for (std::thread& t : threads) t.join();
    uint64_t total = 0;
    for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kEach; ++i) {
        const std::vector<uint8_t> want = Piece(t * kEach + i, 100 + static_cast<size_t>(i) * 37);
        std::vector<uint8_t> got(want.size());
        ASSERT_TRUE(spill->Get(offsets[t][i], got.data(), got.size()));
        EXPECT_EQ(got, want);
        total += want.size();
      }
    // Sizes run from 100 to 1913 bytes, 50325 per thread and 201300 in all, with nothing but the
    // pieces counted.
    EXPECT_EQ(spill->Size(), total);
    // Nothing is read from past the end.
    uint8_t byte = 0;
    EXPECT_FALSE(spill->Get(total, &byte, 1));
    EXPECT_FALSE(spill->Get(total - 1, &byte, 2));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  std::filesystem::remove(folder);
}

TEST(SpillFile, NoFileWhereTheFolderIsMissing) {
  EXPECT_EQ(plat::TSpillFile::Create("/nonexistent/folder"), nullptr);
}

}  // namespace
