// The disk page: the user picks the card (or, for the image-file page, the
// volume to copy) and, when its size cannot be read, says how large it is.
// Choosing a drive only opens it, asks its size and reads its boot sector,
// and does so on a thread of its own: a dying card, or a desktop's disk
// service that is slow to answer a user's open, never freezes the window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms.h"
#include "platform/std_controls.h"
#include "platform/text.h"
#include "ui/buttons.h"
#include "ui/composer.h"
#include "ui/help_dialog.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/panels.h"
#include "wizard/dr_frames.h"
#include "wizard/drive_combo_box.h"

// The predefined sizes in MB, by the size list's item index ("4.7 GB" is
// 4813 MB); the last two have no item.
inline constexpr int64_t kDiskSizeTableMB[] = {8,     16,    32,    64,     128,    256,   512,
                                               650,   700,   1024,  2048,   4096,   4813,  8192,
                                               16384, 32768, 65536, 131072, 262144, 524288};

// What the size group says.
struct TXDiskSizeChoice {
  bool Shown = false;      // the group is shown at all
  bool Predefined = true;  // the predefined size is chosen, else the custom one
  int SizeIndex = 0;
  std::string CustomText;
  bool Gigabytes = false;  // the custom size is in GB, else in MB
};

// The size the page announces, in bytes: 0 with the group hidden; a custom
// size that is not a number, is negative or does not fit gives 0 too.
int64_t DiskSizeOfChoice(const TXDiskSizeChoice& choice,
                         const plat::TFormatSettings& fs = plat::UserFormatSettings());

class TXDRDiskFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRDiskFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;
  void BeforeDestruction() override;
  void Localize() override;
  void ProcessUpdateDataNotification(IXNotification* notification) override;

  bool OpenFailed = false;
  int64_t Size = 0;

  void DriveBoxChange(plat::TObject* sender);
  void RefreshDrivesBtnClick(plat::TObject* sender);
  void CardHelpLabelClick(plat::TObject* sender);
  void SizeBtnClick(plat::TObject* sender);
  void SizeChange(plat::TObject* sender);
  // What the size group says now.
  TXDiskSizeChoice SizeChoice() const;
  // The chosen drive is still being opened: until it answers it counts as
  // not opened.
  bool Probing() const { return probe_ != 0; }

  TXGroupBox* SelectDriveGroupBox = nullptr;
  TXDriveComboBox* DriveBox = nullptr;
  TXButton* RefreshDrivesBtn = nullptr;
  TXImage* Warning1Image = nullptr;
  TXLabel* Label1 = nullptr;
  TXLinkLabel* CardHelpLabel = nullptr;
  TXGroupBox* SizeGroupBox = nullptr;
  TXRadioButton* FixedSizeBtn = nullptr;
  plat::TComboBox* SizeBox = nullptr;
  TXRadioButton* CustomSizeBtn = nullptr;
  plat::TEdit* SizeEdit = nullptr;
  plat::TComboBox* MBGBComboBox = nullptr;
  TXImage* Info4Image = nullptr;
  TXLabel* Label2 = nullptr;
  TXPanel* ComposablePanel = nullptr;
  TXComposer* XComposer = nullptr;
  // The memory-card help, shown in the framework's help viewer.
  TXHelpDialog* HelpDlg = nullptr;

 protected:
  void BuildDesign() override;
  void InitializeFrame() override;
  void FrameShowing() override;

 private:
  void AnnounceDisk();
  friend struct TXDiskProbe;
  // The chosen drive's answer, on the main thread.
  void ShowProbe(bool opened, int64_t size);
  bool building_ = true;
  uint64_t probe_ = 0;  // the chosen drive's probe while it runs; 0 none
};
