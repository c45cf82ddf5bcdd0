// The page shown while the restore runs: it has nothing of its own, as the
// wizard's header shows the caption and the progress.
#pragma once

#include "wizard/dr_frames.h"

class TXDRRestoringFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRRestoringFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;
};
