// The framework's base of window-less controls, the control interface
// through which it moves, shows and observes controls and frames without
// knowing their classes, and the small routines its panels, group boxes,
// frames and skin components share (transparency, pop-up window
// parameters, divider lines, form look-up).
//
// Every skinned control owns one TXControlSkin, answers IXObservable with
// it, and announces moves, resizes and focus changes to the skin's
// observers at once, on the calling thread.
#pragma once

#include <string>

#include "core/engine_interfaces.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/themes.h"
#include "ui/control_skin.h"

// A control or frame as the framework moves, shows and observes it.
template <class T>
class IXControl : public virtual plat::IInterface {
  PLAT_INTERFACE(IXControl, "{DFCEA3AC-A91A-4868-A527-F39048899BF0}")

 public:
  virtual void GetFrameBounds(plat::TRect& rect) = 0;
  virtual void SetFrameBounds(const plat::TRect& rect) = 0;
  virtual int GetClientWidth() = 0;
  virtual void SetClientWidth(int value) = 0;
  virtual int GetClientHeight() = 0;
  virtual void SetClientHeight(int value) = 0;
  virtual T* GetParent() = 0;
  virtual void SetParent(T* parent) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool value) = 0;
  // None when the control has no skin.
  virtual IXObservable* GetObservable() = 0;
  // Sets the parent, the alignment unless alNone, then shows the control.
  virtual void ShowIn(T* parent, plat::TAlign align) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Scales by the screen's horizontal pixels per inch over 96, as measured
  // at start-up.
  virtual void ScaleToScreen() = 0;

 protected:
  ~IXControl() = default;
};

using IXWinControl = IXControl<plat::TWinControl>;

// How a framed control draws its frame: none, a box with the caption in its
// top edge, or the caption followed by a divider line.
enum class TXFrameStyle { xfsNone, xfsGroupBox, xfsDivider };

class TXGraphicControl : public TXSkinned<plat::TGraphicControl>, public IXWinControl {
  PLAT_CLASS(TXGraphicControl, plat::TGraphicControl)

 public:
  TXGraphicControl() = default;
  explicit TXGraphicControl(plat::TComponent* owner) : TXSkinned<plat::TGraphicControl>(owner) {}

  // A move, then a resize, each told to the skin's observers and its event;
  // nothing when the bounds stay.
  void SetBounds(int left, int top, int width, int height) override;

  plat::TNotifyEvent OnMoved;
  plat::TNotifyEvent OnSizeChanged;

  // IXControl
  void GetFrameBounds(plat::TRect& rect) override { rect = BoundsRect(); }
  void SetFrameBounds(const plat::TRect& rect) override { SetBoundsRect(rect); }
  int GetClientWidth() override { return ClientWidth(); }
  void SetClientWidth(int value) override { SetClientSize(value, ClientHeight()); }
  int GetClientHeight() override { return ClientHeight(); }
  void SetClientHeight(int value) override { SetClientSize(ClientWidth(), value); }
  plat::TWinControl* GetParent() override { return Parent(); }
  void SetParent(plat::TWinControl* parent) override { plat::TGraphicControl::SetParent(parent); }
  bool GetVisible() override { return Visible(); }
  void SetVisible(bool value) override { plat::TGraphicControl::SetVisible(value); }
  IXObservable* GetObservable() override { return Skin(); }
  void ShowIn(plat::TWinControl* parent, plat::TAlign align) override;
  void Show() override { plat::TGraphicControl::Show(); }
  void Hide() override { plat::TGraphicControl::Hide(); }
  void ScaleToScreen() override;

 protected:
  // A dashed outline at design time; descendants paint the rest.
  void Paint() override;
};

namespace XPulse::VCL {

// Sets the published Boolean property of that name on every direct child of
// the container, in index order; children without it stay as they are.
void SetChildControlsProperty(plat::TWinControl* container, const std::string& name, bool value);
// The first form up the parent chain (from the parent of a window-less
// component); none when there is none.
plat::TCustomForm* FindParentForm(plat::TComponent* component);
// The parent form of the first windowed control up the owner chain; none
// when no owner is a windowed control.
plat::TCustomForm* FindOwnerForm(plat::TComponent* component);

// Transparency as a control style: csParentBackground when transparent, else
// csOpaque; outside design mode a control with a window gets a new one.
void SetControlTransparent(plat::TControl* control, bool transparent);

// For a transparent control WS_EX_TRANSPARENT and redrawing on every
// resize; otherwise no redrawing on resize.
void ApplyTransparentParams(plat::TCreateParams& params, bool transparent);
// A pop-up tool window with a drop shadow.
void ApplyPopupParams(plat::TCreateParams& params);

// A horizontal etched line across the rectangle at y = (height - 2) div 2
// of the canvas (the rectangle's top is not added); with the system style
// the theme's menu separator, centred in the rectangle.
void DrawDivider(plat::TCanvas& canvas, const plat::TCustomStyleServices& services,
                 const plat::TRect& rect);
// An etched line from (x1, y1) to (x2, y2), end pixel left out: `first` on
// it, `second` one pixel below (right of a vertical line).
void DrawEtchedLine(plat::TCanvas& canvas, plat::TColor first, plat::TColor second, int x1, int y1,
                    int x2, int y2);
// The etched line in shades of a base colour.
void DrawColorDivider(plat::TCanvas& canvas, plat::TColor base, const plat::TRect& rect);

}  // namespace XPulse::VCL
