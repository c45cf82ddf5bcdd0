// The last page: where the restored files went, a way to open that folder in
// the desktop's file manager, and a banner that a language pack may bring as
// its "Finish" picture.
#pragma once

#include <string>

#include "ui/buttons.h"
#include "ui/composer.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/panels.h"
#include "wizard/dr_frames.h"

class TXDRFinishFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRFinishFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;
  void AfterConstruction() override;
  void Localize() override;
  // The restore folder comes with a folder aspect.
  void ProcessInitDataNotification(IXNotification* notification) override;

  // The folder shown, as one argument to the desktop's handler: it is a
  // path, never a command line, so blanks and quotes in it need nothing.
  void OpenFolderBtnClick(plat::TObject* sender);
  // The banner opens BannerLink when one is set.
  void XContainedImage1Click(plat::TObject* sender);
  // Where a click on the banner leads; none by default.
  std::string BannerLink;

  TXGroupBox* GroupBox2 = nullptr;
  TXImage* FinishImage = nullptr;
  TXLinkLabel* FolderLink = nullptr;
  TXButton* OpenFolderBtn = nullptr;
  TXPanel* ComposablePanel = nullptr;
  TXContainedImage* XContainedImage1 = nullptr;
  TXComposer* XComposer = nullptr;

 protected:
  void BuildDesign() override;
  void InitializeFrame() override;

 private:
  void LoadBanner();
};
