// The wizard's first page: what the program does, over a picture of a card.
#pragma once

#include "ui/images.h"
#include "ui/labels.h"
#include "ui/panels.h"
#include "wizard/dr_frames.h"

class TXDRWelcomeFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRWelcomeFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;
  void AfterConstruction() override;
  void Localize() override;

  TXGroupBox* AboutGroupBox = nullptr;
  TXImage* AboutImage = nullptr;
  TXLabel* AboutLabel = nullptr;
  TXImage* StartImage = nullptr;
  // A tip row at the bottom that this program keeps hidden.
  TXImage* InfoImage = nullptr;
  TXLabel* Label1 = nullptr;
  TXLinkLabel* Label2 = nullptr;
  TXLabel* Label3 = nullptr;

 protected:
  void BuildDesign() override;
  void FrameShowing() override;
};
