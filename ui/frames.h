// The framework's frames: reusable panels that are observable, observe other
// observables and pass on what they hear, follow the language, and announce
// their own showing, hiding and end. Every wizard page, the about box's
// product frame and the share frame derive from TXCustomFrame. Its two
// published data handlers are how the wizard's page states hand page data in
// and out.
//
//   auto* page = plat::New<TXMyPageFrm>(form);            // reports to the app engine
//   auto* page = TXCustomFrame::CreateWithEngine<TXMyPageFrm>(form, engine);
//   page->Observe(other, AspectClass<TXProgressAspect>()); // relayed to page's observers
#pragma once

#include <string>
#include <vector>

#include "core/notification_kinds.h"
#include "core/notifications.h"
#include "platform/forms.h"
#include "ui/graphic_control.h"
#include "ui/observable_forms.h"

// The two data handlers through which a page frame fills its controls from
// the page data and writes them back.
class IXInitUpdateDataObserver : public virtual plat::IInterface {
  PLAT_INTERFACE(IXInitUpdateDataObserver, "{7AF755F4-5572-479F-AC8A-E18293FF58E6}")

 public:
  virtual void ProcessInitDataNotification(IXNotification* notification) = 0;
  virtual void ProcessUpdateDataNotification(IXNotification* notification) = 0;
};

class TXCustomFrame : public plat::TFrame,
                      public IXWinControl,
                      public IXObserver,
                      public IXInitUpdateDataObserver {
  PLAT_CLASS(TXCustomFrame, plat::TFrame)

 public:
  // The names under which the data handlers are published.
  static constexpr const char* kInitDataHandler = "ProcessInitDataNotification";
  static constexpr const char* kUpdateDataHandler = "ProcessUpdateDataNotification";

  TXCustomFrame() = default;
  explicit TXCustomFrame(plat::TComponent* owner) { PreConstruct(owner); }
  // The owner is kept to find the engine before any hook runs.
  void PreConstruct(plat::TComponent* owner) {
    plat::TFrame::PreConstruct(owner);
    engine_owner_ = owner;
  }
  // A frame of class T whose observable reports to `engine` (none: as
  // plat::New<T>(owner) would choose).
  template <class T>
  static T* CreateWithEngine(plat::TComponent* owner, IXEngine* engine) {
    auto* frame = new T();
    frame->PreConstruct(owner);
    frame->given_engine_ = engine;
    return plat::Finish(frame);
  }
  // A frame of a registered class, made the same way; none when `cls` is
  // not a frame class.
  static TXCustomFrame* CreateOfClass(const plat::TClass& cls, plat::TComponent* owner,
                                      IXEngine* engine = nullptr);

  void Construct() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  ~TXCustomFrame() override;

  // Made unique among the owner's components (base, base1, base2, ...).
  void SetName(const std::string& name) override;
  // With a parent, the texts are loaded again, and a visible frame is told
  // it shows.
  void SetParent(plat::TWinControl* parent) override;

  // The contained observable; none once the frame is being destroyed.
  TXContainedObservable* Observable() const { return observable_.get(); }
  IXEngine* GetEngine() const { return observable_ ? observable_->GetEngine() : nullptr; }
  IXObserver* GetObserver() { return this; }

  // Passes the notification unchanged, at once, to the frame's observers.
  void ProcessNotification(IXNotification* notification);
  virtual void ProcessActionNotification(IXNotification* notification);

  // IXObserver: a subscription for TXActionAspect itself goes through
  // ProcessActionNotification, one for any other class through
  // ProcessNotification. The frame drops them when it goes.
  void ObserveNamed(IXObservable* observable, const std::string& name_filter,
                    TXAspectClass aspect) override;
  void Observe(IXObservable* observable, TXAspectClass aspect) override;

  // IXInitUpdateDataObserver: published; page frames override them.
  void ProcessInitDataNotification(IXNotification*) override {}
  void ProcessUpdateDataNotification(IXNotification*) override {}

  // IXControl
  void GetFrameBounds(plat::TRect& rect) override { rect = BoundsRect(); }
  void SetFrameBounds(const plat::TRect& rect) override { SetBoundsRect(rect); }
  int GetClientWidth() override { return ClientWidth(); }
  void SetClientWidth(int value) override { SetClientSize(value, ClientHeight()); }
  int GetClientHeight() override { return ClientHeight(); }
  void SetClientHeight(int value) override { SetClientSize(ClientWidth(), value); }
  plat::TWinControl* GetParent() override { return Parent(); }
  bool GetVisible() override { return Visible(); }
  void SetVisible(bool value) override { plat::TFrame::SetVisible(value); }
  IXObservable* GetObservable() override { return observable_.get(); }
  void ShowIn(plat::TWinControl* parent, plat::TAlign align) override;
  void Show() override { plat::TFrame::Show(); }
  void Hide() override { plat::TFrame::Hide(); }
  void ScaleToScreen() override;

  // Frames are freed by their owners, never by a reference.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  // The language hook: runs once the frame is made, when it gets a parent
  // and after every language change. Derived frames load their texts here.
  virtual void Localize() {}

 protected:
  // The frame's designed form: its size, padding and child controls, made
  // in code; runs before InitializeFrame. Overrides call the inherited one
  // first.
  virtual void BuildDesign() {}
  virtual void InitializeFrame() {}
  virtual void FinalizeFrame() {}
  virtual void FrameShowing() {}
  virtual void FrameHiding() {}
  virtual void FrameResized() {}

  void VisibleChanging() override;
  void Resize() override;

 private:
  // Tells the frame's observers at once.
  void Tell(TXCustomAspect* aspect);

  plat::TComponent* engine_owner_ = nullptr;  // only until Construct
  IXEngine* given_engine_ = nullptr;          // only until Construct
  plat::Owned<TXContainedObservable> observable_;
  // The frame's subscriptions elsewhere: each ends when the frame goes, and
  // one whose observable goes first lets go of it.
  std::vector<plat::IRef<IXObserverKeeper>> subscriptions_;
  bool destroying_ = false;
};

// A frame that lives as a borderless pop-up tool window with a shadow;
// clicking it leaves the window below it active.
class TXPopupFrame : public TXCustomFrame {
  PLAT_CLASS(TXPopupFrame, TXCustomFrame)

 public:
  using TXCustomFrame::TXCustomFrame;
  void Construct() override;

 protected:
  void CreateParams(plat::TCreateParams& params) override;

 private:
  void WMMouseActivate(plat::TMessage& m);
};
