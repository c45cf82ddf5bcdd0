/*
 * Builds the wizard's header panel and paints its background. Construct creates an image, a label
 * and a progress bar as children. Setting a picture or resizing the panel then leads to
 * UpdateBackground, which composes a bitmap of the panel's size and hands it to the image. The two
 * source pictures are only pointed to and are decoded again on each rebuild, so they must stay
 * alive while they are set.
 */
#include "ui/wizard_top_panel.h"

#include "core/image_converters.h"
#include "core/image_drawing.h"
#include "core/resampling.h"
#include "core/screen_metrics.h"
#include "platform/picture.h"

namespace {

// The image object decoded once, so that every copy of it is drawn from the
// same picture (without graphic when it does not decode).
void Decode(const TXImageObject* image, plat::TPicture& picture) {
  // A missing or empty image leaves the picture without a graphic, which the tile loop below tests
  // for.
  if (image && !image->IsEmpty() && !image->DataClass().empty()) {
    TXImageObjectToPictureConverter converter(image);
    converter.Convert(picture);
  }
}

void DrawStretched(plat::TCanvas& canvas, const plat::TRect& rect, const plat::TPicture& picture) {
  XMedia::VCL::Graphics::DrawGraphicStretched(canvas, rect, picture.Graphic(),
                                              &XMedia::Graphics::Filters::SharedKernel());
}

}  // namespace

void TXWizTopPanel::Construct() {
  plat::TCustomPanel::Construct();
  image_ = plat::New<plat::TImage>(this);
  image_->SetName("SubImage");
  image_->SetParent(this);
  image_->SetAlign(plat::TAlign::alClient);

  label_ = plat::New<TXEffectLabel>(this);
  label_->SetName("SubLabel");
  label_->SetParent(this);
  // Over the background picture: the window layer leaves the parent's
  // pixels only under a control that asks for them.
  label_->SetTransparent(true);
  label_->SetControlStyle(label_->ControlStyle() | plat::csParentBackground);
  label_->SetLeft(12);
  label_->SetTop(16);
  label_->Font().SetName("Verdana");
  label_->Font().SetStyle(plat::fsBold);
  label_->Font().SetColor(plat::clWhite);
  label_->Font().SetHeight(-21);
  label_->SetShadowColor(plat::clBlack);
  label_->SetShadowDistance(1);

  progress_ = plat::New<TXProgressBar>(this);
  progress_->SetName("SubProgress");
  progress_->SetParent(this);
  progress_->SetBounds(220, 21, progress_->Width(), 17);
  progress_->SetMax(1000);
  progress_->SetVisible(false);

  SetShowCaption(false);
  SetBevelInner(plat::TBevelCut::bvNone);
  SetBevelOuter(plat::TBevelCut::bvNone);
  // Sized after the children exist, so that the resize can stretch the bar: without scaling, 480 -
  // 220 - 8 gives a width of 252.
  SetBounds(Left(), Top(), 480, 60);
  SetAlign(plat::TAlign::alTop);
}

void TXWizTopPanel::SetTileImage(TXImageObject* image) {
  tile_image_ = image;
  UpdateBackground();
}

void TXWizTopPanel::SetTopImage(TXImageObject* image) {
  top_image_ = image;
  UpdateBackground();
}

void TXWizTopPanel::Resize() {
  plat::TCustomPanel::Resize();
  // The bar may be missing, either before Construct has made it or after Notification has cleared
  // it.
  if (progress_) progress_->SetWidth(Width() - progress_->Left() - XCore::Screen::Scaled(8));
  UpdateBackground();
}

void TXWizTopPanel::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove) {
    // Resize and UpdateBackground test these pointers, so clearing them here keeps a later resize
    // from using a destroyed child.
    if (component == image_) image_ = nullptr;
    if (component == label_) label_ = nullptr;
    if (component == progress_) progress_ = nullptr;
  }
  plat::TCustomPanel::Notification(component, operation);
}

void TXWizTopPanel::UpdateBackground() {
  if (!image_ || (!tile_image_ && !top_image_)) return;
  const int width = Width(), height = Height();
  auto bitmap = plat::MakeOwned<plat::TBitmap>();
  bitmap->SetPixelFormat(plat::TPixelFormat::pf32bit);
  bitmap->SetSize(width, height);
  plat::TCanvas& canvas = bitmap->Canvas();

  // Copies go from the right edge leftwards, so a narrower window cuts the
  // tiles, never the top picture's left part.
  int x = width;
  if (top_image_) {
    if (!tile_image_) {
      // With a tile, the copies cover what lies left of the top picture. Without one that area
      // would stay unpainted, so it gets the panel's colour.
      canvas.Brush.Color = Color();
      canvas.FillRect(plat::Rect(0, 0, width, height));
    }
    const int top_width = XCore::Screen::ScaleByDPI(top_image_->Width());
    // Negative when the top picture is wider than the panel; its left part is then cut off and the
    // loop below draws no tiles.
    x = width - top_width;
    plat::TPicture top;
    Decode(top_image_, top);
    DrawStretched(canvas, plat::Rect(x, 0, width, height), top);
  }
  if (tile_image_) {
    const int tile_width = XCore::Screen::ScaleByDPI(tile_image_->Width());
    plat::TPicture tile;
    Decode(tile_image_, tile);
    // A tile without width would never reach the left edge.
    if (tile_width > 0 && tile.Graphic()) {
      // With a width of 480, a top picture of 200 and a tile of 100, x starts at 280 and copies
      // are drawn at 180, 80 and -20. The last one is cut at the left edge.
      while (x > 0) {
        x -= tile_width;
        DrawStretched(canvas, plat::Rect(x, 0, x + tile_width, height), tile);
      }
    }
  }
  // The finished bitmap is handed over, so neither it nor its canvas may be used after this line.
  image_->Picture().SetGraphic(std::move(bitmap));
  image_->PictureChanged();
}

void TXWizTopPanel::DescribeProperties(plat::TPropTable& t) {
  t.String("PageCaption", &TXWizTopPanel::PageCaption, &TXWizTopPanel::SetPageCaption);
  // The default of false matches the hidden bar that Construct leaves.
  t.Boolean("ShowProgress", &TXWizTopPanel::ShowProgress, &TXWizTopPanel::SetShowProgress, false);
  t.Integer("Progress", &TXWizTopPanel::Progress, &TXWizTopPanel::SetProgress, 0);
}
