#include "recovery/thumbnail_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/testing/media_builders.h"
#include "recovery/format_jpeg.h"
#include "recovery/testing/found_file_collector.h"
#include "recovery/testing/test_streams.h"

namespace {

using recovery::testing::TFoundFileCollector;

std::shared_future<void> g_gate;

// A photo whose thumbnail waits until the test opens the gate.
class GatedJpeg : public TXDRScanFormatJPG {
  PLAT_CLASS(GatedJpeg, TXDRScanFormatJPG)

 public:
  bool MakeThumbnail(TXSize size, TXSize& dims, plat::TStream& data, plat::TBitmap& image) override {
    g_gate.wait();
    return TXDRScanFormatJPG::MakeThumbnail(size, dims, data, image);
  }
};

struct Found {
  TXNotificationRef Note;
  TXDRFileItem* Item;
};

Found MakeFound(const std::string& name, int64_t start, int64_t length) {
  auto* aspect = plat::New<TXDRFoundFileAspect>();
  Found f{TXNotification<TXDRFoundFileAspect>::Make(aspect, nullptr), aspect->Item()};
  f.Item->Name = name;
  f.Item->Extension = ".JPG";
  f.Item->Blocks()->AddBlock(start, length);
  return f;
}

// Files are announced in the order added although a later decode ends
// first; a file waiting is seen as pending until then.
TEST(ThumbnailQueue, AnnouncesInTheOrderAddedWhileLaterDecodesFinishFirst) {
  const std::vector<uint8_t> a = plat::test::MakeJpeg(64, 48, plat::clRed, 85, true);
  const std::vector<uint8_t> b = plat::test::MakeJpeg(40, 30, plat::clBlue, 85, true);
  std::vector<uint8_t> bytes(1 << 17);
  recovery::testing::Put(bytes, 0, a);
  recovery::testing::Put(bytes, 1 << 16, b);
  plat::TMemoryStream source;
  recovery::testing::LoadStream(source, bytes);
  plat::Owned<TFoundFileCollector> collector = plat::MakeOwned<TFoundFileCollector>();
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  collector->Listen(*worker);
  std::promise<void> open;
  g_gate = open.get_future().share();
  const auto all = [](const TXDRFileItem&) { return true; };
  {
    TXThumbnailQueue queue(source, *worker, 2, 16);
    Found first = MakeFound("A.JPG", 0, static_cast<int64_t>(a.size()));
    Found second = MakeFound("B.JPG", 1 << 16, static_cast<int64_t>(b.size()));
    Found third = MakeFound("C.JPG", 1 << 15, 512);
    queue.Add(plat::Owned<TXDRScanFormat>(plat::New<GatedJpeg>()), first.Note, *first.Item);
    queue.Add(TXDRScanFormatJPG::FormatClass().Create(), second.Note, *second.Item);
    queue.Add(nullptr, third.Note, *third.Item);
    queue.AnnounceReady();
    EXPECT_TRUE(collector->Files.Count() == 0);
    EXPECT_TRUE(queue.Pending(*first.Item->Blocks(), ".jpg", all));
    EXPECT_TRUE(queue.Pending(*third.Item->Blocks(), ".jpg", all));
    EXPECT_FALSE(queue.Pending(*first.Item->Blocks(), ".avi", all));
    EXPECT_FALSE(queue.Pending(*first.Item->Blocks(), ".jpg", [](const TXDRFileItem&) { return false; }));
    open.set_value();
    queue.Drain();
    EXPECT_FALSE(queue.Pending(*first.Item->Blocks(), ".jpg", all));
  }
  worker->UnsubscribeObserver(collector.get());
  ASSERT_EQ(collector->Files.Count(), 3);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(collector->Files.Items(i)->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.JPG", "B.JPG", "C.JPG"}));
  for (int i = 0; i < 2; ++i) {
    const TXImageObject* t = collector->Files.Items(i)->Thumbnail();
    ASSERT_TRUE(t);
    EXPECT_GT(t->Width(), 0) << i;
  }
}

}  // namespace
