/*
 * Drives the recovery engine from action to result on fake devices, and checks what a scan finds,
 * what a restore writes and what a disk image holds. A harness puts the fake device layer in
 * place, makes an engine with no skin, and subscribes a recorder to the view gear. Actions go in
 * through that gear, the work runs on its own thread while the test pumps messages, and the
 * results are read from the recorder and the data gear. The scan tests build their sources first,
 * either FAT images with live, deleted and lost files or plain bytes with pictures inside; those
 * that need mkfs.fat are skipped without it. Two of the restore tests leave the engine out and
 * call the restore on a memory stream.
 */
#include "recovery/recovery_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/string_utils.h"
#include "core/testing/english.h"
#include "platform/file_utils.h"
#include "platform/jpeg.h"
#include "platform/message_queue.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/udisks_stand_in.h"
#include "platform/thread.h"
#include "recovery/disk_image_creation.h"
#include "recovery/recovery_texts.h"
#include "recovery/restore.h"
#include "recovery/testing/fat_image_builder.h"
#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"

namespace {

using Bytes = std::vector<uint8_t>;
using recovery::testing::FatImageBuilder;

// The settings as a test sets them: one filter object, owned here and handed out as a bare
// pointer, so this object has to outlive the engine that asks for it.
class TestIni : public TXManagedObject, public virtual IXDRIni {
  PLAT_CLASS(TestIni, TXManagedObject)

 public:
  plat::Owned<TXDRFileTypes> Types{plat::New<TXDRFileTypes>()};
  TXDRFileTypes* GetFileTypes() override { return Types.get(); }
  // Only these extensions (groups all on).
  void Select(const std::set<std::string>& exts) {
    // The macro then runs once for each flag in the list and overwrites it. A name without a
    // leading underscore is a group and stays on; for _jpg the underscore is dropped and ".jpg" is
    // looked up in the set, so with {".jpg"} it is on and _avi is off.
    Types->SelectAll();
#define XDR_TEST_FLAG(name) \
  Types->name = std::string(#name)[0] != '_' || exts.contains("." + std::string(#name).substr(1));
    XDR_FILE_TYPE_FLAGS(XDR_TEST_FLAG)
#undef XDR_TEST_FLAG
  }
};

// Answers the cluster question from a script, so that an image copy runs without a window. The
// n-th question gets the n-th answer, and the last answer serves all later ones: with one answer,
// questions 1, 2 and 3 all get it.
class TestAsker : public IXDRClusterErrorAsker {
 public:
  std::vector<std::pair<uint8_t, int64_t>> Answers;  // choice, skip count
  std::vector<int64_t> Asked;                        // cluster numbers
  void AskClusterError(TXDRClusterErrorData& data) override {
    // The copy runs on a work thread, but the question has to arrive on the main thread, where a
    // window could be shown.
    EXPECT_TRUE(plat::IsMainThread());
    Asked.push_back(data.ClusterNumber);
    // The question is already recorded, so the smaller size is at least 1 unless no answer was
    // given. With an empty list the index wraps round and at() throws, which makes an unexpected
    // question fail the test.
    const auto a = Answers.at(std::min(Asked.size(), Answers.size()) - 1);
    data.Choice = a.first;
    data.SkipCount = a.second;
  }
};

// What the view gear hands to the pages.
class Recorder : public plat::TObject {
  // Subscribed to everything the view gear sends out, it sorts each notification by the aspect it
  // carries. It is never cleared, so a test that runs several actions finds the records of all of
  // them, oldest first.
  PLAT_CLASS(Recorder, plat::TObject)

 public:
  std::vector<int32_t> Progress;
  std::vector<std::string> Added;
  std::vector<std::string> Log;
  std::vector<std::pair<std::string, int32_t>> Ended;
  // Bare pointers, kept to compare identity. They keep nothing alive, so a test may look through
  // one only while it holds the notification itself.
  std::vector<IXNotification*> Seen;

  void On(IXNotification* n) {
    Seen.push_back(n);
    if (auto* p = AspectOf<TXProgressChangedAspect>(n)) Progress.push_back(p->Position);
    if (auto* a = AspectOf<TXDRAddFileAspect>(n)) Added.push_back(a->Item->Name);
    if (auto* l = AspectOf<TXLogStringAspect>(n)) Log.push_back(l->Text);
    // The text is the operation's name, such as "DeepScan", and the code is 0 for success; tests
    // wait on the length of this list to know that work has ended.
    if (auto* e = AspectOf<TXOperationThreadTerminatedAspect>(n))
      Ended.emplace_back(e->Text, e->ErrorData.Code);
  }
};

// Keeps the main thread's messages moving while the work thread runs. The condition is checked
// before the first wait, so one that already holds returns at once. There is no time limit: a
// condition that never comes true hangs the test.
void Pump(const std::function<bool()>& done) {
  while (!done()) {
    plat::WaitMessage(50);
    plat::ProcessMessages();
  }
}

Bytes Jpeg(int w, int h, plat::TColor c) { return plat::test::MakeJpeg(w, h, c, 85, true); }

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

struct Harness {
  // The order of the members matters, since they are made downwards and destroyed upwards: the
  // fake layer is there before the engine can open a device and goes last, and the settings
  // outlive the engine that refers to them.
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scoped{layer};
  plat::Owned<TestIni> ini{plat::New<TestIni>()};
  // The skin is null and the engine makes its plain view gear, so no window is built.
  plat::Owned<TXVLMEngine> engine{CreateVLMEngine(plat::IRef<IXDRIni>(ini.get()), nullptr)};
  plat::Owned<Recorder> rec{plat::New<Recorder>()};
  TestAsker asker;

  Harness() {
    // Subscribed before any action is sent, so the recorder misses nothing of the first run.
    engine->ViewGear()->SubscribeAll(TXObserverMethod::Of<&Recorder::On>(rec.get()));
    Gear()->ClusterErrorAsker = &asker;
  }
  ~Harness() {
    // The engine goes first, while the asker and the recorder it points to still exist; left to
    // the members' own order they would be destroyed before it. The pump then lets any remaining
    // thread finish while the fake devices are still in place.
    engine.reset();
    Pump([] { return plat::LiveThreadCount() == 0; });
  }
  TXDRDataGear& Data() { return *engine->DataGear(); }
  TXDRWorkerGear* Gear() { return dynamic_cast<TXDRWorkerGear*>(engine->WorkerGear()); }
  TXDRFileCollection& Files() { return *Data().Files; }

  template <class A>
  void Action() {
    // The view gear is the way in for actions as well as the way out for results, so a test takes
    // the same path through the engine's OnAction as a page would.
    engine->ViewGear()->NotifyObservers(TXNotification<A>::Make(plat::New<A>()));
  }
  // The scan tests pass a size of 0 and still get the whole device scanned. For an image file the
  // size counts: it sets how many bytes are copied, as the 700-byte volume on a 4096-byte device
  // shows.
  void ChooseDisk(const std::string& path, int64_t size) {
    engine->ViewGear()->NotifyObservers(
        TXNotification<TXDiskAspect>::Make(plat::New<TXDiskAspect>(path, size, uint8_t{0})));
  }
  // Runs one action to its end; answers the end's code.
  template <class A>
  int32_t Run() {
    // Ends of earlier runs stay in the recorder, so a new one is recognised by the count having
    // grown.
    const size_t ends = rec->Ended.size();
    Action<A>();
    // Both conditions are needed. The end may be announced while its thread is still alive, and a
    // command sent while work is running is ignored, so returning early could lose the next
    // action.
    Pump([&] { return rec->Ended.size() > ends && plat::LiveThreadCount() == 0; });
    return rec->Ended.back().second;
  }
  int32_t Scan() { return Run<TXDRActionDeepScan>(); }
  std::map<std::string, TXDRFileItem*> ByName() {
    std::map<std::string, TXDRFileItem*> m;
    // Files of equal name collapse to the last one, so the size of this map does not prove that
    // there are no duplicates; the tests compare the collection's count for that. The pointers
    // belong to the collection.
    for (int i = 0; i < Files().Count(); ++i) m[Files().Items(i)->Name] = Files().Items(i);
    return m;
  }
};

// A FAT card: a folder lost to a quick format, then live and deleted photos,
// a text file and two photos written raw into free space.
struct Card {
  // The sizes and colours differ from picture to picture, so a restored file cannot match the
  // wrong original.
  Bytes live = Jpeg(64, 48, plat::clRed);
  Bytes gone = Jpeg(80, 40, plat::clLime);
  Bytes lost = Jpeg(40, 40, plat::clWhite);
  Bytes raw1 = Jpeg(96, 64, plat::clRed);
  Bytes raw2 = Jpeg(32, 96, plat::clLime);
  int64_t raw1_at = 0, raw2_at = 0;
  FatImageBuilder b;

  // The builder takes the FAT width, the volume size in KiB and the sectors per cluster. The first
  // card is 16 MiB with 2048-byte clusters, the second 40000 KiB with 512-byte clusters.
  explicit Card(int bits)
      : b(bits == 16 ? FatImageBuilder(16, 16384, 4) : FatImageBuilder(32, 40000, 1)) {
    // One MiB of padding pushes OLD and its photo up the volume. After the quick format new files
    // are placed from the first cluster again, so without the padding they would overwrite the
    // lost folder that the scan is meant to find.
    b.AddFile("PAD.BIN", recovery::testing::PatternBytes(1 << 20, 7));
    b.MakeDir("OLD");
    b.AddFile("OLD/IMG_0003.JPG", lost);
    b.QuickFormat();
    b.MakeDir("DCIM");
    b.AddFile("DCIM/IMG_0001.JPG", live);
    b.AddFile("NOTES.TXT", recovery::testing::PatternBytes(3000, 3));
    b.AddFile("DCIM/IMG_0002.JPG", gone);
    // Deleted clips: one whose clusters still hold it, one whose clusters
    // hold other bytes (its format check refuses it).
    b.AddFile("DCIM/MOV_0001.AVI", recovery::testing::AviFile(4992, 5000));
    b.AddFile("DCIM/MOV_0002.AVI", recovery::testing::RandomBytes(5000, 8));
    // Deleting a FAT file overwrites the first byte of its name, which is why the scan reports
    // IMG_0002.JPG as !MG_0002.JPG. The photo in the lost folder was never deleted and keeps its
    // full name.
    for (const char* name : {"DCIM/IMG_0002.JPG", "DCIM/MOV_0001.AVI", "DCIM/MOV_0002.AVI"})
      b.Delete(name);
    const int64_t size = static_cast<int64_t>(b.ReadImage().size());
    raw1_at = size - (4 << 20);
    // The extra 512 bytes put this photo one sector into a 2048-byte cluster on the FAT16 card, so
    // it is found only if the carving looks at every sector and not just at cluster starts.
    raw2_at = size - (2 << 20) + 512;
    // Patched straight into the image, these photos have no directory entry and no cluster chain;
    // only carving can find them.
    b.Patch(raw1_at, raw1);
    b.Patch(raw2_at, raw2);
  }
};

class DeepScanFat : public ::testing::TestWithParam<int> {};

// The scan and the restore run in one test because the restore works from the list the scan leaves
// in the data gear.
TEST_P(DeepScanFat, AnnouncesEveryFileOnceAndRestoresThemIntact) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  Card card(GetParam());
  Harness h;
  h.layer.AddFileDevice("/dev/sdz1", card.b.ImagePath());
  h.ChooseDisk("/dev/sdz1", 0);
  EXPECT_EQ(h.Scan(), 0);
  EXPECT_EQ(h.rec->Ended.back().first, "DeepScan");

  auto files = h.ByName();
  std::set<std::string> names;
  for (auto& [n, item] : files) names.insert(n);
  // The padding and the text file are left out because their types are not recovered, and the
  // second clip because its bytes are no clip. Carved files have no name to recover and get
  // running numbers.
  EXPECT_EQ(names, (std::set<std::string>{"IMG_0001.JPG", "!MG_0002.JPG", "IMG_0003.JPG",
                                          "!OV_0001.AVI", "000001.jpg", "000002.jpg"}));
  // Each announced once, in the order found.
  EXPECT_EQ(h.rec->Added.size(), static_cast<size_t>(h.Files().Count()));
  EXPECT_EQ(std::set<std::string>(h.rec->Added.begin(), h.rec->Added.end()), names);
  ASSERT_TRUE(files.count("IMG_0001.JPG"));
  EXPECT_TRUE(files["IMG_0001.JPG"]->Status.Contains(drEntry));
  ASSERT_TRUE(files.count("000001.jpg"));
  EXPECT_TRUE(files["000001.jpg"]->Status.Contains(drScanValid));
  // The first number goes to the photo nearer the start of the free space, so the names follow
  // position here.
  EXPECT_EQ(files["000001.jpg"]->Blocks()->First().Start, card.raw1_at);
  // Pictures found either way keep their size and thumbnail; a clip has none
  // to make.
  struct Want {
    const char* name;
    TXSize size;
    bool picture;
  };
  for (const Want& w : {Want{"IMG_0001.JPG", {64, 48}, true}, Want{"!MG_0002.JPG", {80, 40}, true},
                        Want{"000001.jpg", {96, 64}, true}, Want{"!OV_0001.AVI", {0, 0}, false}}) {
    ASSERT_TRUE(files.count(w.name)) << w.name;
    // The clip counts as validated too: the status says that the thumbnail step is done with the
    // file, not that a picture came out of it. The width below tells the two apart.
    EXPECT_TRUE(files[w.name]->Status.Contains(drThnValidated)) << w.name;
    EXPECT_EQ(files[w.name]->PictureSize, w.size) << w.name;
    EXPECT_EQ(files[w.name]->Thumbnail()->Width() > 0, w.picture) << w.name;
  }

  // Milestones of the passes, in order, and the position never falls.
  const auto& p = h.rec->Progress;
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
  size_t at = 0;
  for (int32_t m : {350, 500, 750, 1000}) {
    // Each search starts where the last milestone was found, so the four must appear in this
    // order. A sorted list alone would also accept a pass that never reported its milestone.
    auto it = std::find(p.begin() + static_cast<long>(at), p.end(), m);
    ASSERT_NE(it, p.end()) << m;
    at = static_cast<size_t>(it - p.begin());
  }

  // Everything restored byte for byte, from the volume opened again.
  plat::test::TTempDir out;
  // The target is set only now: a scan does not need one, and the restore reads it from the data
  // gear when it starts.
  h.Data().TargetFolder = out.Path();
  EXPECT_EQ(h.Run<TXDRActionRestoreFiles>(), 0);
  EXPECT_EQ(h.rec->Ended.back().first, "Restore");
  EXPECT_EQ(ReadFile(out.File("IMG_0001.JPG")), card.live);
  EXPECT_EQ(ReadFile(out.File("!MG_0002.JPG")), card.gone);
  EXPECT_EQ(ReadFile(out.File("IMG_0003.JPG")), card.lost);
  EXPECT_EQ(ReadFile(out.File("000001.jpg")), card.raw1);
  EXPECT_EQ(ReadFile(out.File("000002.jpg")), card.raw2);
}

INSTANTIATE_TEST_SUITE_P(Fat, DeepScanFat, ::testing::Values(16, 32),
                         [](const auto& info) { return "FAT" + std::to_string(info.param); });

TEST(DeepScan, TiffsTheFileSystemFoundAreNotCarvedAgain) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  // One ends with a text value, one with its directory: the carved ends are
  // the files' own, so the carved finds have the found files' blocks.
  const Bytes text_last = recovery::testing::TiffDataFirst(true, 5001, true);
  const Bytes directory_last = recovery::testing::TiffDataFirst(false, 7000, false);
  FatImageBuilder b(16, 16384, 4);
  b.MakeDir("SCANS");
  b.AddFile("SCANS/PAGE_001.TIF", text_last);
  b.AddFile("SCANS/PAGE_002.TIF", directory_last);
  Harness h;
  h.layer.AddFileDevice("/dev/sdz1", b.ImagePath());
  h.ChooseDisk("/dev/sdz1", 0);
  EXPECT_EQ(h.Scan(), 0);
  std::set<std::string> names;
  for (auto& [n, item] : h.ByName()) names.insert(n);
  // A second, carved find of either file would show up here under a running number.
  EXPECT_EQ(names, (std::set<std::string>{"PAGE_001.TIF", "PAGE_002.TIF"}));

  plat::test::TTempDir out;
  h.Data().TargetFolder = out.Path();
  EXPECT_EQ(h.Run<TXDRActionRestoreFiles>(), 0);
  EXPECT_EQ(ReadFile(out.File("PAGE_001.TIF")), text_last);
  EXPECT_EQ(ReadFile(out.File("PAGE_002.TIF")), directory_last);
}

// A card with every way a file is found: live (one in two pieces), deleted,
// lost with its folder, carved from free space, a photo starting in the last
// 512 bytes of a free gap and running on into a live file's clusters, and
// one ending in the volume's last cluster.
struct EveryWayCard {
  FatImageBuilder b;

  static int64_t Find(const Bytes& image, const Bytes& what) {
    // Only the first 64 bytes are compared, so the piece looked for must be at least that long and
    // must differ from everything before it within those bytes. The answer is a byte offset, or -1
    // when nothing matches.
    const auto it = std::search(image.begin(), image.end(), what.begin(), what.begin() + 64);
    return it == image.end() ? -1 : it - image.begin();
  }

  explicit EveryWayCard(int bits)
      : b(bits == 16 ? FatImageBuilder(16, 16384, 4) : FatImageBuilder(32, 40000, 1)) {
    using recovery::testing::PatternBytes;
    using namespace XDR::Work::F::FAT;
    // The cluster size comes from the boot sector, so the same steps fit both cards: GAP.BIN and
    // SPACER.BIN take exactly one cluster on each, 2048 bytes on FAT16 and 512 on FAT32.
    const TXBootSector boot = b.Boot();
    const uint32_t cluster = ClusterSize(boot);
    b.AddFile("PAD.BIN", PatternBytes(1 << 20, 7));
    b.MakeDir("OLD");
    b.AddFile("OLD/IMG_0003.JPG", Jpeg(40, 40, plat::clWhite));
    b.AddFile("OLD/IMG_0004.JPG", Jpeg(120, 90, plat::clBlue));
    b.QuickFormat();
    b.MakeDir("DCIM");
    b.AddFile("DCIM/IMG_0001.JPG", Jpeg(64, 48, plat::clRed));
    b.AddFile("DCIM/IMG_0002.JPG", Jpeg(80, 40, plat::clLime));
    b.AddFile("DCIM/IMG_0005.JPG", Jpeg(200, 150, plat::clGray));
    b.AddFile("DCIM/IMG_0006.JPG", Jpeg(160, 120, plat::clSilver));
    // GAP.BIN is deleted below and leaves a free cluster directly in front of the live USED.BIN.
    // The two must be added one after the other, or the photo patched in later would not run from
    // free into used clusters.
    b.AddFile("GAP.BIN", PatternBytes(cluster, 21));
    b.AddFile("USED.BIN", PatternBytes(16384, 22));
    b.AddFile("DCIM/MOV_0001.AVI", recovery::testing::AviFile(4992, 5000));
    const Bytes split = Jpeg(640, 480, plat::clTeal);
    b.AddFile("DCIM/IMG_0007.JPG", split);
    // The spacer holds the cluster right behind the split photo, so the photo's moved cluster
    // cannot end up next to the rest of it.
    b.AddFile("SPACER.BIN", PatternBytes(cluster, 23));
    // The deletions wait until every file has been added; otherwise a later file could be placed
    // in the freed clusters and destroy what should be found there.
    for (const char* name :
         {"DCIM/IMG_0002.JPG", "DCIM/IMG_0006.JPG", "GAP.BIN", "DCIM/MOV_0001.AVI"})
      b.Delete(name);
    // The live photo's last cluster moves past the spacer: a file in two pieces.
    {
      const Bytes before = b.ReadImage();
      auto cluster_at = [&](int64_t offset) {
        // FAT numbers its data clusters from 2, so the first byte of the data area belongs to
        // cluster 2.
        return static_cast<uint32_t>((offset - static_cast<int64_t>(DataOffset(boot))) / cluster +
                                     2);
      };
      // Here the whole photo is matched and not just 64 bytes, because JPEGs made by the same
      // encoder can begin alike.
      const uint32_t first = cluster_at(
          std::search(before.begin(), before.end(), split.begin(), split.end()) - before.begin());
      // Rounds up to whole clusters: 10429 bytes in 2048-byte clusters are (10429 + 2047) / 2048 =
      // 6.
      const uint32_t pieces = static_cast<uint32_t>((split.size() + cluster - 1) / cluster);
      // On the FAT16 card the photo starts in cluster 19, so its sixth piece is cluster 24. The
      // spacer is cluster 25, and the piece goes to 26, at offset 100352. The photo's extents
      // become 86016+10240 and 100352+189.
      b.MoveCluster(first + pieces - 1, cluster_at(Find(before, PatternBytes(cluster, 23))) + 1);
    }

    // Read again because the deletions and the move have changed the image since the last copy.
    const Bytes image = b.ReadImage();
    const int64_t gap = Find(image, PatternBytes(cluster, 21));
    // The photo starts in the last sector of the free cluster. On FAT16 the gap lies at 61440, so
    // the start is 61440 + 2048 - 512 = 62976; of its 1301 bytes 512 are in the gap and 789 in
    // USED.BIN, whose bytes they overwrite.
    b.Patch(gap + cluster - 512, Jpeg(150, 100, plat::clBlue));
    b.Patch(static_cast<int64_t>(image.size()) - (4 << 20), Jpeg(96, 64, plat::clRed));
    // Counts the whole clusters behind the data offset, with the product widened to 64 bits first.
    // As numbering starts at 2, the last cluster is this count plus 1: 8167 clusters on the FAT16
    // card, the last being number 8168.
    const uint32_t clusters = static_cast<uint32_t>(
        (uint64_t{TotalSectors(boot)} * BytesPerSector(boot) - DataOffset(boot)) / cluster);
    const Bytes last = Jpeg(48, 32, plat::clBlack);
    const int64_t end = ClusterOffset(boot, clusters + 1) + cluster;
    // Rounded down to a sector, since carved files are expected at sector starts. With the end at
    // 16777216 and 651 bytes, 16776565 becomes 16776192, and the photo ends 373 bytes before the
    // end of the volume.
    b.Patch((end - static_cast<int64_t>(last.size())) / 512 * 512, last);
  }
};

// One line per found file, in the order found: name, extension, status,
// extents, thumbnail and picture size.
std::string FoundText(TXDRFileCollection& files) {
  std::string out;
  for (int i = 0; i < files.Count(); ++i) {
    const TXDRFileItem& item = *files.Items(i);
    // Extents are written as start+length in bytes, separated by commas, so a file in two pieces
    // reads [86016+10240,100352+189]. An item without blocks gives empty brackets.
    out += item.Name + " " + item.Extension + " (" + item.Status.ToText() + ") [";
    if (item.Blocks())
      for (int32_t k = 0; k < item.Blocks()->Count(); ++k)
        out += (k ? "," : "") + std::to_string(item.Blocks()->Items(k).Start) + "+" +
               std::to_string(item.Blocks()->Items(k).Length);
    // A missing thumbnail is written as "-", and one that is there but empty as 0x0, so the two
    // cannot be confused in the pinned text.
    const TXImageObject* t = item.Thumbnail();
    out += "] thumb " + (t ? std::to_string(t->Width()) + "x" + std::to_string(t->Height()) : "-") +
           " picture " + std::to_string(item.PictureSize.Width) + "x" +
           std::to_string(item.PictureSize.Height) + "\n";
  }
  return out;
}

// The deep scan's results on these cards, as the two-pass engine (FAT
// pass, lost folders, free space, then the used area) gave them: any faster
// way of scanning must give the same list.
struct PinnedScan {
  int bits;
  const char* found;
};

// Names, order, extents and picture sizes are all compared as one string, so a change in the order
// of the passes fails here even if the same files are found.
class DeepScanPinned : public ::testing::TestWithParam<PinnedScan> {};

TEST_P(DeepScanPinned, FindsWhatTheTwoPassEngineFound) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  EveryWayCard card(GetParam().bits);
  Harness h;
  h.layer.AddFileDevice("/dev/sdz1", card.b.ImagePath());
  h.ChooseDisk("/dev/sdz1", 0);
  ASSERT_EQ(h.Scan(), 0);
  EXPECT_EQ(FoundText(h.Files()), GetParam().found);
  const auto& p = h.rec->Progress;
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
}

// The lists follow the passes and not the positions: on FAT16 000003 at 62976 comes after 000002
// at 16776192. The photo in two pieces is there twice, by its entry with two extents and carved as
// the single run 86016+10429, because the blocks differ. Thumbnails are at most 72 wide and keep
// the proportions: 80x40 gives 72x36, while 48x32 stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Fat, DeepScanPinned,
    ::testing::Values(
        PinnedScan{
            16,
            "IMG_0001.JPG .JPG (drThnValidated drEntry) [53248+819] thumb 64x48 picture 64x48\n"
            "IMG_0005.JPG .JPG (drThnValidated drEntry) [57344+1868] thumb 72x54 picture 200x150\n"
            "IMG_0007.JPG .JPG (drThnValidated drEntry) [86016+10240,100352+189] thumb 72x54 "
            "picture 640x480\n"
            "!MG_0002.JPG .JPG (drThnValidated drDeletedEntry) [55296+887] thumb 72x36 picture "
            "80x40\n"
            "!MG_0006.JPG .JPG (drThnValidated drDeletedEntry) [59392+1541] thumb 72x54 picture "
            "160x120\n"
            "!OV_0001.AVI .AVI (drThnValidated drDeletedEntry) [79872+5000] thumb 0x0 picture 0x0\n"
            "IMG_0003.JPG .JPG (drThnValidated drDeletedEntry) [1101824+778] thumb 40x40 picture "
            "40x40\n"
            "IMG_0004.JPG .JPG (drThnValidated drDeletedEntry) [1103872+1122] thumb 72x54 picture "
            "120x90\n"
            "000001.jpg .jpg (drThnValidated drScanValid) [12582912+1015] thumb 72x48 picture "
            "96x64\n"
            "000002.jpg .jpg (drThnValidated drScanValid) [16776192+651] thumb 48x32 picture "
            "48x32\n"
            "000003.jpg .jpg (drThnValidated drScanValid) [62976+1301] thumb 72x48 picture "
            "150x100\n"
            "000004.jpg .jpg (drThnValidated drScanValid) [86016+10429] thumb 72x54 picture "
            "640x480\n"},
        PinnedScan{
            32,
            "IMG_0001.JPG .JPG (drThnValidated drEntry) [648192+819] thumb 64x48 picture 64x48\n"
            "IMG_0005.JPG .JPG (drThnValidated drEntry) [650240+1868] thumb 72x54 picture 200x150\n"
            "IMG_0007.JPG .JPG (drThnValidated drEntry) [676352+10240,687616+189] thumb 72x54 "
            "picture 640x480\n"
            "!MG_0002.JPG .JPG (drThnValidated drDeletedEntry) [649216+887] thumb 72x36 picture "
            "80x40\n"
            "!MG_0006.JPG .JPG (drThnValidated drDeletedEntry) [652288+1541] thumb 72x54 picture "
            "160x120\n"
            "!OV_0001.AVI .AVI (drThnValidated drDeletedEntry) [671232+5000] thumb 0x0 picture "
            "0x0\n"
            "IMG_0003.JPG .JPG (drThnValidated drDeletedEntry) [1696768+778] thumb 40x40 picture "
            "40x40\n"
            "IMG_0004.JPG .JPG (drThnValidated drDeletedEntry) [1697792+1122] thumb 72x54 picture "
            "120x90\n"
            "000001.jpg .jpg (drThnValidated drScanValid) [36765696+1015] thumb 72x48 picture "
            "96x64\n"
            "000002.jpg .jpg (drThnValidated drScanValid) [40958976+651] thumb 48x32 picture "
            "48x32\n"
            "000003.jpg .jpg (drThnValidated drScanValid) [654336+1301] thumb 72x48 picture "
            "150x100\n"
            "000004.jpg .jpg (drThnValidated drScanValid) [676352+10429] thumb 72x54 picture "
            "640x480\n"}),
    [](const auto& info) { return "FAT" + std::to_string(info.param.bits); });

// The photos the file system names, live and deleted, are read from the
// card once in the whole scan, however often their check, their thumbnail
// and the carving look at them: the sweep's read serves them all. On a card
// this small (chunks of 256 KiB) the carving's look for a file's end still
// reaches past the chunks held now and then, hence the margin; reading the
// photos for the FAT pass as well would take it past twice their size.
TEST(DeepScan, EachPhotoTheFileSystemNamesIsReadFromTheCardOnce) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  FatImageBuilder b(16, 16384, 4);
  b.MakeDir("DCIM");
  for (int i = 0; i < 8; ++i) {
    // Small pictures, so that their eighth-size decode is not kept and they
    // are decoded twice, made as large as a camera's by application
    // segments after the first.
    Bytes photo = plat::test::MakeJpeg(320 + 8 * i, 240, plat::clTeal, 95, true);
    // After the two-byte start marker comes the first segment: two marker bytes, then its length,
    // high byte first, which counts itself but not the marker. The segment therefore ends at 4
    // plus that length, for example at 20 for a length of 16.
    const size_t after_first = 4 + (size_t{photo[4]} << 8 | photo[5]);
    for (int k = 0; k < 2; ++k) {
      // An application segment of the greatest length, 0xFFFF. The length includes its own two
      // bytes, so 0xFFFD bytes of filler follow. Two of them make each photo 131074 bytes longer
      // without changing the picture.
      Bytes segment{0xFF, 0xE2, 0xFF, 0xFF};
      const Bytes filler = recovery::testing::RandomBytes(0xFFFD, static_cast<uint32_t>(8 * i + k));
      segment.insert(segment.end(), filler.begin(), filler.end());
      photo.insert(photo.begin() + static_cast<long>(after_first), segment.begin(), segment.end());
    }
    b.AddFile("DCIM/IMG_000" + std::to_string(i) + ".JPG", photo);
    b.AddFile("DCIM/NOTE_00" + std::to_string(i) + ".TXT",
              recovery::testing::PatternBytes(70000, i));
  }
  // Deletes photos 1, 4 and 7, so that live and deleted ones are both measured.
  for (int i = 1; i < 8; i += 3) b.Delete("DCIM/IMG_000" + std::to_string(i) + ".JPG");
  Harness h;
  h.layer.AddFileDevice("/dev/sdz1", b.ImagePath());
  h.ChooseDisk("/dev/sdz1", 0);
  ASSERT_EQ(h.Scan(), 0);
  int64_t photo_bytes = 0, photo_reads = 0;
  int photos = 0;
  const std::vector<plat::test::TDeviceRead> reads = h.layer.Reads("/dev/sdz1");
  for (int i = 0; i < h.Files().Count(); ++i) {
    const TXDRFileItem& item = *h.Files().Items(i);
    // Carved finds are left out: the claim is about files that have a directory entry.
    if (!item.Status.Contains(drEntry) && !item.Status.Contains(drDeletedEntry)) continue;
    ++photos;
    EXPECT_TRUE(item.Status.Contains(drThnValidated)) << item.Name;
    for (const TXBlock& block : *item.Blocks()) {
      photo_bytes += block.Length;
      // Adds up the bytes each read shares with the photo: the smaller end minus the larger start,
      // or 0 when they do not touch. A read of 0 to 262144 and a block of 250000 to 270000 share
      // 12144 bytes. Bytes read twice count twice, which is what the limit below catches.
      for (const plat::test::TDeviceRead& r : reads)
        photo_reads += std::max<int64_t>(
            0, std::min(r.Offset + r.Count, block.EndPosition()) - std::max(r.Offset, block.Start));
    }
  }
  EXPECT_EQ(photos, 8);
  EXPECT_LE(photo_reads, photo_bytes * 3 / 2) << "read " << photo_reads << " of " << photo_bytes;
}

// A source with no FAT: random bytes with photos inside.
Bytes RandomCard(size_t size, const std::vector<std::pair<size_t, Bytes>>& photos) {
  Bytes bytes = recovery::testing::RandomBytes(size, 11);
  for (auto& [at, photo] : photos) recovery::testing::Put(bytes, at, photo);
  return bytes;
}

TEST(DeepScan, CarvesASourceWithoutFatFromStartToEnd) {
  Harness h;
  const Bytes a = Jpeg(50, 50, plat::clRed), b = Jpeg(60, 30, plat::clLime);
  h.layer.AddDevice("/dev/sdy", RandomCard(3 << 20, {{4096, a}, {(2 << 20) + 1024, b}}));
  h.ChooseDisk("/dev/sdy", 0);
  EXPECT_EQ(h.Scan(), 0);
  EXPECT_EQ(h.rec->Added, (std::vector<std::string>{"000001.jpg", "000002.jpg"}));
  // Without a file system the whole source is swept from its first byte, so the numbers follow the
  // positions.
  EXPECT_EQ(h.Files().Items(1)->Blocks()->First().Start, (2 << 20) + 1024);
  ASSERT_FALSE(h.rec->Progress.empty());
  EXPECT_EQ(h.rec->Progress.back(), 1000);
  EXPECT_TRUE(std::is_sorted(h.rec->Progress.begin(), h.rec->Progress.end()));
  EXPECT_GT(h.rec->Progress.size(), 3u);  // it moves with the buffer positions
}

// Adds the lengths without merging overlaps, so a stretch read again raises the sum above the size
// of the source.
int64_t BytesRead(const std::vector<plat::test::TDeviceRead>& reads) {
  int64_t n = 0;
  for (const plat::test::TDeviceRead& r : reads) n += r.Count;
  return n;
}

// A JPEG's start and headers up to its scan data, and no end.
Bytes JpegStart() { return recovery::testing::JpegSkeleton({{0xE0, 14}, {0xDA, 6}}, 32, false); }

// A photo of noise: its scan data run over many of a small card's chunks.
Bytes NoisyJpeg(int width, int height) {
  plat::Owned<plat::TBitmap> bmp = plat::test::MakeBitmap(width, height, plat::clGray);
  const size_t row = static_cast<size_t>(width) * 4;
  // Four bytes more than a row needs, so that a row may start up to 3 bytes in and still find
  // enough: 640 pixels take 2560 bytes out of 2564. The shift makes neighbouring rows differ, and
  // noise compresses badly, which keeps the file large.
  const Bytes noise = recovery::testing::RandomBytes(row + 4, 21);
  for (int y = 0; y < height; ++y) {
    const auto from = noise.begin() + y % 4;
    std::copy(from, from + static_cast<long>(row), static_cast<uint8_t*>(bmp->ScanLine(y)));
  }
  plat::TMemoryStream out;
  plat::EncodeJPEG(*bmp, 95, out);
  return out.Bytes();
}

// A JPEG start in every sector and never an end: each start's end is looked
// for to the end of the source, which the sweep brings once.
TEST(DeepScan, ASourceOfJpegStartsWithoutAnEndIsReadOnce) {
  Harness h;
  // One start per 512-byte sector makes a source of 16 MiB.
  const size_t starts = 32768;
  Bytes bytes(starts * 512, 0);
  for (size_t i = 0; i < starts; ++i) recovery::testing::Put(bytes, i * 512, JpegStart());
  h.layer.AddDevice("/dev/sdy", bytes);
  h.ChooseDisk("/dev/sdy", 0);
  EXPECT_EQ(h.Scan(), 0);
  EXPECT_EQ(h.Files().Count(), 0);
  const int64_t read = BytesRead(h.layer.Reads("/dev/sdy"));
  // Allows a tenth more than the source. Reading on to the end anew for each of the 32768 starts
  // would go past this many times over.
  EXPECT_LT(read, static_cast<int64_t>(bytes.size()) * 11 / 10) << read;
}

// A photo whose end lies chunks ahead of the sweep: what lies inside it is
// still not announced, and a start before it with no end of its own ends
// with the first end marker after it, as it would have.
TEST(DeepScan, APhotoEndingChunksAheadIsSkippedPastAsItWouldBe) {
  Harness h;
  Bytes outer = NoisyJpeg(640, 480);
  const Bytes inner = Jpeg(40, 40, plat::clRed), small = Jpeg(60, 30, plat::clLime);
  // The inner picture in a comment after the outer one's first segment, 1024
  // bytes from its start.
  std::vector<uint8_t> comment = {0xFF, 0xFE, 0x08, 0x00};
  // The length field 0x0800 counts its own two bytes, so with the two marker bytes in front the
  // comment takes 2050 bytes in all.
  comment.resize(2 + 0x0800, 0);
  // The comment goes in at byte 20 of the outer photo, so 1024 - 20 puts the inner picture 1024
  // bytes from the outer start. As the outer photo begins on a sector, so does the inner one, and
  // the carving would take it if it did not skip the outer photo as a whole.
  recovery::testing::Put(comment, 1024 - 20, inner);
  outer.insert(outer.begin() + 20, comment.begin(), comment.end());
  ASSERT_GT(outer.size(), size_t{3} << 16);
  const size_t outer_at = (2 << 16) + 512;
  // Rounding down to a sector takes off at most 511 of the 4096 bytes added, so the small photo
  // always lies clear of the outer one's end.
  const size_t small_at = (outer_at + outer.size() + 4096) / 512 * 512;
  Bytes bytes(3 << 20, 0);
  // This start has no end of its own and lies before both photos; it must neither be announced nor
  // keep the outer photo from being found.
  recovery::testing::Put(bytes, 4096, JpegStart());
  recovery::testing::Put(bytes, outer_at, outer);
  recovery::testing::Put(bytes, small_at, small);
  h.layer.AddDevice("/dev/sdy", bytes);
  h.ChooseDisk("/dev/sdy", 0);
  EXPECT_EQ(h.Scan(), 0);
  ASSERT_EQ(h.rec->Added, (std::vector<std::string>{"000001.jpg", "000002.jpg"}));
  EXPECT_EQ(
      h.Files().Items(0)->Blocks()->ToVector(),
      (std::vector<TXBlock>{{static_cast<int64_t>(outer_at), static_cast<int64_t>(outer.size())}}));
  EXPECT_EQ(h.Files().Items(1)->Blocks()->First().Start, static_cast<int64_t>(small_at));
}

TEST(DeepScan, UnreadableSectorsReadAsZerosAndTheScanGoesOn) {
  Harness h;
  const Bytes a = Jpeg(50, 50, plat::clRed), b = Jpeg(60, 30, plat::clLime);
  h.layer.AddDevice("/dev/sdy", RandomCard(3 << 20, {{4096, a}, {(2 << 20) + 1024, b}}));
  // Two sectors fail between the photos. The second photo lies behind them, so finding it at its
  // exact place shows that the sweep went on and that the positions did not slip.
  h.layer.FailReads("/dev/sdy", (1 << 20) + 512, 1024);
  h.ChooseDisk("/dev/sdy", 0);
  EXPECT_EQ(h.Scan(), 0);
  EXPECT_EQ(h.rec->Added, (std::vector<std::string>{"000001.jpg", "000002.jpg"}));
  EXPECT_EQ(h.Files().Items(1)->Blocks()->First().Start, (2 << 20) + 1024);
}

TEST(DeepScan, TheTypeFilterDecidesWhatIsAdded) {
  Harness h;
  h.layer.AddDevice("/dev/sdy", RandomCard(1 << 20, {{8192, Jpeg(50, 50, plat::clRed)}}));
  h.ChooseDisk("/dev/sdy", 0);
  // Mode 1 makes the selected types count. In the default mode 0 every extension is admitted and
  // the selection below would have no effect.
  h.Data().Mode = 1;
  h.ini->Select({".avi", ".mov"});
  EXPECT_EQ(h.Scan(), 0);
  EXPECT_TRUE(h.rec->Added.empty());
  h.ini->Select({".jpg"});
  // A failure on the main thread meanwhile is not the scan's (an earlier
  // test may have left one there: start clean).
  XCore::Errors::ClearError();
  XCore::Errors::SetFirstError(errFileNotFound);
  // The error set above belongs to the main thread. An end code of 0 shows that the work thread
  // does not pick it up, and the check after it shows that the scan does not clear it either.
  EXPECT_EQ(h.Scan(), 0);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errFileNotFound);
  XCore::Errors::ClearError();
  EXPECT_EQ(h.rec->Added, (std::vector<std::string>{"000001.jpg"}));
}

TEST(DeepScan, CancelEndsWithCodeOneAndASecondCommandIsIgnored) {
  Harness h;
  h.layer.AddDevice("/dev/sdy", recovery::testing::RandomBytes(16 << 20, 5));
  h.ChooseDisk("/dev/sdy", 0);
  h.Action<TXDRActionDeepScan>();
  // The thread is there as soon as the action returns, and no message has been processed since, so
  // the scan cannot yet have announced its end when the second command arrives.
  TXCustomDRThread* running = h.Gear()->Thread();
  ASSERT_NE(running, nullptr);
  h.Action<TXDRActionDeepScan>();
  EXPECT_EQ(h.Gear()->Thread(), running);
  h.engine->ViewGear()->NotifyObservers(
      TXNotification<TXActionCancelAspect>::Make(plat::New<TXActionCancelAspect>()));
  Pump([&] { return !h.rec->Ended.empty() && plat::LiveThreadCount() == 0; });
  // A single end proves that the second command was dropped and not queued.
  ASSERT_EQ(h.rec->Ended.size(), 1u);
  EXPECT_EQ(h.rec->Ended[0].second, 1);
  EXPECT_EQ(h.Data().ScanError.Code, 1);
}

TEST(DeepScan, AVanishingSourceEndsWithCodeEleven) {
  Harness h;
  h.layer.AddDevice("/dev/sdy", RandomCard(4 << 20, {{4096, Jpeg(50, 50, plat::clRed)}}));
  // The second half of the device fails as a device that is gone. Unlike unreadable sectors, which
  // are taken as zeros, this ends the scan, with the same code 11 as a device that cannot be found
  // when it is opened.
  h.layer.FailReads("/dev/sdy", 2 << 20, 2 << 20, ENODEV);
  h.ChooseDisk("/dev/sdy", 0);
  EXPECT_EQ(h.Scan(), 11);
}

TEST(DeepScan, AnUnopenableVolumeReportsItsOpenCode) {
  struct Case {
    int err;
    int32_t code;
  };
  // No access, no such device and any other failure must stay distinct in the end code. Each case
  // gets a harness of its own, so no device or recorded end carries over.
  for (const Case c : {Case{EACCES, 10}, Case{ENOENT, 11}, Case{EIO, 4}}) {
    Harness h;
    h.layer.AddDevice("/dev/sdx", Bytes(4096, 1));
    h.layer.FailOpen("/dev/sdx", c.err);
    h.ChooseDisk("/dev/sdx", 0);
    EXPECT_EQ(h.Scan(), c.code) << c.err;
  }
}

// A card the desktop user may not read directly: the kernel's refusal is
// stood in for (the tests run as root) and a stand-in udisks2 decides.
int RefuseTheCard(const std::string& path) {
  // Only paths ending in card.img are refused; 0 lets the others be opened directly. The length is
  // checked first because size() - 8 would wrap round for a shorter path.
  return path.size() >= 8 && path.compare(path.size() - 8, 8, "card.img") == 0 ? EACCES : 0;
}

struct DesktopUserCard {
  plat::test::TTempDir dir;
  std::unique_ptr<plat::test::TUdisksStandIn> service;
  Harness h;
  // Declared after the harness, so the system's layer lies over the harness's fake one: the card
  // here is a real file and is opened the way the program would open it.
  plat::TScopedDeviceLayer system{plat::SystemDeviceLayer()};
  // The earlier refusal is kept and put back in the destructor, so later tests are not refused by
  // this one.
  plat::TDirectOpenRefusal previous = plat::SetDirectOpenRefusal(&RefuseTheCard);
  std::string card = dir.File("card.img");

  DesktopUserCard() {
    plat::test::EnsureGuiApplication();
    service = std::make_unique<plat::test::TUdisksStandIn>(dir.Path());
    plat::test::WriteFileBytes(card, RandomCard(1 << 20, {{8192, Jpeg(50, 50, plat::clRed)}}));
    service->Image = card;
    h.ChooseDisk(card, 0);
  }
  ~DesktopUserCard() { plat::SetDirectOpenRefusal(previous); }
};

TEST(DeepScan, ACardTheUserMayNotReadIsAskedOfTheDesktopByTheWorkThread) {
  using A = plat::test::TUdisksAnswer;
  struct Case {
    A answer;
    int32_t code;
    size_t added;
  };
  // The user is asked exactly once in both cases, and without a probe beforehand. Permission lets
  // the scan find its photo; a refusal ends it with code 10, the same as a device without access.
  for (const Case c : {Case{A::CanObtain, 0, 1}, Case{A::NotAuthorized, 10, 0}}) {
    DesktopUserCard user;
    if (!user.service->Running()) GTEST_SKIP() << "dbus-daemon did not start";
    user.service->Answer = c.answer;
    EXPECT_EQ(user.h.Scan(), c.code);
    EXPECT_EQ(user.service->InteractiveAsks.load(), 1);
    EXPECT_EQ(user.service->Probes.load(), 0);
    EXPECT_EQ(user.h.rec->Added.size(), c.added);
    if (c.code) {
      EXPECT_EQ(user.h.Data().ScanError.Text, user.card);  // the access message names it
    }
  }
}

TEST(DeepScan, CancelEndsTheWaitForTheDesktopsQuestion) {
  DesktopUserCard user;
  if (!user.service->Running()) GTEST_SKIP() << "dbus-daemon did not start";
  user.service->Answer = plat::test::TUdisksAnswer::Silent;
  user.h.Action<TXDRActionDeepScan>();
  // Also stops when the scan ends without having asked, so that this failure reaches the check
  // below and does not hang the test.
  Pump([&] { return user.service->InteractiveAsks.load() == 1 || !user.h.rec->Ended.empty(); });
  ASSERT_EQ(user.service->InteractiveAsks.load(), 1);
  user.h.engine->ViewGear()->NotifyObservers(
      TXNotification<TXActionCancelAspect>::Make(plat::New<TXActionCancelAspect>()));
  Pump([&] { return !user.h.rec->Ended.empty() && plat::LiveThreadCount() == 0; });
  EXPECT_EQ(user.h.rec->Ended.back().second, 1);
  // The cancel must end the wait itself: the service never answers, and no card may have been
  // opened through it.
  EXPECT_EQ(user.service->Opened.load(), 0);
}

TEST(DeepScan, DestroyingTheEngineWhileAScanRunsWaitsForIt) {
  auto h = std::make_unique<Harness>();
  h->layer.AddDevice("/dev/sdy", recovery::testing::RandomBytes(16 << 20, 5));
  h->ChooseDisk("/dev/sdy", 0);
  h->Action<TXDRActionDeepScan>();
  ASSERT_NE(h->Gear()->Thread(), nullptr);
  // No message is processed between this and the next line, so a thread count of 0 can only come
  // from the destructor having waited for the scan.
  h->engine.reset();
  EXPECT_EQ(plat::LiveThreadCount(), 0);
  h.reset();
}

TEST(Restore, EqualNamesGetRunningNumbersAndUnwritableFilesFail) {
  Harness h;
  const Bytes data = recovery::testing::RandomBytes(10000, 3);
  h.layer.AddDevice("/dev/sdy", data);
  plat::test::TTempDir out;
  // The list is filled by hand, without a scan. Each item takes 500 bytes from a different place,
  // so the contents show which item got which name.
  for (int i = 0; i < 3; ++i) {
    TXDRFileItem* item = h.Files().Add();
    item->Name = "a.jpg";
    item->Blocks()->AddBlock(i * 1000, 500);
  }
  TXDRFileItem* skipped = h.Files().Add();
  skipped->Name = "b.jpg";
  skipped->Selected = false;
  skipped->Blocks()->AddBlock(0, 10);
  h.ChooseDisk("/dev/sdy", 0);
  // The subfolder does not exist yet; the restore has to make it.
  h.Data().TargetFolder = out.Path() + "/sub";
  EXPECT_EQ(h.Run<TXDRActionRestoreFiles>(), 0);
  EXPECT_EQ(ReadFile(out.Path() + "/sub/a.jpg"), Bytes(data.begin(), data.begin() + 500));
  // The first item keeps the plain name, and later ones get a number in front of the extension, in
  // list order.
  EXPECT_EQ(ReadFile(out.Path() + "/sub/a1.jpg"), Bytes(data.begin() + 1000, data.begin() + 1500));
  EXPECT_EQ(ReadFile(out.Path() + "/sub/a2.jpg"), Bytes(data.begin() + 2000, data.begin() + 2500));
  EXPECT_FALSE(std::filesystem::exists(out.Path() + "/sub/b.jpg"));
  EXPECT_EQ(h.rec->Progress.back(), 1000);

  // A name that is a folder cannot be written: the restore fails with the
  // count of files not written, and the others stay.
  std::filesystem::create_directories(out.Path() + "/sub2");
  h.Data().TargetFolder = out.Path() + "/sub2";
  // A file name of 304 characters is longer than common Linux file systems allow, so this file
  // cannot be created. The two other selected items then share a.jpg and a1.jpg between them.
  h.Files().Items(0)->Name = std::string(300, 'n') + ".jpg";
  const int32_t code = h.Run<TXDRActionRestoreFiles>();
  EXPECT_NE(code, 0);
  EXPECT_EQ(h.Data().RestoreError.SubCode, 1);
  EXPECT_TRUE(std::filesystem::exists(out.Path() + "/sub2/a.jpg"));
  EXPECT_TRUE(std::filesystem::exists(out.Path() + "/sub2/a1.jpg"));
}

TEST(Restore, NeverWritesOverOrThroughWhatIsAlreadyThere) {
  plat::test::TTempDir out;
  namespace fs = std::filesystem;
  const Bytes data = recovery::testing::RandomBytes(4000, 9);
  plat::TMemoryStream source;
  recovery::testing::LoadStream(source, data);
  std::ofstream(out.File("kept.jpg")) << "kept";
  std::ofstream(out.File("outside.txt")) << "outside";
  // A link to nothing is the hard case: a test for existence that follows links says the name is
  // free, and writing to it would create nowhere.jpg. The link itself has to count as taken.
  fs::create_symlink(out.File("nowhere.jpg"), out.File("dangling.jpg"));
  fs::create_symlink(out.File("outside.txt"), out.File("link.jpg"));
  TXDRFileCollection files;
  for (const char* name : {"kept.jpg", "dangling.jpg", "link.jpg"}) {
    TXDRFileItem* item = files.Add();
    item->Name = name;
    item->Blocks()->AddBlock(1000, 700);
  }
  auto worker = plat::MakeOwned<TXWorker>();
  // Called without the engine, on the test's own thread. All three names are taken, so each file
  // gets the number 1 and the restore still succeeds.
  EXPECT_EQ(XDR::Work::R::RestoreFiles(out.Path(), files, source, *worker), 0);
  const Bytes want(data.begin() + 1000, data.begin() + 1700);
  for (const char* name : {"kept1.jpg", "dangling1.jpg", "link1.jpg"})
    EXPECT_EQ(ReadFile(out.File(name)), want) << name;
  EXPECT_EQ(ReadFile(out.File("kept.jpg")), Bytes({'k', 'e', 'p', 't'}));
  EXPECT_EQ(ReadFile(out.File("outside.txt")).size(), 7u);
  EXPECT_FALSE(fs::exists(out.File("nowhere.jpg")));
  EXPECT_TRUE(fs::is_symlink(out.File("dangling.jpg")));
}

// Cancels its worker when a read reaches a position.
class CancellingStream : public plat::TMemoryStream {
 public:
  // Left null while the bytes are loaded, when the stream is an ordinary one; the cancelling
  // starts once a worker is set.
  IXWorker* worker = nullptr;
  int64_t at = 0;
  int64_t Read(void* buffer, int64_t count) override {
    // Cancels when the read covers the position, counting its first byte and not its end. The read
    // itself still delivers its bytes, so the cancel arrives in the middle of an item.
    if (worker && Position() <= at && at < Position() + count) worker->Cancel();
    return plat::TMemoryStream::Read(buffer, count);
  }
};

TEST(Restore, CancelHalfWayStopsBeforeTheNextItemAndKeepsWhatWasWritten) {
  plat::test::TTempDir out;
  const Bytes data = recovery::testing::RandomBytes(4000, 5);
  CancellingStream source;
  recovery::testing::LoadStream(source, data);
  auto worker = plat::MakeOwned<TXWorker>();
  source.worker = worker.get();
  source.at = 1500;  // inside the second file
  TXDRFileCollection files;
  for (int i = 0; i < 3; ++i) {
    TXDRFileItem* item = files.Add();
    item->Name = "f" + std::to_string(i) + ".bin";
    item->Blocks()->AddBlock(1000 * i, 1000);
  }
  XDR::Work::R::RestoreFiles(out.Path(), files, source, *worker);
  EXPECT_EQ(ReadFile(out.File("f0.bin")), Bytes(data.begin(), data.begin() + 1000));
  // The cancel at 1500 falls into the second file, bytes 1000 to 1999, and yet the file is
  // complete: an item once begun is finished, and the cancel is obeyed before the next.
  EXPECT_EQ(ReadFile(out.File("f1.bin")), Bytes(data.begin() + 1000, data.begin() + 2000));
  EXPECT_FALSE(std::filesystem::exists(out.File("f2.bin")));
  EXPECT_TRUE(worker->GetCancelled());
}

// --- disk-image creation: a volume of nine 1024-byte clusters (no file
// system: the cluster size comes from the drive's geometry, 2 sectors here).

struct ImageRun {
  Harness h;
  Bytes volume;
  plat::test::TTempDir dir;
  std::string image;
  int32_t code = -1;

  // The whole copy runs in the constructor, so a test only looks at the outcome. Bad clusters are
  // counted from 0: cluster 3 fails at bytes 3072 to 4095. The device may be larger than the
  // volume that is copied from it.
  ImageRun(std::vector<int> bad, std::vector<std::pair<uint8_t, int64_t>> answers,
           size_t device_size = 9 * 1024, size_t disk_size = 9 * 1024)
      : volume(recovery::testing::RandomBytes(device_size, 9)), image(dir.File("card.bin")) {
    EXPECT_TRUE(core::test::LoadEnglish());  // the log's texts, as the program shows them
    h.layer.AddDevice("/dev/sdw", volume);
    for (int c : bad) h.layer.FailReads("/dev/sdw", c * 1024, 1024);
    h.asker.Answers = std::move(answers);
    h.ChooseDisk("/dev/sdw", static_cast<int64_t>(disk_size));
    // Cut to the volume's size only after the device has been given all its bytes; from here on it
    // is what the image's contents are compared with.
    volume.resize(disk_size);
    h.Data().ImageFile = image;
    code = h.Run<TXDRActionImageFile>();
  }
  // The first clusters of the volume with the given ones zeroed, cut at the volume's end when that
  // is not a whole number of clusters.
  Bytes Expected(std::vector<int> zero, size_t clusters) const {
    Bytes b(volume.begin(),
            volume.begin() + static_cast<long>(std::min(clusters * 1024, volume.size())));
    for (int c : zero) std::fill(b.begin() + c * 1024, b.begin() + (c + 1) * 1024, 0);
    return b;
  }
  Bytes Written() const { return ReadFile(image); }
  // The image is the volume's bytes followed by a trailer. This takes the part up to the volume's
  // size and Trailer() the rest; for an image that broke off early the body is shorter and the
  // trailer empty.
  Bytes Body() const {
    Bytes w = Written();
    return Bytes(w.begin(), w.begin() + static_cast<long>(std::min(w.size(), volume.size())));
  }
  std::string Trailer() const {
    Bytes w = Written();
    return std::string(w.begin() + static_cast<long>(std::min(w.size(), volume.size())), w.end());
  }
  std::string Creating() const { return "Creating the disk image file " + image; }
};

std::string T(uint32_t id) { return XDR::Gears::Work::I::LogText(id); }

TEST(DiskImage, SkipOneClusterWritesZerosAndLogsIt) {
  ImageRun r({3}, {{TXDRClusterErrorData::chSkipOne, 10}});
  EXPECT_EQ(r.code, 0);
  // The question counts clusters from 1 and the log from 0, so the same bad cluster is 4 here and
  // 3 in the log below.
  EXPECT_EQ(r.h.asker.Asked, (std::vector<int64_t>{4}));
  EXPECT_EQ(r.Body(), r.Expected({3}, 9));
  EXPECT_EQ(r.Trailer().rfind("<xml>\r\n", 0), 0u);
  EXPECT_EQ(r.h.rec->Log,
            (std::vector<std::string>{r.Creating(), T(recovery::kTxtImageBadCluster) + ": 3",
                                      T(recovery::kTxtImageFinished)}));
  EXPECT_EQ(r.h.rec->Ended.back().first, "ImageFile");
}

TEST(DiskImage, SkipSeveralClustersZeroesTheRunAndReadsOn) {
  ImageRun r({3}, {{TXDRClusterErrorData::chSkipSeveral, 4}});
  EXPECT_EQ(r.code, 0);
  // Clusters 4 to 6 could be read, but the answer skips four clusters from the bad one on, so they
  // are written as zeros unread; copying resumes at cluster 7.
  EXPECT_EQ(r.Body(), r.Expected({3, 4, 5, 6}, 9));
  EXPECT_EQ(r.h.rec->Log,
            (std::vector<std::string>{r.Creating(), T(recovery::kTxtImageBadCluster) + ": 3",
                                      T(recovery::kTxtImageSkippedClusters) + ": 3-6",
                                      T(recovery::kTxtImageFinished)}));
}

TEST(DiskImage, IgnoreAllAsksOnceAndMergesLaterFailuresIntoRanges) {
  ImageRun r({3, 4, 7}, {{TXDRClusterErrorData::chIgnoreAll, 10}});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.h.asker.Asked, (std::vector<int64_t>{4}));
  EXPECT_EQ(r.Body(), r.Expected({3, 4, 7}, 9));
  EXPECT_EQ(r.Trailer().rfind("<xml>", 0), 0u);
  // Clusters 3 and 4 are neighbours and share a line. Cluster 7 comes after good ones and gets its
  // own, in the singular.
  EXPECT_EQ(r.h.rec->Log,
            (std::vector<std::string>{r.Creating(), T(recovery::kTxtImageBadClusters) + ": 3-4",
                                      T(recovery::kTxtImageBadCluster) + ": 7",
                                      T(recovery::kTxtImageFinished)}));
}

TEST(DiskImage, FinishingEndsWithCodeFourteenAndNoTrailer) {
  ImageRun r({5}, {{TXDRClusterErrorData::chFinish, 10}});
  EXPECT_EQ(r.code, 14);
  // The image stops before the bad cluster: clusters 0 to 4, which is 5120 bytes. The whole file
  // is compared, so a trailer would fail here.
  EXPECT_EQ(r.Written(), r.Expected({}, 5));
  EXPECT_EQ(r.h.Data().ImageFileError.Code, 14);
}

TEST(DiskImage, ATargetOnTheSourceIsRefusedWithNothingWritten) {
  Harness h;
  plat::test::TTempDir dir;
  const std::string card = dir.File("card.img");
  const Bytes volume = recovery::testing::RandomBytes(64 * 1024, 4);
  plat::test::WriteFile(card, volume);
  std::filesystem::create_symlink(card, dir.File("link.img"));
  h.layer.AddFileDevice(card, card);
  h.ChooseDisk(card, 0);
  // The card is named once directly and once through a link, so comparing the two paths as text
  // would not be enough to see that they are the same file.
  for (const std::string& target : {card, dir.File("link.img")}) {
    h.Data().ImageFile = target;
    EXPECT_EQ(h.Run<TXDRActionImageFile>(), errTargetOnSource) << target;
    EXPECT_EQ(h.Data().ImageFileError.Code, errTargetOnSource);
    EXPECT_EQ(ReadFile(card), volume);
    ASSERT_FALSE(h.rec->Log.empty());
    EXPECT_EQ(h.rec->Log.back(),
              XCore::Strings::SafeFormat(T(recovery::kTxtImageTargetOnSource), {target}));
  }
  // Only the card and the link are in the folder, so the refusal left no partly written file
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(DiskImage, CancelMidCopyLeavesTheShorterImageUnderItsName) {
  Harness h;
  plat::test::TTempDir dir;
  const Bytes volume = recovery::testing::RandomBytes(8 << 20, 9);
  h.layer.AddDevice("/dev/sdw", volume);
  const std::string image = dir.File("card.bin");
  plat::test::WriteFile(image, Bytes(20000, 0x55));  // replaced only when the copy ends
  // Runs before each read of the device, so the old image is checked all through the copy: it must
  // still have its 20000 bytes. The cancel comes with the first read at or past 4 MiB.
  h.layer.BeforeRead = [&](const std::string&, int64_t offset, int64_t) {
    EXPECT_EQ(plat::FileSize(image), 20000);
    if (offset >= (4 << 20)) h.Gear()->Worker()->Cancel();
  };
  h.ChooseDisk("/dev/sdw", 8 << 20);
  h.Data().ImageFile = image;
  EXPECT_EQ(h.Run<TXDRActionImageFile>(), 1);
  // The hook refers to variables of this test that are destroyed before the harness, so it is
  // taken off before anything can call it late.
  h.layer.BeforeRead = nullptr;
  const Bytes written = ReadFile(image);
  ASSERT_GE(written.size(), 1u << 20);
  ASSERT_LT(written.size(), volume.size());
  EXPECT_EQ(written, Bytes(volume.begin(), volume.begin() + static_cast<long>(written.size())));
  EXPECT_EQ(h.rec->Log.back(), T(recovery::kTxtImageCancelled));
  // A single entry shows that the shorter image took the old one's place and that no working file
  // remains beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(DiskImage, ASkipCountBelowOneCountsAsOne) {
  ImageRun r({2}, {{TXDRClusterErrorData::chSkipSeveral, 0}});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.Body(), r.Expected({2}, 9));
}

TEST(DiskImage, ASmallVolumeIsCopiedAsOneChunk) {
  // 4096 bytes of device give 4096-byte clusters; the volume is 700 bytes.
  ImageRun r({}, {}, 4096, 700);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.h.asker.Asked.empty());
  // Exactly 700 bytes are copied although a cluster is 4096; the trailer follows directly, with no
  // padding up to a whole cluster.
  EXPECT_EQ(r.Body(), r.volume);
  const std::string trailer = r.Trailer();
  EXPECT_EQ(trailer.rfind("<xml>\r\n", 0), 0u);
  EXPECT_NE(trailer.find("</xml>"), std::string::npos);
}

// --- the engine

TEST(RecoveryEngine, ActionsBecomeCommandsBySourceKind) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  FatImageBuilder b(16, 16384, 4);
  b.AddFile("IMG_0001.JPG", Jpeg(64, 48, plat::clRed));
  Harness h;
  // The disk and the image file are the same bytes, so the found files cannot tell which one was
  // read; the checks on Source do that.
  h.layer.AddFileDevice("/dev/sdz1", b.ImagePath());
  h.layer.AddFileDevice("/home/card.bin", b.ImagePath());
  h.ChooseDisk("/dev/sdz1", 0);
  h.Data().ImageFile = "/home/card.bin";

  h.Data().SourceKind = 2;
  EXPECT_EQ(h.Scan(), 0);
  EXPECT_EQ(h.Gear()->Data()->Source, h.Gear()->Data()->FileIO.get());
  EXPECT_EQ(h.Files().Count(), 1);

  // Kind 1 makes an image file from a disk, so for a scan it reads the disk, just as kind 0 does.
  for (uint8_t kind : {uint8_t{0}, uint8_t{1}}) {
    h.Data().SourceKind = kind;
    EXPECT_EQ(h.Scan(), 0);
    EXPECT_EQ(h.Gear()->Data()->Source, h.Gear()->Data()->DiskIO.get());
    // Still one file after several scans: a new scan replaces the list and does not add to it.
    EXPECT_EQ(h.Files().Count(), 1);
  }
}

TEST(RecoveryEngine, KeepsErrorRecordsByOperationName) {
  Harness h;
  auto end = [&](const std::string& name, int32_t code) {
    // The end is announced by hand from the worker gear and no thread runs, so what is tested is
    // only how the data gear files the record under the operation's name.
    h.engine->WorkerGear()->NotifyObservers(TXNotification<TXOperationThreadTerminatedAspect>::Make(
        plat::New<TXOperationThreadTerminatedAspect>(name, TXErrorData::Create(code))));
  };
  end("DeepScan", 11);
  EXPECT_EQ(h.Data().ScanError.Code, 11);
  // A name that fits none of the three operations must change no record, neither the scan's
  // earlier 11 nor the two still at 0.
  end("Other", 4);
  EXPECT_EQ(h.Data().ScanError.Code, 11);
  EXPECT_EQ(h.Data().ImageFileError.Code, 0);
  EXPECT_EQ(h.Data().RestoreError.Code, 0);
  end("ImageFile", 14);
  EXPECT_EQ(h.Data().ImageFileError.Code, 14);
}

TEST(RecoveryEngine, TheViewGearRelaysWorkNotificationsUnchanged) {
  Harness h;
  TXNotificationRef n =
      TXNotification<TXProgressChangedAspect>::Make(plat::New<TXProgressChangedAspect>(420));
  h.engine->WorkerGear()->NotifyObservers(n);
  ASSERT_EQ(h.rec->Seen.size(), 1u);
  // The very same object must come through and not an equal copy. The reference held above keeps
  // it alive, so the recorder's bare pointer is still good here.
  EXPECT_EQ(h.rec->Seen[0], n.Get());
  EXPECT_EQ(h.rec->Progress, (std::vector<int32_t>{420}));
}

}  // namespace
