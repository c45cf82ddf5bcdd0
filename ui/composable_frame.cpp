/*
 * Makes a frame of the stored class at the composer's position, then moves the position right by
 * the frame's width so that the next control stands beside it.
 */
#include "ui/composable_frame.h"

#include "ui/frames.h"

plat::TControl* TXComposableFrame::CreateControl(IXComposer* /*composer*/,
                                                 plat::TWinControl* parent, plat::TPoint& position,
                                                 const std::string& /*skin_name*/) {
  TXCustomFrame* frame = TXCustomFrame::CreateOfClass(*frame_class_, nullptr);
  // Leaves the position untouched, so no gap appears.
  if (!frame) return nullptr;
  frame->SetParent(parent);
  frame->SetLeft(position.X);
  frame->SetTop(position.Y);
  position.X += frame->Width();
  return frame;
}
