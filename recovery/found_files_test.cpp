/*
 * Checks the found-file item, its collection and the file-type filter on small hand-made data. The
 * collection tests add items with known extents and ask for them by block list, also after items
 * were removed or moved. The filter tests compare the published flags with the extension lists and
 * follow what a group flag does to the result. The trace test reads back the lines that one item
 * writes.
 */
#include "recovery/found_files.h"

#include <gtest/gtest.h>

#include "core/code_trek.h"
#include "platform/properties.h"
#include "platform/testing/media_builders.h"

namespace {

// A plain vector lets a whole list be compared in one expectation.
std::vector<std::string> Lines(const plat::TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

}  // namespace

TEST(FoundFiles, ANewItemIsSelectedAndEmpty) {
  auto item = plat::MakeOwned<TXDRFileItem>();
  EXPECT_TRUE(item->Selected);
  EXPECT_TRUE(item->Status.Empty());
  EXPECT_EQ(item->PictureSize, (TXSize{0, 0}));
  EXPECT_EQ(item->LargeImageIndex, -1);
  EXPECT_EQ(item->SmallImageIndex, -1);
  ASSERT_NE(item->Thumbnail(), nullptr);
  EXPECT_EQ(item->Thumbnail()->Width(), 0);
  EXPECT_EQ(item->Size(), 0);
}

TEST(FoundFiles, AssigningAFoundItemCopiesItsBlocksAndThumbnail) {
  auto found = plat::MakeOwned<TXDRFoundFileAspect>();
  TXDRFileItem& item = *found->Item();
  item.Name = "000001.jpg";
  item.Extension = ".jpg";
  item.Selected = false;
  // The half has an exact binary form, so the copy can be compared for equality.
  item.Created = 40000.5;
  item.PictureSize = {640, 480};
  item.Status.SetScanValid();
  item.Status.SetThumbnailResult(true);
  item.Blocks()->AddBlock(1000, 500);
  item.Blocks()->AddBlock(9000, 100);
  auto bitmap = plat::test::MakeBitmap(72, 54, plat::clRed);
  ASSERT_TRUE(item.Thumbnail()->LoadFromObject(bitmap.get()));

  TXDRFileCollection files;
  TXDRFileItem* copy = files.AddCopy(item);
  EXPECT_EQ(copy->Name, "000001.jpg");
  EXPECT_EQ(copy->Extension, ".jpg");
  EXPECT_FALSE(copy->Selected);
  EXPECT_EQ(copy->Created, 40000.5);
  EXPECT_EQ(copy->PictureSize, (TXSize{640, 480}));
  EXPECT_EQ(copy->Status, item.Status);
  EXPECT_EQ(copy->Blocks()->ToVector(), item.Blocks()->ToVector());
  // The size follows from the copied blocks: 500 + 100.
  EXPECT_EQ(copy->Size(), 600);
  EXPECT_EQ(copy->Thumbnail()->Width(), 72);
  EXPECT_EQ(copy->Thumbnail()->Height(), 54);
  EXPECT_EQ(files.IndexOfBlocks(*item.Blocks()), 0);
  // This list begins at 1000 like the stored one, so the look-up reaches the item, but it lacks
  // the second block and the full comparison turns it down.
  TXBlocks other{{1000, 500}};
  EXPECT_EQ(files.IndexOfBlocks(other), -1);
}

// A found file that is dropped once added hands its picture over: held once.
TEST(FoundFiles, AddingAFoundFileTakesItsThumbnailOver) {
  auto aspect = plat::MakeOwned<TXDRFoundFileAspect>();
  TXDRFileItem& found = *aspect->Item();
  found.Name = "IMG_0001.JPG";
  found.Blocks()->AddBlock(4096, 300);
  ASSERT_TRUE(found.Thumbnail()->LoadFromObject(plat::test::MakeBitmap(72, 54, plat::clRed).get()));
  const std::vector<uint8_t> bytes = found.Thumbnail()->DataStream()->Bytes();
  // Both are read before the hand-over, since found has another, empty thumbnail afterwards.
  const uint8_t* memory = found.Thumbnail()->DataStream()->Memory();
  TXDRFileCollection files;
  TXDRFileItem* item = files.AddTaking(found);
  EXPECT_EQ(item->Name, "IMG_0001.JPG");
  // Blocks are copied even when the picture moves, so found still has its own.
  EXPECT_EQ(item->Blocks()->ToVector(), found.Blocks()->ToVector());
  EXPECT_EQ(item->Thumbnail()->Width(), 72);
  EXPECT_EQ(item->Thumbnail()->DataStream()->Bytes(), bytes);
  EXPECT_EQ(item->Thumbnail()->DataStream()->Memory(), memory);  // the same bytes, not a copy
  EXPECT_TRUE(found.Thumbnail()->IsEmpty());
}

// Items added between look-ups, removed or moved are all found where they are.
TEST(FoundFiles, IndexOfBlocksFindsTheFirstEqualListWhereverItNowIs) {
  TXDRFileCollection files;
  auto add = [&](std::initializer_list<TXBlock> blocks) {
    // The item joins the collection before it has blocks. That works because its key is taken at
    // the next look-up, not when it is added.
    TXDRFileItem* item = files.Add();
    for (const TXBlock& b : blocks) item->Blocks()->AddBlock(b.Start, b.Length);
    return item;
  };
  for (int i = 0; i < 100; ++i) add({{int64_t{4096} * i, 100}});
  // Item 7 starts at the same place, 28672, but has one block only.
  const TXBlocks split{{4096 * 7, 100}, {4096 * 50, 10}};
  EXPECT_EQ(files.IndexOfBlocks(split), -1);  // the same start, another list
  add({{4096 * 7, 100}, {4096 * 50, 10}});
  add({{4096 * 7, 100}, {4096 * 50, 10}});
  // Items 100 and 101 both match, and the lower index is the answer.
  EXPECT_EQ(files.IndexOfBlocks(split), 100);
  EXPECT_EQ(files.IndexOfBlocks(TXBlocks{{4096 * 7, 100}}), 7);
  // Everything behind item 3 moves down by one, so the first match goes from 100 to 99. The
  // look-up must also forget the deleted item.
  files.Delete(3);
  EXPECT_EQ(files.IndexOfBlocks(split), 99);
  EXPECT_EQ(files.IndexOfBlocks(TXBlocks{{4096 * 3, 100}}), -1);
  // The match comes to the front and the item that starts at 0 goes to 99. The second match stays
  // at 100, so the lower index wins again.
  files.Exchange(0, 99);
  EXPECT_EQ(files.IndexOfBlocks(split), 0);
  EXPECT_EQ(files.IndexOfBlocks(TXBlocks{{0, 100}}), 99);
  add({});
  // 102 items less the deleted one makes 101, so the item without blocks gets index 101. An empty
  // list is a key of its own and can be found.
  EXPECT_EQ(files.IndexOfBlocks(TXBlocks{}), 101);
  files.Clear();
  EXPECT_EQ(files.IndexOfBlocks(split), -1);
}

TEST(FoundFiles, SelectedSizeCountsTheTickedItems) {
  TXDRFileCollection files;
  // With no items there is nothing to be selected.
  EXPECT_FALSE(files.AnySelected());
  auto* a = files.Add();
  a->Blocks()->AddBlock(0, 100);
  auto* b = files.Add();
  b->Blocks()->AddBlock(5000, 200);
  a->Selected = false;
  // Only b counts: the 100 bytes of a are left out once it is unticked.
  EXPECT_EQ(files.SelectedSize(), 200);
  EXPECT_TRUE(files.AnySelected());
  b->Selected = false;
  EXPECT_FALSE(files.AnySelected());
}

TEST(FoundFiles, StatusPairsAreExclusive) {
  TXDRFileStatusSet s;
  s.SetDeletedEntry();
  s.SetLiveEntry();
  EXPECT_TRUE(s.Contains(drEntry));
  EXPECT_FALSE(s.Contains(drDeletedEntry));
  s.SetThumbnailResult(false);
  s.SetThumbnailResult(true);
  EXPECT_TRUE(s.Contains(drThnValidated));
  EXPECT_FALSE(s.Contains(drThnError));
  // No setter exists for this value, so it is included directly to show that SetScanValid clears
  // it.
  s.Include(drScanError);
  s.SetScanValid();
  EXPECT_FALSE(s.Contains(drScanError));
  // The text follows the order of the enum, not the order of the calls: drEntry was set before
  // drThnValidated.
  EXPECT_EQ(s.ToText(), "drThnValidated drEntry drScanValid");
}

TEST(FileTypes, PublishesEveryFlagInOrder) {
  auto types = plat::MakeOwned<TXDRFileTypes>();
  const auto& props = TXDRFileTypes::StaticClass().Properties();
  // Three groups and 73 extensions make 76, so the last index is 75.
  ASSERT_EQ(props.Count(), 76);
  EXPECT_EQ(props.All()[0].Name, "Images");
  EXPECT_EQ(props.All()[3].Name, "_jpg");
  EXPECT_EQ(props.All()[75].Name, "_wav");
  EXPECT_TRUE(types->Flag("_x3f"));  // cleared at creation: every type
  plat::TStringList all;
  types->GetAllExtensions(all);
  // Duplicates are ignored, so 73 also shows that no extension appears in two lists.
  EXPECT_EQ(all.Count(), 73);
}

TEST(FileTypes, SelectedExtensionsFollowTheGroupGate) {
  auto types = plat::MakeOwned<TXDRFileTypes>();
  types->SetProductDefaults();
  plat::TStringList list;
  types->GetSelectedExtensions(list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{".arw", ".avi", ".cr2", ".dng", ".jpg", ".mov",
                                                   ".mp3", ".mp4", ".mpg", ".nef", ".orf", ".pef",
                                                   ".raf", ".raw", ".tif", ".wma"}));
  // The ten image flags stay set, but their closed group takes them out: 16 extensions become 6.
  // The list is reused, so this also shows that it is emptied first.
  types->Images = false;
  types->GetSelectedExtensions(list);
  EXPECT_EQ(Lines(list),
            (std::vector<std::string>{".avi", ".mov", ".mp3", ".mp4", ".mpg", ".wma"}));
  types->Clear();
  // Both were off before Clear: Images by hand, _mts by the product defaults.
  EXPECT_TRUE(types->Images && types->_mts);
}

TEST(FoundFiles, TheTraceDescribesAnItem) {
  XCode::Trek::CreateCodeTrek();
  XCode::Trek::SetTracing(true);
  auto item = plat::MakeOwned<TXDRFileItem>();
  item->Name = "000007.jpg";
  item->Blocks()->AddBlock(512, 1024);
  item->Status.SetScanValid();
  item->Modified = plat::EncodeDateTime(2024, 3, 5, 7, 8, 9, 0);
  item->PictureSize = {4000, 3000};
  TraceFileItem(*item);
  const auto lines = XCode::Trek::CodeTrek()->Lines();
  // Switched off before the assertion below, which leaves the test when it fails and would keep
  // tracing on for later tests.
  XCode::Trek::SetTracing(false);
  ASSERT_GE(lines.size(), 7u);
  // Lines are counted from the end, so earlier ones do not matter. The item writes seven: opening,
  // three dates, one block, size and closing.
  const size_t n = lines.size();
  EXPECT_EQ(lines[n - 7], "<file>000007.jpg 1024 drScanValid");
  EXPECT_EQ(lines[n - 5], "  <modified>05.03.2024 07:08:09</modified>");
  EXPECT_EQ(lines[n - 3], "  512-1535");
  EXPECT_EQ(lines[n - 2], "  <size>4000x3000</size>");
  EXPECT_EQ(lines[n - 1], "</file>");
  XCode::Trek::FreeCodeTrek();
}
