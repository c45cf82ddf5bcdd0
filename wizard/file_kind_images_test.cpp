/*
 * Tests the extension list and the two icon builders against a fake skin made of flat colours.
 * AddPicture fills the skin's collections, a builder turns them into a result collection, and
 * ExpectProbes reads single pixels back to tell which layer is on top there: overlay, kind picture
 * or background. The fixture shares one skin and one result collection between its helpers and
 * tests, so a test may build twice into the same collection to check that old entries go away.
 */
#include "wizard/file_kind_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/png.h"
#include "recovery/scan_format.h"
#include "wizard/testing/skin_picture_views.h"

namespace {

using wizard::FileKindExtensions;
using wizard::FileKindIndex;
using wizard::testing::Decoded;
using wizard::testing::PixelOf;

TEST(FileKindImages, TheExtensionListFollowsTheFilterAndIgnoresCase) {
  const auto& list = FileKindExtensions();
  ASSERT_EQ(list.size(), 76u);
  // The joined text is empty only if each of the three entries is empty.
  EXPECT_EQ(list[0] + list[1] + list[2], "");
  EXPECT_EQ(list[3], ImageExtensions()[0]);
  // The offsets add up from the group sizes: 3 + 46 images = 49, 49 + 17 videos = 66, and 66 + 10
  // audio = 76, so 75 is the last index.
  EXPECT_EQ(list[49], ".avi");
  EXPECT_EQ(list[66], ".mp3");
  EXPECT_EQ(list[75], ".wav");
  const struct {
    const char* ext;
    int index;
  } cases[] = {{".jpg", 3}, {".JPG", 3}, {".Avi", 49}, {".WAV", 75},
               {".xyz", 2}, {"", 2},     {"jpg", 2},   {".", 2}};
  // The dot is part of the key: "jpg" and "." fall back to entry 2 just as an unknown extension
  // does.
  for (const auto& c : cases) EXPECT_EQ(FileKindIndex(c.ext), c.index) << c.ext;
}

// Pictures of one colour; with `half`, only the left (or top) half is
// opaque and the rest transparent, so a layer below shows through.
enum class Half { none, left, top };

void AddPicture(TXImageCollection& images, const std::string& name, int width, int height,
                uint32_t argb, Half half = Half::none) {
  plat::TPngImage png;
  png.CreateBlank(width, height, half != Half::none);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // For a width of 10 the left half is columns 0 to 4, and for a height of 10 the top half is
      // rows 0 to 4.
      const bool opaque =
          half == Half::none || (half == Half::left ? x < width / 2 : y < height / 2);
      png.ScanLine(y)[x] = opaque ? argb : 0;
    }
  TXImageItem* item = images.Add();
  item->SetName(name);
  // A failed ASSERT returns from this helper only; the calling test goes on, with the item already
  // added to the collection but without its picture.
  ASSERT_TRUE(item->Data()->LoadFromObject(&png));
}

class FakeSkin : public IXDRSkin {
 public:
  TXComposeMethods* GetComposeMethods() override { return nullptr; }
  // Only this getter obeys `broken`. The small and large collections stay readable, so a build
  // fails at the kind pictures and not before them.
  TXImageCollection* GetImages() override {
    if (broken) throw std::runtime_error("broken skin");
    return &images;
  }
  TXImageCollection* GetSmallExtImages() override { return &small; }
  TXImageCollection* GetLargeExtImages() override { return &large; }
  // The interface calls are stubs: nothing is counted, and the skin lives as long as the fixture
  // or test that holds it.
  int32_t QueryInterface(const plat::TGUID&, void**) override { return -1; }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  TXImageCollection images, small, large;
  bool broken = false;
};

constexpr plat::TColor kBackground = plat::RGB(0x10, 0x20, 0x30);
// The same colour as kBackground, written as opaque ARGB, the form in which pixels are compared.
constexpr uint32_t kBack = 0xFF102030;
// Any two of these colours differ by far more than the probe tolerance of 2 in at least one
// channel, so a probe cannot take one layer for another.
constexpr uint32_t kImage = 0xFFC00000, kVideo = 0xFF00C000, kAudio = 0xFF0000C0;
constexpr uint32_t kJpg = 0xFFFFFF00, kAvi = 0xFF00FFFF, kMp3 = 0xFFFF00FF;

// Solid kind backgrounds and overlays for .jpg, .avi and .mp3 only; the
// other extensions have no picture.
class FileKindBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    // The arrows must be added first: the small builder takes them by position, 0 and 1, not by
    // name.
    AddPicture(skin.small, "ascend", 5, 7, 0xFF808080);
    AddPicture(skin.small, "descend", 7, 5, 0xFF404040);
    AddPicture(skin.images, "simage", 16, 12, kImage);
    AddPicture(skin.images, "svideo", 16, 12, kVideo);
    AddPicture(skin.images, "saudio", 16, 12, kAudio);
    // Kinds opaque at the top and overlays opaque at the left split a large icon into three areas:
    // overlay on the left, kind at the top right, background at the bottom right.
    AddPicture(skin.images, "image", 10, 10, kImage, Half::top);
    AddPicture(skin.images, "video", 10, 10, kVideo, Half::top);
    AddPicture(skin.images, "audio", 10, 10, kAudio, Half::top);
    for (const auto& [ext, colour] : {std::pair{".jpg", kJpg}, {".avi", kAvi}, {".mp3", kMp3}}) {
      AddPicture(skin.small, ext, 8, 8, colour);
      AddPicture(skin.large, ext, 10, 10, colour, Half::left);
    }
  }

  // A probe names its entry by extension where it can; `index` is then ignored and stands as 0 in
  // the tables below.
  struct Probe {
    const char* ext;  // empty: the entry at `index`
    int index, x, y;
    uint32_t argb;
  };

  // Resampling may move a channel by a step or two.
  static void ExpectProbes(const TXImageCollection& built, std::initializer_list<Probe> probes,
                           int width, int height) {
    for (const Probe& p : probes) {
      const int index = *p.ext ? FileKindIndex(p.ext) : p.index;
      const TXImageItem* item = built.Items(index);
      // Size is checked before the pixel is read, as the probe coordinates only make sense for an
      // icon of that size.
      ASSERT_EQ(item->Data()->Width(), width) << index;
      ASSERT_EQ(item->Data()->Height(), height) << index;
      const uint32_t got = PixelOf(*Decoded(*item), p.x, p.y);
      // Compares blue, green, red and alpha one byte at a time; the casts to int keep a negative
      // difference from wrapping.
      for (int shift = 0; shift < 32; shift += 8)
        EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((p.argb >> shift) & 0xFF)), 2)
            << "entry " << index << " " << p.ext << " at " << p.x << "," << p.y << std::hex << ": "
            << got << " want " << p.argb;
    }
  }

  FakeSkin skin;
  TXImageCollection built;
};

TEST_F(FileKindBuild, SmallIconsLayTheOverlayOnItsKindAtTheTopLeft) {
  wizard::BuildSmallExtImages(skin, built, 22, 16, kBackground);
  ASSERT_EQ(built.Count(), 76);
  // The arrows stay as they are.
  EXPECT_EQ(built.Items(0)->Data()->Width(), 5);
  // The second arrow was added as 7 x 5, so a height of 5 shows it was not resized to 22 x 16.
  EXPECT_EQ(built.Items(1)->Data()->Height(), 5);
  EXPECT_EQ(PixelOf(*Decoded(*built.Items(1)), 2, 2), 0xFF404040u);
  // The points follow the picture sizes: 1,1 lies in the 8 x 8 overlay, 10,10 outside it but in
  // the 16 x 12 kind picture, and 20,14 outside both.
  ExpectProbes(built,
               {{"", 2, 1, 1, kImage},
                {"", 2, 20, 14, kBack},
                {".jpg", 0, 1, 1, kJpg},
                {".jpg", 0, 10, 10, kImage},
                {".jpg", 0, 20, 14, kBack},
                {".arw", 0, 1, 1, kImage},  // no overlay: the kind alone
                {".x3f", 0, 20, 14, kBack},
                {".avi", 0, 1, 1, kAvi},
                {".avi", 0, 10, 10, kVideo},
                {".mov", 0, 1, 1, kVideo},
                {".wmv", 0, 20, 14, kBack},
                {".mp3", 0, 1, 1, kMp3},
                {".mp3", 0, 10, 10, kAudio},
                {".wav", 0, 1, 1, kAudio},
                {".wav", 0, 20, 14, kBack}},
               22, 16);
}

TEST_F(FileKindBuild, LargeIconsStretchTheOverlayOverItsKind) {
  // Stretched from 10 to 72 pixels, the half edges land at 36. The probes on either side of an
  // edge sit at 10 and 62, clear of the blending there.
  wizard::BuildLargeExtImages(skin, built, 72, 72, kBackground);
  ASSERT_EQ(built.Count(), 76);
  // The kind pictures cover the top half, the overlays the left half.
  ExpectProbes(built,
               {{"", 0, 36, 10, kBack},
                {"", 1, 36, 62, kBack},
                {"", 2, 36, 10, kImage},
                {"", 2, 36, 62, kBack},
                {".jpg", 0, 10, 36, kJpg},
                {".jpg", 0, 62, 10, kImage},
                {".jpg", 0, 62, 62, kBack},
                {".arw", 0, 10, 10, kImage},
                {".arw", 0, 10, 62, kBack},
                {".avi", 0, 10, 36, kAvi},
                {".avi", 0, 62, 10, kVideo},
                {".mov", 0, 10, 10, kVideo},
                {".mp3", 0, 10, 36, kMp3},
                {".mp3", 0, 62, 10, kAudio},
                {".wav", 0, 10, 10, kAudio},
                {".wav", 0, 62, 62, kBack}},
               72, 72);
}

TEST_F(FileKindBuild, AFailingSkinLeavesWhatWasBuiltAndRebuildingStartsOver) {
  wizard::BuildSmallExtImages(skin, built, 22, 16, kBackground);
  // Breaking the skin after a full build makes the count of 2 meaningful: the 76 older entries
  // must have been cleared first.
  skin.broken = true;
  EXPECT_NO_THROW(wizard::BuildSmallExtImages(skin, built, 22, 16, kBackground));
  EXPECT_EQ(built.Count(), 2);  // the arrows, then the kind pictures failed
  // The collection already holds two entries here, so a build that only appended would end with
  // four.
  EXPECT_NO_THROW(wizard::BuildLargeExtImages(skin, built, 72, 72, kBackground));
  EXPECT_EQ(built.Count(), 2);  // the plain entries
}

TEST_F(FileKindBuild, AnEmptySkinGivesBackgroundsAtEveryIndex) {
  FakeSkin empty;
  wizard::BuildSmallExtImages(empty, built, 22, 16, kBackground);
  ASSERT_EQ(built.Count(), 76);
  // A missing arrow still takes up its entry, without a picture, so that the indexes after it do
  // not shift.
  EXPECT_TRUE(built.Items(0)->Data()->IsEmpty());
  ExpectProbes(built, {{"", 2, 1, 1, kBack}, {".mp3", 0, 1, 1, kBack}}, 22, 16);
}

}  // namespace
