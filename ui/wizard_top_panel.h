// The wizard window's header: the page's caption in white with a shadow, a
// progress bar beside it, and behind both a background made of the skin's
// two pictures: the top picture at the right edge and the tile repeated
// leftwards from it, every copy resampled to the panel's height.
#pragma once

#include <string>

#include "core/image_containers.h"
#include "platform/ext_controls.h"
#include "ui/indicators.h"
#include "ui/labels.h"

class TXWizTopPanel : public plat::TCustomPanel {
  PLAT_CLASS(TXWizTopPanel, plat::TCustomPanel)

 public:
  TXWizTopPanel() = default;
  explicit TXWizTopPanel(plat::TComponent* owner) : plat::TCustomPanel(owner) {}
  // 480 x 60, top-aligned, without bevels or caption; the image, the label
  // and the hidden progress bar (0 to 1000) inside.
  void Construct() override;

  const std::string& PageCaption() const { return label_->Caption(); }
  void SetPageCaption(const std::string& value) { label_->SetCaption(value); }
  bool ShowProgress() const { return progress_->Visible(); }
  void SetShowProgress(bool value) { progress_->SetVisible(value); }
  int Progress() const { return progress_->Position(); }
  void SetProgress(int value) { progress_->SetPosition(value); }

  // The background pictures (not owned); setting one rebuilds the background
  // at the present size. Without either the background stays as it is.
  TXImageObject* TileImage() const { return tile_image_; }
  void SetTileImage(TXImageObject* image);
  TXImageObject* TopImage() const { return top_image_; }
  void SetTopImage(TXImageObject* image);

  plat::TImage* SubImage() const { return image_; }
  TXEffectLabel* SubLabel() const { return label_; }
  TXProgressBar* SubProgress() const { return progress_; }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // The progress bar ends 8 scaled pixels before the right edge; then the
  // background follows the new size.
  void Resize() override;
  // Forgets a sub-control that goes before the panel.
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

 private:
  void UpdateBackground();

  plat::TImage* image_ = nullptr;      // owned as a component
  TXEffectLabel* label_ = nullptr;     // owned as a component
  TXProgressBar* progress_ = nullptr;  // owned as a component
  TXImageObject* tile_image_ = nullptr;
  TXImageObject* top_image_ = nullptr;
};
