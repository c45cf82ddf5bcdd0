// The recovery wizard's page states and its flow. Each page of the wizard
// has a state that says what the window shows on it (header, buttons, the
// mode box), which work it starts, what Cancel means there and which page
// follows; the product's page gear moves between them and routes the end of
// a work thread to the next page.
//
// Three levels: TXDRWizardPageState finds the recovery engine; the generic
// states (one per kind of page) carry what a kind of page keeps; the
// product states fix the ids and the product's rules.
//
//   auto* gear = plat::New<TXVLMWizardPageGear>(engine);
//   gear->AddPage(plat::New<TXVLMWelcomeWizardPageState>(engine, welcome_frame));
//   ...
//   view_gear->Subscribe(AspectClass<TXOperationThreadTerminatedAspect>(),
//       TXObserverMethod::Of<&TXVLMWizardPageGear::OnOperationFinished>(gear));
#pragma once

#include <cstdint>
#include <string>

#include "core/notification_kinds.h"
#include "recovery/recovery_engine.h"
#include "ui/wizard_pages.h"

// The wizard's pages; wpNone is the framework's "no page".
enum TXVLMPageID : uint8_t {
  wpNone,
  wpWelcome,
  wpAction,
  wpImageFileDisk,
  wpImageFile,
  wpImageFileFinish,
  wpDisk,
  wpFileTypes,
  wpScanning,
  wpImages,
  wpRestoring,
  wpFinish,
};

namespace wizard {

// Hands a page-data aspect (owned from now on) to the frame's published
// init-data handler, and to nobody else.
void send_to_frame(IXObservable* frame_observable, TXCustomAspect* aspect);
// The application's main form back to its designed size where it stands;
// nothing without a main form.
void main_form_normal();
void main_form_maximized();
// The result of the message box routine; the default when there is none.
int ask_user(const std::string& text, int icon, int default_tag, const plat::TClass& row_class);
// A message with an OK button alone.
void tell_user(const std::string& text, int icon);
// The language's warning that no found file is checked.
void warn_nothing_checked();
// Lets the user choose a restore folder and checks it against the scanned
// disk and the checked files' size; true sets the data gear's TargetFolder.
bool choose_restore_folder(TXDRDataGear& data);

}  // namespace wizard

// --- The engine's page state

template <class TPageID, class TWinControl = plat::TWinControl>
class TXDRWizardPageState : public XPulse::Wiz::TXWizardPageState<TPageID, TWinControl> {
  using TBase = XPulse::Wiz::TXWizardPageState<TPageID, TWinControl>;
  PLAT_CLASS(TXDRWizardPageState, TBase)

 public:
  using typename TBase::TControlInterface;
  TXDRWizardPageState(IXEngine* engine, TControlInterface* control)
      : TBase(engine, control), Engine(dynamic_cast<TXDREngine*>(engine)) {}

  // The recovery engine; none when the state was made on another engine.
  TXDREngine* Engine = nullptr;
  TXDRDataGear* Data() const { return Engine ? Engine->DataGear() : nullptr; }

 protected:
  // A page-data aspect for the frame alone.
  void SendToFrame(TXCustomAspect* aspect);
};

// --- Generic states: one per kind of page

#define XDR_GENERIC_PAGE_STATE(Name, Parent)                          \
  template <class TPageID, class TWinControl = plat::TWinControl>     \
  class Name : public Parent<TPageID, TWinControl> {                  \
    using TBase = Parent<TPageID, TWinControl>;                       \
    PLAT_CLASS(Name, TBase)                                           \
                                                                      \
   public:                                                            \
    using TBase::TBase;                                               \
  };

XDR_GENERIC_PAGE_STATE(TXDRWelcomeWizardPageState, TXDRWizardPageState)
XDR_GENERIC_PAGE_STATE(TXDRActionWizardPageState, TXDRWizardPageState)
XDR_GENERIC_PAGE_STATE(TXDRImageFileWizardPageState, TXDRWizardPageState)
XDR_GENERIC_PAGE_STATE(TXDRImageFileFinishWizardPageState, TXDRWizardPageState)
XDR_GENERIC_PAGE_STATE(TXDRFileTypesWizardPageState, TXDRWizardPageState)
XDR_GENERIC_PAGE_STATE(TXDRScanningWizardPageState, TXDRWizardPageState)
XDR_GENERIC_PAGE_STATE(TXDRRestoringWizardPageState, TXDRWizardPageState)
XDR_GENERIC_PAGE_STATE(TXDRFinishWizardPageState, TXDRWizardPageState)

// A page where a volume is chosen: keeps what the frame last announced.
template <class TPageID, class TWinControl = plat::TWinControl>
class TXDRDiskWizardPageState : public TXDRWizardPageState<TPageID, TWinControl> {
  using TBase = TXDRWizardPageState<TPageID, TWinControl>;
  PLAT_CLASS(TXDRDiskWizardPageState, TBase)

 public:
  using TBase::TBase;
  bool OpenFailed = false;
  std::string DiskPath;
  int64_t DiskSize = 0;

  void NotifyPage(IXNotification* notification) override {
    if (auto* disk = AspectOf<TXDiskAspect>(notification)) {
      OpenFailed = disk->OpenFailed != 0;
      DiskPath = disk->Path;
      DiskSize = disk->Size;
    }
    TBase::NotifyPage(notification);
  }
};

// The results page: Next asks for a restore folder and checks it; the
// answer is NextID once one passes, else the page stays.
template <class TPageID, class TWinControl = plat::TWinControl>
class TXDRImagesWizardPageState : public TXDRWizardPageState<TPageID, TWinControl> {
  using TBase = TXDRWizardPageState<TPageID, TWinControl>;
  PLAT_CLASS(TXDRImagesWizardPageState, TBase)

 public:
  using TBase::TBase;
  TPageID GetNextID() override;

 protected:
  // Tells that no found file is checked.
  virtual void NothingChecked();
};

XDR_GENERIC_PAGE_STATE(TXDRImagesPreviewWizardPageState, TXDRImagesWizardPageState)

#undef XDR_GENERIC_PAGE_STATE

// --- The product's states

using TXVLMPageStateBase = TXDRWizardPageState<TXVLMPageID>;

class TXVLMWelcomeWizardPageState : public TXDRWelcomeWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMWelcomeWizardPageState, TXDRWelcomeWizardPageState<TXVLMPageID>)

 public:
  TXVLMWelcomeWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  TXVLMPageID GetNextID() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
  bool CanClose() override { return true; }
};

class TXVLMActionWizardPageState : public TXDRActionWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMActionWizardPageState, TXDRActionWizardPageState<TXVLMPageID>)

 public:
  TXVLMActionWizardPageState(IXEngine* engine, TControlInterface* control);
  uint8_t Action = 0;  // 0 recover from a disk, 1 make an image file, 2 recover from one
  void BeforeEnter(TXVLMPageID left_page_id) override;
  TXVLMPageID GetNextID() override;
  void NotifyPage(IXNotification* notification) override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
  bool CanClose() override { return true; }
};

class TXVLMImageFileDiskWizardPageState : public TXDRDiskWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMImageFileDiskWizardPageState, TXDRDiskWizardPageState<TXVLMPageID>)

 public:
  TXVLMImageFileDiskWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  TXVLMPageID GetNextID() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
  bool CanClose() override { return true; }
};

class TXVLMImageFileWizardPageState : public TXDRImageFileWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMImageFileWizardPageState, TXDRImageFileWizardPageState<TXVLMPageID>)

 public:
  TXVLMImageFileWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  void InitPageData(IXNotification* notification) override;
  void AfterEnter() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
};

class TXVLMImageFileFinishWizardPageState : public TXDRImageFileFinishWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMImageFileFinishWizardPageState, TXDRImageFileFinishWizardPageState<TXVLMPageID>)

 public:
  TXVLMImageFileFinishWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  void InitPageData(IXNotification* notification) override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
};

class TXVLMDiskWizardPageState : public TXDRDiskWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMDiskWizardPageState, TXDRDiskWizardPageState<TXVLMPageID>)

 public:
  TXVLMDiskWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  TXVLMPageID GetNextID() override;
  TXVLMPageID GetPreviousID() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
  bool CanClose() override { return true; }
};

class TXVLMFileTypesWizardPageState : public TXDRFileTypesWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMFileTypesWizardPageState, TXDRFileTypesWizardPageState<TXVLMPageID>)

 public:
  TXVLMFileTypesWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
};

class TXVLMScanningWizardPageState : public TXDRScanningWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMScanningWizardPageState, TXDRScanningWizardPageState<TXVLMPageID>)

 public:
  TXVLMScanningWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  void InitPageData(IXNotification* notification) override;
  void AfterEnter() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
  bool CanResize() override { return true; }
};

class TXVLMImagesWizardPageState : public TXDRImagesPreviewWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMImagesWizardPageState, TXDRImagesPreviewWizardPageState<TXVLMPageID>)

 public:
  TXVLMImagesWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  void InitPageData(IXNotification* notification) override;
  // The no-files check.
  void AfterEnter() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
  bool CanResize() override { return true; }

 protected:
  void NothingChecked() override;
};

class TXVLMRestoringWizardPageState : public TXDRRestoringWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMRestoringWizardPageState, TXDRRestoringWizardPageState<TXVLMPageID>)

 public:
  TXVLMRestoringWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  void AfterEnter() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
};

class TXVLMFinishWizardPageState : public TXDRFinishWizardPageState<TXVLMPageID> {
  PLAT_CLASS(TXVLMFinishWizardPageState, TXDRFinishWizardPageState<TXVLMPageID>)

 public:
  TXVLMFinishWizardPageState(IXEngine* engine, TControlInterface* control);
  void BeforeEnter(TXVLMPageID left_page_id) override;
  void InitPageData(IXNotification* notification) override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;
};

// The product's page controller. Besides the framework's gear it routes the
// end of a work thread: subscribe OnOperationFinished to the view gear's
// TXOperationThreadTerminatedAspect.
class TXVLMWizardPageGear : public XPulse::Wiz::TXWizardPageGear<TXVLMPageID> {
  PLAT_CLASS(TXVLMWizardPageGear, XPulse::Wiz::TXWizardPageGear<TXVLMPageID>)

 public:
  explicit TXVLMWizardPageGear(IXEngine* engine = nullptr);

  // A scan or restore that failed tells why and steps back (the disk page,
  // the action page for a disk-image file, the results after a restore);
  // otherwise, and after an image file, the wizard moves on.
  void OnOperationFinished(IXNotification* notification);
};

// --- Template bodies

template <class TPageID, class TWinControl>
void TXDRWizardPageState<TPageID, TWinControl>::SendToFrame(TXCustomAspect* aspect) {
  wizard::send_to_frame(this->Control ? this->Control->GetObservable() : nullptr, aspect);
}

template <class TPageID, class TWinControl>
TPageID TXDRImagesWizardPageState<TPageID, TWinControl>::GetNextID() {
  TXDRDataGear* data = this->Data();
  if (!data || !data->Files->AnySelected()) {
    NothingChecked();
    return this->PageID;
  }
  return wizard::choose_restore_folder(*data) ? this->NextID : this->PageID;
}

template <class TPageID, class TWinControl>
void TXDRImagesWizardPageState<TPageID, TWinControl>::NothingChecked() {
  wizard::warn_nothing_checked();
}
