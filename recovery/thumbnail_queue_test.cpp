#include "recovery/thumbnail_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/testing/media_builders.h"
#include "recovery/format_jpeg.h"
#include "recovery/sources.h"
#include "recovery/sweep_stream.h"
#include "recovery/testing/found_file_collector.h"
#include "recovery/testing/test_streams.h"
#include "recovery/work_gear.h"

namespace {

using recovery::testing::TFaultyStream;
using recovery::testing::TFoundFileCollector;

std::shared_future<void> g_gate;

// A photo whose thumbnail waits until the test opens the gate.
class GatedJpeg : public TXDRScanFormatJPG {
  PLAT_CLASS(GatedJpeg, TXDRScanFormatJPG)

 public:
  bool MakeThumbnail(TXSize size, TXSize& dims, plat::TStream& data,
                     plat::TBitmap& image) override {
    g_gate.wait();
    return TXDRScanFormatJPG::MakeThumbnail(size, dims, data, image);
  }
};

struct FoundFile {
  TXNotificationRef Note;
  TXDRFileItem* Item;
};

FoundFile MakeFound(const std::string& name, int64_t start, int64_t length) {
  auto* aspect = plat::New<TXDRFoundFileAspect>();
  FoundFile f{TXNotification<TXDRFoundFileAspect>::Make(aspect, nullptr), aspect->Item()};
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
    FoundFile first = MakeFound("A.JPG", 0, static_cast<int64_t>(a.size()));
    FoundFile second = MakeFound("B.JPG", 1 << 16, static_cast<int64_t>(b.size()));
    FoundFile third = MakeFound("C.JPG", 1 << 15, 512);
    queue.Add(plat::Owned<TXDRScanFormat>(plat::New<GatedJpeg>()), first.Note, *first.Item);
    queue.Add(TXDRScanFormatJPG::FormatClass().Create(), second.Note, *second.Item);
    queue.Add(nullptr, third.Note, *third.Item);
    queue.AnnounceReady();
    EXPECT_TRUE(collector->Files.Count() == 0);
    EXPECT_TRUE(queue.Pending(*first.Item->Blocks(), ".jpg", all));
    EXPECT_TRUE(queue.Pending(*third.Item->Blocks(), ".jpg", all));
    EXPECT_FALSE(queue.Pending(*first.Item->Blocks(), ".avi", all));
    EXPECT_FALSE(
        queue.Pending(*first.Item->Blocks(), ".jpg", [](const TXDRFileItem&) { return false; }));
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

// A deleted file waits for the files before it with its thumbnail packed,
// in memory or set aside on disk, and is announced with the thumbnail as it
// was decoded, to the byte.
TEST(ThumbnailQueue, ADeletedFilesThumbnailWaitsPackedAndComesOutTheSame) {
  for (const bool spilled : {false, true}) {
    SCOPED_TRACE(spilled ? "set aside on disk" : "in memory");
    const std::vector<uint8_t> a = plat::test::MakeJpeg(64, 48, plat::clRed, 85, true);
    const std::vector<uint8_t> photo = plat::test::MakeJpeg(400, 300, plat::clTeal, 90, true);
    std::vector<uint8_t> bytes(1 << 18);
    recovery::testing::Put(bytes, 0, a);
    recovery::testing::Put(bytes, 1 << 16, photo);
    plat::TMemoryStream source;
    recovery::testing::LoadStream(source, bytes);
    FoundFile reference = MakeFound("!MG_0002.JPG", 1 << 16, static_cast<int64_t>(photo.size()));
    ASSERT_TRUE(XDR::Gears::Work::TakeThumbnail(*TXDRScanFormatJPG::FormatClass().Create(),
                                                *reference.Item, source));
    plat::Owned<TFoundFileCollector> collector = plat::MakeOwned<TFoundFileCollector>();
    plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
    collector->Listen(*worker);
    std::promise<void> open;
    g_gate = open.get_future().share();
    {
      TXThumbnailQueue queue(source, *worker, 2, 16);
      std::unique_ptr<plat::TSpillFile> spill = spilled ? plat::TSpillFile::Create() : nullptr;
      const plat::TSpillFile* file = spill.get();
      if (spilled) {
        ASSERT_NE(file, nullptr);
      }
      queue.SetSpill(std::move(spill));
      FoundFile live = MakeFound("IMG_0001.JPG", 0, static_cast<int64_t>(a.size()));
      FoundFile deleted = MakeFound("!MG_0002.JPG", 1 << 16, static_cast<int64_t>(photo.size()));
      deleted.Item->Status.SetDeletedEntry();
      queue.Add(plat::Owned<TXDRScanFormat>(plat::New<GatedJpeg>()), live.Note, *live.Item);
      queue.Add(TXDRScanFormatJPG::FormatClass().Create(), deleted.Note, *deleted.Item);
      open.set_value();
      queue.Drain();
      if (file) {
        EXPECT_GT(file->Size(), 0u);
      }
    }
    worker->UnsubscribeObserver(collector.get());
    ASSERT_EQ(collector->Files.Count(), 2);
    const TXImageObject& got = *collector->Files.Items(1)->Thumbnail();
    const TXImageObject& want = *reference.Item->Thumbnail();
    EXPECT_EQ(got.Width(), want.Width());
    EXPECT_EQ(got.Height(), want.Height());
    EXPECT_EQ(got.DataClass(), want.DataClass());
    EXPECT_EQ(got.DataStream()->Bytes(), want.DataStream()->Bytes());
  }
}

// A photo in two pieces, its second piece first on the source: the pieces
// read once, in file order, and the thumbnail decoded from them without
// reading the source again.
TEST(ThumbnailQueue, AFileHeldWholeIsReadOnceAndDecodedFromMemory) {
  // Small enough that the eighth-size decode is not kept: decoded twice.
  const std::vector<uint8_t> photo = plat::test::MakeJpeg(320, 240, plat::clTeal, 90, true);
  const size_t half = photo.size() / 2;
  std::vector<uint8_t> bytes = recovery::testing::RandomBytes(1 << 20, 5);
  const std::vector<uint8_t> head(photo.begin(), photo.begin() + static_cast<long>(half));
  const std::vector<uint8_t> tail(photo.begin() + static_cast<long>(half), photo.end());
  recovery::testing::Put(bytes, 700000, head);
  recovery::testing::Put(bytes, 4096, tail);
  recovery::testing::TFaultyStream source(bytes);
  plat::Owned<TFoundFileCollector> collector = plat::MakeOwned<TFoundFileCollector>();
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  collector->Listen(*worker);
  {
    TXThumbnailQueue queue(source, *worker, 2, 16);
    FoundFile f = MakeFound("IMG_0001.JPG", 700000, static_cast<int64_t>(half));
    f.Item->Blocks()->AddBlock(4096, static_cast<int64_t>(tail.size()));
    std::unique_ptr<TXHeldFile> held = queue.ReadWhole(*f.Item->Blocks());
    ASSERT_TRUE(held);
    ASSERT_EQ(held->Bytes.GetSize(), static_cast<int64_t>(photo.size()));
    EXPECT_TRUE(std::equal(photo.begin(), photo.end(), held->Bytes.Memory()));
    EXPECT_EQ(source.BytesRead(), static_cast<int64_t>(photo.size()));
    queue.Add(TXDRScanFormatJPG::FormatClass().Create(), f.Note, *f.Item, std::move(held));
    queue.Drain();
  }
  worker->UnsubscribeObserver(collector.get());
  EXPECT_EQ(source.BytesRead(), static_cast<int64_t>(photo.size()));
  ASSERT_EQ(collector->Files.Count(), 1);
  const TXDRFileItem& item = *collector->Files.Items(0);
  EXPECT_TRUE(item.Status.Contains(drThnValidated));
  EXPECT_EQ(item.PictureSize, (TXSize{320, 240}));
  ASSERT_TRUE(item.Thumbnail());
  EXPECT_EQ(item.Thumbnail()->Width(), 72);
}

// Files that are not held: too large, or not readable whole. The failure
// is left for the streamed check to meet, the thread's entry as it was.
TEST(ThumbnailQueue, ReadWholeLeavesUnreadableAndLargeFilesToTheStream) {
  std::vector<uint8_t> bytes = recovery::testing::RandomBytes(1 << 20, 6);
  recovery::testing::TFaultyStream source(bytes);
  source.AddBadRange(300000, 300511);
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  TXThumbnailQueue queue(source, *worker, 1, 16);
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> blocks;
  };
  const Case cases[] = {
      {"bad sector in the second piece", {{0, 4096}, {299008, 8192}}},
      {"past the end of the source", {{(1 << 20) - 4096, 8192}}},
      {"above the limit", {{0, 1 << 20}, {0, TXThumbnailQueue::kHeldFileLimit}}},
  };
  for (const Case& c : cases) {
    TXBlocks blocks;
    for (auto [start, length] : c.blocks) blocks.AddBlock(start, length);
    for (int32_t before : {0, static_cast<int32_t>(errFileNotFound)}) {
      XCore::Errors::ClearError();
      if (before) XCore::Errors::SetFirstError(before);
      EXPECT_FALSE(queue.ReadWhole(blocks)) << c.what;
      EXPECT_EQ(XCore::Errors::GetErrorCode(), before) << c.what;
    }
  }
  XCore::Errors::ClearError();
  // What a refused read took of the limit is given back: a file as large as
  // the limit is still held (else this read would wait for ever).
  EXPECT_TRUE(queue.ReadWhole(TXBlocks()) == nullptr);
  TXBlocks all;
  for (int64_t held = 0; held < TXThumbnailQueue::kHeldBytesLimit; held += 1 << 18)
    all.AddBlock((held >> 18) % 2 << 19, 1 << 18);  // apart, so that no two merge
  ASSERT_EQ(all.Size(), TXThumbnailQueue::kHeldBytesLimit);
  EXPECT_TRUE(queue.ReadWhole(all));
}

// Files held for decodes not yet done stay within the limit: the next read
// waits until one of them is freed.
TEST(ThumbnailQueue, HeldFilesStayWithinTheLimit) {
  const int64_t piece = TXThumbnailQueue::kHeldBytesLimit / 2 + 4096;
  std::vector<uint8_t> bytes(static_cast<size_t>(2 * piece));
  recovery::testing::TFaultyStream source(bytes);
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  TXThumbnailQueue queue(source, *worker, 1, 16);
  TXBlocks first, second;
  first.AddBlock(0, piece);
  second.AddBlock(piece, piece);
  std::unique_ptr<TXHeldFile> a = queue.ReadWhole(first);
  ASSERT_TRUE(a);
  auto b = std::async(std::launch::async, [&] { return queue.ReadWhole(second); });
  EXPECT_EQ(b.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  a.reset();
  EXPECT_TRUE(b.get());
}

// The deep scan's sweep over the queue's source: each chunk's bytes handed
// to the files awaiting them, then what is done announced.
void SweepOver(TXThumbnailQueue& queue, plat::TStream& source, int64_t chunk) {
  {
    TXSweepStream sweep(source, chunk, 3, 3, 1, &queue.SourceLock());
    const int64_t size = sweep.Size();
    for (int64_t done = 0; done < size;) {
      const int64_t end = std::min(size, done + chunk);
      while (sweep.Front() < end && sweep.Advance()) {
      }
      queue.Collect(sweep, end);
      sweep.Release(end - 2 * chunk);
      queue.AnnounceReady();
      done = end;
    }
  }
  queue.Drain();
}

std::vector<std::string> Names(const TFoundFileCollector& collector) {
  std::vector<std::string> names;
  for (int i = 0; i < collector.Files.Count(); ++i) names.push_back(collector.Files.Items(i)->Name);
  return names;
}

FoundFile MakeFound(const std::string& name,
                    const std::vector<std::pair<int64_t, int64_t>>& blocks) {
  FoundFile f = MakeFound(name, blocks[0].first, blocks[0].second);
  for (size_t i = 1; i < blocks.size(); ++i)
    f.Item->Blocks()->AddBlock(blocks[i].first, blocks[i].second);
  return f;
}

plat::Owned<TXDRScanFormat> Jpeg() { return TXDRScanFormatJPG::FormatClass().Create(); }

// Photos that await the sweep are put together from its chunks (a piece
// across two chunks, the second piece first on the source), checked and
// decoded from them: the source is read once, by the sweep. Deleted ones
// that are wiped or fail their check are left out, the others announced in
// the order added, a plain file among them.
TEST(ThumbnailQueue, FilesAwaitingTheSweepAreCheckedAndDecodedFromItsChunks) {
  constexpr int64_t kChunk = 64 * 1024;
  const std::vector<uint8_t> photo = plat::test::MakeJpeg(320, 240, plat::clTeal, 90, true);
  const std::vector<uint8_t> small = plat::test::MakeJpeg(64, 48, plat::clRed, 85, true);
  const int64_t half = static_cast<int64_t>(photo.size()) / 2;
  const int64_t head_at = 3 * kChunk - 3000;
  std::vector<uint8_t> bytes = recovery::testing::RandomBytes(1 << 20, 11);
  recovery::testing::Put(bytes, static_cast<size_t>(head_at),
                         {photo.begin(), photo.begin() + half});
  recovery::testing::Put(bytes, 4096, {photo.begin() + half, photo.end()});
  std::fill_n(bytes.begin() + 300000, 8192, uint8_t{0});
  recovery::testing::Put(bytes, 900000, small);
  TFaultyStream source(bytes);
  plat::Owned<TFoundFileCollector> collector = plat::MakeOwned<TFoundFileCollector>();
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  collector->Listen(*worker);
  const auto all = [](const TXDRFileItem&) { return true; };
  {
    TXThumbnailQueue queue(source, *worker, 2, 16);
    FoundFile live = MakeFound(
        "IMG_0001.JPG", {{head_at, half}, {4096, static_cast<int64_t>(photo.size()) - half}});
    FoundFile text = MakeFound("NOTES.TXT", 20000, 3000);
    FoundFile wiped = MakeFound("!MG_0002.JPG", 300000, 8192);
    FoundFile garbage = MakeFound("!MG_0003.JPG", 500000, 20000);
    FoundFile gone = MakeFound("!MG_0004.JPG", 900000, static_cast<int64_t>(small.size()));
    for (FoundFile* f : {&live, &wiped, &garbage, &gone})
      ASSERT_TRUE(queue.CanAwait(*f->Item->Blocks()));
    queue.Await(Jpeg(), live.Note, *live.Item, false, false);
    queue.Add(nullptr, text.Note, *text.Item);
    queue.Await(Jpeg(), wiped.Note, *wiped.Item, true, true);
    queue.Await(Jpeg(), garbage.Note, *garbage.Item, true, true);
    queue.Await(Jpeg(), gone.Note, *gone.Item, true, true);
    queue.AnnounceReady();
    EXPECT_EQ(collector->Files.Count(), 0);
    EXPECT_TRUE(queue.Pending(*garbage.Item->Blocks(), ".jpg", all));
    EXPECT_EQ(source.BytesRead(), 0);
    SweepOver(queue, source, kChunk);
    EXPECT_FALSE(queue.CanAwait(*live.Item->Blocks()));  // only before the sweep
  }
  worker->UnsubscribeObserver(collector.get());
  EXPECT_EQ(source.BytesRead(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(Names(*collector),
            (std::vector<std::string>{"IMG_0001.JPG", "NOTES.TXT", "!MG_0004.JPG"}));
  ASSERT_EQ(collector->Files.Count(), 3);
  const struct {
    int index;
    TXSize picture;
    int thumbnail_width;
  } expect[] = {{0, {320, 240}, 72}, {2, {64, 48}, 64}};
  for (const auto& e : expect) {
    const TXDRFileItem& item = *collector->Files.Items(e.index);
    EXPECT_TRUE(item.Status.Contains(drThnValidated)) << item.Name;
    EXPECT_EQ(item.PictureSize, e.picture) << item.Name;
    ASSERT_TRUE(item.Thumbnail());
    EXPECT_EQ(item.Thumbnail()->Width(), e.thumbnail_width) << item.Name;
  }
}

// A file that cannot be put together from the sweep is checked and decoded
// from the source as before: one with an unreadable sector (its decode meets
// the failure as the streamed path does), one that would take the memory
// of files under way past the bound. Once the scan has stopped nothing is
// read: a live file is announced unchecked, a deleted one left out.
TEST(ThumbnailQueue, FilesTheSweepCannotBringAreReadFromTheSourceUnlessTheScanStopped) {
  constexpr int64_t kChunk = 256 * 1024;
  constexpr int64_t kMiB = 1 << 20;
  const std::vector<uint8_t> photo = plat::test::MakeJpeg(320, 240, plat::clTeal, 90, true);
  const int64_t size = static_cast<int64_t>(photo.size());
  std::vector<uint8_t> bytes(static_cast<size_t>(48 * kMiB));
  recovery::testing::Put(bytes, 40 * kMiB, photo);
  struct Result {
    std::vector<std::string> names;
    std::vector<bool> thumbnails;
    int64_t read;
  };
  // Three files of 11 MiB, each begun early and ended late: the third does
  // not fit beside the first two. Then the photo, with a bad sector or not.
  const auto run = [&](bool bad, bool stopped) {
    TFaultyStream source(bytes);
    if (bad) source.AddBadRange(40 * kMiB + size - 100, 40 * kMiB + size - 100);
    plat::Owned<TFoundFileCollector> collector = plat::MakeOwned<TFoundFileCollector>();
    plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
    collector->Listen(*worker);
    {
      TXThumbnailQueue queue(source, *worker, 2, 16);
      std::vector<FoundFile> files;
      for (int i = 0; i < 3; ++i)
        files.push_back(MakeFound("SPREAD" + std::to_string(i) + ".JPG",
                                  {{i * kMiB, kMiB}, {(8 + 10 * i) * kMiB, 10 * kMiB}}));
      files.push_back(MakeFound("IMG_0001.JPG", 40 * kMiB, size));
      files.push_back(MakeFound("!MG_0002.JPG", 41 * kMiB, size));
      for (size_t i = 0; i < files.size(); ++i)
        queue.Await(Jpeg(), files[i].Note, *files[i].Item, i == 4, i == 4);
      if (stopped) {
        worker->Terminate(TXErrorData());
        queue.Drain();
      } else {
        SweepOver(queue, source, kChunk);
      }
    }
    worker->UnsubscribeObserver(collector.get());
    Result r{Names(*collector), {}, source.BytesRead()};
    for (int i = 0; i < collector->Files.Count(); ++i) {
      const TXImageObject* t = collector->Files.Items(i)->Thumbnail();
      r.thumbnails.push_back(t && t->Width() > 0);
    }
    return r;
  };
  const std::vector<std::string> spread = {"SPREAD0.JPG", "SPREAD1.JPG", "SPREAD2.JPG",
                                           "IMG_0001.JPG"};
  XCore::Errors::ClearError();
  const Result whole = run(false, false);
  EXPECT_EQ(whole.names, spread);
  EXPECT_EQ(whole.thumbnails, (std::vector<bool>{false, false, false, true}));
  // The third spread file once more, its check's window with it.
  EXPECT_GE(whole.read, 59 * kMiB);
  EXPECT_LE(whole.read, 59 * kMiB + kSourceBufferSize);

  XCore::Errors::ClearError();
  const Result bad = run(true, false);
  EXPECT_EQ(bad.names, spread);
  EXPECT_EQ(bad.thumbnails, (std::vector<bool>{false, false, false, false}));
  XCore::Errors::ClearError();

  const Result stopped = run(false, true);
  EXPECT_EQ(stopped.names, spread);
  EXPECT_EQ(stopped.thumbnails, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(stopped.read, 0);
}

}  // namespace
