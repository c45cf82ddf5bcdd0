// The arithmetic of a skinned window frame: the widths of its painted border,
// the hit test of its sizing edges and caption band, the window region made
// of the border strips and the form's child controls, the clamp that keeps
// a form on its monitor's work area, and the alpha steps of a fade. No
// frameless window is made in this system, so these run for the skinned
// forms' hooks and for tests alone.
#pragma once

#include <cstdint>
#include <vector>

#include "core/filerable_objects.h"
#include "platform/forms.h"
#include "platform/regions.h"

// Four border widths of a painted frame; a new value signals Changed.
class TXBorders : public TXChangeablePersistent {
  PLAT_CLASS(TXBorders, TXChangeablePersistent)

 public:
  bool AssignFrom(plat::TPersistent* source) override;

  uint16_t Left() const { return left_; }
  uint16_t Top() const { return top_; }
  uint16_t Right() const { return right_; }
  uint16_t Bottom() const { return bottom_; }
  void SetLeft(uint16_t v) { Set(left_, v); }
  void SetTop(uint16_t v) { Set(top_, v); }
  void SetRight(uint16_t v) { Set(right_, v); }
  void SetBottom(uint16_t v) { Set(bottom_, v); }

  // (Left, Top, width - Right, height - Bottom).
  plat::TRect ClientRect(int width, int height) const;
  // Each width scaled by the screen's pixels per inch over 96.
  void ScaleToScreen();

  static void DescribeProperties(plat::TPropTable& t);

 private:
  void Set(uint16_t& field, uint16_t value);

  uint16_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// A control that the region routines count as one rectangle when it says
// so, and by its children otherwise (the command rows).
class IXFullRegionControl {
 public:
  virtual bool FullRegion() const = 0;

 protected:
  ~IXFullRegionControl() = default;
};

namespace XForms {

// The part of a frame of `width` x `height` under `point` (relative to the
// outer top-left corner): the sizing edges and corners within the system's
// sizing-frame widths, the caption above `caption_bottom`, else the client;
// a frame that is not sizeable is all client.
plat::LRESULT FrameHitTest(plat::TPoint point, int width, int height, bool sizeable,
                           int caption_bottom);

// The union of the non-empty border strips.
plat::TRegion BorderRegion(const TXBorders& borders, int width, int height);

// The rectangle of `r` with its right and bottom edges included and its
// corners rounded by 3 pixels (scaled).
plat::TRegion RoundedBoundsRegion(const plat::TRect& r);

// The union of the regions of the control's visible children: a command row
// as its bounds when it asks for its full region, else by its children; a
// frame whose published FullRgn reads true as its rounded bounds, else by its
// children; a skin panel by its RgnType (its children, its bounds, or its
// bounds rounded when `rounded`); a control with published skin data by
// that data's region; any other as its rounded bounds. `offset` moves the result by the control's
// own left and top.
plat::TRegion BuildChildRegion(plat::TWinControl& control, bool rounded, bool offset);

// `r` moved into `area`: right edge, then left, bottom, then top, so that a
// rectangle larger than the area ends at its top-left.
plat::TRect KeepRectOnArea(plat::TRect r, const plat::TRect& area);
// Moves the form once onto the work area of `monitor` (none: its own).
void KeepFormOnWorkArea(plat::TCustomForm& form, plat::TMonitor* monitor = nullptr);

// The alpha values a fade-in to `target` sets in turn (the last is the
// target), and those of a fade-out from `alpha` (the last is 1).
std::vector<uint8_t> FadeInSteps(uint8_t target);
std::vector<uint8_t> FadeOutSteps(uint8_t alpha);

}  // namespace XForms
