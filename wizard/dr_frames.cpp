/*
 * Sets up the page frame's design size, its typed link to the engine and its scaling to the
 * screen.
 */
#include "wizard/dr_frames.h"

#include "platform/forms.h"

void TXCustomDRFrame::BuildDesign() {
  TXCustomFrame::BuildDesign();
  SetBounds(Left(), Top(), 624, 356);
  SetPadding(plat::TPadding{8, 12, 8, 8});
}

void TXCustomDRFrame::InitializeFrame() {
  TXCustomFrame::InitializeFrame();
  // Null when GetEngine gives an engine of another class, so callers must check it.
  Engine = dynamic_cast<TXDREngine*>(GetEngine());
}

void TXCustomDRFrame::AfterConstruction() {
  TXCustomFrame::AfterConstruction();
  // At 120 pixels per inch the width becomes 624 * 120 / 96 = 780.
  if (!HasState(plat::csDesigning)) ScaleBy(plat::Screen().PixelsPerInch(), 96);
}

namespace XDR::Frames {

void InitializeUnit() { plat::RegisterClass(TXCustomDRFrame::StaticClass()); }
void FinalizeUnit() { plat::UnregisterClass(TXCustomDRFrame::StaticClass()); }

}  // namespace XDR::Frames
