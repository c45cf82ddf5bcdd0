// The recovery wizard's page states and its flow. Each page of the wizard
// has a state that says what the window shows on it (header, buttons, the
// mode box), which work it starts, what Cancel means there and which page
// follows; the product's page gear moves between them and routes the end of
// a work thread to the next page.
//
// Three levels: TXDRWizardPageState finds the recovery engine; the generic
// states (one per kind of page) carry what a kind of page keeps; the
// product states, each a wizard::TPageState (or TWorkPageState) over its
// generic state, take their place from the page table at the top of
// page_states.cpp and keep only the product's own rules.
//
//   auto* gear = plat::New<TXVLMWizardPageGear>(engine);
//   gear->AddPage(plat::New<TXVLMWelcomeWizardPageState>(engine, welcome_frame));
//   ...
//   view_gear->Subscribe(AspectClass<TXOperationThreadTerminatedAspect>(),
//       TXObserverMethod::Of<&TXVLMWizardPageGear::OnOperationFinished>(gear));
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "core/notification_kinds.h"
#include "recovery/recovery_engine.h"
#include "ui/wizard_pages.h"
#include "wizard/page_dialogs.h"
#include "wizard/page_window.h"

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

#define XDR_GENERIC_PAGE_STATE(Name, Parent)                      \
  template <class TPageID, class TWinControl = plat::TWinControl> \
  class Name : public Parent<TPageID, TWinControl> {              \
    using TBase = Parent<TPageID, TWinControl>;                   \
    PLAT_CLASS(Name, TBase)                                       \
                                                                  \
   public:                                                        \
    using TBase::TBase;                                           \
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

namespace wizard {

// A page's place in the wizard and what its window may do there: one row
// of the page table at the top of page_states.cpp.
struct TPagePlace {
  TXVLMPageID Page, Previous, Next;
  // Where the typical mode's way differs from the advanced one's; wpNone
  // where it does not.
  TXVLMPageID TypicalPrevious = wpNone, TypicalNext = wpNone;
  bool Closes = false;   // the window closes without asking the page
  bool Resizes = false;  // the window may be resized and maximised
};

// The page's row; one of wpNone everywhere for a page the table lacks.
const TPagePlace& place_of(TXVLMPageID page);
// Every row of the page table: the wizard's pages.
std::span<const TPagePlace> all_pages();
// Where Back or Next leads from a page in the data gear's mode (0 typical,
// 1 advanced); wpNone where the page's way does not depend on it.
TXVLMPageID by_mode(TXVLMPageID page, const TXDRDataGear* data, bool next);

// What every product state has: its row of the page table, Cancel back to
// the welcome page, and the page data its frame gets after the plain one (a
// TPageData made with the flag, where the page names one). A product state
// is one of these over its generic state, with its page id.
template <class TGeneric, TXVLMPageID kPage, class TPageData = void, uint8_t kPageDataFlag = 0>
class TPageState : public TGeneric {
 public:
  using typename TGeneric::TControlInterface;
  using TProductBase = TPageState;
  TPageState(IXEngine* engine, TControlInterface* control) : TGeneric(engine, control) {
    this->PageID = kPage;
    this->PreviousID = place_of(kPage).Previous;
    this->NextID = place_of(kPage).Next;
  }

  TXVLMPageID GetPreviousID() override {
    const TXVLMPageID by_mode = wizard::by_mode(kPage, this->Data(), false);
    return by_mode != wpNone ? by_mode : TGeneric::GetPreviousID();
  }
  TXVLMPageID GetNextID() override {
    const TXVLMPageID by_mode = wizard::by_mode(kPage, this->Data(), true);
    return by_mode != wpNone ? by_mode : TGeneric::GetNextID();
  }
  bool CanClose() override { return place_of(kPage).Closes; }
  bool CanResize() override { return place_of(kPage).Resizes; }
  bool QueryCancel(TXVLMPageID& target_page_id) override {
    target_page_id = wpWelcome;
    return true;
  }
  void InitPageData(IXNotification* notification) override {
    TGeneric::InitPageData(notification);
    if (is_page_data(notification)) SendPageData();
  }

 protected:
  // Sends the frame what it gets after the plain page data.
  virtual void SendPageData() {
    if constexpr (!std::is_void_v<TPageData>)
      this->SendToFrame(plat::New<TPageData>(kPageDataFlag));
  }
};

// A page where a work thread runs: the work starts once the page is in,
// and Cancel asks before it stops.
template <class TGeneric, TXVLMPageID kPage, class TWorkAction, TXWizardText kStopQuestion,
          class TPageData = void, uint8_t kPageDataFlag = 0>
class TWorkPageState : public TPageState<TGeneric, kPage, TPageData, kPageDataFlag> {
 public:
  using TProductBase = TWorkPageState;
  using TPageState<TGeneric, kPage, TPageData, kPageDataFlag>::TPageState;

  void AfterEnter() override { this->Announce(plat::New<TWorkAction>()); }
  bool QueryCancel(TXVLMPageID&) override { return ask_stop(kStopQuestion); }
};

}  // namespace wizard

// Gives a product state its class object, with its generic state as the
// parent class, and its product base's constructor. First in the class
// body, as PLAT_CLASS; what follows it is public.
#define XVLM_PAGE_STATE(Name, Generic)   \
  PLAT_CLASS(Name, Generic<TXVLMPageID>) \
                                         \
 public:                                 \
  using TProductBase::TProductBase;

class TXVLMWelcomeWizardPageState
    : public wizard::TPageState<TXDRWelcomeWizardPageState<TXVLMPageID>, wpWelcome> {
  XVLM_PAGE_STATE(TXVLMWelcomeWizardPageState, TXDRWelcomeWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
  // Closes the main form.
  bool QueryCancel(TXVLMPageID& target_page_id) override;
  // The typical mode recovers from a disk; NextID keeps the way taken.
  TXVLMPageID GetNextID() override;
};

class TXVLMActionWizardPageState
    : public wizard::TPageState<TXDRActionWizardPageState<TXVLMPageID>, wpAction> {
  XVLM_PAGE_STATE(TXVLMActionWizardPageState, TXDRActionWizardPageState)
  uint8_t Action = 0;  // 0 recover from a disk, 1 make an image file, 2 recover from one
  void BeforeEnter(TXVLMPageID left_page_id) override;
  // An image file asked for first; the page stays when none is chosen.
  TXVLMPageID GetNextID() override;
  // The chosen action decides NextID.
  void NotifyPage(IXNotification* notification) override;
};

class TXVLMImageFileDiskWizardPageState
    : public wizard::TPageState<TXDRDiskWizardPageState<TXVLMPageID>, wpImageFileDisk> {
  XVLM_PAGE_STATE(TXVLMImageFileDiskWizardPageState, TXDRDiskWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
  // The page stays for a volume that did not open or holds the image file.
  TXVLMPageID GetNextID() override;
};

class TXVLMImageFileWizardPageState
    : public wizard::TWorkPageState<TXDRImageFileWizardPageState<TXVLMPageID>, wpImageFile,
                                    TXDRActionImageFile, wizard::kTextStopWork,
                                    TXDRDialogInitPageDataSaveAspect, 0> {
  XVLM_PAGE_STATE(TXVLMImageFileWizardPageState, TXDRImageFileWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
};

class TXVLMImageFileFinishWizardPageState
    : public wizard::TPageState<TXDRImageFileFinishWizardPageState<TXVLMPageID>, wpImageFileFinish,
                                TXDRDialogInitPageDataSaveAspect, 1> {
  XVLM_PAGE_STATE(TXVLMImageFileFinishWizardPageState, TXDRImageFileFinishWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
};

class TXVLMDiskWizardPageState
    : public wizard::TPageState<TXDRDiskWizardPageState<TXVLMPageID>, wpDisk> {
  XVLM_PAGE_STATE(TXVLMDiskWizardPageState, TXDRDiskWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
};

class TXVLMFileTypesWizardPageState
    : public wizard::TPageState<TXDRFileTypesWizardPageState<TXVLMPageID>, wpFileTypes> {
  XVLM_PAGE_STATE(TXVLMFileTypesWizardPageState, TXDRFileTypesWizardPageState)
  // Back leads to the page it was entered from.
  void BeforeEnter(TXVLMPageID left_page_id) override;
};

class TXVLMScanningWizardPageState
    : public wizard::TWorkPageState<TXDRScanningWizardPageState<TXVLMPageID>, wpScanning,
                                    TXDRActionDeepScan, wizard::kTextStopScan,
                                    TXDRDialogInitPageDataPreviewAspect, 0> {
  XVLM_PAGE_STATE(TXVLMScanningWizardPageState, TXDRScanningWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
  // The window maximised first.
  void AfterEnter() override;
};

class TXVLMImagesWizardPageState
    : public wizard::TPageState<TXDRImagesPreviewWizardPageState<TXVLMPageID>, wpImages,
                                TXDRDialogInitPageDataPreviewAspect, 1> {
  XVLM_PAGE_STATE(TXVLMImagesWizardPageState, TXDRImagesPreviewWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
  // The no-files check.
  void AfterEnter() override;
  bool QueryCancel(TXVLMPageID& target_page_id) override;

 protected:
  void NothingChecked() override;
};

class TXVLMRestoringWizardPageState
    : public wizard::TWorkPageState<TXDRRestoringWizardPageState<TXVLMPageID>, wpRestoring,
                                    TXDRActionRestoreFiles, wizard::kTextStopWork> {
  XVLM_PAGE_STATE(TXVLMRestoringWizardPageState, TXDRRestoringWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;
};

class TXVLMFinishWizardPageState
    : public wizard::TPageState<TXDRFinishWizardPageState<TXVLMPageID>, wpFinish> {
  XVLM_PAGE_STATE(TXVLMFinishWizardPageState, TXDRFinishWizardPageState)
  void BeforeEnter(TXVLMPageID left_page_id) override;

 protected:
  // The folder the files were restored to.
  void SendPageData() override;
};

#undef XVLM_PAGE_STATE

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
