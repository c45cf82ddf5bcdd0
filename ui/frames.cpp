/*
 * Ties a frame's life to the observable it contains. Construction picks an engine and makes the
 * observable before the platform part, then builds the controls and loads the texts. While the
 * frame lives, notifications from its subscriptions and its own shown and hidden aspects go out
 * through that observable. Destruction announces the end first, then runs the final hook and drops
 * subscriptions and observable. The pop-up variant changes the window's parameters and its answer
 * to mouse activation.
 */
#include "ui/frames.h"

#include "core/core_app.h"
#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "ui/published_handlers.h"

namespace {

// The handlers are virtual, so a page frame's override is reached through these entries without
// being published again.
void PublishFrameHandlers() {
  XPulse::VCL::PublishHandler<&TXCustomFrame::ProcessInitDataNotification, TXCustomFrame>(
      TXCustomFrame::kInitDataHandler);
  XPulse::VCL::PublishHandler<&TXCustomFrame::ProcessUpdateDataNotification, TXCustomFrame>(
      TXCustomFrame::kUpdateDataHandler);
}

}  // namespace

TXCustomFrame* TXCustomFrame::CreateOfClass(const plat::TClass& cls, plat::TComponent* owner,
                                            IXEngine* engine) {
  // The class check makes the cast below valid. An unsuitable class gives null before an instance
  // is made.
  if (!cls.InheritsFrom(TXCustomFrame::StaticClass()) || !cls.CanCreate()) return nullptr;
  auto* frame = static_cast<TXCustomFrame*>(cls.NewInstance());
  frame->PreConstruct(owner);
  // Must lie between PreConstruct and Finish: Construct reads the engine and clears it.
  frame->given_engine_ = engine;
  return plat::Finish(frame);
}

void TXCustomFrame::Construct() {
  // A static local is initialized once, so the handlers are published when the first frame is
  // constructed.
  static const bool published = (PublishFrameHandlers(), true);
  (void)published;
  // The observable comes first, bound to its engine: the platform's
  // construction already sizes the frame, and hooks run from there.
  IXEngine* engine = given_engine_;
  // A given engine wins over the owner's, and the application's is the last resort. A frame with
  // no owner and no given engine ends up there.
  if (!engine) engine = plat::Supports<IXEngine>(engine_owner_);
  if (!engine) engine = XCore::App::GetAppEngine();
  given_engine_ = nullptr;
  engine_owner_ = nullptr;
  observable_.reset(plat::New<TXContainedObservable>(this, engine));
  plat::TFrame::Construct();
  SetTabOrder(0);
  BuildDesign();
  InitializeFrame();
}

void TXCustomFrame::AfterConstruction() {
  plat::TFrame::AfterConstruction();
  // Registered after Construct, so a Localize override can count on the controls BuildDesign made.
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&TXCustomFrame::Localize>(this));
}

void TXCustomFrame::BeforeDestruction() {
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCustomFrame::Localize>(this));
  // Observers hear of the end while the frame is whole and may still drop
  // their subscriptions.
  Tell(plat::New<TXDestroyingAspect>());
  // From here on, changes of parent or visibility made by the teardown no longer run hooks or tell
  // observers.
  destroying_ = true;
  FinalizeFrame();
  subscriptions_.clear();
  observable_.reset();
  plat::TFrame::BeforeDestruction();
}

// Finds nothing left to do after BeforeDestruction; it covers an object deleted without that step.
TXCustomFrame::~TXCustomFrame() {
  subscriptions_.clear();
  observable_.reset();
}

void TXCustomFrame::SetName(const std::string& name) {
  // An empty name or one set at design time is taken as it is. Otherwise a second "PageFrm" on the
  // same owner becomes "PageFrm1".
  if (HasState(plat::csDesigning) || name.empty()) return plat::TFrame::SetName(name);
  plat::TFrame::SetName(XCore::Types::MakeUniqueComponentName(*this, name));
}

// FrameShowing runs here without a TXShownAspect, and again on each further move to a parent while
// visible, so overrides must bear repeated calls.
void TXCustomFrame::SetParent(plat::TWinControl* parent) {
  plat::TFrame::SetParent(parent);
  if (!parent || destroying_) return;
  Localize();
  if (Visible()) FrameShowing();
}

void TXCustomFrame::Tell(TXCustomAspect* aspect) {
  TXNotificationRef n = TXNotification<TXCustomAspect>::Make(aspect, this);
  if (observable_) observable_->NotifyObservers(n);
}

void TXCustomFrame::ProcessNotification(IXNotification* notification) {
  if (observable_ && notification) observable_->NotifyObservers(TXNotificationRef(notification));
}

void TXCustomFrame::ProcessActionNotification(IXNotification* notification) {
  ProcessNotification(notification);
}

// The comparison is for the exact class: a subscription for a class derived from TXActionAspect
// takes the plain path. A null observable or aspect is ignored.
void TXCustomFrame::ObserveNamed(IXObservable* observable, const std::string& name_filter,
                                 TXAspectClass aspect) {
  if (!observable || !aspect) return;
  const TXObserverMethod method =
      aspect == AspectClass<TXActionAspect>()
          ? TXObserverMethod::Of<&TXCustomFrame::ProcessActionNotification>(this)
          : TXObserverMethod::Of<&TXCustomFrame::ProcessNotification>(this);
  plat::IRef<IXObserverKeeper> keeper;
  observable->SubscribeNamedKept(name_filter, aspect, keeper, {}, method);
  if (keeper) subscriptions_.push_back(keeper);
}

void TXCustomFrame::Observe(IXObservable* observable, TXAspectClass aspect) {
  ObserveNamed(observable, {}, aspect);
}

// A visible frame gets FrameShowing from SetParent, a hidden one from Show. alNone leaves the
// present alignment alone.
void TXCustomFrame::ShowIn(plat::TWinControl* parent, plat::TAlign align) {
  SetParent(parent);
  if (align != plat::TAlign::alNone) SetAlign(align);
  Show();
}

// Sizes are designed for 96 pixels per inch; at 144 the factor is 144 / 96, so 100 becomes 150.
void TXCustomFrame::ScaleToScreen() { ScaleBy(XCore::Screen::PixelsPerInchX(), 96); }

// The contained observable answers for IXObservable, so a query stops finding it once destruction
// has dropped it.
int32_t TXCustomFrame::QueryInterface(const plat::TGUID& iid, void** out) {
  if (iid == IXObservable::IID) {
    if (!observable_) return plat::E_NOINTERFACE;
    if (out) *out = static_cast<IXObservable*>(observable_.get());
    return plat::S_OK;
  }
  return core::query_interface(this, iid, out);
}

void TXCustomFrame::VisibleChanging() {
  plat::TFrame::VisibleChanging();
  if (HasState(plat::csDesigning) || destroying_) return;
  // Runs before the flag flips, so a frame that is visible now is about to hide.
  if (Visible()) {
    FrameHiding();
    Tell(plat::New<TXHiddenAspect>());
  } else {
    FrameShowing();
    Tell(plat::New<TXShownAspect>());
  }
}

void TXCustomFrame::Resize() {
  // Can run during the platform's construction, before BuildDesign, so overrides must cope with
  // controls that are still null.
  FrameResized();
  plat::TFrame::Resize();
}

// --- TXPopupFrame

void TXPopupFrame::Construct() {
  static const bool registered =
      (plat::OnMessage<&TXPopupFrame::WMMouseActivate, TXPopupFrame>(plat::WM_MOUSEACTIVATE), true);
  (void)registered;
  TXCustomFrame::Construct();
}

void TXPopupFrame::CreateParams(plat::TCreateParams& params) {
  TXCustomFrame::CreateParams(params);
  XPulse::VCL::ApplyPopupParams(params);
}

// The window stays inactive but the click is still delivered to it.
void TXPopupFrame::WMMouseActivate(plat::TMessage& m) { m.Result = plat::MA_NOACTIVATE; }
