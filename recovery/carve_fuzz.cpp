// Any input carved as a source ends cleanly: the signature probe, every
// format's end, the duplicate test and the thumbnail decode that decides
// about JPEGs, with bounded time and memory. Carving driven a stretch at a
// time over a sweep of small chunks, seen in place, finds the same files.
#include <cstring>
#include <string>

#include "platform/testing/fuzz_deadline.h"
#include "recovery/carving.h"
#include "recovery/sweep_stream.h"
#include "recovery/testing/found_file_collector.h"
#include "recovery/testing/fuzz_support.h"
#include "recovery/work_gear.h"

namespace {

using recovery::testing::TFoundFileCollector;

std::string Found(TXDRFileCollection& files) {
  std::string out;
  for (int i = 0; i < files.Count(); ++i) {
    const TXDRFileItem& item = *files.Items(i);
    out += item.Extension + " " + std::to_string(item.PictureSize.Width) + " ";
    for (const TXBlock& b : *item.Blocks())
      out += std::to_string(b.Start) + "+" + std::to_string(b.Length) + " ";
    out += "\n";
  }
  return out;
}

// The carving as the deep scan's sweep drives it.
std::string SweptFound(plat::TStream& source, const TXBlocks& regions) {
  constexpr int64_t kChunk = 4096;
  auto collector = plat::MakeOwned<TFoundFileCollector>();
  auto worker = plat::MakeOwned<TXWorker>();
  collector->Listen(*worker);
  {
    TXSweepStream sweep(source, kChunk, 3);
    TXSearch search;
    TXCarver carver(search, sweep, regions, collector->Files, *worker);
    const int64_t size = sweep.Size();
    for (int64_t end = 0; end < size;) {
      end = std::min(size, end + kChunk);
      while (sweep.Front() < end && sweep.Advance()) {
      }
      carver.Advance(carver.LogicalOf(end));
      carver.ForgetWindow();
      sweep.Release(end - 2 * kChunk);
    }
  }
  worker->UnsubscribeObserver(collector.get());
  return Found(collector->Files);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  plat::TMemoryStream source;
  source.SetSize(static_cast<int64_t>(size));
  if (size) std::memcpy(source.Memory(), data, size);
  // The first byte splits the source into two regions, as used clusters do.
  TXBlocks regions;
  const int64_t gap = size ? int64_t{data[0]} * 64 : 0;
  const int64_t half = static_cast<int64_t>(size) / 2;
  if (gap > 0 && half + gap < static_cast<int64_t>(size)) {
    regions.AddBlock(0, half);
    regions.AddBlock(half + gap, static_cast<int64_t>(size) - half - gap);
  } else if (size) {
    regions.AddBlock(0, static_cast<int64_t>(size));
  }
  auto collector = plat::MakeOwned<TFoundFileCollector>();
  auto worker = plat::MakeOwned<TXWorker>();
  collector->Listen(*worker);
  TXSearch search;
  // Twice, as the deep scan carves free space and then the used area.
  XDR::Gears::Work::CarveBlocks(search, source, regions, collector->Files, *worker);
  if (Found(collector->Files) != SweptFound(source, regions)) __builtin_trap();
  XDR::Gears::Work::CarveBlocks(search, source, regions, collector->Files, *worker);
  worker->UnsubscribeObserver(collector.get());
  return 0;
}
