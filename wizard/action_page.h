// The action page: the advanced user recovers from the card, copies the card
// into an image file first (a damaged or slow card is then read only once),
// or recovers from such a file.
#pragma once

#include "ui/buttons.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/panels.h"
#include "wizard/dr_frames.h"

class TXDRActionFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRActionFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;

  // 0 recover from the disk, 1 make an image file, 2 recover from one.
  uint8_t SelectedAction() const;
  void ActionBtnClick(plat::TObject* sender);
  void ProcessUpdateDataNotification(IXNotification* notification) override;

  TXGroupBox* SelectActionGroupBox = nullptr;
  TXRadioButton* RecoverDiskBtn = nullptr;
  TXRadioButton* CreateDiskImageBtn = nullptr;
  TXRadioButton* RecoverDiskImageBtn = nullptr;
  TXImage* Info1Image = nullptr;
  TXImage* Info2Image = nullptr;
  TXImage* Info3Image = nullptr;
  TXLabel* Label1 = nullptr;
  TXLabel* Label2 = nullptr;
  TXLabel* Label3 = nullptr;
  TXLabel* Label4 = nullptr;

 protected:
  void BuildDesign() override;
  void FrameShowing() override;

 private:
  void AnnounceAction();
  void FitRadioCaptions();
};
