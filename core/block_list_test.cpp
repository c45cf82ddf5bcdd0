/*
 * Tests block lists, the cursor over them and the copying of their data. Tables of small cases pin
 * down merging, gaps, clipping and offset mapping at their borders. Randomized tests then compare
 * the same operations with slow, plain models: a bitmap with one bit per source byte, or a vector
 * with one entry per logical offset. The last group copies between memory streams and into a file,
 * and checks the recorded error codes, which outlive a call and are therefore cleared at the end
 * of the tests that cause them.
 */
#include "core/block_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/error_registry.h"
#include "platform/stream.h"

namespace {

using Blocks = std::vector<TXBlock>;

TEST(BlockList, AddBlockMergesOnlyWithTheLastBlock) {
  struct Case {
    Blocks add;
    Blocks want;
  };
  const Case cases[] = {
      {{{100, 50}, {150, 10}}, {{100, 60}}},                    // right behind: merged
      {{{100, 50}, {150, 10}, {99, 5}}, {{99, 61}}},            // one byte before: merged
      {{{100, 60}, {300, 0}}, {{100, 60}}},                     // empty: ignored
      {{{100, 60}, {10, 5}}, {{100, 60}, {10, 5}}},             // far before: appended
      {{{100, 10}, {111, 5}}, {{100, 10}, {111, 5}}},           // a gap of one byte
      {{{100, 10}, {105, 2}}, {{100, 10}}},                     // inside
      {{{100, 10}, {50, 5}, {52, 10}}, {{100, 10}, {50, 12}}},  // merges with the last only
      {{{100, -3}}, {}},                                        // negative: ignored
  };
  for (const auto& c : cases) {
    TXBlocks b;
    for (auto x : c.add) b.AddBlock(x.Start, x.Length);
    EXPECT_EQ(b.ToVector(), c.want);
    // The total is checked against the expected blocks, since a merge must add only the growth of
    // the last block.
    int64_t sum = 0;
    for (auto x : c.want) sum += x.Length;
    EXPECT_EQ(b.Size(), sum);
  }
}

TEST(BlockList, UniteCoversBothRanges) {
  TXBlock b{100, 10};
  // The ranges are 100..109 and 95..97. The result runs from 95 to 109, so it also takes in 98 and
  // 99, which belong to neither.
  b.Unite(95, 3);
  EXPECT_EQ(b, (TXBlock{95, 15}));
  TXBlock c{100, 10};
  c.Unite(TXBlock{200, 0});  // an empty range still counts with its start
  // The empty range ends at 200 + 0 - 1 = 199, which makes the result 100..199.
  EXPECT_EQ(c, (TXBlock{100, 100}));
  TXBlock d{100, -50};
  // The last position is 100 - 50 - 1 = 49, and 49 - 100 + 1 = -50 is raised to 0.
  d.Unite(100, -50);  // inverted: length 0
  EXPECT_EQ(d, (TXBlock{100, 0}));
}

TEST(BlockList, NormalizeSortsAndMergesTouchingBlocks) {
  struct Case {
    Blocks in;
    Blocks want;
  };
  const Case cases[] = {
      {{{200, 10}, {100, 100}, {150, 10}}, {{100, 110}}},
      {{{10, 5}, {0, 10}, {16, 4}}, {{0, 15}, {16, 4}}},
      {{{5, 5}, {5, 5}, {5, 2}}, {{5, 5}}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    TXBlocks b;
    // Add stores the blocks unmerged, so all sorting and merging is left to Normalize. In the
    // second case 0..9 and 10..14 touch and become one block, while 16 stays apart because byte 15
    // is free.
    for (auto x : c.in) b.Add(x);
    b.Normalize();
    EXPECT_EQ(b.ToVector(), c.want);
  }
}

TEST(BlockList, AssignGapsListsTheHolesBelowTheLimit) {
  struct Case {
    Blocks source;
    int64_t limit;
    Blocks want;
  };
  const Case cases[] = {
      {{{0, 10}, {20, 10}}, 100, {{10, 10}, {30, 70}}},
      {{}, 100, {{0, 100}}},
      {{{50, 10}}, 40, {{0, 40}}},
      {{{0, 10}, {20, 10}, {90, 20}}, 50, {{10, 10}, {30, 60}}},  // the last gap is kept whole
      {{{0, 100}}, 100, {}},
      {{}, 0, {}},
  };
  for (const auto& c : cases) {
    TXBlocks source;
    for (auto x : c.source) source.Add(x);
    // The list starts with a block of its own to show that AssignGaps drops the old content.
    TXBlocks gaps{{1, 1}};
    gaps.AssignGaps(source, c.limit);
    EXPECT_EQ(gaps.ToVector(), c.want) << "limit " << c.limit;
  }
}

TEST(BlockList, AssignClippedKeepsThePartsBetweenTwoPositions) {
  struct Case {
    Blocks source;
    int64_t first, last;
    Blocks want;
  };
  const Case cases[] = {
      {{{0, 100}, {200, 100}}, 50, 250, {{50, 50}, {200, 51}}},
      {{{0, 100}, {200, 100}}, 10, 20, {{10, 11}}},
      {{{0, 100}, {200, 100}}, 150, 250, {}},  // First in no block
      {{{0, 100}, {200, 100}}, 50, 40, {}},    // Last before First
      // The next block starts behind Last: nothing of it, and no block of
      // negative length.
      {{{0, 100}, {200, 100}}, 50, 150, {{50, 50}}},
  };
  for (const auto& c : cases) {
    TXBlocks source;
    for (auto x : c.source) source.Add(x);
    TXBlocks clipped;
    // Both positions are inclusive, so 50..250 takes 250 - 200 + 1 = 51 bytes from the second
    // block.
    clipped.AssignClipped(source, c.first, c.last);
    EXPECT_EQ(clipped.ToVector(), c.want) << c.first << ".." << c.last;
    int64_t sum = 0;
    for (auto x : c.want) sum += x.Length;
    EXPECT_EQ(clipped.Size(), sum);
  }
}

TEST(BlockList, LocateOffsetMapsLogicalOffsetsToSourcePositions) {
  const TXBlocks b{{1000, 10}, {5000, 10}};
  struct Case {
    int64_t offset;
    int64_t want;
    int32_t index;
  };
  const Case cases[] = {{0, 1000, 0}, {9, 1009, 0}, {10, 5000, 1}, {25, 5010, 1}, {-1, -1, 0}};
  for (const auto& c : cases) {
    // A value that no lookup returns shows that the index is written in each case, even when the
    // result is -1.
    int32_t index = -7;
    EXPECT_EQ(b.LocateOffset(c.offset, index), c.want) << c.offset;
    EXPECT_EQ(index, c.index) << c.offset;
  }
  EXPECT_EQ(TXBlocks().PositionOf(0), -1);
}

TEST(BlockList, ComparersAndEquality) {
  const TXBlocks three{{0, 1}, {5, 1}, {9, 1}};
  const TXBlocks one{{0, 1}};
  // The result is the difference of the counts, 3 - 1, so callers should test its sign and not
  // compare it with 1.
  EXPECT_EQ(TXBlocksComparer::Compare(three, one), 2);
  EXPECT_EQ(TXBlocksComparer::Compare(one, three), -2);
  const TXBlocks a{{0, 10}, {20, 5}};
  const TXBlocks b{{0, 10}, {20, 6}};
  EXPECT_EQ(TXBlocksComparer::Compare(a, b), -1);
  EXPECT_EQ(TXBlocksComparer::Compare(b, a), 1);
  EXPECT_EQ(TXBlocksComparer::Compare(a, a), 0);
  // The start decides before the length: 5 is greater than 4, although the length 1 is less than
  // 9.
  EXPECT_EQ(TXBlockComparer::Compare({5, 1}, {4, 9}), 1);

  const TXBlocks a2{{0, 10}, {20, 5}};
  EXPECT_TRUE(a.Equals(&a2));
  EXPECT_FALSE(a.Equals(&b));
  // An object of another class must compare unequal instead of being read as a list.
  plat::TMemoryStream not_blocks;
  EXPECT_FALSE(a.Equals(&not_blocks));
  EXPECT_FALSE(a.Equals(nullptr));
}

TEST(BlockList, ListOperationsKeepTheSize) {
  TXBlocks b{{0, 10}, {20, 5}};
  // The total goes from 15 to 16 with the added block, to 23 with the inserted one, to 16 when
  // length 10 becomes 3, and to 11 when {20, 5} is deleted.
  b.Add({40, 1});
  b.Insert(0, {100, 7});
  b.SetItems(1, {0, 3});
  b.Delete(2);
  EXPECT_EQ(b.ToVector(), (Blocks{{100, 7}, {0, 3}, {40, 1}}));
  EXPECT_EQ(b.Size(), 11);
  EXPECT_THROW(b.Items(3), plat::EArgumentOutOfRangeException);
  EXPECT_THROW(b.Delete(-1), plat::EArgumentOutOfRangeException);
  TXBlocks copy;
  copy.Assign(b);
  EXPECT_TRUE(copy.Equals(&b));
  EXPECT_EQ(copy.Size(), 11);
}

// --- cursor

TEST(BlockCursor, WalksTheBlocksByteByByte) {
  const TXBlocks b{{1000, 2}, {2000, 0}, {5000, 2}};
  TXBlockCursor c;
  c.Init(b);
  std::vector<int64_t> seen;
  // The position is read before the first move, so the byte where Init puts the cursor is seen
  // too. The empty block at 2000 adds no entry.
  do seen.push_back(c.Position);
  while (c.Next());
  EXPECT_EQ(seen, (std::vector<int64_t>{1000, 1001, 5000, 5001}));
  EXPECT_TRUE(c.AtEnd());
  EXPECT_EQ(c.Offset, 4);
  // At the end the cursor rests just behind the last byte, 5001, and a further Next changes
  // nothing.
  EXPECT_EQ(c.Position, 5002);
  EXPECT_FALSE(c.Next());
  EXPECT_EQ(c.Offset, 4);
}

TEST(BlockCursor, SetOffsetSeeksAndStepsOn) {
  const TXBlocks b{{1000, 10}, {5000, 10}};
  TXBlockCursor c;
  c.Init(b);
  c.SetOffset(9);
  EXPECT_EQ(c.Position, 1009);
  c.SetOffset(10);  // one on: Next
  EXPECT_EQ(c.Position, 5000);
  EXPECT_EQ(c.Index, 1);
  // A negative offset has no byte, so it counts as the end and maps to -1.
  c.SetOffset(-3);
  EXPECT_TRUE(c.AtEnd());
  EXPECT_EQ(c.Position, -1);
  // Offset 20 equals the size and is already the end, so the step to 21 cannot go through Next and
  // has to be located afresh.
  c.SetOffset(20);
  c.SetOffset(21);  // past the end keeps counting instead of sticking
  EXPECT_EQ(c.Offset, 21);
  EXPECT_TRUE(c.AtEnd());
}

// --- randomized comparison against a byte-bitmap model

struct Located {
  int64_t position;
  int32_t index;
};

// Every logical offset of a list, in order, with its source position and block.
std::vector<Located> Expand(const TXBlocks& b) {
  // There is one entry per byte, so the vector has Size entries and its index is the logical
  // offset. Empty blocks add none.
  std::vector<Located> out;
  for (int32_t i = 0; i < b.Count(); ++i)
    for (int64_t p = b[i].Start; p < b[i].EndPosition(); ++p) out.push_back({p, i});
  return out;
}

// Maximal runs of set bytes.
Blocks Runs(const std::vector<bool>& bits) {
  Blocks out;
  for (size_t p = 0; p < bits.size();) {
    // Clear bits only move p on. At a set bit, q runs to the first clear bit or the end, so
    // neighbouring runs have at least one clear bit between them.
    if (!bits[p]) {
      ++p;
      continue;
    }
    size_t q = p;
    while (q < bits.size() && bits[q]) ++q;
    out.push_back({static_cast<int64_t>(p), static_cast<int64_t>(q - p)});
    p = q;
  }
  return out;
}

void RandomBlocks(TXBlocks& b, std::mt19937& rng, int max_count, int64_t span, int64_t min_length) {
  b.Clear();
  const int n = std::uniform_int_distribution<int>(0, max_count)(rng);
  for (int i = 0; i < n; ++i) {
    // Both bounds are inclusive, and starts come in no order, so blocks may overlap or repeat.
    // With a span of 150 and lengths up to 12 no block ends past 162, which fits the 200 bits of
    // the callers.
    const int64_t start = std::uniform_int_distribution<int64_t>(0, span)(rng);
    const int64_t length = std::uniform_int_distribution<int64_t>(min_length, 12)(rng);
    b.Add({start, length});
  }
}

TEST(BlockListModel, NormalizeGivesTheRunsOfTheUnion) {
  // The fixed seed gives the same lists on each run, so a reported round can be repeated.
  std::mt19937 rng(20131);
  for (int round = 0; round < 2000; ++round) {
    TXBlocks b;
    // The minimum length is 1 because an empty block standing alone survives Normalize but sets no
    // bit, and the two sides would differ.
    RandomBlocks(b, rng, 12, 150, 1);
    std::vector<bool> bits(200);
    for (const auto& x : b)
      for (int64_t p = x.Start; p < x.EndPosition(); ++p) bits[static_cast<size_t>(p)] = true;
    b.Normalize();
    const Blocks want = Runs(bits);
    ASSERT_EQ(b.ToVector(), want) << "round " << round;
    ASSERT_EQ(b.Size(), static_cast<int64_t>(std::count(bits.begin(), bits.end(), true)));
  }
}

TEST(BlockListModel, AssignGapsGivesTheRunsOfTheComplement) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    TXBlocks b;
    RandomBlocks(b, rng, 8, 150, 1);
    // AssignGaps expects a sorted and merged source.
    b.Normalize();
    // The limit may fall before, between or behind the blocks, which end at 162 at the latest.
    const int64_t limit = std::uniform_int_distribution<int64_t>(0, 180)(rng);
    int64_t end = 0;
    std::vector<bool> bits(200);
    for (const auto& x : b) {
      for (int64_t p = x.Start; p < x.EndPosition(); ++p) bits[static_cast<size_t>(p)] = true;
      end = x.EndPosition();
    }
    // Holes between blocks that begin below the limit are kept whole; the
    // leading hole and the tail behind the last block stop at the limit.
    for (int64_t p = 0; p < std::max(end, limit); ++p) bits[static_cast<size_t>(p)] = !bits[p];
    std::fill(bits.begin() + std::max(end, limit), bits.end(), false);
    Blocks want;
    for (TXBlock r : Runs(bits)) {
      if (r.Start >= limit) continue;
      // A run at 0 is the leading hole and one from end on is the tail. With {50, 10} and limit 40
      // the run 0..49 is cut to 40 bytes, while a hole between two blocks keeps its length.
      if (r.Start == 0 || r.Start >= end) r.Length = std::min(r.EndPosition(), limit) - r.Start;
      want.push_back(r);
    }
    TXBlocks gaps;
    gaps.AssignGaps(b, limit);
    ASSERT_EQ(gaps.ToVector(), want) << "round " << round << " limit " << limit;
  }
}

TEST(BlockListModel, LocateOffsetAndCursorAgreeWithTheExpandedList) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 1000; ++round) {
    // Unsorted, overlapping and empty blocks: the mapping walks list order.
    TXBlocks b;
    // A minimum length of 0 lets empty blocks in, which both the lookup and the cursor must step
    // over.
    RandomBlocks(b, rng, 8, 100, 0);
    const std::vector<Located> model = Expand(b);
    ASSERT_EQ(b.Size(), static_cast<int64_t>(model.size()));
    for (int64_t o = 0; o < b.Size(); ++o) {
      int32_t index;
      ASSERT_EQ(b.LocateOffset(o, index), model[o].position);
      ASSERT_EQ(index, model[o].index);
    }
    if (b.Count() > 0) {
      int32_t index;
      // The offset just past the data belongs to the last block, even when that block is empty.
      EXPECT_EQ(b.LocateOffset(b.Size(), index), b.Last().EndPosition());
      EXPECT_EQ(index, b.Count() - 1);
    }

    TXBlockCursor c;
    c.Init(b);
    for (int64_t o = 0; o < b.Size(); ++o) {
      ASSERT_EQ(c.Offset, o);
      ASSERT_EQ(c.Position, model[o].position) << "round " << round << " offset " << o;
      ASSERT_EQ(c.Index, model[o].index);
      ASSERT_EQ(c.Available(), b[c.Index].EndPosition() - c.Position);
      // Next is false on the step that leaves the last byte, not on the call after it.
      ASSERT_EQ(c.Next(), o + 1 < b.Size());
    }
    EXPECT_TRUE(c.AtEnd());

    // Random seeks and runs, each checked against the model.
    c.Init(b);
    // A list without bytes is left out, because the range 0 to Size - 1 would be inverted.
    for (int step = 0; step < 20 && b.Size() > 0; ++step) {
      const int64_t target = std::uniform_int_distribution<int64_t>(0, b.Size() - 1)(rng);
      c.SetOffset(target);
      ASSERT_EQ(c.Position, model[target].position);
      // A run of 0 must leave the cursor where it is, and up to 15 bytes can cross a block, as
      // lengths end at 12.
      const int64_t run = std::uniform_int_distribution<int64_t>(0, 15)(rng);
      const bool more = c.Advance(run);
      ASSERT_EQ(c.Offset, std::min(target + run, b.Size()));
      ASSERT_EQ(more, c.Offset < b.Size());
      // Position and index are compared only before the end, as the model has no entry for offset
      // Size.
      if (more) {
        ASSERT_EQ(c.Position, model[c.Offset].position);
        ASSERT_EQ(c.Index, model[c.Offset].index);
      }
    }
  }
}

// --- copying the data of the blocks

plat::TMemoryStream* Filled(plat::TMemoryStream& s, int n) {
  for (int i = 0; i < n; ++i) {
    // Each byte holds its own offset, so a copied value tells where it came from. The tests use
    // 100 bytes, well below the wrap at 256.
    const uint8_t v = static_cast<uint8_t>(i);
    s.Write(&v, 1);
  }
  return &s;
}

TEST(BlockListData, CopyDataSkipsEmptyBlocksAndAppendsAtTheDestination) {
  plat::TMemoryStream source;
  Filled(source, 100);
  plat::TMemoryStream dest;
  // The two bytes leave the destination at position 2, and the copy must go on from there without
  // overwriting them.
  dest.Write("xy", 2);
  const TXBlocks b{{10, 2}, {50, 0}, {90, 3}};
  // An error from before the call must neither fail the copy nor remain after it.
  XCore::Errors::SetFirstError(errRead);
  ASSERT_TRUE(b.CopyData(source, dest));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), 0);  // cleared first
  EXPECT_EQ(dest.Bytes(), (std::vector<uint8_t>{'x', 'y', 10, 11, 90, 91, 92}));
}

TEST(BlockListData, CopyDataFailsOnAShortSource) {
  plat::TMemoryStream source;
  Filled(source, 100);
  plat::TMemoryStream dest;
  // The block asks for 95..104, but the source ends at 99, so five bytes are missing.
  const TXBlocks b{{95, 10}};
  EXPECT_FALSE(b.CopyData(source, dest));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);

  // The mask has one bit per error code. With the bit of errRead set, the same failure leaves as
  // an exception instead of false.
  XCore::Errors::SetRaiseMask(uint64_t{1} << errRead);
  EXPECT_THROW(b.CopyData(source, dest), EXError);
  // The mask outlasts the call, so it is put back to keep later failures returning false.
  XCore::Errors::SetRaiseMask(uint64_t{0});
  XCore::Errors::ClearError();
}

TEST(BlockListData, SaveDataToFileWritesTheBlocks) {
  plat::TMemoryStream source;
  Filled(source, 100);
  const std::string path = ::testing::TempDir() + "block_list_save.bin";
  const TXBlocks b{{3, 2}, {7, 1}};
  ASSERT_TRUE(b.SaveDataToFile(source, path));
  std::ifstream in(path, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Source bytes 3, 4 and 7 equal their offsets, so the file holds exactly these three values.
  EXPECT_EQ(got, std::string("\x03\x04\x07", 3));
  std::remove(path.c_str());

  // The parent folder does not exist, so creating the file fails before anything is copied, and
  // the code is errOpen, not a write error.
  EXPECT_FALSE(b.SaveDataToFile(source, ::testing::TempDir() + "no/such/folder/x.bin"));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errOpen);
  XCore::Errors::ClearError();
}

}  // namespace
