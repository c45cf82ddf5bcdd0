// The share frame: four flat tool buttons in the main window's command row
// that open the maker's sharing pages in the browser. The main module's
// "Main" composition places it; each button shows its glyph, and the
// brighter hot glyph while the mouse is over it.
#pragma once

#include "platform/ext_controls.h"
#include "platform/image_list.h"
#include "ui/frames.h"

// A tool button that draws a picture of its bar's image lists, the hot one
// while the mouse is over it.
class TXShareToolButton : public plat::TSpeedButton {
  PLAT_CLASS(TXShareToolButton, plat::TSpeedButton)

 public:
  TXShareToolButton() = default;
  explicit TXShareToolButton(plat::TComponent* owner) : plat::TSpeedButton(owner) {}

  const plat::TImageList* Images = nullptr;     // not owned
  const plat::TImageList* HotImages = nullptr;  // not owned
  int ImageIndex = -1;

 protected:
  void Paint() override;
};

class TXVLMShareFrm : public TXCustomFrame {
  PLAT_CLASS(TXVLMShareFrm, TXCustomFrame)

 public:
  TXVLMShareFrm() = default;
  explicit TXVLMShareFrm(plat::TComponent* owner) { PreConstruct(owner); }
  // Away from 96 pixels per inch the buttons sit a little lower.
  void AfterConstruction() override;

  plat::TPanel* ToolBar1 = nullptr;
  TXShareToolButton* ToolButton1 = nullptr;
  TXShareToolButton* ToolButton2 = nullptr;
  TXShareToolButton* ToolButton3 = nullptr;
  TXShareToolButton* ToolButton4 = nullptr;
  // 23 x 23 pictures, one per button in order.
  const plat::TImageList& Images() const { return *images_; }
  const plat::TImageList& HotImages() const { return *hot_images_; }

  void actShareFacebookExecute(plat::TObject* sender);
  void actShareGooglePlusExecute(plat::TObject* sender);
  void actShareTwitterExecute(plat::TObject* sender);
  void actSharePinterestExecute(plat::TObject* sender);

 protected:
  void BuildDesign() override;

 private:
  plat::Owned<plat::TImageList> images_;
  plat::Owned<plat::TImageList> hot_images_;
};
