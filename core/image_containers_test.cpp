/*
 * Tests image objects from loading to drawing, using small pictures built in memory with known
 * sizes and colours. One helper loads such bytes into an image object, and another makes a white
 * bitmap whose brush has a distinct background colour, so a pixel shows whether it was drawn on,
 * filled or left alone. The loading tests check class name, size and clearing after failure. The
 * container tests check that copies share nothing with their source, and the drawing tests probe
 * pixels just inside and just outside the expected edges.
 */
#include "core/image_containers.h"

#include <gtest/gtest.h>

#include "core/image_converters.h"
#include "core/image_drawing.h"
#include "core/jpeg_image.h"
#include "platform/png.h"
#include "platform/testing/media_builders.h"

using namespace XMedia::VCL::Graphics;
using plat::Rect;

namespace {

constexpr plat::TColor kBack = plat::RGB(1, 2, 3);

// A failed load is recorded but does not stop the test, because a fatal assertion cannot be used
// in a function that returns a value. The caller then gets an empty object.
plat::Owned<TXImageObject> Image(const char* cls, const plat::test::Bytes& bytes) {
  auto obj = plat::MakeOwned<TXImageObject>();
  auto s = plat::test::StreamOf(bytes);
  EXPECT_TRUE(obj->LoadFromStream(cls, *s)) << cls;
  return obj;
}

plat::Owned<plat::TBitmap> Canvas(int w, int h) {
  auto b = plat::test::MakeBitmap(w, h, plat::clWhite);
  // Differs from the white of the bitmap, so a filled area can be told from an untouched one.
  b->Canvas().Brush.Color = kBack;
  return b;
}

TEST(ImageContainers, LoadFromStreamProvesTheDataAndTakesItsSize) {
  auto jpeg = Image("TJPEGImage", plat::test::MakeJpeg(120, 80, plat::clRed));
  EXPECT_EQ(jpeg->DataClass(), "TJPEGImage");
  EXPECT_EQ(jpeg->Width(), 120);
  EXPECT_EQ(jpeg->Height(), 80);
  auto png = Image("TPngImage", plat::test::MakePng(33, 17, 0x80FF0000u));
  EXPECT_EQ(png->Width(), 33);
  EXPECT_TRUE(png->IsIconOrPng());
  EXPECT_FALSE(png->IsIcon());
  // The size is the number of encoded bytes, not a count of pixels.
  EXPECT_EQ(png->Size(), png->DataStream()->Size());

  struct Case {
    const char* cls;
    plat::test::Bytes data;
  };
  // The second row has sound data but an unregistered class name; the last two have a known class
  // but only a few bytes of data.
  const Case bad[] = {
      {"TPngImage", plat::test::MakeJpeg(8, 8, plat::clRed)},  // not what the class reads
      {"TNoSuchPicture", plat::test::MakePng(4, 4, 0xFF000000u)},
      {"TMetafile", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0}},
      {"TJPEGImage", {0xFF, 0xD8, 0xFF}},
  };
  for (const auto& c : bad) {
    auto obj = plat::MakeOwned<TXImageObject>();
    auto s = plat::test::StreamOf(c.data);
    EXPECT_FALSE(obj->LoadFromStream(c.cls, *s)) << c.cls;
    EXPECT_TRUE(obj->IsEmpty());
    // A failed load must leave no trace, so neither the class name nor a size may remain.
    EXPECT_EQ(obj->DataClass(), "");
    EXPECT_EQ(obj->Width(), 0);
  }
}

TEST(ImageContainers, EveryJpegClassIsRecordedAsTJPEGImage) {
  const auto bytes = plat::test::MakeJpeg(40, 30, plat::clBlue);
  TXJPEGImage ours;
  plat::TJPEGImage theirs;
  // Both go through the same base pointer, so the class name has to come from the object itself.
  // The derived class reports TXJPEGImage as its own name, which must not reach the stored data.
  for (plat::TJPEGImage* g : {static_cast<plat::TJPEGImage*>(&ours), &theirs}) {
    auto s = plat::test::StreamOf(bytes);
    g->LoadFromStream(*s);
    auto obj = plat::MakeOwned<TXImageObject>();
    ASSERT_TRUE(obj->LoadFromObject(g));
    EXPECT_EQ(obj->DataClass(), "TJPEGImage");
    EXPECT_EQ(obj->Width(), 40);
    // Equal bytes prove that the picture is kept as it was loaded, not compressed a second time.
    EXPECT_EQ(obj->DataStream()->Bytes(), bytes);
  }
  plat::TPngImage png;
  auto ps = plat::test::StreamOf(plat::test::MakePng(5, 6, 0xFF00FF00u));
  png.LoadFromStream(*ps);
  auto obj = plat::MakeOwned<TXImageObject>();
  ASSERT_TRUE(obj->LoadFromObject(&png));
  EXPECT_EQ(obj->DataClass(), "TPngImage");
  EXPECT_EQ(obj->Height(), 6);
  // A stream is neither an image object, an image item nor a graphic, so it is refused.
  EXPECT_FALSE(obj->LoadFromObject(ps.get()));
}

TEST(ImageContainers, LoadFromFileNamesTheDecodingClass) {
  const std::string dir = plat::test::MakeTempDir();
  // The upper-case extension checks that case does not matter when the class is chosen.
  plat::test::WriteFile(dir + "/a.JPG", plat::test::MakeJpeg(64, 48, plat::clRed));
  plat::test::WriteFile(dir + "/b.png", plat::test::MakePng(10, 12, 0x40FFFFFFu));
  plat::test::WriteFile(dir + "/c.png", {1, 2, 3});
  auto obj = plat::MakeOwned<TXImageObject>();
  ASSERT_TRUE(obj->LoadFromFile(dir + "/a.JPG"));
  EXPECT_EQ(obj->DataClass(), "TJPEGImage");
  EXPECT_EQ(obj->Width(), 64);
  ASSERT_TRUE(obj->LoadFromFile(dir + "/b.png"));
  EXPECT_EQ(obj->DataClass(), "TPngImage");
  EXPECT_EQ(obj->Height(), 12);
  // The extension names a known class, but three bytes do not decode. The object still held b.png,
  // so the next check shows that a failure drops the earlier picture.
  EXPECT_FALSE(obj->LoadFromFile(dir + "/c.png"));
  EXPECT_TRUE(obj->IsEmpty());
}

TEST(ImageContainers, ConvertingAnUnknownClassGivesNothingAndRaisesNothing) {
  auto obj = Image("TPngImage", plat::test::MakePng(4, 4, 0xFF000000u));
  // Setting the class name does not check it against the data, so the bytes stay PNG while the
  // name changes.
  obj->SetDataClass("TNoSuchPicture");
  plat::TPicture picture;
  TXImageObjectToPictureConverter(obj.get()).Convert(picture);
  EXPECT_EQ(picture.Graphic(), nullptr);

  // A metafile has a class but cannot be decoded here: silently empty.
  obj->SetDataClass("TMetafile");
  TXImageObjectToPictureConverter(obj.get()).Convert(picture);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_TRUE(picture.Graphic()->Empty());

  obj->SetDataClass("TJPEGImage");
  // The earlier converters were temporaries on the stack; this one lives on the heap and is held
  // through a counted interface reference. Both uses have to work.
  plat::IRef<IXObjectConverter<plat::TPicture>> counted(
      plat::New<TXImageObjectToPictureConverter>(obj.get()));
  counted->Convert(picture);  // PNG bytes under a JPEG name
  ASSERT_NE(picture.Graphic(), nullptr);
  // The stored name TJPEGImage leads to the registered class, whose own name is TXJPEGImage. After
  // the failed decoding the picture keeps an empty graphic of that class.
  EXPECT_EQ(picture.Graphic()->ClassName(), "TXJPEGImage");
  EXPECT_TRUE(picture.Graphic()->Empty());
}

TEST(ImageContainers, AssignToPictureDecodesWithTheRegisteredClass) {
  plat::TPicture picture;
  auto png = Image("TPngImage", plat::test::MakePng(5, 3, 0xFF00FF00u));
  ASSERT_TRUE(png->AssignToPicture(picture));
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->Width(), 5);
  EXPECT_EQ(picture.Graphic()->Height(), 3);

  auto empty = plat::MakeOwned<TXImageObject>();
  EXPECT_FALSE(empty->AssignToPicture(picture));
  // The data is still there, but without a class name nothing says how to decode it.
  png->SetDataClass("");
  EXPECT_FALSE(png->AssignToPicture(picture));
  png->SetDataClass("TJPEGImage");  // PNG bytes under a JPEG name
  EXPECT_FALSE(png->AssignToPicture(picture));
}

TEST(ImageContainers, ImagesBoxAssignmentCopiesDeeply) {
  auto a = plat::MakeOwned<TXImagesBox>(nullptr);
  auto* item = a->Images()->Add();
  item->SetName("Logo");
  auto s = plat::test::StreamOf(plat::test::MakePng(8, 8, 0xFF102030u));
  item->Data()->LoadFromStream("TPngImage", *s);
  auto b = plat::MakeOwned<TXImagesBox>(nullptr);
  // This item must disappear: assignment replaces the content and does not merge it.
  b->Images()->Add()->SetName("Old");
  b->Assign(a.get());
  ASSERT_EQ(b->Images()->Count(), 1);
  // The collection finds "Logo" under "logo", so its search ignores case, unlike the search in the
  // list of boxes below.
  TXImageItem* copy = b->Images()->FindByName("logo");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, item);
  EXPECT_NE(copy->Data(), item->Data());
  EXPECT_EQ(copy->Data()->DataStream()->Bytes(), item->Data()->DataStream()->Bytes());
  EXPECT_EQ(copy->Data()->Width(), 8);
  // If the two items shared their data, clearing the source would empty the copy as well.
  item->Data()->Clear();
  EXPECT_FALSE(copy->Data()->IsEmpty());

  TXImagesBoxList list(false);
  a->SetName("Skin");
  list.Add(a.get());
  list.Add(b.get());
  EXPECT_EQ(list.FindByName("Skin"), a.get());
  EXPECT_EQ(list.FindByName("skin"), nullptr);  // exact comparison
}

TEST(ImageContainers, ThumbnailAndGroupItemsCopyTheirParts) {
  TXStreamCollection<TXThnImageItem> thns;
  auto* t1 = thns.Add();
  auto s = plat::test::StreamOf(plat::test::MakePng(8, 8, 0xFF102030u));
  t1->Thn()->LoadFromStream("TPngImage", *s);
  auto* t2 = thns.Add();
  t2->Assign(t1);
  EXPECT_EQ(t2->Thn()->Width(), 8);
  EXPECT_NE(t2->Thn(), t1->Thn());
  // Setting the state on the item has to reach its thumbnail too.
  t1->SetStored(false);
  EXPECT_FALSE(t1->Thn()->Stored());

  TXImageGroupCollection groups;
  auto* g1 = groups.Add();
  g1->Images()->Add()->SetName("one");
  auto* g2 = groups.Add();
  g2->Assign(g1);
  ASSERT_EQ(g2->Images()->Count(), 1);
  // The second group has its own image object, so changing one group's images leaves the other
  // alone.
  EXPECT_NE(g2->Images()->Items(0), g1->Images()->Items(0));
}

TEST(ImageContainers, FillCoversTheRectangleKeepingProportions) {
  auto square = Image("TPngImage", plat::test::MakeOpaquePng(40, 40, plat::clRed));
  // A wide box: fitted to the width, cut at top and bottom.
  auto target = Canvas(100, 100);
  // The box is 60 wide and 20 high, so the 40 by 40 square grows to 60 by 60. Centred on y 50 it
  // covers rows 20 to 79, which is why row 25 is red and row 15 stays white.
  DrawStreamImageFill(target->Canvas(), Rect(20, 40, 80, 60), square.get(), nullptr);
  EXPECT_EQ(target->Canvas().Pixel(21, 41), plat::clRed);
  EXPECT_EQ(target->Canvas().Pixel(79, 59), plat::clRed);
  EXPECT_EQ(target->Canvas().Pixel(50, 25), plat::clRed);  // drawn past the rectangle too
  EXPECT_EQ(target->Canvas().Pixel(50, 15), plat::clWhite);
  // A tall box: fitted to the height.
  target = Canvas(100, 100);
  // The same sum turned round: the height of 60 sets the scale, and the square covers columns 20
  // to 79 around x 50, so column 25 is red and column 15 is not.
  DrawStreamImageFill(target->Canvas(), Rect(40, 20, 60, 80), square.get(), nullptr);
  EXPECT_EQ(target->Canvas().Pixel(41, 21), plat::clRed);
  EXPECT_EQ(target->Canvas().Pixel(25, 50), plat::clRed);
  EXPECT_EQ(target->Canvas().Pixel(15, 50), plat::clWhite);
  // No object: only the fill.
  DrawStreamImageFill(target->Canvas(), Rect(0, 0, 10, 10), nullptr, nullptr);
  EXPECT_EQ(target->Canvas().Pixel(5, 5), kBack);
}

TEST(ImageContainers, FramedAndFittedImagesLandWhereTheyShould) {
  auto pic = Image("TPngImage", plat::test::MakeOpaquePng(50, 40, plat::clRed));
  auto target = Canvas(72, 72);
  // The picture is smaller than the box and is not enlarged. Its left edge is (72 - 50) / 2 = 11
  // and its top (72 - 40) / 2 = 16, so it ends at column 60 and row 55, with the brush colour
  // around it.
  DrawStreamImageFit(target->Canvas(), Rect(0, 0, 72, 72), pic.get(), nullptr);
  EXPECT_EQ(target->Canvas().Pixel(11, 16), plat::clRed);
  EXPECT_EQ(target->Canvas().Pixel(10, 16), kBack);
  EXPECT_EQ(target->Canvas().Pixel(60, 55), plat::clRed);
  EXPECT_EQ(target->Canvas().Pixel(61, 55), kBack);

  plat::TBitmap framed;
  framed.SetPixelFormat(plat::TPixelFormat::pf32bit);
  framed.Canvas().Brush.Color = kBack;
  // The frame is one pixel wide and lies just outside the picture, from column 10 to 61 and row 15
  // to 56. White is used for the left and top, gray for the right and bottom; the top-right corner
  // is gray and the bottom-left one white.
  RenderStreamImageFramed(framed, 72, 72, nullptr, plat::clWhite, plat::clGray, pic.get());
  auto& c = framed.Canvas();
  EXPECT_EQ(c.Pixel(11, 16), plat::clRed);  // the picture at its own size, centred
  EXPECT_EQ(c.Pixel(60, 55), plat::clRed);
  EXPECT_EQ(c.Pixel(10, 15), plat::clWhite);  // frame: top-left
  EXPECT_EQ(c.Pixel(10, 56), plat::clWhite);  // left edge
  EXPECT_EQ(c.Pixel(61, 15), plat::clGray);   // right edge
  EXPECT_EQ(c.Pixel(61, 56), plat::clGray);   // bottom-right
  EXPECT_EQ(c.Pixel(9, 15), kBack);

  auto icon = Image("TIcon", plat::test::MakeIco({{16, 16, 32, 0xFF0000FFu}}));
  EXPECT_TRUE(icon->IsIcon());
  target = Canvas(40, 40);
  // At (5, 6) the 16 by 16 icon covers columns 5 to 20 and rows 6 to 21. The pixel beyond stays
  // white, so this call does not fill the background.
  DrawStreamImage(target->Canvas(), 5, 6, icon.get());
  EXPECT_EQ(target->Canvas().Pixel(5, 6), plat::clBlue);
  EXPECT_EQ(target->Canvas().Pixel(20, 21), plat::clBlue);
  EXPECT_EQ(target->Canvas().Pixel(21, 22), plat::clWhite);
}

TEST(ImageContainers, CollectionsBecomeImageLists) {
  TXImageCollection images;
  auto s = plat::test::StreamOf(plat::test::MakeOpaquePng(32, 32, plat::clLime));
  images.Add()->Data()->LoadFromStream("TPngImage", *s);
  images.Add();  // empty: the background only
  plat::TImageList list;
  // The 32 by 32 picture has to be scaled down to the list's 16 by 16. The empty item still gets
  // an entry, so list indexes match collection indexes.
  TXImageCollectionToImageListConverter(&images, 16, 16, plat::clBlue).Convert(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Width(), 16);
  auto probe = Canvas(16, 16);
  list.Draw(probe->Canvas(), 0, 0, 0);
  EXPECT_EQ(probe->Canvas().Pixel(8, 8), plat::clLime);
  // The probe still shows the lime picture, so blue here proves that the empty entry is drawn as a
  // solid background and not as a transparent one.
  list.Draw(probe->Canvas(), 0, 0, 1);
  EXPECT_EQ(probe->Canvas().Pixel(8, 8), plat::clBlue);
}

}  // namespace
