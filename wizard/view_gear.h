// The wizard's view gear: besides relaying the work's notifications, it
// builds the whole user interface when the engine is assembled (the file-kind
// icons, the main window, the eight page frames and the eleven page states)
// and wires the window, the page gear, the frames and the engine together.
// The wizard's engine is the product engine with this gear for its view;
// the recovery library's own engine stays without windows.
#pragma once

#include "core/image_containers.h"
#include "platform/object.h"
#include "recovery/recovery_engine.h"
#include "ui/wizard_pages.h"
#include "wizard/main_window.h"
#include "wizard/page_states.h"

class TXDRImagesFrm;
class TXViewGearWindows;

// The view gear of a program with windows: it owns the results list's two
// file-kind icon collections.
class TXDRVCLViewGear : public TXDRViewGear {
  PLAT_CLASS(TXDRVCLViewGear, TXDRViewGear)

 public:
  explicit TXDRVCLViewGear(IXEngine* engine = nullptr);

  // Entry i of each stands for entry i of the extension list; a failure part
  // way leaves what was made.
  virtual void BuildSmallExtImages(int width, int height);
  virtual void BuildLargeExtImages(int width, int height);

  TXImageCollection* SmallExtImages() const { return small_ext_images_.get(); }
  TXImageCollection* LargeExtImages() const { return large_ext_images_.get(); }

 private:
  plat::Owned<TXImageCollection> small_ext_images_;
  plat::Owned<TXImageCollection> large_ext_images_;
};

class TXVLMViewGear : public TXDRVCLViewGear {
  PLAT_CLASS(TXVLMViewGear, TXDRVCLViewGear)

 public:
  explicit TXVLMViewGear(IXEngine* engine = nullptr);
  // Lets go of the window, frees the page gear, then the frames and the
  // main dialog with its window: they go through the engine, so they go
  // before it.
  ~TXVLMViewGear() override;

  void OnAssemble(IXNotification* notification) override;

  // Owned.
  plat::Owned<TXVLMWizardPageGear> PageGear;
  // The main dialog and its window: components of the application, not
  // owned; none once they have gone.
  TXVLMDialog* Dialog = nullptr;
  TXVLMFrm* Form = nullptr;

 private:
  // What the window's buttons ask of the page gear.
  void RelayToPageGear(IXNotification* notification);
  void PageGearNext(IXNotification*);
  void PageGearPrevious(IXNotification*);
  void FormGone();
  void ImagesFrameGone();

  TXDRImagesFrm* images_frame_ = nullptr;  // not owned
  // The frames and the dialog made on the application, as long as they live.
  plat::Owned<TXViewGearWindows> windows_;
  plat::Owned<XPulse::Wiz::TXWizardLinkWatcher> form_watcher_;
  plat::Owned<XPulse::Wiz::TXWizardLinkWatcher> images_watcher_;
};

// The product engine whose view gear builds the wizard.
class TXVLMWizardEngine : public TXVLMEngine {
  PLAT_CLASS(TXVLMWizardEngine, TXVLMEngine)

 public:
  TXVLMViewGear* WizardViewGear() const { return static_cast<TXVLMViewGear*>(ViewGear()); }

 protected:
  TXDRViewGear* NewViewGear() override { return plat::New<TXVLMViewGear>(this); }
};

namespace wizard {

// Made, bound to the settings and the skin, and assembled: the wizard is
// built and on its first page when this returns.
TXVLMWizardEngine* CreateVLMWizardEngine(const plat::IRef<IXDRIni>& ini,
                                         const plat::IRef<IXDRSkin>& skin);

}  // namespace wizard
