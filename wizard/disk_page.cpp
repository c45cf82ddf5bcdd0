#include "wizard/disk_page.h"

#include <cmath>
#include <map>

#include "core/error_registry.h"
#include "core/language_table.h"
#include "core/notifications.h"
#include "core/string_utils.h"
#include "platform/screen.h"
#include "platform/thread.h"
#include "platform/volumes.h"
#include "recovery/sources.h"
#include "ui/image_skin.h"
#include "wizard/wizard_texts.h"

namespace {

constexpr int64_t kMB = 1048576;
constexpr int64_t kGB = 1073741824;

const char* const kSizeItems[] = {"8 MB",   "16 MB",  "32 MB",  "64 MB", "128 MB", "256 MB",
                                  "512 MB", "650 MB", "700 MB", "1 GB",  "2 GB",   "4 GB",
                                  "4.7 GB", "8 GB",   "16 GB",  "32 GB", "64 GB",  "128 GB"};

using XDR::Frames::NewChild;

TXLabel* NewWrappedLabel(TXDRDiskFrm* frame, plat::TWinControl* parent, int x, int y, int w,
                         int h) {
  auto* label = NewChild<TXLabel>(frame, parent, x, y, w, h);
  // The design's box holds the text; measuring would shrink it to a word.
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  return label;
}

// Opens a drive and asks its size and boot sector, as the page shows them.
// A desktop user's open may ask udisks2, which can take seconds to answer,
// or never answer at all.
class TXDiskProbeThread : public plat::TThread {
  PLAT_CLASS(TXDiskProbeThread, plat::TThread)

 public:
  TXDiskProbeThread(uint64_t serial, std::string path)
      : plat::TThread(true), serial_(serial), path_(std::move(path)) {
    FreeOnTerminate = true;
  }

 protected:
  void Execute() override;

 private:
  const uint64_t serial_;
  const std::string path_;
};

}  // namespace

// The pages waiting for their chosen drive's probe, by the probe's number;
// main thread only. A page that goes, or chooses again, drops its entry, and
// the answer that comes for it later finds no page.
struct TXDiskProbe {
  static std::map<uint64_t, TXDRDiskFrm*>& Waiting() {
    static std::map<uint64_t, TXDRDiskFrm*> waiting;
    return waiting;
  }
  static void Answer(uint64_t serial, bool opened, int64_t size) {
    const auto it = Waiting().find(serial);
    if (it == Waiting().end()) return;
    TXDRDiskFrm* page = it->second;
    Waiting().erase(it);
    page->probe_ = 0;
    page->ShowProbe(opened, size);
  }
};

void TXDiskProbeThread::Execute() {
  TXOwnErrorEntry entry;
  bool opened = false;
  int64_t size = 0;
  int err = 0;
  // The page waits for an answer, whatever happens here.
  try {
    if (std::unique_ptr<plat::TDeviceFile> file = plat::DeviceLayer().Open(path_, err)) {
      opened = true;
      plat::TVolumeInfo info;
      int32_t code = 0;
      size = file->Size();
      if (plat::QueryOpenVolume(*file, path_, false, info, code, err)) size = info.Size;
    }
  } catch (...) {
    opened = false;
    size = 0;
  }
  const uint64_t serial = serial_;
  plat::TThread::Queue([serial, opened, size] { TXDiskProbe::Answer(serial, opened, size); });
}

// Scaled first, then rounded to whole bytes: rounding the number first would
// make "0.4" GB nothing at all. Anything below zero or beyond 64 bits is as
// good as no number.
int64_t DiskSizeOfChoice(const TXDiskSizeChoice& choice, const plat::TFormatSettings& fs) {
  if (!choice.Shown) return 0;
  if (choice.Predefined) {
    if (choice.SizeIndex < 0 || choice.SizeIndex >= int(std::size(kDiskSizeTableMB))) return 0;
    return kDiskSizeTableMB[choice.SizeIndex] * kMB;
  }
  double value = 0;
  if (!plat::TryStrToFloat(choice.CustomText, value, fs)) return 0;
  const double bytes = std::nearbyint(value * double(choice.Gigabytes ? kGB : kMB));
  if (!std::isfinite(bytes) || bytes < 0 || bytes >= 9223372036854775808.0) return 0;
  return int64_t(bytes);
}

void TXDRDiskFrm::BuildDesign() {
  TXCustomDRFrame::BuildDesign();
  SelectDriveGroupBox = NewChild<TXGroupBox>(this, this, 8, 12, 608, 113);
  SelectDriveGroupBox->SetAlign(plat::TAlign::alTop);
  SelectDriveGroupBox->SetCaption("Select drive letter assigned to your memory card or camera");
  DriveBox = NewChild<TXDriveComboBox>(this, SelectDriveGroupBox, 12, 28, 244, 21);
  DriveBox->SetDriveTypes(kAllDriveTypes);
  DriveBox->SetUseShellImages(true);
  RefreshDrivesBtn = NewChild<TXButton>(this, SelectDriveGroupBox, 136, 64, 120, 23);
  RefreshDrivesBtn->SetCaption("Refresh Drives");
  RefreshDrivesBtn->OnClick = plat::TNotifyEvent::Of<&TXDRDiskFrm::RefreshDrivesBtnClick>(this);
  Warning1Image = NewChild<TXImage>(this, SelectDriveGroupBox, 264, 28, 32, 32);
  Label1 = NewWrappedLabel(this, SelectDriveGroupBox, 308, 28, 284, 49);
  CardHelpLabel = NewChild<TXLinkLabel>(this, SelectDriveGroupBox, 308, 87, 284, 13);
  CardHelpLabel->OnClick = plat::TNotifyEvent::Of<&TXDRDiskFrm::CardHelpLabelClick>(this);

  SizeGroupBox = NewChild<TXGroupBox>(this, this, 8, 129, 608, 141);
  SizeGroupBox->SetAlign(plat::TAlign::alTop);
  SizeGroupBox->SetCaption("Select Size");
  FixedSizeBtn = NewChild<TXRadioButton>(this, SizeGroupBox, 12, 24, 200, 17);
  FixedSizeBtn->SetCaption("Predefined size");
  FixedSizeBtn->SetChecked(true);
  SizeBox = NewChild<plat::TComboBox>(this, SizeGroupBox, 12, 47, 200, 21);
  SizeBox->SetStyle(plat::TComboBoxStyle::csDropDownList);
  SizeBox->SetItems({std::begin(kSizeItems), std::end(kSizeItems)});
  SizeBox->SetItemIndex(0);
  CustomSizeBtn = NewChild<TXRadioButton>(this, SizeGroupBox, 12, 80, 200, 17);
  CustomSizeBtn->SetCaption("Custom size");
  SizeEdit = NewChild<plat::TEdit>(this, SizeGroupBox, 12, 103, 132, 21);
  SizeEdit->SetText("8");
  SizeEdit->SetEnabled(false);
  MBGBComboBox = NewChild<plat::TComboBox>(this, SizeGroupBox, 152, 103, 60, 21);
  MBGBComboBox->SetStyle(plat::TComboBoxStyle::csDropDownList);
  MBGBComboBox->SetItems({"MB", "GB"});
  MBGBComboBox->SetItemIndex(0);
  MBGBComboBox->SetEnabled(false);
  Info4Image = NewChild<TXImage>(this, SizeGroupBox, 264, 28, 32, 32);
  Label2 = NewWrappedLabel(this, SizeGroupBox, 308, 28, 284, 100);
  FixedSizeBtn->OnClick = plat::TNotifyEvent::Of<&TXDRDiskFrm::SizeBtnClick>(this);
  CustomSizeBtn->OnClick = plat::TNotifyEvent::Of<&TXDRDiskFrm::SizeBtnClick>(this);
  SizeBox->OnChange = plat::TNotifyEvent::Of<&TXDRDiskFrm::SizeChange>(this);
  SizeEdit->OnChange = plat::TNotifyEvent::Of<&TXDRDiskFrm::SizeChange>(this);
  MBGBComboBox->OnChange = plat::TNotifyEvent::Of<&TXDRDiskFrm::SizeChange>(this);

  ComposablePanel = NewChild<TXPanel>(this, this, 8, 283, 602, 65);
  ComposablePanel->SetAlign(plat::TAlign::alBottom);
  ComposablePanel->SetBevelOuter(plat::TBevelCut::bvNone);
  XComposer = plat::New<TXComposer>(this);

  HelpDlg = plat::New<TXHelpDialog>(this);

  DriveBox->OnChange = plat::TNotifyEvent::Of<&TXDRDiskFrm::DriveBoxChange>(this);
  DriveBox->Loaded();
  building_ = false;
}

void TXDRDiskFrm::InitializeFrame() {
  TXCustomDRFrame::InitializeFrame();
  XComposer->BeginCompose(ComposablePanel, plat::TPoint{12, 6}, 0);
}

void TXDRDiskFrm::Localize() {
  TXCustomDRFrame::Localize();
  if (!SelectDriveGroupBox) return;
  using XPulse::Lg::GetText;
  SelectDriveGroupBox->SetCaption(GetText(wizard::kTextSelectDrive));
  Label1->SetCaption(GetText(wizard::kTextInsertCard));
  Label2->SetCaption(GetText(wizard::kTextSizeUnknown));
  CardHelpLabel->SetCaption(GetText(wizard::kTextFindCard));
  RefreshDrivesBtn->SetCaption(GetText(wizard::kTextRefreshDrives));
  SizeGroupBox->SetCaption(GetText(wizard::kTextSelectSize));
  FixedSizeBtn->SetCaption(GetText(wizard::kTextPredefinedSize));
  CustomSizeBtn->SetCaption(GetText(wizard::kTextCustomSize));
  // A language without the document leaves the viewer empty.
  if (TXLg* lg = XPulse::Lg::CurrentLg())
    HelpDlg->GetData()->LoadFromStream(".rtf", lg->GetItemStream("vlmcardhelp"));
  else
    HelpDlg->GetData()->Clear();
}

void TXDRDiskFrm::FrameShowing() {
  TXCustomDRFrame::FrameShowing();
  AnnounceDisk();
  const int size = plat::MulDiv(32, plat::Screen().PixelsPerInch(), 96);
  Warning1Image->SetImageSize(size);
  Warning1Image->SetImageFromCollection(XPulse::Skin::SkinWarningImages());
  Info4Image->SetImageSize(size);
  Info4Image->SetImageFromCollection(XPulse::Skin::SkinInfoImages());
}

void TXDRDiskFrm::ProcessUpdateDataNotification(IXNotification*) { AnnounceDisk(); }

// Only the kernel's size and the boot sector are asked for: anything more
// (the FAT, the root directory) can take minutes on a dying card. Until the
// probe answers, the drive is announced as not opened, so that no page goes
// on with a drive it does not know yet.
void TXDRDiskFrm::DriveBoxChange(plat::TObject*) {
  static uint64_t serials = 0;
  const std::string path = DriveBox->GetSelectedDrive();
  OpenFailed = true;
  SizeGroupBox->SetVisible(false);
  SizeEdit->SetText("");
  TXDiskProbe::Waiting().erase(probe_);
  probe_ = 0;
  if (!path.empty()) {
    probe_ = ++serials;
    TXDiskProbe::Waiting()[probe_] = this;
    plat::New<TXDiskProbeThread>(probe_, path)->Start();
  }
  AnnounceDisk();
}

void TXDRDiskFrm::ShowProbe(bool opened, int64_t size) {
  if (opened) {
    OpenFailed = false;
    SizeGroupBox->SetVisible(size <= 0);
    if (size <= 0)
      SizeEdit->SetText(
          XCore::Strings::FormatQuotient(int32_t(kGB), double(std::max<int64_t>(size, 0))));
  }
  AnnounceDisk();
}

void TXDRDiskFrm::BeforeDestruction() {
  TXDiskProbe::Waiting().erase(probe_);
  probe_ = 0;
  TXCustomDRFrame::BeforeDestruction();
}

// The card is most likely the first removable drive; without one, the
// second entry, as the first is usually the system's own disk. Only the
// drive finally chosen is opened: the list's own pick of the system drive
// would be opened and announced for nothing.
void TXDRDiskFrm::RefreshDrivesBtnClick(plat::TObject*) {
  const plat::TNotifyEvent on_change = DriveBox->OnChange;
  DriveBox->OnChange = plat::TNotifyEvent();
  DriveBox->Refresh();
  DriveBox->OnChange = on_change;
  const auto& drives = DriveBox->Drives();
  int pick = -1;
  for (size_t i = 0; i < drives.size() && pick < 0; ++i)
    if (drives[i].Kind == plat::TVolumeKind::Removable) pick = int(i);
  if (pick < 0 && drives.size() > 1) pick = 1;
  if (pick >= 0) DriveBox->SetItemIndex(pick);
  DriveBoxChange(DriveBox);
}

void TXDRDiskFrm::CardHelpLabelClick(plat::TObject*) { HelpDlg->Execute(); }

void TXDRDiskFrm::SizeBtnClick(plat::TObject*) {
  SizeBox->SetEnabled(FixedSizeBtn->Checked());
  SizeEdit->SetEnabled(CustomSizeBtn->Checked());
  MBGBComboBox->SetEnabled(CustomSizeBtn->Checked());
  AnnounceDisk();
}

void TXDRDiskFrm::SizeChange(plat::TObject*) { AnnounceDisk(); }

TXDiskSizeChoice TXDRDiskFrm::SizeChoice() const {
  TXDiskSizeChoice choice;
  choice.Shown = SizeGroupBox->Visible();
  choice.Predefined = !CustomSizeBtn->Checked();
  choice.SizeIndex = SizeBox->ItemIndex();
  choice.CustomText = SizeEdit->Text();
  choice.Gigabytes = MBGBComboBox->ItemIndex() == 1;
  return choice;
}

void TXDRDiskFrm::AnnounceDisk() {
  Size = DiskSizeOfChoice(SizeChoice());
  if (building_ || HasState(plat::csLoading)) return;
  TXNotificationRef n = TXNotification<TXCustomAspect>::Make(
      plat::New<TXDiskAspect>(DriveBox->GetSelectedDrive(), Size, uint8_t(OpenFailed)), this);
  ProcessNotification(n.Get());
}
