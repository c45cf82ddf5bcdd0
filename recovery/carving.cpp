/*
 * Probes the regions of a source, joined into one logical stream, for signatures and turns each
 * candidate with a known end into a found file. Advance drives the probe and hands each hit to
 * Candidate, which either decides it at once or queues it; Resolve later empties the queue from
 * the front through Decide. All of them move one shared probe position. Decide announces a file
 * directly or stores it in a ledger, whose Settle repeats the same decisions against a newer
 * collection before Announce sends them out.
 */
#include "recovery/carving.h"

#include <algorithm>

#include "core/engine.h"
#include "recovery/format_jpeg.h"
#include "recovery/sweep_stream.h"
#include "recovery/work_gear.h"

namespace {

// Expects `ext` in lower case already, as only the item's extension is lowered here. The monitor
// is held for the whole walk, so count and index belong to the same state of the collection.
bool same_files(TXDRFileCollection& files, const TXBlocks& blocks, const std::string& ext) {
  plat::TMonitorLock hold(files);
  for (int i = 0; i < files.Count(); ++i) {
    TXDRFileItem* item = files.Items(i);
    if (item->Blocks() && item->Blocks()->Equals(&blocks) &&
        recovery::ascii_lower(item->Extension) == ext)
      return true;
  }
  return false;
}

// Also the distance the probe moves on after a candidate that is not skipped past, so Settle and
// Decide must both use it.
constexpr int64_t kStep = 512;

}  // namespace

// --- TXCarveLedger

TXCarveLedger::TXCarveLedger(std::function<bool(const TXDRFileItem&)> admits)
    : admits_(std::move(admits)) {}

// The first block's start narrows the search to a few items; the whole block lists are then
// compared. An empty list has no first block and equals nothing here.
bool TXCarveLedger::Holds(const TXBlocks& blocks, const std::string& ext) const {
  if (blocks.IsEmpty()) return false;
  const auto range = held_.equal_range(blocks.First().Start);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->Blocks()->Equals(&blocks) &&
        recovery::ascii_lower(it->second->Extension) == ext)
      return true;
  return false;
}

// An item the collection would refuse is still announced but not entered in the index, so it
// cannot make a later file a duplicate.
void TXCarveLedger::Hold(TXKept& kept) {
  kept.Announce = true;
  if (admits_(*kept.Item) && !kept.Item->Blocks()->IsEmpty())
    held_.emplace(kept.Item->Blocks()->First().Start, kept.Item);
}

bool TXCarveLedger::Settle(TXDRFileCollection& files, plat::TStream& source) {
  // Rebuilt from nothing, so that each file is compared only with those settled before it, as
  // during the carving.
  held_.clear();
  for (auto& pass : kept_) {
    for (TXKept& k : pass) {
      TXDRFileItem& item = *k.Item;
      const std::string ext = recovery::ascii_lower(item.Extension);
      const bool duplicate = same_files(files, *item.Blocks(), ext) || Holds(*item.Blocks(), ext);
      k.Announce = false;
      // Recomputes by Decide's rules where the pass would go on. A JPEG at 4096 ending at 4799
      // whose thumbnail failed went on at 4608; if it is a duplicate now, the answer is 4800, the
      // two differ and the settling fails.
      int64_t next = k.Found + kStep;
      if (!duplicate) {
        // Files that Decide took for duplicates come without a thumbnail. It is taken now, with
        // the format kept for it, which is then let go.
        if (!k.Thumbnail) {
          k.ThumbnailOk = XDR::Gears::Work::TakeThumbnail(*k.Format, item, source);
          k.Thumbnail = true;
          k.Format.reset();
        }
        if (k.Number != kSigJPEG || k.ThumbnailOk) {
          Hold(k);
          if (k.Number == kSigJPEG) next = k.End + 1;
        }
      } else if (k.Number == kSigJPEG) {
        next = k.End + 1;
      }
      if (next != k.Next) return false;
    }
  }
  return true;
}

void TXCarveLedger::Announce(IXWorker& worker, TXAnnouncePacer* pacer) {
  for (auto& pass : kept_)
    for (TXKept& k : pass)
      if (k.Announce) {
        worker.NotifyObservers(k.Note);
        if (pacer) pacer->Announced();
      }
  // A carver finds its pass by its index in this list, so the carvers must have finished before
  // the ledger announces.
  kept_.clear();
  held_.clear();
}

// --- TXCarver

TXCarver::TXCarver(TXSearch& search, plat::TStream& source, const TXBlocks& regions,
                   TXDRFileCollection& files, IXWorker& worker, TXCarveLedger* ledger)
    : search_(search),
      source_(source),
      regions_(regions),
      files_(files),
      worker_(worker),
      ledger_(ledger),
      stream_(TXBlockStream::CreateUnowned(&source, &regions)),
      previous_(search.Stream()) {
  BuildSignatureList(signatures_, index_map_, AllFormatsMask);
  // Advance steps back by this length to probe again a signature cut off by the end of a stretch.
  for (const auto& s : signatures_)
    longest_ = std::max<int64_t>(longest_, static_cast<int64_t>(s.size()));
  search_.SetStream(stream_.get());
  if (auto* sweep = dynamic_cast<TXSweepStream*>(&source)) {
    starts_.reserve(static_cast<size_t>(regions.Count()));
    int64_t logical = 0;
    for (const TXBlock& b : regions) {
      starts_.push_back(logical);
      // Regions of 1000 bytes at 0 and at 5000 start at logical 0 and 1000.
      logical += b.Length;
    }
    search_.SetView([this, sweep](int64_t position, int64_t& count) -> const uint8_t* {
      count = 0;
      // Finds the last region starting at or before the position. With those two regions, 1200
      // falls in the second at offset 200, which is 5200 in the source.
      const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
      if (it == starts_.begin()) return nullptr;
      const size_t index = static_cast<size_t>(it - starts_.begin()) - 1;
      const TXBlock& b = regions_.ToVector()[index];
      const int64_t off = position - starts_[index];
      if (off >= b.Length) return nullptr;
      int64_t held = 0;
      const uint8_t* seen = sweep->View(b.Start + off, held);
      // Cut at the region's end, because the source bytes after it are not the next logical ones.
      count = std::min(held, b.Length - off);
      return seen;
    });
  }
  done_ = regions.IsEmpty();
  if (ledger_) {
    // The pass number is fixed on construction, so the order in which carvers are made is the
    // order of announcing.
    pass_ = ledger_->kept_.size();
    ledger_->kept_.emplace_back();
  }
}

TXCarver::~TXCarver() {
  // The view captures this carver and the stream belongs to it, so the search must let go of both
  // before they are destroyed.
  search_.SetView({});
  search_.SetStream(previous_);
}

// With regions of 200000 bytes at 0 and another from 250000 on, position 220000 lies in the gap
// and gives 200000, while 260000 gives 210000.
int64_t TXCarver::LogicalOf(int64_t position) {
  const auto& blocks = regions_.ToVector();
  while (region_ < blocks.size() && blocks[region_].EndPosition() <= position) {
    region_logical_ += blocks[region_].Length;
    ++region_;
  }
  if (region_ == blocks.size() || position <= blocks[region_].Start) return region_logical_;
  return region_logical_ + position - blocks[region_].Start;
}

bool TXCarver::Advance(int64_t end) {
  const int64_t size = regions_.Size();
  const bool last = end >= size;
  // A JPEG's end marker is looked for in the bytes held only: the sweep
  // brings the rest without reading anything twice.
  auto horizon = [&] { return last || read_ahead_ ? kNoEnd : end; };
  // Before any new probe, since an end found now may move the probe past a whole JPEG.
  if (!done_) Resolve(horizon());
  while (!done_) {
    if (worker_.GetTerminated()) {
      done_ = true;
      waiting_.clear();
      break;
    }
    int index = -1;
    const int64_t f =
        search_.FindAligned(signatures_, index, kStep, 0, last ? kNoEnd : end - 1, pos_);
    if (f == -1) {
      // A stopped search also answers -1, which must not be taken for a stretch without
      // candidates.
      if (last || search_.Terminated()) {
        done_ = true;
        break;
      }
      // Candidates that need bytes from `end` on are probed again then.
      pos_ = std::max(pos_, end - longest_ + 1);
      return true;
    }
    Candidate(f, index, horizon());
  }
  return false;
}

void TXCarver::Candidate(int64_t f, int index, int64_t horizon) {
  const int number = SignatureOfIndex(index_map_, index);
  plat::Owned<TXDRScanFormat> format = FormatOfSignature(number).Create();
  auto* jpeg = dynamic_cast<TXDRScanFormatJPG*>(format.get());
  int64_t scan = -1;
  // Only a JPEG's end search is held to the horizon; other formats look for their end at once.
  const int64_t e = jpeg && horizon != kNoEnd ? jpeg->FindEndWithin(search_, f, horizon - 1, scan)
                                              : format->FindEnd(search_, f);
  const bool beyond = e == TXSearch::kBeyondLimit;
  if (waiting_.empty() && !beyond) {
    pos_ = Decide(f, number, std::move(format), e);
    return;
  }
  // Whether this candidate is probed at all hangs on the JPEG waiting before
  // it: it waits too, and the probe goes on as though that JPEG were not taken.
  if (jpeg) format.reset();
  waiting_.push_back({f, number, std::move(format), beyond ? -1 : e, beyond ? scan : -1});
  pos_ = f + kStep;
  // Far too many: the waiting ones are settled by reading ahead, and so is
  // every JPEG from here on.
  constexpr size_t kMaxWaiting = 1 << 16;
  if (waiting_.size() > kMaxWaiting) {
    read_ahead_ = true;
    Resolve(kNoEnd);
  }
}

void TXCarver::Resolve(int64_t horizon) {
  const int64_t limit = horizon == kNoEnd ? kNoEnd : horizon - 1;
  // No end marker up to the limit after this: a JPEG whose scan data begin
  // later has none either.
  int64_t clear_from = kNoEnd;
  for (TXWaiting& w : waiting_) {
    if (w.Scan < 0 || w.Scan >= clear_from) continue;
    const int64_t e = TXDRScanFormatJPG::EndAfterScan(search_, w.Scan, limit);
    if (e == TXSearch::kBeyondLimit) {
      clear_from = w.Scan;
      continue;
    }
    w.End = e;
    w.Scan = -1;
  }
  // Stops at the first JPEG whose end is still open, as everything behind it depends on that one.
  while (!waiting_.empty() && waiting_.front().Scan < 0) {
    TXWaiting w = std::move(waiting_.front());
    waiting_.pop_front();
    if (!w.Format) w.Format = FormatOfSignature(w.Number).Create();
    const int64_t next = Decide(w.Found, w.Number, std::move(w.Format), w.End);
    // The probe skips what a JPEG it took holds.
    while (!waiting_.empty() && waiting_.front().Found < next) waiting_.pop_front();
    pos_ = std::max(pos_, next);
  }
}

int64_t TXCarver::Decide(int64_t f, int number, plat::Owned<TXDRScanFormat> format, int64_t e) {
  int64_t next = f + kStep;
  // No end, given as -1, makes no file and moves the probe on by one step.
  if (e > f) {
    auto* aspect = plat::New<TXDRFoundFileAspect>();
    TXNotificationRef note = TXNotification<TXDRFoundFileAspect>::Make(aspect, nullptr);
    TXDRFileItem& item = *aspect->Item();
    item.PictureSize.Create(format->Width, format->Height);
    item.Status.SetScanValid();
    item.Extension = format->DetectedExtension();
    TXBlocks& blocks = *item.Blocks();
    // Logical positions are turned back into source positions, and a file running across a gap
    // between regions gets a block on each side.
    blocks.AssignClipped(regions_, regions_.PositionOf(f), regions_.PositionOf(e));
    const std::string ext = recovery::ascii_lower(item.Extension);
    const bool duplicate = same_files(files_, blocks, ext) ||
                           (ledger_ && (ledger_->Holds(blocks, ext) ||
                                        (ledger_->Pending && ledger_->Pending(blocks, ext))));
    TXCarveLedger::TXKept kept{note, &item, number, f, e, 0, false, false, false, nullptr};
    bool announce = false;
    if (!duplicate) {
      kept.Thumbnail = true;
      kept.ThumbnailOk = XDR::Gears::Work::TakeThumbnail(*format, item, source_);
      // The thumbnail's decode decides whether a JPEG is announced; its
      // picture is kept.
      announce = number != kSigJPEG || kept.ThumbnailOk;
      if (number == kSigJPEG && kept.ThumbnailOk) next = e + 1;
    } else if (number == kSigJPEG) {
      next = e + 1;
    }
    if (ledger_) {
      kept.Next = next;
      if (!kept.Thumbnail) kept.Format = std::move(format);
      auto& pass = ledger_->kept_[pass_];
      pass.push_back(std::move(kept));
      // Called on the stored copy, since Hold sets its announce flag and Settle and Announce read
      // it there.
      if (announce) ledger_->Hold(pass.back());
    } else if (announce) {
      worker_.NotifyObservers(note);
    }
  }
  return next;
}
