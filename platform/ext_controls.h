// The class library's painted and container controls that the framework
// builds on: the label (drawing and sizing in overridable steps), the panel,
// the bevel, the speed button, the scroll box, the image and the progress bar
// (with its marquee).
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/picture.h"
#include "platform/themes.h"

class QPainter;

namespace plat {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// A self-painted text: AdjustBounds sizes it to its text (AutoSize),
// DoDrawText draws or, with DT_CALCRECT, measures it.
class TCustomLabel : public TGraphicControl {
  PLAT_CLASS(TCustomLabel, TGraphicControl)

 public:
  TCustomLabel() = default;
  explicit TCustomLabel(TComponent* owner) : TGraphicControl(owner) {}
  void Construct() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout l);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TWinControl* control);
  void Notification(TComponent* component, TOperation operation) override;

  // The text drawn: the caption (the class library's hook for labels that
  // show something else).
  virtual std::string GetLabelText() const { return Caption(); }
  // The flags DoDrawText uses for alignment, wrapping and "&".
  unsigned DrawTextFlags() const;

 protected:
  static void RegisterHandlers();
  void Paint() override;
  virtual void DoDrawText(TCanvas& canvas, TRect& rect, unsigned flags);
  virtual void AdjustBounds();
  void CMTextChanged(TMessage& m);
  void CMFontChanged(TMessage& m);
  // Its accelerator moves the focus to FocusControl.
  void CMDialogChar(TMessage& m);

 private:
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
  bool word_wrap_ = false;
  bool transparent_ = false;
  bool show_accel_char_ = true;
  TWinControl* focus_control_ = nullptr;
  Owned<TCanvas> measure_;
};

class TLabel : public TCustomLabel {
  PLAT_CLASS(TLabel, TCustomLabel)

 public:
  TLabel() = default;
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBevelShape {
  bsBox,
  bsFrame,
  bsTopLine,
  bsBottomLine,
  bsLeftLine,
  bsRightLine,
  bsSpacer
};

class TCustomPanel : public TCustomControl {
  PLAT_CLASS(TCustomPanel, TCustomControl)

 public:
  TCustomPanel() = default;
  explicit TCustomPanel(TComponent* owner) : TCustomControl(owner) {}
  void Construct() override;

  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut v);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut v);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int v);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool ShowCaption() const { return show_caption_; }
  void SetShowCaption(bool v);
  bool ParentBackground() const { return parent_background_; }
  void SetParentBackground(bool v) { parent_background_ = v; }
  // Children sit inside the bevels and the border.
  void AdjustClientRect(TRect& rect) override;

 protected:
  void Paint() override;

 private:
  TBevelCut bevel_outer_ = TBevelCut::bvRaised;
  TBevelCut bevel_inner_ = TBevelCut::bvNone;
  int bevel_width_ = 1;
  int border_width_ = 0;
  TAlignment alignment_ = TAlignment::taCenter;
  bool show_caption_ = true;
  bool parent_background_ = true;
};

class TPanel : public TCustomPanel {
  PLAT_CLASS(TPanel, TCustomPanel)

 public:
  TPanel() = default;
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TBevel : public TGraphicControl {
  PLAT_CLASS(TBevel, TGraphicControl)

 public:
  TBevel() = default;
  explicit TBevel(TComponent* owner) : TGraphicControl(owner) {}
  void Construct() override;

  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape s);
  TBevelCut Style() const { return style_; }
  void SetStyle(TBevelCut s);

 protected:
  void Paint() override;

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelCut style_ = TBevelCut::bvLowered;
};

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A flat tool button; buttons of the same parent and GroupIndex stay down
// one at a time.
class TSpeedButton : public TGraphicControl {
  PLAT_CLASS(TSpeedButton, TGraphicControl)

 public:
  TSpeedButton() = default;
  explicit TSpeedButton(TComponent* owner) : TGraphicControl(owner) {}
  void Construct() override;

  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int v) { group_index_ = v; }
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool v) { allow_all_up_ = v; }
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  TBitmap& Glyph() { return *glyph_; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout l);
  // The mouse is over the button.
  bool Hot() const { return hot_; }
  void Click() override;

 protected:
  static void RegisterHandlers();
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CMMouseEnter2(TMessage& m);
  void CMMouseLeave2(TMessage& m);

 private:
  bool down_ = false;
  bool pressed_ = false;
  bool hot_ = false;
  int group_index_ = 0;
  bool allow_all_up_ = false;
  bool flat_ = false;
  Owned<TBitmap> glyph_;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
};

class TScrollBox;

// One bar of a scroll box: where it stands, how far it reaches, and whether
// it shows (only while the content is larger than the client area).
class TControlScrollBar {
 public:
  int Position() const { return position_; }
  void SetPosition(int value);
  // The content's extent in this direction.
  int Range() const { return range_; }
  bool IsScrollBarVisible() const { return shown_; }
  // The step of one line; a wheel notch scrolls three.
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v > 0 ? v : 1; }
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool v) { smooth_ = v; }
  bool Tracking() const { return tracking_; }
  void SetTracking(bool v) { tracking_ = v; }

 private:
  friend class TScrollBox;
  TControlScrollBar(TScrollBox& box, bool vertical) : box_(box), vertical_(vertical) {}
  TScrollBox& box_;
  bool vertical_;
  int position_ = 0;
  int range_ = 0;
  bool shown_ = false;
  int increment_ = 8;
  bool smooth_ = false;
  bool tracking_ = false;
};

// A container whose children may reach beyond it: the scroll bars move them,
// the aligned ones too, which stack from the scrolled top-left corner.
class TScrollBox : public TWinControl {
  PLAT_CLASS(TScrollBox, TWinControl)

 public:
  TScrollBox() = default;
  explicit TScrollBox(TComponent* owner) : TWinControl(owner) {}
  void Construct() override;

  TControlScrollBar& HorzScrollBar() { return horz_; }
  TControlScrollBar& VertScrollBar() { return vert_; }
  // The scrolled offsets; children move by the difference.
  int HorzPosition() const { return horz_.position_; }
  int VertPosition() const { return vert_.position_; }
  void ScrollBy(int dx, int dy);
  void ScrollInView(TControl* control);
  // The extent of the children in unscrolled coordinates: how far the bars
  // reach. Children aligned to the far edges or the whole client follow the
  // client area and add nothing.
  TRect ContentBounds() const;
  // The client area less the visible bars.
  TRect ClientRect() const override;
  // The mouse wheel scrolls; Shift turns it sideways.
  void WndProc(TMessage& message) override;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void CreateHandle() override;  // the bars over the children's new widgets
  // Aligned children share the client area moved by the scrolled offsets.
  void AdjustClientRect(TRect& rect) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void ControlBoundsChanged(TControl* control) override;

 private:
  friend class TControlScrollBar;
  void ScrollTo(int h, int v);
  // Shows or hides the bars for the content and clamps the positions.
  void UpdateScrollBars();
  void SyncBarWidgets();
  TControlScrollBar horz_{*this, false};
  TControlScrollBar vert_{*this, true};
  bool updating_bars_ = false;
  int size_notices_ = 0;
};

class TImage : public TGraphicControl {
  PLAT_CLASS(TImage, TGraphicControl)

 public:
  TImage() = default;
  explicit TImage(TComponent* owner) : TGraphicControl(owner) {}
  void Construct() override;

  TPicture& Picture() { return *picture_; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  // Where the picture goes within the control.
  TRect DestRect() const;
  // Call after changing the picture: repaints and, with AutoSize, resizes.
  void PictureChanged();

 protected:
  void Paint() override;
  bool CanAutoSize(int& new_width, int& new_height) override;

 private:
  Owned<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
};

enum class TProgressBarStyle { pbstNormal, pbstMarquee };

// Sent to a progress bar when marquee mode is switched on (1) or off (0).
inline constexpr UINT PBM_SETMARQUEE = WM_USER + 10;

class TProgressBar : public TWinControl {
  PLAT_CLASS(TProgressBar, TWinControl)

 public:
  TProgressBar() = default;
  explicit TProgressBar(TComponent* owner) : TWinControl(owner) {}
  void Construct() override;

  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  void SetMin(int v) { SetRange(v, max_); }
  void SetMax(int v) { SetRange(min_, v); }
  int Position() const { return position_; }
  // Kept within Min..Max.
  void SetPosition(int v);
  void StepIt();
  void StepBy(int delta);
  int Step() const { return step_; }
  void SetStep(int v) { step_ = v; }
  TProgressBarStyle Style() const { return style_; }
  // Marquee: the bar runs on its own, Position is ignored.
  void SetStyle(TProgressBarStyle style);

  // The hook registered for progress bars, made with the bar's window: it
  // sees the bar's messages first and paints the bar (none: the toolkit's
  // own bar).
  TStyleHook* StyleHook() const { return hook_.get(); }
  void WndProc(TMessage& message) override;
  // For the widget: paints the bar through its hook.
  void PaintHooked(QPainter& painter);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  void BeforeDestruction() override;

 private:
  void UpdateWidget();
  Owned<TStyleHook> hook_;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
  TProgressBarStyle style_ = TProgressBarStyle::pbstNormal;
};

}  // namespace plat
