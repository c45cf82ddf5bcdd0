// A panel the framework paints itself: a bevel of a chosen shape (a box, a
// frame or one etched line along an edge), an optional transparent
// background, and a caption placed inside a title border. The window-region
// routines count it by its RgnType.
#pragma once

#include "ui/panels.h"
#include "ui/skinned_frame.h"

// How a skin panel counts in a window region: by its children, as its
// bounds, or as its bounds with rounded corners when corners are rounded.
enum class TXControlRgnType { rgnControls, rgnRect, rgnAlphaRect };

class TXSkinPanel : public TXPanel {
  PLAT_CLASS(TXSkinPanel, TXPanel)

 public:
  TXSkinPanel() = default;
  explicit TXSkinPanel(plat::TComponent* owner) : TXPanel(owner) {}
  void Construct() override;
  ~TXSkinPanel() override;

  TXControlRgnType RgnType() const { return rgn_type_; }
  void SetRgnType(TXControlRgnType value) { rgn_type_ = value; }
  plat::TBevelCut BevelStyle() const { return bevel_style_; }
  void SetBevelStyle(plat::TBevelCut value);
  plat::TBevelShape BevelShape() const { return bevel_shape_; }
  void SetBevelShape(plat::TBevelShape value);
  bool Transparent() const { return transparent_; }
  // Ignored while the panel is being destroyed.
  void SetTransparent(bool value);
  // The margins the caption is placed within.
  TXBorders* TitleBorder() const { return title_border_.get(); }
  // While off the panel paints nothing and erases nothing.
  bool Painting() const { return painting_; }
  void SetPainting(bool value) { painting_ = value; }

  // The title rectangle: inside the title border, one line of text high,
  // centred in it.
  plat::TRect TitleRect() const;

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  void Paint() override;

  static void RegisterHandlers();
  void WMEraseBkgnd(plat::TMessage& m);
  void XMSkinChanged(plat::TMessage& m);

 private:
  TXControlRgnType rgn_type_ = TXControlRgnType::rgnControls;
  plat::TBevelCut bevel_style_ = plat::TBevelCut::bvLowered;
  plat::TBevelShape bevel_shape_ = plat::TBevelShape::bsBox;
  bool transparent_ = false;
  bool painting_ = true;
  plat::Owned<TXBorders> title_border_;
};
