// Block lists: a found file, a region of a volume to search or the clusters in
// use, described as byte ranges of a source stream. Lists run to millions of
// blocks during a disk scan, so a list is a plain vector of 16-byte records
// with a running total, and nothing per block goes through a virtual call.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/stream.h"

// One byte range of a source. A block of length 0 is empty.
struct TXBlock {
  int64_t Start = 0;   // first byte in the source
  int64_t Length = 0;  // number of bytes

  int64_t LastPosition() const { return Start + Length - 1; }
  // The first byte behind the block.
  int64_t EndPosition() const { return Start + Length; }

  // Grows the block to the smallest range that covers it and the other range;
  // an inverted result is left with length 0.
  void Unite(int64_t start, int64_t length);
  void Unite(const TXBlock& other) { Unite(other.Start, other.Length); }

  bool operator==(const TXBlock&) const = default;
};
static_assert(sizeof(TXBlock) == 16, "block lists are sized for millions of records");

// Orders blocks by start, then length: -1, 0 or 1.
class TXBlockComparer {
 public:
  static int Compare(const TXBlock& a, const TXBlock& b) {
    if (a.Start != b.Start) return a.Start < b.Start ? -1 : 1;
    if (a.Length != b.Length) return a.Length < b.Length ? -1 : 1;
    return 0;
  }
  bool operator()(const TXBlock& a, const TXBlock& b) const { return Compare(a, b) < 0; }
};

class TXBlocks;

// Compares whole lists: by count first (the difference of the counts), then
// block by block in list order (-1 or 1 at the first difference).
class TXBlocksComparer {
 public:
  static int Compare(const TXBlocks& a, const TXBlocks& b);
};

// The ranges in list order and their total size. Every operation keeps Size
// equal to the sum of the lengths, except writes through Data()/PItems, after
// which the caller runs UpdateSize.
class TXBlocks : public plat::TObject {
  PLAT_CLASS(TXBlocks, plat::TObject)

 public:
  TXBlocks() = default;
  // Appends the blocks as they are, unmerged (fixtures and copies).
  TXBlocks(std::initializer_list<TXBlock> blocks);

  int64_t Size() const { return size_; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }

  // Range-checked access; raises "Argument out of range".
  const TXBlock& Items(int32_t index) const;
  void SetItems(int32_t index, const TXBlock& block);
  // Unchecked access.
  const TXBlock& operator[](int32_t index) const { return items_[static_cast<size_t>(index)]; }
  TXBlock* PItems(int32_t index) { return &items_[static_cast<size_t>(index)]; }
  TXBlock* Data() { return items_.data(); }
  const TXBlock* Data() const { return items_.data(); }
  const TXBlock& First() const { return items_.front(); }
  const TXBlock& Last() const { return items_.back(); }
  std::vector<TXBlock>::const_iterator begin() const { return items_.begin(); }
  std::vector<TXBlock>::const_iterator end() const { return items_.end(); }
  const std::vector<TXBlock>& ToVector() const { return items_; }

  // Plain list operations (no merging).
  int32_t Add(const TXBlock& block);
  void Insert(int32_t index, const TXBlock& block);
  void Delete(int32_t index);
  void Clear();
  void Reserve(int32_t capacity) { items_.reserve(static_cast<size_t>(capacity)); }
  void Sort();
  void Assign(const TXBlocks& source);

  // Appends a block, merging it into the last block when it starts at most one
  // byte before that block, inside it or right behind it. Lengths of 0 or less
  // are ignored. Callers add in ascending order and Normalize otherwise.
  void AddBlock(int64_t start, int64_t length);
  void AddBlock(const TXBlock& block) { AddBlock(block.Start, block.Length); }
  void UpdateSize();
  // Sorts, then merges every block that starts inside or right behind its
  // predecessor.
  void Normalize();
  // The gaps of a sorted, merged Source below Limit. A gap that begins below
  // Limit is kept whole even when it reaches past it.
  void AssignGaps(const TXBlocks& source, int64_t limit);
  // The parts of Source between two source positions, both inclusive, walked
  // from the block that holds First; a First in no block gives nothing.
  void AssignClipped(const TXBlocks& source, int64_t first, int64_t last);
  // Source position of a logical offset counted through the blocks in order:
  // -1 (index 0) for a negative offset or an empty list; for an offset at or
  // past Size, the end of the last block (index of the last block).
  int64_t LocateOffset(int64_t offset, int32_t& index) const;
  int64_t PositionOf(int64_t offset) const {
    int32_t index;
    return LocateOffset(offset, index);
  }

  // Copies every non-empty block of Source, in list order, to Dest's current
  // position. Clears the thread's error entry first; false on any failure (the
  // entry checked, so that a code its raise mask selects leaves as EXError).
  bool CopyData(plat::TStream& source, plat::TStream& dest) const;
  // CopyData into a new file (an existing one is replaced).
  bool SaveDataToFile(plat::TStream& source, const std::string& file_name) const;

  // Same count and the same blocks in the same order; false for anything that
  // is not a block list.
  bool Equals(const plat::TObject* obj) const;

 private:
  std::vector<TXBlock> items_;
  int64_t size_ = 0;
};

// A read position in a block list: a logical offset, the source position that
// it maps to and the block that holds it. Moving on by one byte is O(1).
struct TXBlockCursor {
  const TXBlocks* Blocks = nullptr;  // not owned
  int64_t Offset = 0;
  int64_t Position = 0;
  int32_t Index = 0;

  void Init(const TXBlocks& blocks);
  bool AtEnd() const;
  int64_t TotalSize() const { return Blocks ? Blocks->Size() : 0; }
  void SetOffset(int64_t new_offset);
  // One byte on; false at the end. Empty blocks are stepped over.
  bool Next();

  // Bytes from Position to the end of the current block (0 at the end), so
  // that a stream can move whole runs instead of single bytes.
  int64_t Available() const;
  // Moves on by count bytes, as count calls of Next would; false when the end
  // was reached.
  bool Advance(int64_t count);

 private:
  bool StepToNextBlock();
};
