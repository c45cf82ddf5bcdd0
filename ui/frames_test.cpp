/*
 * Checks frames by the order of what they do. The recording frame writes its hooks and the
 * recorder writes the aspects it hears into one shared log, so a test can see whether a hook ran
 * before or after its announcement. Tests empty the log before a step and compare it afterwards.
 * The fixture supplies the language unit, the application engine and a form as owner.
 */
#include "ui/frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_app.h"
#include "core/engine.h"
#include "core/language_table.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"

namespace {

// What the frames' hooks and observers did, in order.
std::vector<std::string> g_frame_log;

// Hands over the entries and leaves the log empty, so the next check sees what happened since this
// call.
std::vector<std::string> TakeFrameLog() { return std::exchange(g_frame_log, {}); }

// A frame whose hooks write their own names. The action handler also calls the inherited one,
// without which the relay would stop there.
class TRecordingFrame : public TXCustomFrame {
  PLAT_CLASS(TRecordingFrame, TXCustomFrame)

 public:
  using TXCustomFrame::TXCustomFrame;
  void Localize() override { g_frame_log.push_back("Localize"); }
  void ProcessActionNotification(IXNotification* n) override {
    g_frame_log.push_back("ProcessActionNotification");
    TXCustomFrame::ProcessActionNotification(n);
  }

 protected:
  void InitializeFrame() override { g_frame_log.push_back("InitializeFrame"); }
  void FinalizeFrame() override { g_frame_log.push_back("FinalizeFrame"); }
  void FrameShowing() override { g_frame_log.push_back("FrameShowing"); }
  void FrameHiding() override { g_frame_log.push_back("FrameHiding"); }
};

// Writes the class of every notification of an observable into the log.
struct TRecorder {
  explicit TRecorder(IXObservable* observable) {
    observable->SubscribeAll(TXObserverMethod::Of<&TRecorder::Seen>(this));
  }
  void Seen(IXNotification* n) {
    g_frame_log.push_back(n->GetAspect()->ClassName());
    last = n;
  }
  // Held without a reference: meant for comparing addresses while the test itself keeps the
  // notification alive.
  IXNotification* last = nullptr;
};

// A component that is an engine the way the framework asks: through its
// interfaces.
class TEngineOwner : public plat::TComponent, public virtual plat::IInterface {
  PLAT_CLASS(TEngineOwner, plat::TComponent)

 public:
  TEngineOwner() : engine_(plat::New<TXCustomEngine>()) {}
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    // IXEngine is the one interface it answers to, which is what the frame asks its owner for.
    if (iid != IXEngine::IID) return plat::E_NOINTERFACE;
    *out = static_cast<IXEngine*>(engine_.get());
    return plat::S_OK;
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  IXEngine* Engine() { return engine_.get(); }
  // Its frames report to the engine: they go first.
  ~TEngineOwner() override { DestroyComponents(); }

 private:
  // Members are destroyed before the base class part. Left to the base destructor, the owned
  // frames would outlive this engine, hence the explicit DestroyComponents in the destructor body.
  plat::Owned<TXCustomEngine> engine_;
};

class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::Lg::InitializeUnit();
    XCore::App::CreateCoreApp();
    form_.reset(plat::New<plat::TForm>(nullptr));
    form_->SetClientSize(400, 300);
    // Last, so that entries from the set-up do not reach the test.
    g_frame_log.clear();
  }
  // The form takes its frames with it, and they still need the application engine and the language
  // unit while they go.
  void TearDown() override {
    form_.reset();
    XCore::App::FreeCoreApp();
    XPulse::Lg::FinalizeUnit();
    plat::testing::ResetApplication();
  }

  plat::Owned<plat::TForm> form_;
};

TEST_F(Frames, FramesOfOneClassAndNameOnOneOwnerGetTheBaseAndThenNumberedNames) {
  auto* first = plat::New<TRecordingFrame>(form_.get());
  auto* second = plat::New<TRecordingFrame>(form_.get());
  auto* third = plat::New<TRecordingFrame>(form_.get());
  // The number follows the order of naming: the first to ask keeps the plain name, and the later
  // ones get 1 and 2.
  first->SetName("PageFrm");
  second->SetName("PageFrm");
  third->SetName("PageFrm");
  EXPECT_EQ(first->Name(), "PageFrm");
  EXPECT_EQ(second->Name(), "PageFrm1");
  EXPECT_EQ(third->Name(), "PageFrm2");
}

TEST_F(Frames, TheObservableReportsToTheOwnersEngineTheGivenOneOrTheApplications) {
  plat::Owned<TEngineOwner> engine_owner(plat::New<TEngineOwner>());
  plat::Owned<TXCustomEngine> given(plat::New<TXCustomEngine>());
  IXEngine* app_engine = XCore::App::GetAppEngine();
  ASSERT_NE(app_engine, nullptr);
  struct Case {
    TXCustomFrame* frame;
    IXEngine* want;
  };
  // In order: the owner's engine, an owner without one, no owner at all, a given engine with a
  // plain owner, and a given engine that must win over the owner's own.
  const Case cases[] = {
      {plat::New<TRecordingFrame>(engine_owner.get()), engine_owner->Engine()},
      {plat::New<TRecordingFrame>(form_.get()), app_engine},
      {plat::New<TRecordingFrame>(nullptr), app_engine},
      {TXCustomFrame::CreateWithEngine<TRecordingFrame>(form_.get(), given.get()), given.get()},
      {TXCustomFrame::CreateOfClass(TRecordingFrame::StaticClass(), engine_owner.get(),
                                    given.get()),
       given.get()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.frame->GetEngine(), c.want);
    EXPECT_EQ(c.frame->Observable()->GetOwner(), c.frame);
    // Asking the frame for the interface must lead to the contained observable, not to a second
    // object.
    EXPECT_EQ(plat::Supports<IXObservable>(c.frame), c.frame->GetObservable());
  }
  // The frames go before the engines they report to.
  for (const Case& c : cases) c.frame->Free();
  // A form class is no frame class, so null comes back and there is nothing to free.
  EXPECT_EQ(TXCustomFrame::CreateOfClass(plat::TForm::StaticClass(), form_.get()), nullptr);
}

TEST_F(Frames, ShowingAndHidingRunTheirHookAndTellTheObserversOnceEach) {
  auto* frame = plat::New<TRecordingFrame>(form_.get());
  frame->SetParent(form_.get());
  TRecorder recorder(frame->GetObservable());
  // Drops the entries from creation and parenting, which are not under test here.
  TakeFrameLog();
  frame->Hide();
  EXPECT_EQ(TakeFrameLog(), (std::vector<std::string>{"FrameHiding", "TXHiddenAspect"}));
  // Hiding a hidden frame is no change, so neither the hook nor the aspect may come again.
  frame->SetVisible(false);
  EXPECT_EQ(TakeFrameLog(), std::vector<std::string>{});
  frame->Show();
  EXPECT_EQ(TakeFrameLog(), (std::vector<std::string>{"FrameShowing", "TXShownAspect"}));
  frame->SetVisible(true);
  EXPECT_EQ(TakeFrameLog(), std::vector<std::string>{});
  frame->Free();
}

TEST_F(Frames, TheLanguageHookRunsOnCreationParentingAndLanguageChangesOnly) {
  auto* frame = plat::New<TRecordingFrame>(nullptr);
  // Made without an owner or parent, so the first Localize here comes from creation alone.
  EXPECT_EQ(TakeFrameLog(), (std::vector<std::string>{"InitializeFrame", "Localize"}));
  frame->SetParent(form_.get());
  // The texts are loaded before the frame is told it shows.
  EXPECT_EQ(TakeFrameLog(), (std::vector<std::string>{"Localize", "FrameShowing"}));
  XPulse::Lg::LanguageChanged();
  EXPECT_EQ(TakeFrameLog(), std::vector<std::string>{"Localize"});
  frame->Free();
  // Throws away the entries of the destruction. The empty log after the next language change then
  // proves that the freed frame is no longer registered.
  TakeFrameLog();
  XPulse::Lg::LanguageChanged();
  EXPECT_EQ(TakeFrameLog(), std::vector<std::string>{});
}

TEST_F(Frames, DestructionTellsTheObserversBeforeFinalizingAndTheyMayStillUnsubscribe) {
  auto* frame = plat::New<TRecordingFrame>(form_.get());
  frame->SetParent(form_.get());
  // Unsubscribes from within its own callback, so the observable must still exist and must bear
  // losing an observer while it is notifying.
  struct TLeaver {
    IXObservable* observable;
    void Seen(IXNotification* n) {
      g_frame_log.push_back(n->GetAspect()->ClassName());
      observable->UnsubscribeCallback(TXObserverMethod::Of<&TLeaver::Seen>(this));
    }
  } leaver{frame->GetObservable()};
  frame->GetObservable()->Subscribe(AspectClass<TXDestroyingAspect>(),
                                    TXObserverMethod::Of<&TLeaver::Seen>(&leaver));
  TakeFrameLog();
  frame->Free();
  // The frame had a parent and was visible, yet no FrameHiding appears between the two entries or
  // after them.
  EXPECT_EQ(TakeFrameLog(), (std::vector<std::string>{"TXDestroyingAspect", "FinalizeFrame"}));
}

TEST_F(Frames, ObservedNotificationsAreRelayedUnchangedAndAtOnce) {
  // An engine queue would hold them back: the relay must not use it.
  plat::Owned<TXCustomEngine> engine(plat::New<TXCustomEngine>());
  auto* frame = TXCustomFrame::CreateWithEngine<TRecordingFrame>(form_.get(), engine.get());
  plat::Owned<TXObservable> source(plat::New<TXObservable>());
  struct Case {
    TXAspectClass subscribed;
    TXCustomAspect* sent;
    std::vector<std::string> want;
  };
  // The first two send the same aspect: subscribed by the base class it passes the action handler,
  // subscribed by its own class it does not. The third arrives through a base class subscription,
  // and the last matches nothing and must not be relayed.
  const Case cases[] = {
      {AspectClass<TXActionAspect>(),
       plat::New<TXActionNextAspect>(),
       {"ProcessActionNotification", "TXActionNextAspect"}},
      {AspectClass<TXActionNextAspect>(), plat::New<TXActionNextAspect>(), {"TXActionNextAspect"}},
      {AspectClass<TXProgressAspect>(),
       plat::New<TXProgressChangedAspect>(3),
       {"TXProgressChangedAspect"}},
      {AspectClass<TXProgressAspect>(), plat::New<TXLogClearAspect>(), {}},
  };
  TRecorder recorder(frame->GetObservable());
  TakeFrameLog();
  for (const Case& c : cases) {
    frame->Observe(source.get(), c.subscribed);
    // The reference keeps the notification alive until its address has been compared.
    TXNotificationRef sent = TXNotification<TXCustomAspect>::Make(c.sent, source.get());
    // Cleared so that a pointer from the case before cannot pass for this one.
    recorder.last = nullptr;
    source->NotifyObservers(sent);
    EXPECT_EQ(TakeFrameLog(), c.want) << c.sent->ClassName();
    if (!c.want.empty()) {
      EXPECT_EQ(recorder.last, sent.Get());
    }
    // Otherwise the subscription of the first case would also catch the action sent in the second,
    // and the log would hold extra entries.
    source->UnsubscribeObserver(frame);
  }
  frame->Free();
}

TEST_F(Frames, AFrameFreedWhileObservingLeavesNoSubscriptionBehind) {
  plat::Owned<TXObservable> source(plat::New<TXObservable>());
  auto* frame = plat::New<TRecordingFrame>(form_.get());
  frame->ObserveNamed(source.get(), "progress", AspectClass<TXProgressAspect>());
  EXPECT_EQ(source->Observers().Count(), 1);
  frame->Free();
  EXPECT_EQ(source->Observers().Count(), 0);
  // The name and class fit the old subscription, so one left behind would now call into the freed
  // frame.
  source->NotifyObservers(TXNotification<TXProgressChangedAspect>::Make(
      plat::New<TXProgressChangedAspect>(1), nullptr, "progress"));

  // The other way round: the observable goes first.
  frame = plat::New<TRecordingFrame>(form_.get());
  frame->Observe(source.get(), AspectClass<TXProgressAspect>());
  // The frame still holds its keeper for this subscription; freeing the frame next must not reach
  // into the observable that is gone.
  source.reset();
  frame->Free();
}

// A pop-up frame whose window parameters a test can read.
class TProbePopup : public TXPopupFrame {
  PLAT_CLASS(TProbePopup, TXPopupFrame)

 public:
  using TXPopupFrame::LastCreateParams;
  using TXPopupFrame::TXPopupFrame;
};

TEST_F(Frames, APopupFrameIsAToolWindowThatLeavesTheWindowBelowActive) {
  form_->Show();
  // The form has to be active before the pop-up appears, or the comparison at the end would say
  // nothing about the click.
  plat::testing::PumpUntil([&] { return plat::Screen().ActiveForm() == form_.get(); }, 2000);
  plat::TCustomForm* active = plat::Screen().ActiveForm();
  auto* popup = plat::New<TProbePopup>(form_.get());
  popup->SetBounds(40, 40, 120, 80);
  // Creates the window without showing it, so the parameters can be read first.
  popup->HandleNeeded();
  const plat::TCreateParams& params = popup->LastCreateParams();
  // An exact comparison: a child or border style left over from the ordinary frame would fail it.
  EXPECT_EQ(params.Style, plat::WS_POPUP | plat::WS_CLIPCHILDREN);
  EXPECT_EQ(params.ExStyle, plat::WS_EX_TOOLWINDOW);
  // Just these two bits are compared, as the window class may carry others.
  EXPECT_EQ(params.WindowClassStyle & (plat::CS_DROPSHADOW | plat::CS_SAVEBITS),
            plat::CS_DROPSHADOW | plat::CS_SAVEBITS);
  // Asks the handler directly; the click below then checks the effect on the active form.
  EXPECT_EQ(popup->Perform(plat::WM_MOUSEACTIVATE), plat::MA_NOACTIVATE);
  popup->Show();
  plat::testing::Click(*popup);
  // Gives a late activation time to arrive before the active form is compared.
  plat::testing::PumpFor(50);
  EXPECT_EQ(plat::Screen().ActiveForm(), active);
}

}  // namespace
