/*
 * Edits, merges and maps lists of byte ranges, and copies the bytes they describe from one stream
 * to another. The editing methods adjust the running total along with the blocks, while Normalize
 * recomputes it after merging in place. AddBlock is the merging append on which the gap and clip
 * builders rely to drop empty and negative ranges. LocateOffset turns a logical offset into a
 * source position by walking the list, and the cursor keeps its last answer so that moving forward
 * needs no new walk.
 */
#include "core/block_list.h"

#include <algorithm>
#include <memory>

#include "core/error_registry.h"
#include "platform/exceptions.h"

// --- TXBlock

void TXBlock::Unite(int64_t start, int64_t length) {
  // Both ends are compared as inclusive positions, so an empty range at 200 counts as ending at
  // 199.
  const int64_t first = std::min(Start, start);
  const int64_t last = std::max(LastPosition(), start + length - 1);
  Start = first;
  Length = std::max<int64_t>(last - first + 1, 0);
}

// --- TXBlocksComparer

int TXBlocksComparer::Compare(const TXBlocks& a, const TXBlocks& b) {
  if (a.Count() != b.Count()) return a.Count() - b.Count();
  for (int32_t i = 0; i < a.Count(); ++i) {
    const int c = TXBlockComparer::Compare(a[i], b[i]);
    if (c != 0) return c;
  }
  return 0;
}

// --- TXBlocks

TXBlocks::TXBlocks(std::initializer_list<TXBlock> blocks) : items_(blocks) { UpdateSize(); }

const TXBlock& TXBlocks::Items(int32_t index) const {
  if (index < 0 || index >= Count()) plat::RaiseArgumentOutOfRange();
  return items_[static_cast<size_t>(index)];
}

void TXBlocks::SetItems(int32_t index, const TXBlock& block) {
  if (index < 0 || index >= Count()) plat::RaiseArgumentOutOfRange();
  TXBlock& item = items_[static_cast<size_t>(index)];
  // The old length is needed for the difference, so the total changes before the item is
  // overwritten.
  size_ += block.Length - item.Length;
  item = block;
}

int32_t TXBlocks::Add(const TXBlock& block) {
  items_.push_back(block);
  size_ += block.Length;
  return Count() - 1;
}

void TXBlocks::Insert(int32_t index, const TXBlock& block) {
  // An index equal to Count is allowed here and appends, unlike in Delete.
  if (index < 0 || index > Count()) plat::RaiseArgumentOutOfRange();
  items_.insert(items_.begin() + index, block);
  size_ += block.Length;
}

void TXBlocks::Delete(int32_t index) {
  if (index < 0 || index >= Count()) plat::RaiseArgumentOutOfRange();
  size_ -= items_[static_cast<size_t>(index)].Length;
  items_.erase(items_.begin() + index);
}

void TXBlocks::Clear() {
  items_.clear();
  size_ = 0;
}

void TXBlocks::Sort() { std::sort(items_.begin(), items_.end(), TXBlockComparer()); }

void TXBlocks::Assign(const TXBlocks& source) {
  if (&source == this) return;
  items_ = source.items_;
  size_ = source.size_;
}

void TXBlocks::AddBlock(int64_t start, int64_t length) {
  if (length <= 0) return;
  if (!items_.empty()) {
    TXBlock& last = items_.back();
    // With a last block of {100, 50}, starts from 99 to 150 merge; 151 would leave a gap of one
    // byte and is appended.
    if (last.Start - 1 <= start && start <= last.EndPosition()) {
      const int64_t old_length = last.Length;
      last.Unite(start, length);
      // Only the growth is added: putting 105..106 into {100, 10} changes nothing, so adding
      // length would count bytes twice.
      size_ += last.Length - old_length;
      return;
    }
  }
  items_.push_back({start, length});
  size_ += length;
}

void TXBlocks::UpdateSize() {
  int64_t sum = 0;
  for (const TXBlock& b : items_) sum += b.Length;
  size_ = sum;
}

void TXBlocks::Normalize() {
  // Merging looks only at the predecessor, so it depends on this order. Among equal starts the
  // shorter block comes first.
  Sort();
  // One pass with a write index: the same result as uniting each block into
  // its predecessor and deleting it, without moving the tail every time.
  if (items_.size() > 1) {
    size_t kept = 0;
    for (size_t i = 1; i < items_.size(); ++i) {
      TXBlock& prev = items_[kept];
      const TXBlock& cur = items_[i];
      if (prev.Start - 1 <= cur.Start && cur.Start <= prev.EndPosition()) {
        prev.Unite(cur);
      } else {
        // The write index cannot pass i, so no block is overwritten before it has been read.
        items_[++kept] = cur;
      }
    }
    items_.resize(kept + 1);
  }
  // The merging above leaves the total alone, so it is summed anew.
  UpdateSize();
}

void TXBlocks::AssignGaps(const TXBlocks& source, int64_t limit) {
  // Added through AddBlock, so that no empty or negative gap is ever stored.
  Clear();
  if (source.IsEmpty()) {
    AddBlock(0, limit);
    UpdateSize();
    return;
  }
  const TXBlock& first = source.First();
  // The leading gap is cut at limit: a source of {50, 10} with limit 40 gives {0, 40}, and since
  // end is then 60, the loop and the tail add nothing.
  if (first.Start > 0) AddBlock(0, std::min(first.Start, limit));
  int64_t end = first.EndPosition();
  for (int32_t i = 1; i < source.Count() && end < limit; ++i) {
    const TXBlock& b = source[i];
    AddBlock(end, b.Start - end);
    // The maximum keeps end from moving back when a block lies inside an earlier one.
    end = std::max(end, b.EndPosition());
  }
  if (end < limit) AddBlock(end, limit - end);
  UpdateSize();
}

void TXBlocks::AssignClipped(const TXBlocks& source, int64_t first, int64_t last) {
  Clear();
  if (last < first) return;
  for (int32_t i = 0; i < source.Count(); ++i) {
    const TXBlock& b = source[i];
    // Blocks are skipped until one holds first. When first lies in a gap, no block passes this
    // test and the result stays empty.
    if (b.Start > first || first > b.LastPosition()) continue;
    if (b.LastPosition() >= last) {
      // AddBlock drops the negative length of a next block that starts
      // behind Last.
      AddBlock(first, last - first + 1);
      break;
    }
    AddBlock(first, b.EndPosition() - first);
    // Moving first to the start of the next block lets that block pass the test above. For 50..250
    // in {0, 100} and {200, 100} the first round adds {50, 50}, and the second starts at 200 and
    // adds {200, 51}.
    if (i + 1 < source.Count()) first = source[i + 1].Start;
  }
  UpdateSize();
}

int64_t TXBlocks::LocateOffset(int64_t offset, int32_t& index) const {
  index = 0;
  if (offset < 0 || items_.empty()) return -1;
  // Counting from 1 makes an empty block fail to hold even the first byte, so it is passed over.
  // With {1000, 10} and {5000, 10}, offset 10 gives 11, the first block leaves 1, and the result
  // is 5000 + 1 - 1.
  int64_t remaining = offset + 1;
  const int32_t count = Count();
  for (; index < count; ++index) {
    const TXBlock& b = items_[static_cast<size_t>(index)];
    if (b.Length < remaining) {
      remaining -= b.Length;
    } else {
      return b.Start + remaining - 1;
    }
  }
  index = count - 1;
  return items_.back().EndPosition();
}

bool TXBlocks::CopyData(plat::TStream& source, plat::TStream& dest) const {
  XCore::Errors::ClearError();
  constexpr int64_t kChunk = 256 * 1024;
  std::unique_ptr<uint8_t[]> buffer;
  // The streams below record their own codes; a plain stream that only comes
  // up short gets a read or write code here, without overwriting one.
  int32_t code = errNone;
  try {
    for (const TXBlock& b : items_) {
      if (b.Length <= 0) continue;
      if (source.Seek(b.Start, plat::TSeekOrigin::soBeginning) != b.Start) {
        code = errSeek;
        break;
      }
      // Allocated at the first block with data, then reused for the others.
      if (!buffer) buffer.reset(new uint8_t[kChunk]);
      int64_t left = b.Length;
      while (left > 0 && code == errNone) {
        const int64_t want = std::min(left, kChunk);
        // A read may return less than asked. Just the bytes received are written and counted, and
        // the loop asks for the rest; only a read of nothing ends the copy as a read error.
        const int64_t got = source.Read(buffer.get(), want);
        if (got <= 0) {
          code = errRead;
        } else if (dest.Write(buffer.get(), got) != got) {
          code = errWrite;
        } else {
          left -= got;
        }
      }
      if (code != errNone) break;
    }
  } catch (const EXError&) {
    // Handlers are tried in order, so this one comes first and lets a registry error pass
    // unchanged instead of being recorded again below.
    throw;
  } catch (const plat::EWriteError& e) {
    XCore::Errors::SetError(false, errWrite, e.OSError(), e.Message());
    code = errWrite;
  } catch (const plat::Exception& e) {
    XCore::Errors::SetError(false, errRead, e.OSError(), e.Message());
    code = errRead;
  }
  if (code == errNone) return true;
  XCore::Errors::SetError(false, code);
  XCore::Errors::CheckError();
  return false;
}

bool TXBlocks::SaveDataToFile(plat::TStream& source, const std::string& file_name) const {
  std::unique_ptr<plat::TFileStream> file;
  try {
    file.reset(new plat::TFileStream(file_name, plat::fmCreate));
  } catch (const plat::EFCreateError& e) {
    // CopyData is not reached on this path, so the old error entry has to be cleared here.
    XCore::Errors::ClearError();
    XCore::Errors::SetError(false, errOpen, e.OSError(), file_name);
    XCore::Errors::CheckError();
    return false;
  }
  return CopyData(source, *file);
}

bool TXBlocks::Equals(const plat::TObject* obj) const {
  if (obj == this) return true;
  if (!obj || !obj->Is<TXBlocks>()) return false;
  return static_cast<const TXBlocks*>(obj)->items_ == items_;
}

// --- TXBlockCursor

void TXBlockCursor::Init(const TXBlocks& blocks) {
  // The cursor only borrows the list and keeps a position and index into it, so the list must
  // outlive it, and a change to the blocks calls for a new Init.
  Blocks = &blocks;
  Offset = 0;
  Position = blocks.LocateOffset(0, Index);
}

bool TXBlockCursor::AtEnd() const { return Offset < 0 || Offset >= TotalSize(); }

void TXBlockCursor::SetOffset(int64_t new_offset) {
  // Zero is located every time, because a cursor that was never positioned also has offset 0.
  if (new_offset != 0 && new_offset == Offset) return;
  // At the end Next refuses to move, so that case goes through LocateOffset below and the offset
  // still changes.
  if (new_offset > 0 && new_offset == Offset + 1 && !AtEnd()) {
    Next();
    return;
  }
  Offset = new_offset;
  Position = Blocks ? Blocks->LocateOffset(new_offset, Index) : -1;
}

bool TXBlockCursor::StepToNextBlock() {
  // Empty blocks hold no offset: step over them, as LocateOffset does.
  for (int32_t i = Index + 1; i < Blocks->Count(); ++i) {
    if ((*Blocks)[i].Length > 0) {
      Index = i;
      Position = (*Blocks)[i].Start;
      return true;
    }
  }
  // Index and Position stay as they are, which leaves Position just behind the last block, where
  // LocateOffset also puts an offset at Size.
  return false;
}

bool TXBlockCursor::Next() {
  if (AtEnd()) return false;
  ++Offset;
  ++Position;
  if (Position <= (*Blocks)[Index].LastPosition()) return true;
  return StepToNextBlock();
}

int64_t TXBlockCursor::Available() const {
  if (AtEnd()) return 0;
  return (*Blocks)[Index].EndPosition() - Position;
}

bool TXBlockCursor::Advance(int64_t count) {
  while (count > 0) {
    const int64_t run = Available();
    if (run <= 0) return false;
    const int64_t step = std::min(count, run);
    Offset += step;
    Position += step;
    count -= step;
    // A step equal to run has used up the block. From offset 8 in {1000, 10} and {5000, 10}, a
    // count of 5 takes 2 bytes, moves to 5000, takes 3 more and stops at 5003 with offset 13.
    if (step == run && !StepToNextBlock()) break;
  }
  return !AtEnd();
}
