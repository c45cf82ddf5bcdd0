/*
 * Checks the standard pictures, the skin's handling of freed and replaced boxes, and the embedded
 * pictures themselves. The StartedSkins tests run the program's own start-up units, so they see
 * the skin and module as the program does. The plain ImageSkin tests start no units and work on a
 * module or on picture bytes directly. Helpers decode items and compare them pixel by pixel.
 */
#include "ui/image_skin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/image_converters.h"
#include "core/resampling.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "platform/testing/gui_application.h"
#include "ui/embedded_skin_pictures.h"
#include "ui/startup_units.h"

namespace {

using namespace XPulse::Skin;

// Names come in collection order, so comparing the lists also checks the order in which the
// pictures were added.
std::vector<std::string> ImageNames(TXImageCollection* images) {
  std::vector<std::string> names;
  for (int i = 0; i < images->Count(); ++i) names.push_back(images->Items(i)->Name());
  return names;
}

void Decode(TXImageItem* item, plat::TPngImage& png) {
  plat::TMemoryStream* data = item->Data()->DataStream();
  // The stream belongs to the item and may have been read before, so it is set back to the start.
  data->SetPosition(0);
  png.LoadFromStream(*data);
}

bool SamePixels(const plat::TPngImage& a, const plat::TPngImage& b) {
  // The sizes are compared first, so that the row comparison stays inside both pictures. A pixel
  // takes 4 bytes: a row 16 pixels wide compares 64.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * 4) != 0) return false;
  return true;
}

// The header of a PNG file: 8-bit samples of colour type 6 (RGBA).
bool IsEightBitRgbaPng(TXImageItem* item) {
  plat::TMemoryStream* data = item->Data()->DataStream();
  // The last byte read is at offset 25, so 26 bytes are the least needed. The chunk name stands at
  // 12, after the 8-byte signature and a 4-byte length; sample depth and colour type follow at 24
  // and 25.
  if (data->Size() < 26) return false;
  const uint8_t* bytes = data->Memory();
  return std::memcmp(bytes + 12, "IHDR", 4) == 0 && bytes[24] == 8 && bytes[25] == 6;
}

struct StartedSkins : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    // Registered before the units start, because the module loads its pictures by the name of the
    // PNG class while it is being made.
    XMedia::Graphics::Converters::RegisterPictureClasses();
    for (const auto& unit : ui::UIUnits())
      units.Add(unit.Step, unit.Name, unit.Initialize, unit.Finalize);
    units.Initialize();
  }
  void TearDown() override { units.Finalize(); }
  XCore::Startup::TXUnitTable units;
};

TEST_F(StartedSkins, EveryStandardBoxHoldsFourSizesResampledFromItsLargest) {
  for (TXImageCollection* images :
       {SkinInfoImages(), SkinQuestionImages(), SkinErrorImages(), SkinWarningImages()}) {
    // "64" is first because the module is built with it; the others follow in the order in which
    // they are scaled.
    ASSERT_EQ(ImageNames(images), (std::vector<std::string>{"64", "48", "32", "16"}));
    plat::TPngImage large;
    Decode(images->FindByName("64"), large);
    for (int i = 0; i < 4; ++i) {
      TXImageItem* item = images->Items(i);
      const int size = std::stoi(item->Name());
      EXPECT_EQ(item->Data()->Width(), size);
      EXPECT_EQ(item->Data()->Height(), size);
      EXPECT_EQ(item->Data()->DataClass(), "TPngImage");
      EXPECT_TRUE(IsEightBitRgbaPng(item)) << item->Name();
      // The largest picture is the source of the others, so there is nothing to scale it from.
      if (size == 64) continue;
      plat::TPngImage want;
      // Repeats the module's own scaling from the decoded "64". A size scaled from a smaller
      // picture, or with another filter, would differ in its pixels.
      want.CreateBlank(size, size, true);
      XMedia::Graphics::Filters::ResizePngLanczos(large, want, size, size, nullptr);
      plat::TPngImage got;
      Decode(item, got);
      EXPECT_TRUE(SamePixels(got, want)) << item->Name();
    }
  }
  EXPECT_EQ(ImageNames(SkinAppImages()),
            (std::vector<std::string>{"Application", "Application16", "Application48"}));
  EXPECT_EQ(SkinAppImages()->FindByName("Application16")->Data()->Width(), 16);
  EXPECT_EQ(SkinAppImages()->FindByName("Application48")->Data()->Width(), 48);
}

TEST_F(StartedSkins, FreedSlotBoxGivesWayToTheSharedEmptyBox) {
  TXCVSkin* skin = CVSkin();
  // Makes sure that the slot holds a real box first; otherwise the check after the free would pass
  // without proving anything.
  ASSERT_NE(skin->ErrorImages(), skin->EmptyBox());
  // One free has to reach two listeners: the skin, which falls back to the empty box, and the
  // module, which forgets its pointer.
  SkinWinData()->ErrorImages()->Free();
  EXPECT_EQ(skin->ErrorImages(), skin->EmptyBox());
  EXPECT_EQ(SkinWinData()->ErrorImages(), nullptr);
  EXPECT_EQ(SkinErrorImages()->Count(), 0);
  EXPECT_NE(skin->InfoImages(), skin->EmptyBox());  // the others stay
  skin->SetWarningImages(nullptr);
  EXPECT_EQ(skin->WarningImages(), skin->EmptyBox());
}

TEST_F(StartedSkins, ListedBoxesAreFoundByNameAndReplacedByName) {
  plat::Owned<TXImagesBox> first(plat::New<TXImagesBox>());
  first->SetName("Glyphs");
  first->Images()->Add()->SetName("one");
  plat::Owned<TXImagesBox> second(plat::New<TXImagesBox>());
  second->SetName("Glyphs");
  EXPECT_EQ(FindSkinImagesBox("Glyphs"), CVSkin()->EmptyBox());
  AddSkinImagesBox(first.get());
  EXPECT_EQ(FindSkinImagesBox("Glyphs"), first.get());
  EXPECT_EQ(FindSkinImages("Glyphs")->Count(), 1);
  // The second box has the same name, so it takes the first one's place and the count stays at 1.
  // The first box lives on, since the test owns it.
  AddSkinImagesBox(second.get());
  EXPECT_EQ(FindSkinImagesBox("Glyphs"), second.get());
  EXPECT_EQ(CVSkin()->ImagesBoxCount(), 1);
  // The first box does not come back into view, because it left the list when it was replaced.
  second.reset();  // a freed box leaves the list
  EXPECT_EQ(FindSkinImagesBox("Glyphs"), CVSkin()->EmptyBox());
  EXPECT_EQ(FindSkinImagesBox("glyphs"), CVSkin()->EmptyBox());
}

// An icon source with a gap: size 16 gives no bytes, the other sizes give the embedded picture.
std::span<const uint8_t> IconWithout16(int size) {
  return size == 16 ? std::span<const uint8_t>() : EmbeddedMainIcon(size);
}

TEST(ImageSkin, AnIconMissingAtASizeLeavesThatPictureOut) {
  plat::test::EnsureGuiApplication();
  XMedia::Graphics::Converters::RegisterPictureClasses();
  // Has to be set before the module is made, since the module reads the source at that moment. The
  // earlier source is kept and put back at the end, so that other tests are not affected.
  const TXIconResource old = SetIconResource(&IconWithout16);
  {
    // "Application" is the 32-pixel picture, so it and the 48-pixel one remain. The inner block
    // frees the module before the source is restored.
    plat::Owned<TxskWinData> data(plat::New<TxskWinData>());
    EXPECT_EQ(ImageNames(data->AppImages()->Images()),
              (std::vector<std::string>{"Application", "Application48"}));
  }
  SetIconResource(old);
}

TEST(ImageSkin, EmbeddedPicturesAreTheirNamedSizes) {
  plat::test::EnsureGuiApplication();
  struct Case {
    const char* name;
    int size;
  };
  const Case cases[] = {{"Information", 64}, {"Question", 64},    {"Error", 64},
                        {"Warning", 64},     {"MAINICON16", 16},  {"MAINICON32", 32},
                        {"MAINICON48", 48},  {"MAINICON256", 256}};
  for (const auto& c : cases) {
    const auto bytes = FindEmbeddedPicture(c.name);
    ASSERT_FALSE(bytes.empty()) << c.name;
    plat::Owned<plat::TMemoryStream> data(plat::New<plat::TMemoryStream>());
    data->WriteBuffer(bytes.data(), int64_t(bytes.size()));
    data->SetPosition(0);
    plat::TPngImage png;
    png.LoadFromStream(*data);
    EXPECT_EQ(png.Width(), c.size) << c.name;
    EXPECT_EQ(png.Height(), c.size) << c.name;
    EXPECT_TRUE(png.HasAlpha()) << c.name;
    // Alpha is in the top eight bits of a 32-bit pixel, so the shift by 24 leaves just that value.
    EXPECT_EQ(png.ScanLine(0)[0] >> 24, 0u) << c.name;  // the corner is transparent
  }
  // An unknown name gives an empty span and no error, which AddPng takes as a picture to leave
  // out.
  EXPECT_TRUE(FindEmbeddedPicture("Nothing").empty());
}

}  // namespace
