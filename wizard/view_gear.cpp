/*
 * Builds the wizard's window, page gear and frames when the engine is assembled, and takes them
 * down again before the engine goes. What the window announces goes to this gear's relay, to the
 * page gear's observers, or straight into page gear methods. The window and frames belong to the
 * application and can be destroyed from elsewhere, so a keeper list and two link watchers drop the
 * pointers to them. All the wiring is in place before the page gear starts.
 */
#include "wizard/view_gear.h"

#include "core/screen_metrics.h"
#include "platform/forms.h"
#include "recovery/scan_format.h"
#include "ui/generic_dialogs.h"
#include "wizard/file_kind_images.h"
#include "wizard/image_file_page.h"
#include "wizard/images_page.h"
#include "wizard/page_assembly.h"

using plat::New;
using wizard::FrameOf;
using XPulse::Wiz::TXWizardLinkWatcher;

// Keeps the components the view gear made on the application, and forgets
// each one that goes by another hand.
class TXViewGearWindows : public plat::TComponent {
  PLAT_CLASS(TXViewGearWindows, plat::TComponent)

 public:
  TXViewGearWindows() = default;
  ~TXViewGearWindows() override { FreeAll(); }

  template <class T>
  T* Keep(T* component) {
    // The free notification makes the component report its own destruction, which takes it off the
    // list, so FreeAll can't free it a second time.
    items_.push_back(component);
    component->FreeNotification(this);
    return component;
  }
  // Last made first.
  void FreeAll() {
    // The entry comes off before Free, and the list is read anew on each turn, because freeing one
    // component may destroy others and Notification then erases them from the same list.
    while (!items_.empty()) {
      plat::TComponent* c = items_.back();
      items_.pop_back();
      c->RemoveFreeNotification(this);
      c->Free();
    }
  }

 protected:
  void Notification(plat::TComponent* component, plat::TOperation operation) override {
    plat::TComponent::Notification(component, operation);
    if (operation == plat::TOperation::opRemove) std::erase(items_, component);
  }

 private:
  std::vector<plat::TComponent*> items_;
};

// --- TXDRVCLViewGear

TXDRVCLViewGear::TXDRVCLViewGear(IXEngine* engine)
    : TXDRViewGear(engine),
      small_ext_images_(New<TXImageCollection>()),
      large_ext_images_(New<TXImageCollection>()) {}

void TXDRVCLViewGear::BuildSmallExtImages(int width, int height) {
  if (Skin) wizard::BuildSmallExtImages(*Skin, *small_ext_images_, width, height);
}

void TXDRVCLViewGear::BuildLargeExtImages(int width, int height) {
  if (Skin) wizard::BuildLargeExtImages(*Skin, *large_ext_images_, width, height);
}

// --- TXVLMViewGear

TXVLMViewGear::TXVLMViewGear(IXEngine* engine)
    : TXDRVCLViewGear(engine),
      windows_(New<TXViewGearWindows>()),
      form_watcher_(New<TXWizardLinkWatcher>()),
      images_watcher_(New<TXWizardLinkWatcher>()) {
  // Both callbacks are bound here, before OnAssemble gives the watchers anything to watch.
  form_watcher_->OnGone = plat::TMethod<void()>::Of<&TXVLMViewGear::FormGone>(this);
  images_watcher_->OnGone = plat::TMethod<void()>::Of<&TXVLMViewGear::ImagesFrameGone>(this);
}

TXVLMViewGear::~TXVLMViewGear() {
  // The window and the frames are the application's and may outlive the
  // engine: nothing they tell may reach the gears after this.
  if (Form) {
    IXObservable* window = Form->GetObservable();
    window->UnsubscribeObserver(this);
    if (PageGear) window->UnsubscribeObserver(PageGear.get());
    if (PageGear) Form->UnsubscribeWizard(PageGear.get());
  }
  // The order matters. The images watcher goes before the frames are freed, so ImagesFrameGone is
  // not called during the teardown. The form watcher stays until FreeAll is done, so that FormGone
  // can still clear Form and Dialog.
  images_frame_ = nullptr;
  images_watcher_.reset();
  PageGear.reset();
  windows_->FreeAll();
  form_watcher_.reset();
  windows_.reset();
}

// Both pointers are cleared together, so a test of Form is enough to know that the window is gone.
void TXVLMViewGear::FormGone() {
  Form = nullptr;
  Dialog = nullptr;
}

void TXVLMViewGear::ImagesFrameGone() {
  // OnAssemble subscribed the frame to this gear's notifications; left on the list, it would be
  // called after its destruction.
  if (images_frame_) UnsubscribeObserver(images_frame_);
  images_frame_ = nullptr;
}

void TXVLMViewGear::RelayToPageGear(IXNotification* notification) {
  // The notification is passed to the page gear's observers, not handled by the page gear itself.
  // A null one is dropped.
  if (notification && PageGear) PageGear->NotifyObservers(TXNotificationRef(notification));
}

void TXVLMViewGear::PageGearNext(IXNotification*) {
  if (PageGear) PageGear->Next();
}

void TXVLMViewGear::PageGearPrevious(IXNotification*) {
  if (PageGear) PageGear->Previous();
}

void TXVLMViewGear::OnAssemble(IXNotification* notification) {
  TXDRViewGear::OnAssemble(notification);
  // With an engine of another kind, or none, the base class's part is done but no interface is
  // built.
  auto* engine = dynamic_cast<TXDREngine*>(GetEngine());
  if (!engine) return;

  // The large icons share the scaled thumbnail size: at double scaling both are 144 by 144. The
  // small ones stay 22 by 16.
  const int thumbnail = XCore::Screen::Scaled(72);
  ThumbnailSize = TXSize{thumbnail, thumbnail};
  BuildSmallExtImages(22, 16);
  BuildLargeExtImages(thumbnail, thumbnail);

  PageGear.reset(New<TXVLMWizardPageGear>(engine));

  plat::TApplication& app = plat::Application();
  // Kept before the window and the frames, so FreeAll, which works backwards, frees the dialog
  // last.
  Dialog = windows_->Keep(New<TXVLMDialog>(&app, engine));
  // Made at once, through the application, so it becomes the main form.
  Dialog->SetFreeFormOnHide(false);
  // Freed here, not released through the queue: nothing of it may outlive
  // the engine it goes through.
  Form = windows_->Keep(Dialog->Form());
  form_watcher_->Watch(Form);
  if (Skin) {
    TXImageCollection* pictures = Skin->GetImages();
    if (auto* tile = pictures ? pictures->FindByName("tile") : nullptr)
      Form->TopPanel->SetTileImage(tile->Data());
    if (auto* top = pictures ? pictures->FindByName("top") : nullptr)
      Form->TopPanel->SetTopImage(top->Data());
  }
  PageGear->SetDock(Form);

  IXObservable* window = Form->GetObservable();
  // One relay serves three sources: the window's actions, the page gear's cancel and, through
  // AssemblePages, the states and frames.
  const TXObserverMethod relay = TXObserverMethod::Of<&TXVLMViewGear::RelayNotification>(this);
  window->Subscribe(AspectClass<TXActionAspect>(), relay);
  Form->SubscribeWizard(PageGear.get());
  Form->SubscribeProgress(this);
  window->Subscribe(AspectClass<TXRequestActionAspect>(),
                    TXObserverMethod::Of<&TXVLMWizardPageGear::OnRequestAction>(PageGear.get()));
  // A second subscription to the same aspect: each action of the window reaches this gear through
  // the relay and the page gear's observers through this one.
  window->Subscribe(AspectClass<TXActionAspect>(),
                    TXObserverMethod::Of<&TXVLMViewGear::RelayToPageGear>(this));
  window->Subscribe(AspectClass<TXActionNextAspect>(),
                    TXObserverMethod::Of<&TXVLMViewGear::PageGearNext>(this));
  window->Subscribe(AspectClass<TXActionPreviousAspect>(),
                    TXObserverMethod::Of<&TXVLMViewGear::PageGearPrevious>(this));
  PageGear->Subscribe(AspectClass<TXActionCancelAspect>(), relay);
  // This gear is the source here, not the window. The method is bound to the present page gear, so
  // replacing PageGear would mean subscribing again.
  Subscribe(AspectClass<TXOperationThreadTerminatedAspect>(),
            TXObserverMethod::Of<&TXVLMWizardPageGear::OnOperationFinished>(PageGear.get()));
  Subscribe(AspectClass<TXDRAddFileAspect>(),
            TXObserverMethod::Of<&TXVLMViewGear::RelayToPageGear>(this));

  // The states' actions and the frames' announcements reach the engine and
  // the data gear through this gear.
  wizard::AssemblePages(
      *PageGear, engine,
      [&](const plat::TClass& frame_class) {
        return windows_->Keep(TXCustomFrame::CreateOfClass(frame_class, &app, engine));
      },
      relay);

  FrameOf<TXDRImageFileFrm>(*PageGear, wpImageFile)->ObserveLog(this);

  auto* images = FrameOf<TXDRImagesFrm>(*PageGear, wpImages);
  images->SetGroupByType(true);
  // The frame uses collections that the base class owns. They are destroyed after this class's
  // destructor has freed the frame, so they outlast it.
  images->SetFileKindImages(SmallExtImages(), LargeExtImages());
  images_frame_ = images;
  images_watcher_->Watch(images);
  // An added file is thus announced twice from this gear: to the page gear's observers and
  // directly to the images frame.
  Subscribe(AspectClass<TXDRAddFileAspect>(),
            TXObserverMethod::Of<&TXDRImagesFrm::OnAddFile>(images));
  Subscribe(AspectClass<TXDRRefreshSelectedFilesAspect>(),
            TXObserverMethod::Of<&TXDRImagesFrm::OnRefreshSelected>(images));

  PageGear->Start();
  // Sent after Start, so observers get it with the first page already set.
  PageGear->NotifyObservers(TXNotification<XPulse::Dlgs::TXDialogInitDataAspect>::Make(
      New<XPulse::Dlgs::TXDialogInitDataAspect>(), PageGear.get()));
}

namespace wizard {

TXVLMWizardEngine* CreateVLMWizardEngine(const plat::IRef<IXDRIni>& ini,
                                         const plat::IRef<IXDRSkin>& skin) {
  // The engine is held while Bind runs, so an exception there frees it; on success the caller
  // takes ownership.
  plat::Owned<TXVLMWizardEngine> engine(New<TXVLMWizardEngine>());
  engine->Bind(ini, skin);
  return engine.release();
}

}  // namespace wizard
