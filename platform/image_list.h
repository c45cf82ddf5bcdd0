// The class library's image list: a row of same-sized pictures, each kept
// once in shared blocks, so that a list of tens of thousands of thumbnails
// costs their pixels and little else. With a background colour the pictures
// are flattened onto it and kept at 3 bytes a pixel. With a ready limit only
// the pictures drawn or added last are kept as pixels; all are packed
// without loss as they come (PackRows, on a thread of the list's own, so that
// a run of additions never holds the caller up) and unpacked when drawn again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/prefaulted_blocks.h"

namespace plat {

class TImageList : public TObject {
  PLAT_CLASS(TImageList, TObject)

 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the image size empties the list.
  void SetSize(int width, int height);
  // clNone (the default) keeps each picture's alpha at 4 bytes a pixel;
  // a colour flattens what is added later onto it, opaque. Empties the list
  // when the kind of storage changes.
  TColor BkColor() const { return bk_color_; }
  void SetBkColor(TColor color);
  int Count() const { return count_; }
  void Clear();
  // How many pictures stay ready to draw, at least 16; 0 (the default): all
  // of them, none packed. Switching between 0 and a limit empties the list;
  // a new limit keeps the pictures. EnsureReady raises a limit (a view that
  // shows more pictures at once than it holds), and leaves 0 alone.
  int ReadyLimit() const { return ready_limit_; }
  void SetReadyLimit(int count);
  void EnsureReady(int count);
  // Adds the image, cut or padded to the list's size; the mask is accepted
  // for symmetry (32-bit images carry their own alpha). Answers the new index.
  int Add(const TBitmap& image, const TBitmap* mask = nullptr);
  // A copy of one picture as a 32-bit bitmap; range-checked: EListError.
  Owned<TBitmap> Bitmap(int index) const;
  void Draw(TCanvas& canvas, int x, int y, int index) const;

  // The stored pixels of one picture, rows of Width() * BytesPerPixel()
  // bytes: RGB, or premultiplied ARGB in native byte order. Range-checked.
  // With a ready limit, valid until the limit's worth of other pictures
  // has been added or drawn.
  const uint8_t* Pixels(int index) const;
  int BytesPerPixel() const { return bk_color_ == clNone ? 4 : 3; }
  // The bytes the pictures hold, blocks included (ready and packed ones,
  // and copies still being packed).
  size_t AllocatedBytes() const;
  // Of those, the pictures kept packed: their own bytes, and how many.
  size_t PackedBytes() const;
  int PackedCount() const;
  // Waits until every picture added is packed.
  void FinishPacking() const;

  TImageList();
  ~TImageList() override;

 private:
  static constexpr int kPerBlock = 64;
  uint8_t* NewBlock();
  void Flatten(const TBitmap& image, uint8_t* target) const;
  // Under a ready limit: a picture packed, ready in one of the slots, or
  // both; until it is packed, a copy for the packing thread.
  struct TKept {
    const uint8_t* packed = nullptr;
    uint32_t size = 0;
    int slot = -1;
    std::unique_ptr<uint8_t[]> waiting;
  };
  class TPacker;
  // A slot for a picture, freed from the one used longest ago (packed first
  // unless it already is).
  int TakeSlot(int index) const;
  uint8_t* Ready(int index) const;
  // A picture leaving its slot: packed now unless it is, or is being.
  void Pack(int index) const;
  void PackNow(int index) const;
  // A new picture to the packing thread (packed here when too many wait).
  void SchedulePack(int index) const;
  // Takes back what the packing thread has done, at most `most` pictures.
  void Collect(size_t most) const;
  void Store(TKept& kept, const uint8_t* data, size_t size) const;
  void DropSlots(size_t keep) const;
  int Added();
  size_t PictureBytes() const {
    return static_cast<size_t>(width_) * height_ * static_cast<size_t>(BytesPerPixel());
  }
  size_t BlockBytes() const { return PictureBytes() * kPerBlock; }
  int width_ = 16;
  int height_ = 16;
  TColor bk_color_ = clNone;
  int count_ = 0;
  std::vector<uint8_t*> blocks_;  // each holds kPerBlock pictures
  // A small list's blocks come from the heap; a large one's are cut from
  // big mapped regions (see NewBlock).
  std::vector<std::unique_ptr<uint8_t[]>> heap_blocks_;
  std::unique_ptr<TPrefaultedBlocks> mapped_blocks_;

  int ready_limit_ = 0;
  mutable std::vector<TKept> kept_;
  mutable std::vector<std::unique_ptr<uint8_t[]>> slots_;
  mutable std::vector<int> slot_picture_;    // -1: free
  mutable std::vector<uint64_t> slot_used_;  // when last drawn or added
  mutable uint64_t uses_ = 0;
  // Packed pictures, end to end in large pieces.
  mutable std::vector<std::unique_ptr<uint8_t[]>> packs_;
  mutable size_t pack_piece_ = 0;  // the size of the last piece
  mutable size_t pack_left_ = 0;   // of it, not yet used
  mutable size_t pack_bytes_ = 0;  // all the pieces
  mutable size_t packed_used_ = 0;
  mutable int packed_count_ = 0;
  mutable std::unique_ptr<TPacker> packer_;  // made with the first picture packed
  mutable int waiting_ = 0;                  // copies given to it, not yet taken back
};

}  // namespace plat
