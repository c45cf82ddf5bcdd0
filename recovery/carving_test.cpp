/*
 * Checks that carving through a ledger gives the same files as carving directly, and that settling
 * fails when a file found later would have changed the path of a pass. Each run pairs a worker
 * with a collector listening to it, so that what is announced ends up in the run's own collection.
 * The photos are generated and placed in random bytes.
 */
#include "recovery/carving.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/media_builders.h"
#include "recovery/testing/found_file_collector.h"
#include "recovery/testing/test_streams.h"
#include "recovery/work_gear.h"

namespace {

using recovery::testing::TFoundFileCollector;

using Bytes = std::vector<uint8_t>;

// Subscribes on construction and unsubscribes before either member is destroyed. Found gives
// extension, first block start and size in collection order, so comparing two runs compares their
// order too.
struct CarveRun {
  plat::Owned<TFoundFileCollector> collector = plat::MakeOwned<TFoundFileCollector>();
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  CarveRun() { collector->Listen(*worker); }
  ~CarveRun() { worker->UnsubscribeObserver(collector.get()); }
  std::string Found() {
    std::string out;
    for (int i = 0; i < collector->Files.Count(); ++i) {
      const TXDRFileItem& item = *collector->Files.Items(i);
      out += item.Extension + "@" + std::to_string(item.Blocks()->First().Start) + "+" +
             std::to_string(item.Size()) + " ";
    }
    return out;
  }
};

// A photo whose end is found but whose picture cannot be decoded: its frame
// claims no lines.
Bytes Undecodable(const Bytes& jpeg) {
  Bytes bad = jpeg;
  for (size_t i = 0; i + 8 < bad.size(); ++i) {
    // FF C0 opens a baseline frame header: two bytes of length and one of precision follow, so the
    // height is at offsets 5 and 6.
    if (bad[i] == 0xFF && bad[i + 1] == 0xC0) {
      bad[i + 5] = bad[i + 6] = 0;  // height
      break;
    }
  }
  return bad;
}

TEST(CarveLedger, SettledFilesAreThoseTheCarvingAnnouncesAtOnce) {
  Bytes source = recovery::testing::RandomBytes(1 << 20, 3);
  const Bytes a = plat::test::MakeJpeg(64, 48, plat::clRed, 85, true);
  recovery::testing::Put(source, 4096, a);
  recovery::testing::Put(source, 8192, Undecodable(a));
  recovery::testing::Put(source, 300000, plat::test::MakeJpeg(40, 90, plat::clBlue, 85, true));
  plat::TMemoryStream stream;
  recovery::testing::LoadStream(stream, source);
  TXBlocks regions;
  regions.AddBlock(0, 200000);
  regions.AddBlock(250000, (1 << 20) - 250000);

  CarveRun direct;
  TXSearch search;
  XDR::Gears::Work::CarveBlocks(search, stream, regions, direct.collector->Files, *direct.worker);
  // Keeps the final comparison from passing on two empty results.
  ASSERT_NE(direct.Found(), "");

  CarveRun kept;
  TXCarveLedger ledger([](const TXDRFileItem& item) { return item.Size() > 0; });
  {
    TXCarver carver(search, stream, regions, kept.collector->Files, *kept.worker, &ledger);
    // The regions hold 998576 bytes, so the sixteenth stretch, ending at 1048576, is the last and
    // ends the pass. The carver is gone before the ledger settles.
    for (int64_t end = 65536; carver.Advance(end); end += 65536) {
    }
  }
  EXPECT_EQ(kept.Found(), "");  // nothing before the ledger settles
  ASSERT_TRUE(ledger.Settle(kept.collector->Files, stream));
  ledger.Announce(*kept.worker);
  EXPECT_EQ(kept.Found(), direct.Found());
}

TEST(CarveLedger, AFileFoundMeanwhileThatWouldHaveMovedThePassFailsTheSettling) {
  Bytes source = recovery::testing::RandomBytes(256 << 10, 4);
  const Bytes bad = Undecodable(plat::test::MakeJpeg(64, 48, plat::clRed, 85, true));
  recovery::testing::Put(source, 4096, bad);
  plat::TMemoryStream stream;
  recovery::testing::LoadStream(stream, source);
  TXBlocks regions;
  regions.AddBlock(0, 256 << 10);

  CarveRun kept;
  TXCarveLedger ledger([](const TXDRFileItem& item) { return item.Size() > 0; });
  TXSearch search;
  {
    TXCarver carver(search, stream, regions, kept.collector->Files, *kept.worker, &ledger);
    // The photo's end is found but its thumbnail fails, so the pass goes on at 4608.
    carver.Advance();
  }
  // A lost folder's file with the photo's blocks: the carving would have
  // taken the photo for a duplicate and gone on past its end.
  auto* aspect = plat::New<TXDRFoundFileAspect>();
  TXNotificationRef note = TXNotification<TXDRFoundFileAspect>::Make(aspect, nullptr);
  aspect->Item()->Extension = ".JPG";
  // The blocks must equal the carved ones exactly; the extension may differ in case.
  aspect->Item()->Blocks()->AddBlock(4096, static_cast<int64_t>(bad.size()));
  kept.worker->NotifyObservers(note);
  // As a duplicate the photo would now be skipped to the byte after its end instead of 4608.
  EXPECT_FALSE(ledger.Settle(kept.collector->Files, stream));
}

}  // namespace
