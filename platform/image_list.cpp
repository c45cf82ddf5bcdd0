#include "platform/image_list.h"

#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/graphics_qt.h"
#include "platform/pixel_packing.h"
#include "platform/thread_identity.h"

namespace plat {

namespace {

QImage::Format FormatFor(int bytes_per_pixel) {
  return bytes_per_pixel == 3 ? QImage::Format_RGB888 : QImage::Format_ARGB32_Premultiplied;
}

// Up to this many bytes a list's blocks come from the heap: toolbar and
// state icons stay small. Past it, blocks are cut from big mapped regions
// whose pages a worker writes a few blocks ahead: fresh memory costs a trap
// and a zeroed page every 4 KiB, which for tens of thousands of thumbnails
// took longer than writing them, on the main loop. (Huge pages would save
// more when memory is free, but the kernel's compaction then stalls the loop.)
constexpr size_t kHeapBytes = size_t{4} << 20;
constexpr size_t kRegionBytes = size_t{64} << 20;
constexpr int kBlocksAhead = 8;

// (v + 127) / 255 for v up to 255 * 255, without the division.
inline uint32_t Div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// 0xAARRGGBB pixels to R, G, B bytes as if opaque; answers whether they
// were, so that one pass serves the usual opaque row.
bool CopyOpaque(const uint32_t* in, uint8_t* out, int count) {
  uint32_t all = ~0u;
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 4 <= count; x += 4, out += 12) {
      all &= in[x] & in[x + 1] & in[x + 2] & in[x + 3];
      // 0xAARRGGBB swapped and shifted: the bytes R, G, B, 0 in memory.
      const uint32_t q0 = __builtin_bswap32(in[x]) >> 8, q1 = __builtin_bswap32(in[x + 1]) >> 8;
      const uint32_t q2 = __builtin_bswap32(in[x + 2]) >> 8, q3 = __builtin_bswap32(in[x + 3]) >> 8;
      const uint32_t words[3] = {q0 | q1 << 24, q1 >> 8 | q2 << 16, q2 >> 16 | q3 << 8};
      std::memcpy(out, words, 12);
    }
  }
  for (; x < count; ++x, out += 3) {
    all &= in[x];
    out[0] = static_cast<uint8_t>(in[x] >> 16);
    out[1] = static_cast<uint8_t>(in[x] >> 8);
    out[2] = static_cast<uint8_t>(in[x]);
  }
  return all >> 24 == 0xFF;
}

#if defined(__x86_64__) || defined(__i386__)
// The same four pixels at a time with one byte shuffle (nearly every x86
// processor in use has it; the others take the plain loop).
__attribute__((target("ssse3"))) bool CopyOpaqueSsse3(const uint32_t* in, uint8_t* out, int count) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  __m128i all = _mm_set1_epi32(-1);
  int x = 0;
  for (; x + 4 <= count; x += 4, out += 12) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    all = _mm_and_si128(all, pixels);
    const __m128i bytes = _mm_shuffle_epi8(pixels, order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
    std::memcpy(out + 8, &last, 4);
  }
  const bool opaque =
      (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
  return CopyOpaque(in + x, out, count - x) && opaque;
}

bool CopyRow(const uint32_t* in, uint8_t* out, int count) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  return ssse3 ? CopyOpaqueSsse3(in, out, count) : CopyOpaque(in, out, count);
}
#else
bool CopyRow(const uint32_t* in, uint8_t* out, int count) { return CopyOpaque(in, out, count); }
#endif

// Pixels with alpha over the background.
void Blend(const uint32_t* in, uint8_t* out, int count, const uint8_t back[3]) {
  for (int x = 0; x < count; ++x, out += 3) {
    const uint32_t p = in[x];
    const uint32_t a = p >> 24;
    for (int k = 0; k < 3; ++k)
      out[k] = static_cast<uint8_t>(Div255(((p >> (16 - 8 * k)) & 0xFF) * a + back[k] * (255 - a)));
  }
}

constexpr int kLeastReady = 16;
constexpr size_t kPackPiece = size_t{1} << 20;
// Copies the packing thread may be behind by before additions pack their
// own pictures (a slow machine, a scan's last rush of files): about 1 MiB
// of thumbnails.
constexpr int kMostWaiting = 64;
// What one addition or drawing takes back of the packing thread's work:
// a backlog comes back over many turns of the loop, never in one.
constexpr size_t kCollectAtOnce = 16;

}  // namespace

// Packs the pictures given to it one after another on its own thread. The
// pixels it is given stay untouched until their packed bytes are taken back.
class TImageList::TPacker {
 public:
  TPacker(size_t row_bytes, int rows, int bytes_per_pixel)
      : row_bytes_(row_bytes),
        rows_(rows),
        bytes_per_pixel_(bytes_per_pixel),
        thread_([this] { Run(); }) {}
  // Drops what has not begun; waits for the picture being packed.
  ~TPacker() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
      jobs_.clear();
    }
    changed_.notify_all();
    thread_.join();
  }
  TPacker(const TPacker&) = delete;
  TPacker& operator=(const TPacker&) = delete;

  void Submit(int index, const uint8_t* pixels) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      jobs_.emplace_back(index, pixels);
    }
    changed_.notify_all();
  }
  // Up to `most` of the pictures packed, the first done first, to
  // `take(index, bytes)`.
  template <class F>
  void Collect(size_t most, F&& take) {
    std::vector<std::pair<int, std::vector<uint8_t>>> done;
    {
      std::lock_guard<std::mutex> hold(lock_);
      const size_t n = std::min(most, done_.size());
      done.assign(std::make_move_iterator(done_.begin()),
                  std::make_move_iterator(done_.begin() + n));
      done_.erase(done_.begin(), done_.begin() + n);
    }
    for (auto& [index, bytes] : done) take(index, bytes);
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Run() {
    // Behind the window's thread when cores are short: a backlog only costs
    // memory for a while, a late window is seen.
    setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), 5);
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      changed_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      const auto [index, pixels] = jobs_.front();
      jobs_.pop_front();
      busy_ = true;
      hold.unlock();
      std::vector<uint8_t> packed;
      PackRows(pixels, row_bytes_, rows_, bytes_per_pixel_, packed, TPackEffort::Thorough);
      hold.lock();
      busy_ = false;
      done_.emplace_back(index, std::move(packed));
      changed_.notify_all();
    }
  }

  const size_t row_bytes_;
  const int rows_;
  const int bytes_per_pixel_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::pair<int, const uint8_t*>> jobs_;
  std::deque<std::pair<int, std::vector<uint8_t>>> done_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

TImageList::TImageList() = default;
TImageList::~TImageList() { packer_.reset(); }

void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Clear();
}

void TImageList::SetBkColor(TColor color) {
  const bool kind_changes = (color == clNone) != (bk_color_ == clNone);
  bk_color_ = color;
  if (kind_changes) Clear();
}

void TImageList::Clear() {
  // Before the copies it may be reading go.
  packer_.reset();
  waiting_ = 0;
  blocks_.clear();
  heap_blocks_.clear();
  mapped_blocks_.reset();
  kept_.clear();
  slots_.clear();
  slot_picture_.clear();
  slot_used_.clear();
  uses_ = 0;
  packs_.clear();
  pack_left_ = 0;
  pack_bytes_ = 0;
  packed_used_ = 0;
  packed_count_ = 0;
  count_ = 0;
}

void TImageList::SetReadyLimit(int count) {
  count = count <= 0 ? 0 : std::max(count, kLeastReady);
  const bool kind_changes = (count == 0) != (ready_limit_ == 0);
  ready_limit_ = count;
  if (kind_changes)
    Clear();
  else if (count > 0)
    DropSlots(static_cast<size_t>(count));
}

void TImageList::EnsureReady(int count) {
  if (ready_limit_ > 0 && count > ready_limit_) ready_limit_ = count;
}

// The slots beyond `keep`, those used longest ago, packed and given back.
void TImageList::DropSlots(size_t keep) const {
  while (slots_.size() > keep) {
    const size_t oldest = static_cast<size_t>(
        std::min_element(slot_used_.begin(), slot_used_.end()) - slot_used_.begin());
    if (slot_picture_[oldest] >= 0) {
      Pack(slot_picture_[oldest]);
      kept_[static_cast<size_t>(slot_picture_[oldest])].slot = -1;
    }
    const size_t last = slots_.size() - 1;
    if (oldest != last) {
      std::swap(slots_[oldest], slots_[last]);
      slot_picture_[oldest] = slot_picture_[last];
      slot_used_[oldest] = slot_used_[last];
      if (slot_picture_[oldest] >= 0)
        kept_[static_cast<size_t>(slot_picture_[oldest])].slot = static_cast<int>(oldest);
    }
    slots_.pop_back();
    slot_picture_.pop_back();
    slot_used_.pop_back();
  }
}

int TImageList::TakeSlot(int index) const {
  size_t slot;
  if (slots_.size() < static_cast<size_t>(ready_limit_)) {
    slots_.push_back(std::make_unique_for_overwrite<uint8_t[]>(PictureBytes()));
    slot_picture_.push_back(-1);
    slot_used_.push_back(0);
    slot = slots_.size() - 1;
  } else {
    slot = static_cast<size_t>(std::min_element(slot_used_.begin(), slot_used_.end()) -
                               slot_used_.begin());
    if (const int old = slot_picture_[slot]; old >= 0) {
      Pack(old);
      kept_[static_cast<size_t>(old)].slot = -1;
    }
  }
  slot_picture_[slot] = index;
  slot_used_[slot] = ++uses_;
  kept_[static_cast<size_t>(index)].slot = static_cast<int>(slot);
  return static_cast<int>(slot);
}

// A picture's pixels packed once: pictures never change, so the packed bytes
// serve every later return.
void TImageList::Pack(int index) const {
  const TKept& kept = kept_[static_cast<size_t>(index)];
  if (kept.packed || kept.waiting || kept.slot < 0) return;
  PackNow(index);
}

void TImageList::PackNow(int index) const {
  TKept& kept = kept_[static_cast<size_t>(index)];
  thread_local std::vector<uint8_t> packed;
  PackRows(slots_[static_cast<size_t>(kept.slot)].get(),
           static_cast<size_t>(width_) * BytesPerPixel(), height_, BytesPerPixel(), packed,
           TPackEffort::Thorough);
  Store(kept, packed.data(), packed.size());
}

void TImageList::SchedulePack(int index) const {
  Collect(kCollectAtOnce);
  TKept& kept = kept_[static_cast<size_t>(index)];
  if (waiting_ >= kMostWaiting) {
    PackNow(index);
    return;
  }
  if (!packer_)
    packer_ = std::make_unique<TPacker>(static_cast<size_t>(width_) * BytesPerPixel(), height_,
                                        BytesPerPixel());
  kept.waiting = std::make_unique_for_overwrite<uint8_t[]>(PictureBytes());
  std::memcpy(kept.waiting.get(), slots_[static_cast<size_t>(kept.slot)].get(), PictureBytes());
  packer_->Submit(index, kept.waiting.get());
  ++waiting_;
}

void TImageList::Collect(size_t most) const {
  if (!packer_ || waiting_ == 0) return;
  packer_->Collect(most, [this](int index, const std::vector<uint8_t>& bytes) {
    TKept& kept = kept_[static_cast<size_t>(index)];
    Store(kept, bytes.data(), bytes.size());
    kept.waiting.reset();
    --waiting_;
  });
}

void TImageList::FinishPacking() const {
  if (!packer_) return;
  packer_->Wait();
  Collect(SIZE_MAX);
}

void TImageList::Store(TKept& kept, const uint8_t* data, size_t size) const {
  if (pack_left_ < size) {
    const size_t piece = std::max(kPackPiece, size);
    packs_.push_back(std::make_unique_for_overwrite<uint8_t[]>(piece));
    pack_piece_ = piece;
    pack_left_ = piece;
    pack_bytes_ += piece;
  }
  uint8_t* at = packs_.back().get() + (pack_piece_ - pack_left_);
  std::memcpy(at, data, size);
  pack_left_ -= size;
  packed_used_ += size;
  ++packed_count_;
  kept.packed = at;
  kept.size = static_cast<uint32_t>(size);
}

uint8_t* TImageList::Ready(int index) const {
  TKept& kept = kept_[static_cast<size_t>(index)];
  if (kept.slot >= 0) {
    slot_used_[static_cast<size_t>(kept.slot)] = ++uses_;
    return slots_[static_cast<size_t>(kept.slot)].get();
  }
  Collect(kCollectAtOnce);
  uint8_t* target = slots_[static_cast<size_t>(TakeSlot(index))].get();
  if (kept.waiting) {
    // The packing thread only reads it.
    std::memcpy(target, kept.waiting.get(), PictureBytes());
    return target;
  }
  // Our own bytes: they always unpack whole.
  if (!UnpackRows(kept.packed, kept.size, static_cast<size_t>(width_) * BytesPerPixel(), height_,
                  BytesPerPixel(), target))
    std::memset(target, 0, PictureBytes());
  return target;
}

uint8_t* TImageList::NewBlock() {
  const size_t bytes = BlockBytes();
  // Each picture is written whole; zeroing a block first would write every
  // byte twice.
  if (blocks_.size() * bytes < kHeapBytes) {
    heap_blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(bytes));
    return blocks_.emplace_back(heap_blocks_.back().get());
  }
  if (!mapped_blocks_)
    mapped_blocks_ = std::make_unique<TPrefaultedBlocks>(bytes, kRegionBytes, kBlocksAhead);
  return blocks_.emplace_back(mapped_blocks_->Take());
}

int TImageList::Add(const TBitmap& image, const TBitmap*) {
  const size_t bytes = PictureBytes();
  uint8_t* target;
  if (ready_limit_ > 0) {
    kept_.emplace_back();
    try {
      target = slots_[static_cast<size_t>(TakeSlot(count_))].get();
    } catch (...) {
      kept_.pop_back();
      throw;
    }
  } else {
    uint8_t* block = count_ % kPerBlock == 0 ? NewBlock() : blocks_.back();
    target = block + bytes * static_cast<size_t>(count_ % kPerBlock);
  }
  const int row = width_ * BytesPerPixel();
  if (bk_color_ != clNone) {
    Flatten(image, target);
    return Added();
  }
  QImage picture(target, width_, height_, row, FormatFor(BytesPerPixel()));
  picture.fill(Qt::transparent);
  if (!image.Image().isNull() && width_ > 0 && height_ > 0) {
    QPainter painter(&picture);
    // Without a background the picture keeps its own alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image.Image());
  }
  return Added();
}

// Under a ready limit a picture goes to the packing thread as it comes, so
// that drawing never waits for one to be packed to free a slot.
int TImageList::Added() {
  const int index = count_++;
  if (ready_limit_ > 0) SchedulePack(index);
  return index;
}

// The picture over the background colour in one pass, straight into the
// store: a scan adds a thumbnail for every file it finds, nearly all of them
// opaque, so an opaque row is a plain copy of the colour bytes.
void TImageList::Flatten(const TBitmap& image, uint8_t* target) const {
  const uint32_t bk = detail::ToArgb(bk_color_);
  const uint8_t back[3] = {static_cast<uint8_t>(bk >> 16), static_cast<uint8_t>(bk >> 8),
                           static_cast<uint8_t>(bk)};
  QImage source = image.Image();
  if (!source.isNull() && source.format() != QImage::Format_ARGB32)
    source = source.convertToFormat(QImage::Format_ARGB32);
  const int w = std::min(width_, source.width()), h = std::min(height_, source.height());
  for (int y = 0; y < height_; ++y) {
    uint8_t* out = target + static_cast<size_t>(y) * width_ * 3;
    int x = 0;
    if (y < h && w > 0) {
      const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
      if (!CopyRow(in, out, w)) Blend(in, out, w, back);
      x = w;
      out += static_cast<size_t>(w) * 3;
    }
    for (; x < width_; ++x, out += 3) std::memcpy(out, back, 3);
  }
}

const uint8_t* TImageList::Pixels(int index) const {
  if (index < 0 || index >= count_)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  if (ready_limit_ > 0) return Ready(index);
  return blocks_[static_cast<size_t>(index / kPerBlock)] +
         PictureBytes() * static_cast<size_t>(index % kPerBlock);
}

Owned<TBitmap> TImageList::Bitmap(int index) const {
  const QImage view(Pixels(index), width_, height_, width_ * BytesPerPixel(),
                    FormatFor(BytesPerPixel()));
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetImage(view.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return bitmap;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
  const QImage view(Pixels(index), width_, height_, width_ * BytesPerPixel(),
                    FormatFor(BytesPerPixel()));
  detail::PaintImage(canvas, Rect(x, y, x + width_, y + height_), view, BytesPerPixel() == 4);
}

size_t TImageList::AllocatedBytes() const {
  Collect(SIZE_MAX);
  return blocks_.size() * BlockBytes() +
         (slots_.size() + static_cast<size_t>(waiting_)) * PictureBytes() + pack_bytes_;
}

size_t TImageList::PackedBytes() const {
  Collect(SIZE_MAX);
  return packed_used_;
}

int TImageList::PackedCount() const {
  Collect(SIZE_MAX);
  return packed_count_;
}

}  // namespace plat
