// The wizard framework: a row of frames becomes a wizard. Each page has a
// page state (its id, the ids of its previous and next pages, its frame);
// the page gear keeps the states, moves between them, relays what they
// announce to the wizard window and arbitrates the window's requests
// (cancel, close, resize) by asking the current page. Pages talk to the
// window only through notifications: header and button changes go out as
// aspects, the window's buttons come back as actions.
//
// Pages navigate from inside notifications (a page may send a previous-page
// action from AfterEnter), so the gear queues a navigation asked for while
// another runs and runs it as soon as that one has finished, before the
// outermost call returns: enters and leaves pair up, and every page-changed
// notification names the page current at that moment.
//
//   gear->SetDock(form);                  // form implements IXWizardDock
//   gear->AddPage(plat::New<TWelcomeState>(engine, welcome_frame));
//   gear->AddPage(plat::New<TDiskState>(engine, disk_frame));
//   gear->Subscribe(AspectClass<TXChangedAspect>(), ...);   // header, buttons, page changed
//   form->GetObservable()->Subscribe(AspectClass<TXRequestActionAspect>(),
//       TXObserverMethod::Of<&TGear::OnRequestAction>(gear));
//   gear->Start();
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/notification_kinds.h"
#include "ui/generic_dialogs.h"
#include "ui/graphic_control.h"
#include "ui/observable_forms.h"
#include "ui/published_handlers.h"
#include "ui/wizard_window_notifications.h"

namespace XPulse::Wiz {

// The captions the announcers give the buttons in the current language:
// "< " and Back, Next and " >", Cancel.
std::string PreviousCaption();
std::string NextCaption();
std::string CancelCaption();

// The wizard window as the gear sees it: the control the page frames are
// shown in.
template <class TWinControl = plat::TWinControl>
class IXWizardDock : public virtual plat::IInterface {
  PLAT_INTERFACE(IXWizardDock, "{47806755-4C44-4041-9877-ACD061373246}")

 public:
  virtual TWinControl* GetDock() = 0;

 protected:
  ~IXWizardDock() = default;
};

// Tells its method when the watched component goes, so that the gear and
// the page states, which are no components, never reach a freed wizard
// window or page frame.
class TXWizardLinkWatcher : public plat::TComponent {
  PLAT_CLASS(TXWizardLinkWatcher, plat::TComponent)

 public:
  TXWizardLinkWatcher() = default;
  ~TXWizardLinkWatcher() override;
  void Watch(plat::TComponent* component);
  plat::TMethod<void()> OnGone;

 protected:
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

 private:
  plat::TComponent* watched_ = nullptr;  // not owned
};

template <class TPageID, class TWinControl = plat::TWinControl>
class TXWizardPageState : public TXObservable {
  PLAT_CLASS(TXWizardPageState, TXObservable)

 public:
  using TControlInterface = IXControl<TWinControl>;
  // The id that stands for no page at all: the enumeration's first value.
  static constexpr TPageID NoPageID = TPageID{};

  // Hides the frame, hears all it notifies through NotifyPage, and hands
  // the page data to the frame's published data handlers (when its class
  // publishes them).
  TXWizardPageState(IXEngine* engine, TControlInterface* control);
  ~TXWizardPageState() override;

  bool Active = false;  // the current page
  TPageID PageID = NoPageID;
  TPageID PreviousID = NoPageID;
  TPageID NextID = NoPageID;
  // The page frame; none once the frame has gone.
  TControlInterface* Control = nullptr;

  // Active; BeforeEnter; the init data; the frame shown in the dock,
  // client-aligned; AfterEnter.
  void Enter(TWinControl* dock, TPageID left_page_id);
  // Not active; the update data; Leaving; the frame hidden.
  void Leave();

  virtual void BeforeEnter(TPageID /*left_page_id*/) {}
  virtual void AfterEnter() {}
  virtual void Leaving() {}
  virtual void InitPageData(IXNotification* notification) { Pass(notification); }
  virtual void UpdatePageData(IXNotification* notification) { Pass(notification); }
  virtual TPageID GetPreviousID() { return PreviousID; }
  virtual TPageID GetNextID() { return NextID; }
  // Asked for a cancel or a close request: false refuses; a page may name
  // another page to go to instead.
  virtual bool QueryCancel(TPageID& /*target_page_id*/) { return true; }
  // True lets the window close without asking QueryCancel.
  virtual bool CanClose() { return false; }
  // True lets the window be resized or maximised.
  virtual bool CanResize() { return false; }
  // Every notification of the page frame; derived states look at it first.
  virtual void NotifyPage(IXNotification* notification) { Pass(notification); }

  // Announcers: each tells the state's observers at once.
  void SetHeader(const std::string& caption, bool show_progress) {
    Announce(plat::New<TXWizardHeaderChangedAspect>(caption, show_progress));
  }
  void SetControl(const std::string& control_name, const std::string& caption, bool visible,
                  bool enabled) {
    Announce(plat::New<TXWizardControlChangedAspect>(control_name, caption, visible, enabled));
  }
  void HidePrevious() {
    Announce(plat::New<TXWizardPreviousButtonChangedAspect>("", false, false));
  }
  void ShowPrevious() {
    Announce(plat::New<TXWizardPreviousButtonChangedAspect>(PreviousCaption(), true, true));
  }
  void HideNext() { Announce(plat::New<TXWizardNextButtonChangedAspect>("", false, false)); }
  void ShowNext() {
    Announce(plat::New<TXWizardNextButtonChangedAspect>(NextCaption(), true, true));
  }
  void SetNext(const std::string& caption, bool enabled) {
    Announce(plat::New<TXWizardNextButtonChangedAspect>(caption, true, enabled));
  }
  void SetCancel(const std::string& caption) {
    Announce(plat::New<TXWizardCancelButtonChangedAspect>(caption, true, true));
  }
  void ShowCancel() {
    Announce(plat::New<TXWizardCancelButtonChangedAspect>(CancelCaption(), true, true));
  }
  // Tells the state's observers at once, with the state as the sender.
  void Announce(TXCustomAspect* aspect) {
    NotifyObservers(TXNotification<TXCustomAspect>::Make(aspect, this));
  }

 private:
  void Pass(IXNotification* notification) {
    if (notification) NotifyObservers(TXNotificationRef(notification));
  }
  // The frame is going: the state keeps no link to it.
  void FrameDestroying(IXNotification* notification);
  void ControlGone() { FrameDestroying(nullptr); }

  plat::TObject* frame_ = nullptr;  // the frame object behind Control
  plat::Owned<TXWizardLinkWatcher> control_watcher_;
};

template <class TPageID, class TWinControl = plat::TWinControl>
class TXWizardPageGear : public TXCustomGear {
  PLAT_CLASS(TXWizardPageGear, TXCustomGear)

 public:
  using TPageState = TXWizardPageState<TPageID, TWinControl>;
  using TDock = IXWizardDock<TWinControl>;
  static constexpr TPageID NoPageID = TPageState::NoPageID;

  explicit TXWizardPageGear(IXEngine* engine = nullptr, std::string name = {});
  ~TXWizardPageGear() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TPageState* Pages(int index) const { return pages_.at(static_cast<size_t>(index)).get(); }
  // The current page; none until Start.
  TPageState* Current() const { return current_; }
  TDock* Dock() const { return dock_; }
  // The window the frames are shown in; forgotten when it goes.
  void SetDock(TDock* dock);
  // True while a navigation runs.
  bool Navigating() const { return navigating_; }

  // The index of the first page with the id; -1 when none.
  int IndexOf(TPageID page_id) const;
  // Appends the state (the gear owns it from now on) and wires it: its
  // header and control changes reach the gear's observers, its next and
  // previous actions move the gear, and data aspects sent to the gear
  // reach it.
  TPageState* AddPage(TPageState* state);

  // Leaves the current page and enters the page with the id, then tells
  // the page change; nothing for the current page's id or an unknown one.
  void GoTo(TPageID page_id);
  // Enters the first added page.
  void Start();
  void Next();
  void Previous();

  // Arbitrates the window's requests by the current page: cancel (may go
  // elsewhere, or be refused), close, resize and maximise; other requests
  // are passed on to the gear's observers.
  void OnRequestAction(IXNotification* notification);

 private:
  void Relay(IXNotification* notification) {
    if (notification) NotifyObservers(TXNotificationRef(notification));
  }
  void NextAction(IXNotification*) { Next(); }
  void PreviousAction(IXNotification*) { Previous(); }
  void DockGone() { dock_ = nullptr; }
  // One navigation, with no other running.
  void Move(TPageID page_id);

  std::vector<plat::Owned<TPageState>> pages_;
  TPageState* current_ = nullptr;
  TDock* dock_ = nullptr;  // not owned
  plat::Owned<TXWizardLinkWatcher> dock_watcher_;
  bool navigating_ = false;
  // Navigations asked for while one runs, their targets resolved already.
  std::deque<TPageID> pending_;
};

// --- TXWizardPageState

template <class TPageID, class TWinControl>
TXWizardPageState<TPageID, TWinControl>::TXWizardPageState(IXEngine* engine,
                                                           TControlInterface* control)
    : TXObservable(engine), Control(control) {
  if (!control) return;
  // Frames say when they go; any other control is watched as a component.
  if (auto* component = dynamic_cast<plat::TComponent*>(control)) {
    control_watcher_.reset(plat::New<TXWizardLinkWatcher>());
    control_watcher_->OnGone = plat::TMethod<void()>::Of<&TXWizardPageState::ControlGone>(this);
    control_watcher_->Watch(component);
  }
  control->SetVisible(false);
  IXObservable* frame_observable = control->GetObservable();
  if (!frame_observable) return;
  frame_observable->SubscribeAll(TXObserverMethod::Of<&TXWizardPageState::NotifyPage>(this));
  frame_observable->Subscribe(AspectClass<TXDestroyingAspect>(),
                              TXObserverMethod::Of<&TXWizardPageState::FrameDestroying>(this));
  frame_ = frame_observable->GetOwner();
  if (TXObserverMethod init =
          XPulse::VCL::FindPublishedHandler(frame_, "ProcessInitDataNotification"))
    Subscribe(AspectClass<XPulse::Dlgs::TXDialogInitDataAspect>(), init);
  if (TXObserverMethod update =
          XPulse::VCL::FindPublishedHandler(frame_, "ProcessUpdateDataNotification"))
    Subscribe(AspectClass<XPulse::Dlgs::TXDialogUpdateDataAspect>(), update);
}

template <class TPageID, class TWinControl>
TXWizardPageState<TPageID, TWinControl>::~TXWizardPageState() {
  if (Control) {
    if (IXObservable* frame_observable = Control->GetObservable())
      frame_observable->UnsubscribeObserver(this);
  }
  Control = nullptr;
  control_watcher_.reset();
}

template <class TPageID, class TWinControl>
void TXWizardPageState<TPageID, TWinControl>::FrameDestroying(IXNotification*) {
  Control = nullptr;
  if (control_watcher_) control_watcher_->Watch(nullptr);
  if (frame_) UnsubscribeObserver(frame_);
  frame_ = nullptr;
}

template <class TPageID, class TWinControl>
void TXWizardPageState<TPageID, TWinControl>::Enter(TWinControl* dock, TPageID left_page_id) {
  Active = true;
  BeforeEnter(left_page_id);
  InitPageData(TXNotification<XPulse::Dlgs::TXDialogInitPageDataAspect>::Make(
                   plat::New<XPulse::Dlgs::TXDialogInitPageDataAspect>(), this)
                   .Get());
  if (Control && dock) Control->ShowIn(dock, plat::TAlign::alClient);
  AfterEnter();
}

template <class TPageID, class TWinControl>
void TXWizardPageState<TPageID, TWinControl>::Leave() {
  Active = false;
  UpdatePageData(TXNotification<XPulse::Dlgs::TXDialogUpdatePageDataAspect>::Make(
                     plat::New<XPulse::Dlgs::TXDialogUpdatePageDataAspect>(), this)
                     .Get());
  Leaving();
  if (Control) Control->Hide();
}

// --- TXWizardPageGear

template <class TPageID, class TWinControl>
TXWizardPageGear<TPageID, TWinControl>::TXWizardPageGear(IXEngine* engine, std::string name)
    : TXCustomGear(engine, std::move(name)), dock_watcher_(plat::New<TXWizardLinkWatcher>()) {
  dock_watcher_->OnGone = plat::TMethod<void()>::Of<&TXWizardPageGear::DockGone>(this);
}

template <class TPageID, class TWinControl>
TXWizardPageGear<TPageID, TWinControl>::~TXWizardPageGear() {
  current_ = nullptr;
  pending_.clear();
  pages_.clear();
  dock_watcher_.reset();
}

template <class TPageID, class TWinControl>
void TXWizardPageGear<TPageID, TWinControl>::SetDock(TDock* dock) {
  dock_ = dock;
  dock_watcher_->Watch(dynamic_cast<plat::TComponent*>(dock));
}

template <class TPageID, class TWinControl>
int TXWizardPageGear<TPageID, TWinControl>::IndexOf(TPageID page_id) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]->PageID == page_id) return static_cast<int>(i);
  return -1;
}

template <class TPageID, class TWinControl>
auto TXWizardPageGear<TPageID, TWinControl>::AddPage(TPageState* state) -> TPageState* {
  if (!state) return nullptr;
  pages_.emplace_back(state);
  const TXObserverMethod relay = TXObserverMethod::Of<&TXWizardPageGear::Relay>(this);
  state->Subscribe(AspectClass<TXWizardHeaderShowAspect>(), relay);
  state->Subscribe(AspectClass<TXWizardHeaderHideAspect>(), relay);
  state->Subscribe(AspectClass<TXWizardHeaderChangedAspect>(), relay);
  state->Subscribe(AspectClass<TXWizardControlChangedAspect>(), relay);
  state->Subscribe(AspectClass<TXActionNextAspect>(),
                   TXObserverMethod::Of<&TXWizardPageGear::NextAction>(this));
  state->Subscribe(AspectClass<TXActionPreviousAspect>(),
                   TXObserverMethod::Of<&TXWizardPageGear::PreviousAction>(this));
  Subscribe(AspectClass<XPulse::Dlgs::TXDialogInitDataAspect>(),
            TXObserverMethod::Of<&TPageState::InitPageData>(state));
  Subscribe(AspectClass<XPulse::Dlgs::TXDialogUpdateDataAspect>(),
            TXObserverMethod::Of<&TPageState::UpdatePageData>(state));
  return state;
}

template <class TPageID, class TWinControl>
void TXWizardPageGear<TPageID, TWinControl>::GoTo(TPageID page_id) {
  if (navigating_) {
    pending_.push_back(page_id);
    return;
  }
  navigating_ = true;
  try {
    Move(page_id);
    while (!pending_.empty()) {
      const TPageID next = pending_.front();
      pending_.pop_front();
      Move(next);
    }
  } catch (...) {
    // What was asked for after a failed step no longer follows from it.
    pending_.clear();
    navigating_ = false;
    throw;
  }
  navigating_ = false;
}

template <class TPageID, class TWinControl>
void TXWizardPageGear<TPageID, TWinControl>::Move(TPageID page_id) {
  const int index = IndexOf(page_id);
  if (index < 0) return;
  TPageID left = NoPageID;
  if (current_) {
    if (current_->PageID == page_id) return;
    left = current_->PageID;
    current_->Leave();
  }
  current_ = pages_[static_cast<size_t>(index)].get();
  current_->Enter(dock_ ? dock_->GetDock() : nullptr, left);
  NotifyObservers(TXNotification<TXWizardPageChangedAspectOf<TPageID>>::Make(
      plat::New<TXWizardPageChangedAspectOf<TPageID>>(page_id), this));
}

template <class TPageID, class TWinControl>
void TXWizardPageGear<TPageID, TWinControl>::Start() {
  if (!pages_.empty()) GoTo(pages_.front()->PageID);
}

template <class TPageID, class TWinControl>
void TXWizardPageGear<TPageID, TWinControl>::Next() {
  if (current_) GoTo(current_->GetNextID());
}

template <class TPageID, class TWinControl>
void TXWizardPageGear<TPageID, TWinControl>::Previous() {
  if (current_) GoTo(current_->GetPreviousID());
}

template <class TPageID, class TWinControl>
void TXWizardPageGear<TPageID, TWinControl>::OnRequestAction(IXNotification* notification) {
  auto* request = AspectOf<TXRequestActionAspect>(notification);
  TPageState* page = current_;
  if (!request || !page) return;
  TPageID target = NoPageID;
  switch (request->Action) {
    case acCancel:
      if (!page->QueryCancel(target))
        request->Deny();
      else if (target != NoPageID)
        GoTo(target);
      break;
    case acFormSize:
    case acFormMaximize:
      if (!page->CanResize()) request->Deny();
      break;
    case acFormClose:
      if (!page->CanClose() && !page->QueryCancel(target)) {
        request->Deny();
        break;
      }
      NotifyObservers(
          TXNotification<TXActionCancelAspect>::Make(plat::New<TXActionCancelAspect>(0), this));
      break;
    default: NotifyObservers(TXNotificationRef(notification));
  }
}

}  // namespace XPulse::Wiz
