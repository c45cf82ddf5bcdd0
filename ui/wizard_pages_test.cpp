/*
 * Drives wizard pages and their gear through a real form and frames, and checks the order of what
 * happens. Pages, frames and a listener on the gear write to one global log, which the tests empty
 * and compare as a whole sequence. The fixture chains Welcome, Disk and Results; tests then
 * navigate the gear directly or send window requests through a separate observable. Hooks on
 * pages, frames and listener let a test act in the middle of a step, and ExpectSound checks the
 * state left behind. The last test repeats the requests with a real framework form in place of
 * that observable.
 */
#include "ui/wizard_pages.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/language_table.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/frames.h"
#include "ui/startup_units.h"
#include "ui/ui_texts.h"

namespace {

using namespace XPulse::Wiz;

// The order matters: State and Frame turn an id into an array index. The fixture adds no page for
// wpFinish, so tests can use it as an unknown target.
enum class TPage { wpNone, wpWelcome, wpDisk, wpResults, wpFinish };
using TState = TXWizardPageState<TPage>;
using TGear = TXWizardPageGear<TPage>;

const char* NameOf(TPage page) {
  switch (page) {
    case TPage::wpNone: return "None";
    case TPage::wpWelcome: return "Welcome";
    case TPage::wpDisk: return "Disk";
    case TPage::wpResults: return "Results";
    case TPage::wpFinish: return "Finish";
  }
  return "?";
}

// What the pages, their frames and the gear's observers did, in order.
std::vector<std::string> g_page_log;
// Exchanging the log for an empty one means that the next check sees only what happened after this
// call.
std::vector<std::string> TakePageLog() { return std::exchange(g_page_log, {}); }

class TPageFrame : public TXCustomFrame {
  PLAT_CLASS(TPageFrame, TXCustomFrame)

 public:
  using TXCustomFrame::TXCustomFrame;
  void ProcessInitDataNotification(IXNotification*) override {
    g_page_log.push_back("init " + Name());
  }
  void ProcessUpdateDataNotification(IXNotification*) override {
    g_page_log.push_back("update " + Name());
    // Runs after the log entry, so whatever the hook starts is logged behind this update.
    if (on_update) on_update();
  }
  std::function<void()> on_update;
};

// A page that logs its steps, counts them, and hands each decision to a field or hook that a test
// can set.
class TTestState : public TState {
 public:
  TTestState(TPage id, TPage previous, TPage next, TControlInterface* control)
      : TState(nullptr, control) {
    PageID = id;
    PreviousID = previous;
    NextID = next;
  }
  void BeforeEnter(TPage left) override {
    // ExpectSound subtracts leaves from enters, so a step that ran twice or was skipped shows up
    // even when the log was discarded.
    ++enters;
    g_page_log.push_back(std::string("BeforeEnter ") + NameOf(PageID) + " from " + NameOf(left));
  }
  void AfterEnter() override {
    g_page_log.push_back(std::string("AfterEnter ") + NameOf(PageID));
    if (after_enter) after_enter();
  }
  void Leaving() override {
    ++leaves;
    g_page_log.push_back(std::string("Leaving ") + NameOf(PageID));
    if (leaving) leaving();
  }
  bool QueryCancel(TPage& target) override {
    ++cancel_queries;
    // Without a hook the page agrees and leaves the target as it came, which the gear treats as
    // staying on the page.
    return query_cancel ? query_cancel(target) : true;
  }
  bool CanClose() override { return can_close; }
  bool CanResize() override { return can_resize; }

  int enters = 0, leaves = 0, cancel_queries = 0;
  // Both start as false, so by default resizing is refused and closing has to go through
  // QueryCancel.
  bool can_close = false, can_resize = false;
  std::function<void()> after_enter, leaving;
  std::function<bool(TPage&)> query_cancel;
};

// The wizard window: a form whose client area is the dock.
class TDockForm : public plat::TForm, public IXWizardDock<> {
  PLAT_CLASS(TDockForm, plat::TForm)

 public:
  using plat::TForm::TForm;
  ~TDockForm() override {
    // Tells the fixture that the form has been destroyed, whether by a test or by a deferred
    // release, so that TearDown does not free it again.
    if (gone) *gone = true;
  }
  plat::TWinControl* GetDock() override { return this; }
  int32_t QueryInterface(const plat::TGUID&, void**) override { return plat::E_NOINTERFACE; }
  // No reference counting: the form lives until it is freed, however many interface references
  // come and go.
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  bool* gone = nullptr;
};

// The classes and page ids the gear's observers hear.
struct TGearListener {
  void Seen(IXNotification* n) {
    TXCustomAspect* a = n->GetAspect();
    // The page change is tested first because it is logged by page name; actions are logged with
    // their two numbers, as in "TXActionCancelAspect -30 0", and anything else by class name
    // alone.
    if (auto* changed = dynamic_cast<TXWizardPageChangedAspectOf<TPage>*>(a)) {
      g_page_log.push_back(std::string("changed ") + NameOf(changed->PageID));
      changes.push_back(changed->PageID);
      // Stored beside the announced page so that ExpectSound can compare both lists entry by
      // entry. A change announced before the gear had switched would make them differ.
      current_at_change.push_back(gear->Current() ? gear->Current()->PageID : TPage::wpNone);
      // Called after the change is recorded, so a navigation started from here adds its own
      // entries later in the list.
      if (on_change) on_change(changed->PageID);
    } else if (auto* action = dynamic_cast<TXActionAspect*>(a)) {
      g_page_log.push_back(a->ClassName() + " " + std::to_string(action->Action) + " " +
                           std::to_string(action->Param));
    } else {
      g_page_log.push_back(a->ClassName());
    }
    last = n;  // compared while the sender still holds it
  }
  TGear* gear = nullptr;
  std::vector<TPage> changes, current_at_change;
  std::function<void(TPage)> on_change;
  // Serves only for comparing identity and is not dereferenced.
  IXNotification* last = nullptr;
};

class WizardPages : public ::testing::Test {
 public:  // the re-entrance cases reach in from lambdas
  // Also called by hand between the cases of one test, so it has to reset every piece of state
  // that an earlier run may have left.
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::Lg::InitializeUnit();
    plat::Owned<TXLg> lg(plat::New<TXLg>());
    // The announcer test expects captions built from these words, for example "< Back" from
    // "Back".
    lg->Words().AddText(ui::kTxtBack, "Back");
    lg->Words().AddText(ui::kTxtNext, "Next");
    lg->Words().AddText(ui::kTxtCancel, "Cancel");
    // The table filled above is released at the end of SetUp, so its words have to reach the
    // current language here.
    XPulse::Lg::CurrentLg()->AssignFrom(lg.get());
    g_page_log.clear();
    listener_ = TGearListener{};
    form_gone_ = false;
    form_ = plat::New<TDockForm>(nullptr);
    form_->gone = &form_gone_;
    form_->SetClientSize(500, 300);
    gear_.reset(plat::New<TGear>());
    gear_->SetDock(form_);
    listener_.gear = gear_.get();
    // Subscribed before the pages are added, so the log shows the listener hearing a data aspect
    // before the frames react to it.
    gear_->SubscribeAll(TXObserverMethod::Of<&TGearListener::Seen>(&listener_));
    const TPage ids[] = {TPage::wpWelcome, TPage::wpDisk, TPage::wpResults};
    for (size_t i = 0; i < 3; ++i) {
      // The form owns the frames. Freeing the form takes them along, which the tests with a
      // vanished window rely on.
      frames_[i] = plat::New<TPageFrame>(form_);
      frames_[i]->SetName(NameOf(ids[i]));
      // Chains the pages with open ends: for i = 0 Welcome gets None and Disk, for i = 1 Disk gets
      // Welcome and Results, for i = 2 Results gets Disk and None.
      const TPage previous = i > 0 ? ids[i - 1] : TPage::wpNone;
      const TPage next = i < 2 ? ids[i + 1] : TPage::wpNone;
      // The fixture keeps a plain pointer and never deletes the state. The cast is valid because
      // AddPage hands back the page it was given.
      states_[i] = static_cast<TTestState*>(
          gear_->AddPage(new TTestState(ids[i], previous, next, frames_[i])));
    }
    // Stands in for the window's own observable and carries requests to the gear, so they can
    // still be sent after the form is gone.
    window_.reset(plat::New<TXObservable>());
    window_->Subscribe(AspectClass<TXRequestActionAspect>(),
                       TXObserverMethod::Of<&TGear::OnRequestAction>(gear_.get()));
  }
  void TearDown() override {
    // The gear goes first, while the form and frames it refers to may still exist. The form
    // follows unless the test has already destroyed it.
    gear_.reset();
    if (!form_gone_) form_->Free();
    XPulse::Lg::FinalizeUnit();
    plat::testing::ResetApplication();
  }

  // Valid for Welcome to Results only: Welcome is 1 and gives index 0, Results is 3 and gives
  // index 2. None would give -1 and Finish 3, both outside the arrays.
  TTestState* State(TPage page) { return states_[static_cast<int>(page) - 1]; }
  TPageFrame* Frame(TPage page) { return frames_[static_cast<int>(page) - 1]; }

  // The window asks; answers whether the request was refused.
  bool Request(int32_t action) {
    // The answer comes back in the aspect itself. The notification reference stays in scope until
    // Denied has been read.
    auto* request = plat::New<TXRequestActionAspect>(action, 0);
    TXNotificationRef n =
        TXNotification<TXRequestActionAspect>::Make(request, form_gone_ ? nullptr : form_);
    window_->NotifyObservers(n);
    return request->Denied;
  }

  // One page active, enters and leaves paired, every page change naming the
  // page current then, the last one naming the current page, and only its
  // frame showing.
  void ExpectSound() {
    // Needs at least one page change since SetUp, because an empty list of changes fails below.
    int active = 0;
    for (TTestState* s : states_) {
      active += s->Active ? 1 : 0;
      // A page entered twice and left once gives 1 and must be active; one entered and left
      // equally often gives 0 and must not be.
      EXPECT_EQ(s->enters - s->leaves, s->Active ? 1 : 0) << NameOf(s->PageID);
      // A page whose frame was freed has no control, and its visibility is then not checked.
      if (s->Control) {
        EXPECT_EQ(s->Control->GetVisible(), s->Active) << NameOf(s->PageID);
      }
    }
    EXPECT_EQ(active, 1);
    // Asserted, not merely expected, because the next lines dereference the current page.
    ASSERT_NE(gear_->Current(), nullptr);
    EXPECT_TRUE(gear_->Current()->Active);
    EXPECT_EQ(listener_.changes, listener_.current_at_change);
    ASSERT_FALSE(listener_.changes.empty());
    EXPECT_EQ(listener_.changes.back(), gear_->Current()->PageID);
    EXPECT_FALSE(gear_->Navigating());
  }

  TDockForm* form_ = nullptr;
  bool form_gone_ = false;
  plat::Owned<TGear> gear_;
  TGearListener listener_;
  TPageFrame* frames_[3] = {};
  TTestState* states_[3] = {};
  plat::Owned<TXObservable> window_;
};

TEST_F(WizardPages, ANewStateHidesItsFrame) {
  // SetUp has added the pages but started nothing, so the frames must already have been hidden by
  // then.
  for (TPageFrame* frame : frames_) EXPECT_FALSE(frame->Visible());
}

TEST_F(WizardPages, EnteringAndLeavingRunTheirStepsWithTheFrameInTheDock) {
  gear_->Start();
  EXPECT_EQ(TakePageLog(),
            (std::vector<std::string>{"BeforeEnter Welcome from None", "init Welcome",
                                      "AfterEnter Welcome", "changed Welcome"}));
  TPageFrame* welcome = Frame(TPage::wpWelcome);
  EXPECT_TRUE(welcome->Visible());
  // SetUp gives the frames an owner but no parent, so entering the page must have put this one
  // into the dock.
  EXPECT_EQ(welcome->Parent(), form_);
  EXPECT_EQ(welcome->Align(), plat::TAlign::alClient);
  gear_->Next();
  // The leaving page writes its data back before the next one reads its own.
  EXPECT_EQ(TakePageLog(), (std::vector<std::string>{"update Welcome", "Leaving Welcome",
                                                     "BeforeEnter Disk from Welcome", "init Disk",
                                                     "AfterEnter Disk", "changed Disk"}));
  EXPECT_FALSE(welcome->Visible());
  EXPECT_TRUE(Frame(TPage::wpDisk)->Visible());
  ExpectSound();
}

TEST_F(WizardPages, EveryFrameNotificationReachesThePageState) {
  struct TStateListener {
    void Seen(IXNotification* n) { names.push_back(n->GetAspect()->ClassName()); }
    std::vector<std::string> names;
  } heard;
  TTestState* disk = State(TPage::wpDisk);
  // Subscribed on the state and not on the frame: what arrives here has been relayed from the
  // frame.
  disk->SubscribeAll(TXObserverMethod::Of<&TStateListener::Seen>(&heard));
  Frame(TPage::wpDisk)->Show();
  Frame(TPage::wpDisk)
      ->Observable()
      ->NotifyObservers(
          TXNotification<TXProgressChangedAspect>::Make(plat::New<TXProgressChangedAspect>(7)));
  EXPECT_EQ(heard.names, (std::vector<std::string>{"TXShownAspect", "TXProgressChangedAspect"}));
  // The listener is a local variable and the page outlives it, so the subscription must end before
  // the test returns.
  disk->UnsubscribeCallback(TXObserverMethod::Of<&TStateListener::Seen>(&heard));
}

TEST_F(WizardPages, TheAnnouncersTellTheButtonsAndTheHeader) {
  struct TAnnounced {
    void Seen(IXNotification* n) {
      auto* a = AspectOf<TXWizardControlChangedAspect>(n);
      ASSERT_NE(a, nullptr);
      got = a->ClassName() + " " + a->ControlName + " '" + a->Caption + "' " +
            (a->Visible ? "shown" : "hidden") + " " + (a->Enabled ? "enabled" : "disabled");
    }
    std::string got;
  } heard;
  TTestState* page = State(TPage::wpWelcome);
  // Subscribing to the base class also delivers the previous, next and cancel button aspects
  // derived from it. The class name in the text tells them apart.
  page->Subscribe(AspectClass<TXWizardControlChangedAspect>(),
                  TXObserverMethod::Of<&TAnnounced::Seen>(&heard));
  struct Case {
    std::function<void()> announce;
    std::string want;
  };
  // Showing a button uses the language table's word, with an arrow for Back and Next; hiding one
  // sends an empty caption and disables it. SetNext and SetCancel take the caption as given.
  const Case cases[] = {
      {[&] { page->ShowPrevious(); },
       "TXWizardPreviousButtonChangedAspect Prev '< Back' shown enabled"},
      {[&] { page->HidePrevious(); },
       "TXWizardPreviousButtonChangedAspect Prev '' hidden disabled"},
      {[&] { page->ShowNext(); }, "TXWizardNextButtonChangedAspect Next 'Next >' shown enabled"},
      {[&] { page->HideNext(); }, "TXWizardNextButtonChangedAspect Next '' hidden disabled"},
      {[&] { page->SetNext("Recover", false); },
       "TXWizardNextButtonChangedAspect Next 'Recover' shown disabled"},
      {[&] { page->SetCancel("Close"); },
       "TXWizardCancelButtonChangedAspect Cancel 'Close' shown enabled"},
      {[&] { page->ShowCancel(); },
       "TXWizardCancelButtonChangedAspect Cancel 'Cancel' shown enabled"},
      {[&] { page->SetControl("Mode", "Simple", true, false); },
       "TXWizardControlChangedAspect Mode 'Simple' shown disabled"},
  };
  for (const Case& c : cases) {
    // Cleared so that an announcement nobody hears fails, rather than matching text left from the
    // previous case.
    heard.got.clear();
    c.announce();
    EXPECT_EQ(heard.got, c.want);
  }
  page->UnsubscribeCallback(TXObserverMethod::Of<&TAnnounced::Seen>(&heard));
}

TEST_F(WizardPages, HeaderAndControlChangesReachTheGearsObserversUnchanged) {
  TTestState* page = State(TPage::wpResults);
  const std::function<void()> announcements[] = {
      [&] { page->SetHeader("Scanning", true); },
      [&] { page->ShowNext(); },
      [&] { page->Announce(plat::New<TXWizardHeaderShowAspect>()); },
      [&] { page->Announce(plat::New<TXWizardHeaderHideAspect>()); },
  };
  struct TSent {
    void Seen(IXNotification* n) { last = n; }
    IXNotification* last = nullptr;
  } sent;
  page->SubscribeAll(TXObserverMethod::Of<&TSent::Seen>(&sent));
  for (const auto& announce : announcements) {
    announce();
    // Equal pointers prove that the gear passes on the same notification object and does not build
    // a new one.
    EXPECT_EQ(listener_.last, sent.last);
  }
  EXPECT_EQ(TakePageLog(), (std::vector<std::string>{
                               "TXWizardHeaderChangedAspect", "TXWizardNextButtonChangedAspect",
                               "TXWizardHeaderShowAspect", "TXWizardHeaderHideAspect"}));
  page->UnsubscribeCallback(TXObserverMethod::Of<&TSent::Seen>(&sent));
}

TEST_F(WizardPages, DataAspectsSentToTheGearReachEveryFrame) {
  // The gear's observers hear the aspect first, then the frames handle it in the order their pages
  // were added, although no page is current.
  gear_->NotifyObservers(TXNotification<XPulse::Dlgs::TXDialogInitDataAspect>::Make(
      plat::New<XPulse::Dlgs::TXDialogInitDataAspect>()));
  gear_->NotifyObservers(TXNotification<XPulse::Dlgs::TXDialogUpdateDataAspect>::Make(
      plat::New<XPulse::Dlgs::TXDialogUpdateDataAspect>()));
  EXPECT_EQ(TakePageLog(),
            (std::vector<std::string>{"TXDialogInitDataAspect", "init Welcome", "init Disk",
                                      "init Results", "TXDialogUpdateDataAspect", "update Welcome",
                                      "update Disk", "update Results"}));
}

TEST_F(WizardPages, GoingNowhereNewDoesNothing) {
  // An unknown target is ignored even before Start, and Next and Previous have no page to start
  // from.
  gear_->GoTo(TPage::wpFinish);  // no page has it, and none is current
  EXPECT_EQ(gear_->Current(), nullptr);
  gear_->Next();
  gear_->Previous();
  EXPECT_EQ(TakePageLog(), std::vector<std::string>{});
  gear_->Start();
  EXPECT_EQ(gear_->Current(), State(TPage::wpWelcome));
  TakePageLog();
  gear_->GoTo(TPage::wpWelcome);
  gear_->GoTo(TPage::wpFinish);
  gear_->Previous();  // Welcome has no previous page
  // A real move, made only to reach the end of the chain; its log is thrown away before the check.
  gear_->GoTo(TPage::wpResults);
  TakePageLog();
  gear_->Next();  // nor Results a next one
  EXPECT_EQ(TakePageLog(), std::vector<std::string>{});
  ExpectSound();
}

TEST_F(WizardPages, AStateWhoseFrameWentShowsNothingAndCrashesNothing) {
  // Only the frame goes. Its page stays in the chain and is passed through in both directions
  // below, ending on Disk without a control to show.
  Frame(TPage::wpDisk)->Free();
  EXPECT_EQ(State(TPage::wpDisk)->Control, nullptr);
  gear_->Start();
  gear_->Next();
  gear_->Next();
  gear_->Previous();
  EXPECT_EQ(gear_->Current(), State(TPage::wpDisk));
  ExpectSound();
}

TEST_F(WizardPages, AControlWhoseClassPublishesNoDataHandlersGetsNoneAndNoError) {
  auto* bare = plat::New<TXGraphicControl>(form_);
  auto* state = static_cast<TTestState*>(
      gear_->AddPage(new TTestState(TPage::wpFinish, TPage::wpResults, TPage::wpNone, bare)));
  // Data handlers found on the control would add to this count, so the exact number shows that
  // none were subscribed.
  EXPECT_EQ(state->Observers().Count(), 4 + 2);  // the gear's relays and actions only
  EXPECT_FALSE(bare->Visible());
  gear_->GoTo(TPage::wpFinish);
  EXPECT_TRUE(bare->Visible());
  EXPECT_EQ(bare->Parent(), form_);
  // Not a frame, so it says nothing when it goes; the state still lets go.
  bare->Free();
  EXPECT_EQ(state->Control, nullptr);
}

TEST_F(WizardPages, TheGearForgetsAWindowThatWent) {
  gear_->Start();
  // Takes the three frames with it, so the following Next moves between pages that have neither
  // dock nor control.
  form_->Free();
  EXPECT_TRUE(form_gone_);
  EXPECT_EQ(gear_->Dock(), nullptr);
  gear_->Next();
  EXPECT_EQ(gear_->Current(), State(TPage::wpDisk));
}

// Cancel may move to the page named by the hook, resizing and maximising depend on CanResize, and
// closing on CanClose or QueryCancel. Minimising is not decided here but passed on to the gear's
// observers.
TEST_F(WizardPages, TheCurrentPageArbitratesTheWindowsRequests) {
  struct Case {
    const char* what;
    int32_t action;
    std::function<void(TTestState&)> page;
    bool denied;
    TPage now;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"cancel to a page",
       acCancel,
       [](TTestState& s) {
         // Agreeing with a target makes the gear go to that page, so this case ends on Results,
         // not on Disk.
         s.query_cancel = [](TPage& t) {
           t = TPage::wpResults;
           return true;
         };
       },
       false,
       TPage::wpResults,
       {"changed Results"}},
      {"cancel without target", acCancel, [](TTestState&) {}, false, TPage::wpDisk, {}},
      {"cancel refused",
       acCancel,
       [](TTestState& s) { s.query_cancel = [](TPage&) { return false; }; },
       true,
       TPage::wpDisk,
       {}},
      {"resize", acFormSize, [](TTestState&) {}, true, TPage::wpDisk, {}},
      {"resize allowed",
       acFormSize,
       [](TTestState& s) { s.can_resize = true; },
       false,
       TPage::wpDisk,
       {}},
      {"maximise", acFormMaximize, [](TTestState&) {}, true, TPage::wpDisk, {}},
      {"maximise allowed",
       acFormMaximize,
       [](TTestState& s) { s.can_resize = true; },
       false,
       TPage::wpDisk,
       {}},
      {"close allowed",
       acFormClose,
       [](TTestState& s) {
         s.can_close = true;
         // CanClose already allows the close, so QueryCancel must not be asked; being called at
         // all is the failure.
         s.query_cancel = [](TPage&) -> bool {
           ADD_FAILURE() << "asked";
           return false;
         };
       },
       false,
       TPage::wpDisk,
       {"TXActionCancelAspect -30 0"}},
      {"close refused",
       acFormClose,
       [](TTestState& s) { s.query_cancel = [](TPage&) { return false; }; },
       true,
       TPage::wpDisk,
       {}},
      {"close agreed",
       acFormClose,
       [](TTestState& s) {
         // For a close only the agreement counts. The target is set to Welcome, yet Disk stays
         // current and the cancel action goes out.
         s.query_cancel = [](TPage& t) {
           t = TPage::wpWelcome;
           return true;
         };
       },
       false,
       TPage::wpDisk,
       {"TXActionCancelAspect -30 0"}},
      {"minimise",
       acFormMinimize,
       [](TTestState&) {},
       false,
       TPage::wpDisk,
       {"TXRequestActionAspect"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the gear back after the case that ended on Results. When Disk is already current this
    // does nothing.
    gear_->GoTo(TPage::wpDisk);
    TTestState& disk = *State(TPage::wpDisk);
    // The same page object serves all cases, so what the last one set has to be undone before the
    // next arranges its own.
    disk.query_cancel = nullptr;
    disk.can_close = disk.can_resize = false;
    c.page(disk);
    TakePageLog();
    listener_.last = nullptr;
    EXPECT_EQ(Request(c.action), c.denied);
    EXPECT_EQ(gear_->Current()->PageID, c.now);
    std::vector<std::string> heard;
    // Keeps the lines that begin with "changed" or "TX", which the gear's listener wrote, and
    // drops the page and frame steps.
    for (const std::string& line : TakePageLog())
      if (line.rfind("changed", 0) == 0 || line.rfind("TX", 0) == 0) heard.push_back(line);
    EXPECT_EQ(heard, c.heard);
    ExpectSound();
  }
}

TEST_F(WizardPages, WithoutACurrentPageRequestsAreNeitherArbitratedNorPassedOn) {
  // Even minimising, which is passed on when a page is current, reaches nobody here.
  for (int32_t action :
       {int32_t{acCancel}, int32_t{acFormClose}, int32_t{acFormMaximize}, int32_t{acFormMinimize}})
    EXPECT_FALSE(Request(action));
  EXPECT_EQ(TakePageLog(), std::vector<std::string>{});
}

TEST_F(WizardPages, AHookThatRaisesEndsTheNavigationAndDropsWhatWasQueued) {
  gear_->Start();
  TTestState* disk = State(TPage::wpDisk);
  // Runs when Disk is already current, so the exception leaves the gear on Disk and not back on
  // Welcome.
  disk->after_enter = [&] {
    disk->after_enter = nullptr;
    gear_->Next();  // queued, then dropped with the failed step
    throw std::runtime_error("page failed");
  };
  EXPECT_THROW(gear_->Next(), std::runtime_error);
  EXPECT_FALSE(gear_->Navigating());
  EXPECT_EQ(gear_->Current(), disk);
  // Had the queued Next survived, it would run after this step and end on Disk again; ending on
  // Welcome shows that the queue was emptied.
  gear_->Previous();
  EXPECT_EQ(gear_->Current(), State(TPage::wpWelcome));
  ExpectSound();
}

// Each expected list starts with Welcome from Start, then the page the running navigation was
// heading for, then the one asked for meanwhile. The request neither interrupts the first step nor
// gets lost.
TEST_F(WizardPages, NavigationAskedForDuringANavigationRunsRightAfterIt) {
  struct Case {
    const char* what;
    std::function<void(WizardPages&)> arrange;
    std::function<void(WizardPages&)> act;
    std::vector<TPage> changes;
  };
  const Case cases[] = {
      {"previous from AfterEnter",
       [](WizardPages& t) {
         TTestState* disk = t.State(TPage::wpDisk);
         disk->after_enter = [disk] {
           disk->after_enter = nullptr;
           // Sent as an action from the page rather than as a call on the gear, which covers the
           // relay from page to gear as well.
           disk->Announce(plat::New<TXActionPreviousAspect>());
         };
       },
       [](WizardPages& t) { t.gear_->Next(); },
       {TPage::wpWelcome, TPage::wpDisk, TPage::wpWelcome}},
      {"next from a data handler during a leave",
       [](WizardPages& t) {
         TPageFrame* welcome = t.Frame(TPage::wpWelcome);
         welcome->on_update = [&t, welcome] {
           welcome->on_update = nullptr;
           // Resolved at once against Welcome, giving Disk. Resolved later it would start from
           // Results, which has no next page, and the third change would be missing.
           t.gear_->Next();  // where the page being left points: Disk
         };
       },
       [](WizardPages& t) { t.gear_->GoTo(TPage::wpResults); },
       {TPage::wpWelcome, TPage::wpResults, TPage::wpDisk}},
      {"go to inside a page-changed observer",
       [](WizardPages& t) {
         t.listener_.on_change = [&t](TPage page) {
           if (page != TPage::wpDisk) return;
           t.listener_.on_change = nullptr;
           t.gear_->GoTo(TPage::wpResults);
         };
       },
       [](WizardPages& t) { t.gear_->Next(); },
       {TPage::wpWelcome, TPage::wpDisk, TPage::wpResults}},
      {"go to the page being left",
       [](WizardPages& t) {
         TTestState* welcome = t.State(TPage::wpWelcome);
         welcome->leaving = [&t, welcome] {
           welcome->leaving = nullptr;
           // Welcome is still the page being left, yet this is not dropped as going nowhere: it
           // runs once Disk is current and leads back.
           t.gear_->GoTo(TPage::wpWelcome);
         };
       },
       [](WizardPages& t) { t.gear_->Next(); },
       {TPage::wpWelcome, TPage::wpDisk, TPage::wpWelcome}},
      {"cancel that releases the window",
       [](WizardPages& t) {
         t.State(TPage::wpWelcome)->query_cancel = [&t](TPage& target) {
           // Release puts off the destruction, so the form outlives the request being handled and
           // goes only when messages are pumped.
           t.form_->Release();
           target = TPage::wpDisk;
           return true;
         };
       },
       [](WizardPages& t) {
         EXPECT_FALSE(t.Request(acCancel));
         EXPECT_FALSE(t.form_gone_);  // not under the running notification
         plat::testing::PumpUntil([&t] { return t.form_gone_; });
         EXPECT_TRUE(t.form_gone_);
         EXPECT_EQ(t.State(TPage::wpDisk)->Control, nullptr);
         // The frames went with the form, so this moves from Disk to Results with no control on
         // either side.
         t.gear_->Next();
       },
       {TPage::wpWelcome, TPage::wpDisk, TPage::wpResults}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each case a fresh gear and form. The calls stay paired, since the test framework made
    // the first SetUp and makes the last TearDown.
    TearDown();
    SetUp();
    // Started before arranging, so the hooks meet the step made by act and not the entry into
    // Welcome.
    gear_->Start();
    c.arrange(*this);
    c.act(*this);
    EXPECT_EQ(listener_.changes, c.changes);
    ExpectSound();
  }
}

// The framework's own observable form as the wizard window: its requests
// reach the gear with the codes the gear arbitrates.
class TWizardForm : public TXCustomForm, public IXWizardDock<> {
  PLAT_CLASS(TWizardForm, TXCustomForm)

 public:
  using TXCustomForm::TXCustomForm;
  plat::TWinControl* GetDock() override { return this; }
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    // Both bases declare this method, so the form overrides it once and lets the framework form
    // answer.
    return TXCustomForm::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

TEST(WizardWindow, ClosingAndMaximisingTheWindowGoThroughTheCurrentPage) {
  plat::test::EnsureGuiApplication();
  XCore::Startup::TXUnitTable units;
  // This test runs without the fixture, so it starts the units itself and must finalize them at
  // the end.
  for (const auto& unit : ui::UIUnits())
    units.Add(unit.Step, unit.Name, unit.Initialize, unit.Finalize);
  units.Initialize();
  {
    // The inner block makes sure that the form is destroyed before the units are finalized.
    plat::Owned<TWizardForm> form(plat::New<TWizardForm>(nullptr));
    form->SetBounds(100, 100, 500, 300);
    plat::Owned<TGear> gear(plat::New<TGear>());
    gear->SetDock(form.get());
    auto* fixed = static_cast<TTestState*>(gear->AddPage(new TTestState(
        TPage::wpWelcome, TPage::wpNone, TPage::wpDisk, plat::New<TPageFrame>(form.get()))));
    auto* sizable = static_cast<TTestState*>(gear->AddPage(new TTestState(
        TPage::wpDisk, TPage::wpWelcome, TPage::wpNone, plat::New<TPageFrame>(form.get()))));
    sizable->can_resize = true;
    fixed->query_cancel = [](TPage&) { return false; };
    // Here the form's own observable feeds the gear, so the requests come from real window
    // operations.
    form->GetObservable()->Subscribe(AspectClass<TXRequestActionAspect>(),
                                     TXObserverMethod::Of<&TGear::OnRequestAction>(gear.get()));
    gear->Start();
    form->Show();

    form->SysCommand(plat::SC_MAXIMIZE);
    // The first page keeps the default refusal to resize, so the command must leave the window as
    // it was.
    EXPECT_EQ(form->WindowState(), plat::TWindowState::wsNormal);
    plat::testing::WindowManagerClose(*form);
    // Lets pending messages run before checking, so that a close delivered late would be noticed.
    plat::testing::PumpFor(20);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(fixed->cancel_queries, 1);

    gear->Next();
    form->SysCommand(plat::SC_MAXIMIZE);
    EXPECT_EQ(form->WindowState(), plat::TWindowState::wsMaximized);
    form->Close();
    EXPECT_FALSE(form->Visible());
    // This page has no cancel hook and does not allow closing outright, so it is asked once,
    // agrees by default, and the form closes.
    EXPECT_EQ(sizable->cancel_queries, 1);
    gear.reset();
  }
  units.Finalize();
  plat::testing::ResetApplication();
  // The log is global and the frames here have written to it as well.
  g_page_log.clear();
}

}  // namespace
