/*
 * Checks the skin module's pictures at three levels: the item lists of its boxes, its registration
 * in the global skin, and the decoded pixels. Each test makes its own module between the fixture's
 * set-up and tear-down of the global skin. The pixel tests decode single items or compose layers,
 * then compare ARGB values with the alpha in the top byte. The extension boxes begin with two
 * items that are no overlays, so loops over overlays start at index 2.
 */
#include "wizard/recovery_skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/interfaces.h"
#include "recovery/scan_format.h"
#include "ui/image_skin.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/testing/skin_picture_views.h"

namespace {

using wizard::testing::Composed;
using wizard::testing::Decoded;
using wizard::testing::PixelOf;

// The global skin is up for each test, as the program's start-up makes it.
class RecoverySkin : public ::testing::Test {
 protected:
  // Comes before any module is made, since a module registers its ImagesBox on creation; modules
  // are locals of the test bodies, so they are gone again before TearDown.
  void SetUp() override { XPulse::Skin::InitializeImageSkinUnit(); }
  void TearDown() override { XPulse::Skin::FinalizeImageSkinUnit(); }
};

// One picture as a box should hold it; its place in the vector is the item's index.
struct Expected {
  std::string name;
  std::string data_class;
  int width, height;
};

void ExpectItems(const TXImagesBox& box, const std::vector<Expected>& want) {
  // A wrong count ends this helper at once, which keeps want[i] in range below; the calling test
  // itself goes on.
  ASSERT_EQ(box.Images()->Count(), static_cast<int>(want.size())) << box.Name();
  for (int i = 0; i < box.Images()->Count(); ++i) {
    const TXImageItem* item = box.Images()->Items(i);
    const Expected& w = want[static_cast<size_t>(i)];
    EXPECT_EQ(item->Name(), w.name) << box.Name() << " " << i;
    EXPECT_EQ(item->Data()->DataClass(), w.data_class) << w.name;
    EXPECT_EQ(item->Data()->Width(), w.width) << w.name;
    EXPECT_EQ(item->Data()->Height(), w.height) << w.name;
  }
}

std::vector<Expected> ExtensionItems(int size_w, int size_h) {
  // These two stay 22 by 16 in both boxes; the size passed in applies to the extensions alone.
  std::vector<Expected> out = {{"ascend", "TIcon", 22, 16}, {"descend", "TIcon", 22, 16}};
  for (auto group : {ImageExtensions(), VideoExtensions(), AudioExtensions()})
    for (const char* e : group) out.push_back({e, "TPngImage", size_w, size_h});
  return out;
}

TEST_F(RecoverySkin, TheBoxesHoldTheirPicturesInOrderWithTheirClassesAndSizes) {
  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  ExpectItems(*skin->ImagesBox(), {{"start", "TPngImage", 400, 200},
                                   {"tile", "TBitmap", 404, 60},
                                   {"top", "TBitmap", 473, 60},
                                   {"smiley", "TPngImage", 64, 64},
                                   {"arrow", "TPngImage", 64, 64},
                                   {"image", "TPngImage", 72, 72},
                                   {"video", "TPngImage", 72, 72},
                                   {"audio", "TPngImage", 72, 72},
                                   {"simage", "TPngImage", 22, 16},
                                   {"svideo", "TPngImage", 22, 16},
                                   {"saudio", "TPngImage", 22, 16}});
  const auto large = ExtensionItems(72, 72), small = ExtensionItems(22, 16);
  // Two leading items and 73 extensions, so the overlays take the indexes 2 to 74, as the first
  // and last names below confirm.
  ASSERT_EQ(large.size(), 75u);
  ExpectItems(*skin->LargeExtImagesBox(), large);
  ExpectItems(*skin->SmallExtImagesBox(), small);
  EXPECT_EQ(skin->LargeExtImagesBox()->Images()->Items(2)->Name(), ".jpg");
  EXPECT_EQ(skin->SmallExtImagesBox()->Images()->Items(74)->Name(), ".wav");

  // Only the tile is streamed compressed.
  for (int i = 0; i < skin->ImagesBox()->Images()->Count(); ++i) {
    const TXImageItem* item = skin->ImagesBox()->Images()->Items(i);
    EXPECT_EQ(item->Data()->Compressed(), item->Name() == "tile") << item->Name();
  }
}

TEST_F(RecoverySkin, TheInterfaceAnswersTheModulesBoxesAndAnEmptyComposeList) {
  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  IXDRSkin* intf = plat::Supports<IXDRSkin>(skin.get());
  ASSERT_NE(intf, nullptr);
  // Pointers are compared: the interface must hand out the boxes' own collections and not copies.
  EXPECT_EQ(intf->GetImages(), skin->ImagesBox()->Images());
  EXPECT_EQ(intf->GetLargeExtImages(), skin->LargeExtImagesBox()->Images());
  EXPECT_EQ(intf->GetSmallExtImages(), skin->SmallExtImagesBox()->Images());
  ASSERT_NE(intf->GetComposeMethods(), nullptr);
  // The table exists once the module is created but holds no methods, so that a search by name
  // finds null.
  EXPECT_EQ(intf->GetComposeMethods()->Count(), 0);
  EXPECT_EQ(intf->GetComposeMethods()->Find("Main"), nullptr);
}

TEST_F(RecoverySkin, ALaterModuleReplacesImagesBoxInTheGlobalSkin) {
  plat::Owned<TXDovaVLMSkinData> first(plat::New<TXDovaVLMSkinData>(nullptr));
  EXPECT_EQ(XPulse::Skin::FindSkinImagesBox("ImagesBox"), first->ImagesBox());
  plat::Owned<TXCustomDRSkinData> second(plat::New<TXCustomDRSkinData>(nullptr));
  EXPECT_EQ(XPulse::Skin::FindSkinImagesBox("ImagesBox"), second->ImagesBox());
  // The second box took the first one's place under the name, so the count stays at one.
  EXPECT_EQ(XPulse::Skin::CVSkin()->ImagesBoxCount(), 1);
  // The base module comes without pictures.
  EXPECT_EQ(second->ImagesBox()->Images()->Count(), 0);
  EXPECT_EQ(second->LargeExtImagesBox()->Images()->Count(), 0);
  // The first module is still alive here, yet its box does not return: the name falls back to the
  // skin's empty box.
  second.reset();
  EXPECT_EQ(XPulse::Skin::FindSkinImagesBox("ImagesBox"), XPulse::Skin::CVSkin()->EmptyBox());
}

TEST_F(RecoverySkin, EveryExtensionOverlayIsTransparentAtItsCornersAndUnlikeTheOthers) {
  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  for (TXImagesBox* box : {skin->LargeExtImagesBox(), skin->SmallExtImagesBox()}) {
    // Kept per box, since overlays are compared only with others of the same size.
    std::vector<std::vector<uint32_t>> seen;
    for (int i = 2; i < box->Images()->Count(); ++i) {
      const TXImageItem* item = box->Images()->Items(i);
      auto bitmap = Decoded(*item);
      const int w = bitmap->Width(), h = bitmap->Height();
      // The four corners; a shift by 24 leaves the alpha, and 0 is fully transparent.
      for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(PixelOf(*bitmap, x, y) >> 24, 0u)
            << box->Name() << item->Name() << " " << x << "," << y;
      std::vector<uint32_t> pixels;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(PixelOf(*bitmap, x, y));
      // Each overlay is held against all earlier ones, so every pair is compared once; seen[j]
      // belongs to item j + 2.
      for (size_t j = 0; j < seen.size(); ++j)
        EXPECT_NE(pixels, seen[j]) << box->Name() << item->Name() << " looks like item " << j + 2;
      seen.push_back(std::move(pixels));
    }
  }
}

TEST_F(RecoverySkin, SmallOverlaysAreDrawnWithoutAntialiasing) {
  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  const TXImageCollection* small = skin->SmallExtImagesBox()->Images();
  for (int i = 2; i < small->Count(); ++i) {
    auto bitmap = Decoded(*small->Items(i));
    int white = 0;
    for (int y = 0; y < bitmap->Height(); ++y) {
      for (int x = 0; x < bitmap->Width(); ++x) {
        const uint32_t alpha = PixelOf(*bitmap, x, y) >> 24;
        // Antialiased edges would show as alpha values between the two ends.
        EXPECT_TRUE(alpha == 0 || alpha == 255) << small->Items(i)->Name() << " " << x << "," << y;
        // Counts opaque white pixels, the comparison adding 1 or 0.
        white += PixelOf(*bitmap, x, y) == 0xFFFFFFFF;
      }
    }
    // Two or three letters of the pixel font.
    EXPECT_GE(white, 10) << small->Items(i)->Name();
  }
}

// The view gear lays an extension's overlay over its kind's background on
// the window colour: the result shows the background's glyph and the
// overlay's band.
TEST_F(RecoverySkin, AnOverlayOverItsKindBackgroundShowsBothLayers) {
  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  const struct {
    TXImageCollection* overlays;
    const char* background;
  } cases[] = {{skin->LargeExtImagesBox()->Images(), "image"},
               {skin->SmallExtImagesBox()->Images(), "simage"}};
  for (const auto& c : cases) {
    const TXImageItem* background = skin->ImagesBox()->Images()->FindByName(c.background);
    const TXImageItem* overlay = c.overlays->FindByName(".cr2");
    ASSERT_TRUE(background && overlay);
    // The same drawing three times, with both layers and with each alone, so that each pixel of
    // the full one can be traced to its layer.
    auto both = Composed({background, overlay});
    auto plain = Composed({background});
    auto band = Composed({overlay});
    int from_background = 0, from_overlay = 0, from_neither = 0;
    for (int y = 0; y < both->Height(); ++y) {
      for (int x = 0; x < both->Width(); ++x) {
        const uint32_t b = PixelOf(*both, x, y), p = PixelOf(*plain, x, y),
                       o = PixelOf(*band, x, y);
        // Where the two single drawings agree, the pixel cannot tell which layer it came from.
        if (p == o) continue;
        if (b == p)
          ++from_background;
        else if (b == o)
          ++from_overlay;
        else
          ++from_neither;
      }
    }
    // Each layer must account for more than a tenth of the area, and mixed pixels for less: at 72
    // by 72 that is 518 of 5184 pixels, at 22 by 16 it is 35 of 352.
    EXPECT_GT(from_background, both->Width() * both->Height() / 10) << c.background;
    EXPECT_GT(from_overlay, both->Width() * both->Height() / 10) << c.background;
    EXPECT_LT(from_neither, both->Width() * both->Height() / 10) << c.background;
  }
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white; the channels are made
// linear before they are weighted, and alpha is ignored.
double Luminance(uint32_t argb) {
  auto linear = [](uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear((argb >> 16) & 255) + 0.7152 * linear((argb >> 8) & 255) +
         0.0722 * linear(argb & 255);
}

// The largest difference in any one colour channel, alpha left out: 0xFF102030 against 0xFF13202B
// differs by 3 in red, 0 in green and 5 in blue, which gives 5.
int ChannelStep(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return most;
}

// The header's caption is white and bold on the tile: every pixel of the
// tile keeps a contrast of 4.5:1 to it. Copies of the tile meet without a
// seam, and the top starts where the tile leaves off.
TEST_F(RecoverySkin, TheTileCarriesAWhiteCaptionAndRepeatsWithoutASeam) {
  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  auto tile = Decoded(*skin->ImagesBox()->Images()->FindByName("tile"));
  auto top = Decoded(*skin->ImagesBox()->Images()->FindByName("top"));
  // Above the highest contrast possible, 1.05 / 0.05 = 21, so the first pixel always replaces it.
  double darkest_contrast = 100;
  int inner_step = 0, seam_step = 0;
  for (int y = 0; y < tile->Height(); ++y) {
    for (int x = 0; x < tile->Width(); ++x) {
      const uint32_t pixel = PixelOf(*tile, x, y);
      ASSERT_EQ(pixel >> 24, 255u);
      // White has luminance 1, hence 1.05 on top. The minimum comes from the lightest pixel; a
      // contrast of 4.5 allows a luminance of about 0.183 at most.
      darkest_contrast = std::min(darkest_contrast, 1.05 / (Luminance(pixel) + 0.05));
      if (x > 0) inner_step = std::max(inner_step, ChannelStep(pixel, PixelOf(*tile, x - 1, y)));
    }
    // The last column meets column 0 of the next copy, so this step is measured apart from those
    // inside the tile.
    seam_step = std::max(seam_step,
                         ChannelStep(PixelOf(*tile, tile->Width() - 1, y), PixelOf(*tile, 0, y)));
    // The first 300 columns of the top must equal the tile's exactly; both pictures are wider than
    // that.
    for (int x = 0; x < 300; ++x)
      ASSERT_EQ(PixelOf(*top, x, y), PixelOf(*tile, x, y)) << x << "," << y;
  }
  EXPECT_GE(darkest_contrast, 4.5);
  // The seam is judged against the tile's own picture: it may step no more than the strongest
  // change between neighbouring columns inside it.
  EXPECT_LE(seam_step, inner_step);
}

}  // namespace
