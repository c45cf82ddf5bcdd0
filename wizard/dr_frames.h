// The base of the recovery wizard's page frames: a frame that knows the
// recovery engine it reports to and is scaled to the screen once made.
#pragma once

#include "recovery/recovery_engine.h"
#include "ui/frames.h"

class TXCustomDRFrame : public TXCustomFrame {
  PLAT_CLASS(TXCustomDRFrame, TXCustomFrame)

 public:
  using TXCustomFrame::TXCustomFrame;
  void AfterConstruction() override;

  // The recovery engine the frame reports to; none when its engine is
  // another.
  TXDREngine* Engine = nullptr;

 protected:
  void BuildDesign() override;
  void InitializeFrame() override;
};

namespace XDR::Frames {

// A control of class T owned by the page frame, placed on `parent` at the
// design's bounds.
template <class T>
T* NewChild(TXCustomDRFrame* frame, plat::TWinControl* parent, int x, int y, int w, int h) {
  auto* control = plat::New<T>(frame);
  control->SetParent(parent);
  control->SetBounds(x, y, w, h);
  return control;
}

// Unit start-up: registers the frame class by name.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XDR::Frames
