/*
 * Compares the header panel's background pixel by pixel with a separately computed picture, then
 * checks its layout and sub-controls. The tests put a panel on the fixture's form and, where
 * background or layout matters, resize the form, since the panel's width follows it. Expected
 * pixels come from the same resampling filters, run here on the source pictures, so a mismatch
 * points to placement or scaled size rather than to the filter.
 */
#include "ui/wizard_top_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/image_converters.h"
#include "core/resampling.h"
#include "platform/picture.h"
#include "platform/png.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/form_fixture.h"
#include "ui/testing/header_pictures.h"

namespace {

using plat::New;
using ui::testing::HeaderPictures;

class WizTopPanel : public ui::testing::TWithForm {
 protected:
  TXWizTopPanel* MakePanel() {
    auto* panel = New<TXWizTopPanel>(form_.get());
    panel->SetParent(form_.get());
    return panel;
  }
  // The panel's background as 0xRRGGBB values, row by row.
  static uint32_t Background(TXWizTopPanel& panel, int x, int y) {
    // The picture must hold a 32-bit TBitmap, with x and y inside it; the cast gives null for
    // another kind of graphic.
    auto* bitmap = dynamic_cast<plat::TBitmap*>(panel.SubImage()->Picture().Graphic());
    return reinterpret_cast<const uint32_t*>(bitmap->ScanLine(y))[x] & 0xFFFFFF;
  }
};

// A picture resampled to a copy's size, as the framework's resampler gives it.
class Resampled {
 public:
  // PNG and bitmap sources go through different filters into different members, and is_png_ tells
  // At which one was filled. A source of neither kind makes the reference cast throw
  // std::bad_cast.
  Resampled(const plat::TGraphic& source, int width, int height) {
    if (auto* png = dynamic_cast<const plat::TPngImage*>(&source))
      XMedia::Graphics::Filters::ResizePngLanczos(*png, png_, width, height, nullptr);
    else
      XMedia::Graphics::Filters::ResizeBitmap32(dynamic_cast<const plat::TBitmap&>(source), bitmap_,
                                                width, height, nullptr);
    is_png_ = dynamic_cast<const plat::TPngImage*>(&source) != nullptr;
  }
  uint32_t At(int x, int y) const {
    const uint32_t p =
        is_png_ ? png_.ScanLine(y)[x] : reinterpret_cast<const uint32_t*>(bitmap_.ScanLine(y))[x];
    return p & 0xFFFFFF;
  }

 private:
  bool is_png_ = false;
  plat::TPngImage png_;
  plat::TBitmap bitmap_;
};

// Resolves system colours first, then packs red highest to match the masked scan line pixels:
// RGB(0x33, 0x66, 0x99) gives 0x336699.
uint32_t RGBOf(plat::TColor color) {
  const plat::TColor c = plat::ColorToRGB(color);
  return (uint32_t{plat::GetRValue(c)} << 16) | (uint32_t{plat::GetGValue(c)} << 8) |
         plat::GetBValue(c);
}

TEST_F(WizTopPanel, TheTopPictureSitsAtTheRightEdgeAndTilesRunLeftwardsToTheEdge) {
  HeaderPictures pictures;  // a 101 x 40 PNG tile, a 173 x 40 bitmap top
  struct Case {
    int width;
    bool tile, top;
    int ppi;
  };
  const Case cases[] = {
      {480, true, true, 96},   {1000, true, true, 96},  {480, true, false, 96},
      {1000, true, false, 96}, {480, false, true, 96},  {1000, false, true, 96},
      {1000, true, true, 120}, {480, false, true, 120},
  };
  const plat::TColor colour = plat::RGB(0x33, 0x66, 0x99);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << (c.tile ? " tile" : "") << (c.top ? " top" : "") << " at " << c.ppi);
    // Set up before the panel is made and kept for the whole case, so building and resizing both
    // see this resolution.
    plat::testing::TFakeScreen screen(c.ppi);
    // Scaled widths: 101 -> 126 and 173 -> 216 at 120 pixels per inch.
    const int tile_width = c.ppi == 96 ? 101 : 126;
    const int top_width = c.ppi == 96 ? 173 : 216;
    TXWizTopPanel* panel = MakePanel();
    panel->SetColor(colour);
    panel->SetTileImage(c.tile ? pictures.Tile() : nullptr);
    panel->SetTopImage(c.top ? pictures.Top() : nullptr);
    form_->SetClientSize(c.width, 300);
    ASSERT_EQ(panel->Width(), c.width);
    ASSERT_NE(panel->SubImage()->Picture().Graphic(), nullptr);
    ASSERT_EQ(panel->SubImage()->Picture().Width(), c.width);
    ASSERT_EQ(panel->SubImage()->Picture().Height(), 60);

    const Resampled tile(pictures.TileGraphic(), tile_width, 60);
    const Resampled top(pictures.TopGraphic(), top_width, 60);
    const int top_left = c.top ? c.width - top_width : c.width;
    int mismatches = 0;
    for (int x = 0; x < c.width; ++x) {
      for (int y = 0; y < 60; ++y) {
        uint32_t want;
        // With tile and top at width 480 and 96 pixels per inch, top_left is 480 - 173 = 307.
        // Pixel 306 gives 0 % 101, so tile column 100; pixel 206 gives column 0, and 205 begins
        // the next copy at column 100 again. At x = 0, 306 % 101 is 3, so the leftmost copy is cut
        // to its columns 97 to 100.
        if (x >= top_left)
          want = top.At(x - top_left, y);
        else if (c.tile)  // the copy whose right edge lies at or after x
          want = tile.At(tile_width - 1 - (top_left - 1 - x) % tile_width, y);
        else
          want = RGBOf(colour);
        // Every wrong pixel is counted but only the first three are printed, as one misplaced copy
        // can spoil thousands.
        if (Background(*panel, x, y) != want && ++mismatches <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << Background(*panel, x, y)
                        << " for " << want;
      }
    }
    EXPECT_EQ(mismatches, 0);
    panel->Free();
    // Two successive cases are both 1000 wide; going back to 400 in between makes the second
    // SetClientSize a real resize.
    form_->SetClientSize(400, 300);
  }
}

TEST_F(WizTopPanel, WithoutPicturesTheBackgroundIsLeftAlone) {
  TXWizTopPanel* panel = MakePanel();
  panel->SubImage()->Picture().SetGraphic(plat::MakeOwned<plat::TBitmap>());
  // Read back from the picture, so the final comparison holds whether SetGraphic keeps the object
  // or a copy. An equal pointer means no new graphic was put in.
  plat::TGraphic* before = panel->SubImage()->Picture().Graphic();
  form_->SetClientSize(1000, 300);
  panel->SetTileImage(nullptr);
  panel->SetTopImage(nullptr);
  form_->SetClientSize(480, 300);
  EXPECT_EQ(panel->Width(), 480);
  EXPECT_EQ(panel->SubImage()->Picture().Graphic(), before);
}

TEST_F(WizTopPanel, ATileWithoutWidthIsLeftOutRatherThanRepeatedForever) {
  HeaderPictures pictures;
  auto flat = plat::MakeOwned<TXImageObject>();
  flat->Assign(pictures.Tile());
  flat->SetWidth(0);
  TXWizTopPanel* panel = MakePanel();
  panel->SetTileImage(flat.get());
  panel->SetTopImage(pictures.Top());
  form_->SetClientSize(480, 300);
  const Resampled top(pictures.TopGraphic(), 173, 60);
  // The top picture starts at 480 - 173 = 307, so pixel 479 is its column 172 and pixel 307 its
  // column 0.
  EXPECT_EQ(Background(*panel, 479, 30), top.At(172, 30));
  EXPECT_EQ(Background(*panel, 307, 0), top.At(0, 0));
}

TEST_F(WizTopPanel, TheProgressBarEndsEightPixelsBeforeTheRightEdge) {
  TXWizTopPanel* panel = MakePanel();
  EXPECT_EQ(panel->Height(), 60);
  // The form grows and then shrinks, so the bar must follow both ways: 252, 772 and 396 wide.
  for (int width : {480, 1000, 624}) {
    form_->SetClientSize(width, 300);
    EXPECT_EQ(panel->SubProgress()->Left(), 220);
    EXPECT_EQ(panel->SubProgress()->Width(), width - 220 - 8) << width;
  }
}

TEST_F(WizTopPanel, CaptionAndProgressAreTheSubControls) {
  TXWizTopPanel* panel = MakePanel();
  EXPECT_FALSE(panel->ShowProgress());
  panel->SetPageCaption("Scanning");
  panel->SetShowProgress(true);
  panel->SetProgress(1000);
  EXPECT_EQ(panel->SubLabel()->Caption(), "Scanning");
  EXPECT_TRUE(panel->SubProgress()->Visible());
  EXPECT_EQ(panel->SubProgress()->Position(), 1000);
  // The value already stands at 1000, so the test accepts either clamping 1500 or ignoring it.
  panel->SetProgress(1500);
  EXPECT_EQ(panel->Progress(), 1000);
  EXPECT_EQ(panel->FindComponent("SubImage"), panel->SubImage());
  EXPECT_EQ(panel->FindComponent("SubLabel"), panel->SubLabel());
  EXPECT_EQ(panel->FindComponent("SubProgress"), panel->SubProgress());
}

}  // namespace
