// The framework's container controls: the skinned panel, its own group box
// with three frame styles, and a skinned scroll box that reports its
// scrolling and resizing. Each carries its own skin link and routes its
// messages as the skinned buttons do.
#pragma once

#include "platform/ext_controls.h"
#include "platform/themes.h"
#include "ui/buttons.h"
#include "ui/graphic_control.h"

// A panel painted with the colours of its skin's services where the style
// defines them.
class TXCustomPanel : public TXStyledButton<plat::TCustomPanel> {
  PLAT_CLASS(TXCustomPanel, plat::TCustomPanel)

 public:
  TXCustomPanel() = default;
  explicit TXCustomPanel(plat::TComponent* owner) : TXStyledButton<plat::TCustomPanel>(owner) {}

 protected:
  void Paint() override;
};

class TXPanel : public TXCustomPanel {
  PLAT_CLASS(TXPanel, TXCustomPanel)

 public:
  TXPanel() = default;
  explicit TXPanel(plat::TComponent* owner) : TXCustomPanel(owner) {}
};

// A group box that draws its own frame: none, a box with the caption in its
// top edge, or the caption followed by a divider line. Its children sit
// below the caption.
class TXCustomGroupBox : public TXStyledButton<plat::TCustomControl> {
  PLAT_CLASS(TXCustomGroupBox, plat::TCustomControl)

 public:
  TXCustomGroupBox() = default;
  explicit TXCustomGroupBox(plat::TComponent* owner)
      : TXStyledButton<plat::TCustomControl>(owner) {}
  // 185 x 105, a group-box frame, opaque.
  void Construct() override;

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  TXFrameStyle FrameStyle() const { return frame_style_; }
  void SetFrameStyle(TXFrameStyle value);
  // A sunken double frame rather than a single line.
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value);

  // The platform's, then below the caption: for a box by the height of "0"
  // and inside the frame (1 pixel, 2 with Ctl3D), for a divider by that
  // height + 1.
  void AdjustClientRect(plat::TRect& rect) override;
  // The caption's text extent 8 pixels in from the left edge; empty without
  // caption.
  plat::TRect CaptionRect() const;

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  void Paint() override;

  static void RegisterHandlers();
  void WMEraseBkgnd(plat::TMessage& m);
  void CMDialogChar(plat::TMessage& m);
  void CMTextChanged(plat::TMessage& m);
  void WMSize(plat::TMessage& m);

 private:
  void FrameChanged();

  bool transparent_ = false;
  TXFrameStyle frame_style_ = TXFrameStyle::xfsGroupBox;
  bool ctl3d_ = true;
};

class TXGroupBox : public TXCustomGroupBox {
  PLAT_CLASS(TXGroupBox, TXCustomGroupBox)

 public:
  TXGroupBox() = default;
  explicit TXGroupBox(plat::TComponent* owner) : TXCustomGroupBox(owner) {}
};

// A scroll box that tells when it lays out its scrolled children (OnScroll)
// and when its size changed (OnSizeChanged).
class TXScrollBox : public TXStyledButton<plat::TScrollBox> {
  PLAT_CLASS(TXScrollBox, plat::TScrollBox)

 public:
  TXScrollBox() = default;
  explicit TXScrollBox(plat::TComponent* owner) : TXStyledButton<plat::TScrollBox>(owner) {}
  void Construct() override;

  // The platform's, then OnScroll.
  void AdjustClientRect(plat::TRect& rect) override;

  plat::TNotifyEvent OnScroll;
  plat::TNotifyEvent OnSizeChanged;

 protected:
  static void RegisterHandlers();
  void WMSize(plat::TMessage& m);
};

// The scroll box's hook: erases the background itself with its skin style's
// panel colour.
class TXScrollBoxStyleHook : public TXSkinnedStyleHook<plat::TScrollingStyleHook, TXScrollBox> {
  PLAT_CLASS(TXScrollBoxStyleHook, plat::TScrollingStyleHook)

 public:
  using TXSkinnedStyleHook::TXSkinnedStyleHook;
  void Construct() override;
  plat::TColor BrushColor = plat::clBtnFace;
};

namespace XPulse::VCL::Panels {

// The panel's caption on one line in the rectangle, vertically centred,
// placed by its Alignment; greyed while the panel is disabled.
void DrawPanelCaption(plat::TCanvas& canvas, const plat::TCustomPanel& panel, plat::TRect rect);

// Unit start-up and shut-down: the platform's base hook registered for the
// group box and the scroll box's hook for the scroll box; unregistered.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::VCL::Panels
