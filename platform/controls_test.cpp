/*
 * Drives the control layer through real toolkit widgets and checks message dispatch, ownership,
 * layout and scaling. Small classes record what reaches them: one counts messages by number, a
 * base and derived pair log the order of their handlers, and a watcher notes when a component is
 * removed. Tests usually build a form, set parents, show it and act on it through the testing
 * helpers. Posted messages and deferred deletions need the event loop, so such tests pump it
 * before they look at the outcome.
 */
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/process.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_testing.h"

#include <QPointer>
#include <QWidget>

namespace plat {
namespace {

// A control that counts the messages it gets, by number.
class TCounting : public TCustomControl {
  PLAT_CLASS(TCounting, TCustomControl)

 public:
  TCounting() = default;
  explicit TCounting(TComponent* owner) : TCustomControl(owner) {}
  void WndProc(TMessage& m) override {
    ++counts[m.Msg];
    TCustomControl::WndProc(m);
  }
  std::map<UINT, int> counts;
};

constexpr UINT kPrivate = WM_APP + 0x64;

class TBase : public TWinControl {
  PLAT_CLASS(TBase, TWinControl)

 public:
  TBase() = default;
  explicit TBase(TComponent* owner) : TWinControl(owner) {}
  void Construct() override {
    // The function-local static registers the handler once per class, when the first object is
    // constructed, not once per object. The comma expression only turns the call into a value the
    // static can hold.
    static const bool r = (OnMessage<&TBase::Private, TBase>(kPrivate), true);
    (void)r;
    TWinControl::Construct();
  }
  std::string got;

 protected:
  void Private(TMessage& m) {
    got += "base;";
    m.Result = 1;
  }
};

class TDerived : public TBase {
  PLAT_CLASS(TDerived, TBase)

 public:
  TDerived() = default;
  explicit TDerived(TComponent* owner) : TBase(owner) {}
  void Construct() override {
    // Same number as the base's handler, which TBase::Construct registers for its own class just
    // after this.
    static const bool r = (OnMessage<&TDerived::Private2, TDerived>(kPrivate), true);
    (void)r;
    TBase::Construct();
  }

 protected:
  void Private2(TMessage& m) {
    got += "derived;";
    // Passing TDerived's own class makes the look-up go on from above it, so the base handler runs
    // next. It sets the result to 1, which is why the 2 is stored after this call.
    Inherited(TDerived::StaticClass(), m);
    m.Result = 2;
  }
};

class Controls : public ::testing::Test {
 protected:
  void TearDown() override { testing::ResetApplication(); }
};

TEST_F(Controls, PerformSendAndPostReachTheSameHandlerAndADerivedHandlerOverridesByNumber) {
  Owned<TDerived> c(New<TDerived>(nullptr));
  EXPECT_EQ(c->Perform(kPrivate), 2);
  EXPECT_EQ(SendMessage(c->Handle(), kPrivate, 0, 0), 2);
  ASSERT_TRUE(PostMessage(c->Handle(), kPrivate, 0, 0));
  // The handle is read here on the main thread, so the worker touches only the handle and never
  // the control itself.
  std::thread worker([h = c->Handle()] { PostMessage(h, kPrivate, 0, 0); });
  worker.join();
  // Four deliveries of 13 characters each, so the pump stops once the log holds 52.
  testing::PumpUntil([&] { return c->got.size() >= 4 * std::string("derived;base;").size(); });
  EXPECT_EQ(c->got, "derived;base;derived;base;derived;base;derived;base;");
  Owned<TBase> b(New<TBase>(nullptr));
  EXPECT_EQ(b->Perform(kPrivate), 1);
}

TEST_F(Controls, MessagesPostedToAFreedControlAreDropped) {
  auto* c = New<TDerived>(nullptr);
  const HWND h = c->Handle();
  PostMessage(h, kPrivate, 0, 0);
  c->Free();
  testing::PumpFor(20);
  EXPECT_FALSE(IsWindow(h));
}

// inner is owned by the form but parented on panel. Its count stays 0, which shows that a
// broadcast follows parents, not owners, and goes one level down.
TEST_F(Controls, BroadcastReachesEachDirectChild) {
  Owned<TForm> form(New<TForm>(nullptr));
  auto* a = New<TCounting>(form.get());
  a->SetParent(form.get());
  auto* panel = New<TCounting>(form.get());
  panel->SetParent(form.get());
  auto* inner = New<TCounting>(form.get());
  inner->SetParent(panel);
  TMessage m{kPrivate, 0, 0, 0};
  form->Broadcast(m);
  EXPECT_EQ(a->counts[kPrivate], 1);
  EXPECT_EQ(panel->counts[kPrivate], 1);
  EXPECT_EQ(inner->counts[kPrivate], 0);
}

TEST_F(Controls, QtEventsArriveOnceEachAsMessages) {
  Owned<TForm> form(New<TForm>(nullptr));
  auto* c = New<TCounting>(form.get());
  c->SetParent(form.get());
  // No tab stop: the form shows without giving it the focus.
  c->SetBounds(10, 10, 100, 50);
  form->Show();
  auto* f = New<TCounting>(form.get());  // the form's own messages through a child's view
  (void)f;
  // Drops what creation and showing produced, so the counts below belong to the steps that follow.
  c->counts.clear();
  c->SetBounds(10, 10, 120, 60);
  EXPECT_EQ(c->counts[WM_SIZE], 1);
  c->Hide();
  c->Show();
  EXPECT_EQ(c->counts[CM_SHOWINGCHANGED], 2);
  testing::WindowManagerEnter(*c);
  testing::WindowManagerLeave(*c);
  EXPECT_EQ(c->counts[CM_MOUSEENTER], 1);
  EXPECT_EQ(c->counts[CM_MOUSELEAVE], 1);
  testing::Focus(*c);
  EXPECT_EQ(c->counts[WM_SETFOCUS], 1);
  testing::PumpFor(20);
  // Checked again after the loop has run: a resize event arriving late from the toolkit must not
  // count as a second WM_SIZE.
  EXPECT_EQ(c->counts[WM_SIZE], 1);
}

TEST_F(Controls, RecreateWndKeepsCaptionBoundsChildrenVisibilityAndFocus) {
  Owned<TForm> form(New<TForm>(nullptr));
  auto* panel = New<TCounting>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(5, 6, 200, 100);
  auto* edit = New<TEdit>(form.get());
  edit->SetParent(panel);
  edit->SetText("kept");
  auto* hidden = New<TButton>(form.get());
  hidden->SetParent(panel);
  hidden->Hide();
  form->SetCaption("Caption");
  form->Show();
  testing::Focus(*edit);
  ASSERT_TRUE(edit->Focused());
  QWidget* before = panel->WidgetOrNull();
  // The focus sits on a child of the panel, so recreating the panel destroys the focused widget
  // too and has to give the focus back.
  panel->RecreateWnd();
  EXPECT_NE(panel->WidgetOrNull(), nullptr);
  EXPECT_EQ(panel->BoundsRect(), Bounds(5, 6, 200, 100));
  EXPECT_EQ(edit->Text(), "kept");
  EXPECT_EQ(panel->ControlCount(), 2);
  EXPECT_FALSE(hidden->Visible());
  EXPECT_TRUE(edit->Focused());
  form->RecreateWnd();
  EXPECT_EQ(form->Caption(), "Caption");
  EXPECT_TRUE(form->Showing());
  (void)before;
}

// --- Ownership

class TWatcher : public TComponent {
  PLAT_CLASS(TWatcher, TComponent)

 public:
  TWatcher() = default;
  void Watch(TComponent* c) {
    watched = c;
    c->FreeNotification(this);
  }
  // Notices about other components are passed to the base class but not counted. The pointer is
  // cleared on a match, because the component it names is going away.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove && c == watched) {
      ++removed;
      watched = nullptr;
    }
  }
  TComponent* watched = nullptr;
  int removed = 0;
};

TEST_F(Controls, OwnerFreesAFormWithNestedChildren) {
  Owned<TComponent> owner(New<TComponent>(nullptr));
  auto* form = New<TForm>(owner.get());
  auto* panel = New<TCounting>(form);
  panel->SetParent(form);
  auto* button = New<TButton>(form);
  button->SetParent(panel);
  form->Show();
  Owned<TWatcher> w(New<TWatcher>());
  w->Watch(button);
  owner.reset();
  EXPECT_EQ(w->removed, 1);
  EXPECT_EQ(w->watched, nullptr);
}

// Destroying parent b takes the button with it although a owns it. The button must also leave a's
// component list, or a would later free it a second time.
TEST_F(Controls, AControlOwnedByOneFormAndParentedOnAnotherGoesWithTheParent) {
  Owned<TForm> a(New<TForm>(nullptr));
  auto* b = New<TForm>(nullptr);
  auto* button = New<TButton>(a.get());
  button->SetParent(b);
  b->Show();
  Owned<TWatcher> w(New<TWatcher>());
  w->Watch(button);
  b->Free();
  EXPECT_EQ(w->removed, 1);
  EXPECT_EQ(a->ComponentCount(), 0);
}

TEST_F(Controls, ReparentingMovesTheWidget) {
  Owned<TForm> a(New<TForm>(nullptr));
  Owned<TForm> b(New<TForm>(nullptr));
  auto* button = New<TButton>(a.get());
  button->SetParent(a.get());
  a->Show();
  b->Show();
  ASSERT_TRUE(button->HandleAllocated());
  button->SetParent(b.get());
  EXPECT_EQ(a->ControlCount(), 0);
  EXPECT_EQ(b->ControlCount(), 1);
  EXPECT_TRUE(button->HandleAllocated());
  EXPECT_EQ(button->WidgetOrNull()->parentWidget(), b->WidgetOrNull());
  button->SetParent(nullptr);
  EXPECT_FALSE(button->HandleAllocated());
}

TEST_F(Controls, AWindowlessControlPutOnAShownFormGetsItsWidgetThere) {
  Owned<TForm> form(New<TForm>(nullptr));
  form->Show();
  auto* label = New<TLabel>(form.get());
  label->SetParent(form.get());
  ASSERT_NE(label->WidgetOrNull(), nullptr);
  EXPECT_EQ(label->WidgetOrNull()->parentWidget(), form->WidgetOrNull());
  EXPECT_TRUE(label->WidgetOrNull()->isVisible());
}

TEST_F(Controls, ReleaseInItsOwnClickFreesTheFormAfterTheHandler) {
  auto* form = New<TForm>(nullptr);
  auto* button = New<TButton>(form);
  button->SetParent(form);
  form->Show();
  Owned<TWatcher> w(New<TWatcher>());
  w->Watch(form);
  struct Handler {
    TForm* form;
    int runs = 0;
    void Click(TObject*) {
      ++runs;
      form->Release();
      EXPECT_TRUE(form->Visible());  // still whole inside the handler
    }
  } h{form};
  button->OnClick = TNotifyEvent::Of<&Handler::Click>(&h);
  testing::Click(*button);
  EXPECT_EQ(h.runs, 1);
  // The removal comes from the event loop after the handler has returned, hence the wait.
  testing::PumpUntil([&] { return w->removed == 1; });
}

TEST_F(Controls, AFormFreedInItsOwnButtonsClickLosesItsWindowsAfterTheHandler) {
  auto* form = New<TForm>(nullptr);
  auto* button = New<TButton>(form);
  button->SetParent(form);
  form->Show();
  Owned<TWatcher> w(New<TWatcher>());
  w->Watch(form);
  struct Handler {
    TForm* form;
    void Click(TObject*) { form->Free(); }
  } h{form};
  button->OnClick = TNotifyEvent::Of<&Handler::Click>(&h);
  // QPointer turns null by itself when the widget is deleted, so it can be tested after the
  // control is gone.
  QPointer<QWidget> widget(button->WidgetOrNull());
  testing::Click(*button);
  EXPECT_EQ(w->removed, 1);
  EXPECT_TRUE(widget);  // its own mouse handler was still running
  testing::PumpFor(20);
  EXPECT_FALSE(widget);
}

TEST_F(Controls, AWindowManagerCloseHidesTheForm) {
  Owned<TForm> main(New<TForm>(nullptr));  // not the application's main form
  main->Show();
  testing::WindowManagerClose(*main);
  EXPECT_FALSE(main->Visible());
}

TEST_F(Controls, AnExceptionInAHandlerStopsAtTheApplication) {
  Owned<TForm> form(New<TForm>(nullptr));
  auto* button = New<TButton>(form.get());
  button->SetParent(form.get());
  form->Show();
  struct Thrower {
    void Click(TObject*) { throw EInvalidOperation("from a handler"); }
    void Report(TObject*, std::exception_ptr) { ++reported; }
    int reported = 0;
  } t;
  button->OnClick = TNotifyEvent::Of<&Thrower::Click>(&t);
  Application().OnException = TExceptionEvent::Of<&Thrower::Report>(&t);
  testing::Click(*button);
  // The handler points at the local t, so it is taken off before t goes out of scope.
  Application().OnException = TExceptionEvent();
  EXPECT_EQ(t.reported, 1);
}

// --- Layout

TEST_F(Controls, AlignedControlsShareTheClientAreaInsidePadding) {
  Owned<TForm> form(New<TForm>(nullptr));
  form->SetClientSize(400, 300);
  form->SetPadding(TPadding{8, 8, 8, 8});
  auto add = [&](TAlign a, int w, int h) {
    auto* c = New<TCounting>(form.get());
    c->SetBounds(0, 0, w, h);
    c->SetParent(form.get());
    c->SetAlign(a);
    return c;
  };
  auto* top = add(TAlign::alTop, 10, 40);
  auto* hidden = add(TAlign::alTop, 10, 50);
  hidden->Hide();
  auto* bottom = add(TAlign::alBottom, 10, 30);
  auto* left = add(TAlign::alLeft, 100, 10);
  auto* client = add(TAlign::alClient, 10, 10);
  // Padding leaves 8 to 392 across and 8 to 292 down. The top strip takes 40, so the rest starts
  // at 48; the bottom strip starts at 292 - 30 = 262, and left gets the 214 between. The client
  // control begins at 8 + 100 = 108 and is 392 - 108 = 284 wide. The hidden strip's 50 takes no
  // room.
  EXPECT_EQ(top->BoundsRect(), Bounds(8, 8, 384, 40));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(8, 262, 384, 30));
  EXPECT_EQ(left->BoundsRect(), Bounds(8, 48, 100, 214));
  EXPECT_EQ(client->BoundsRect(), Bounds(108, 48, 284, 214));
  form->SetClientSize(500, 300);
  EXPECT_EQ(client->BoundsRect(), Bounds(108, 48, 384, 214));
}

TEST_F(Controls, AnchoredButtonFollowsTheRightAndBottomEdges) {
  Owned<TForm> form(New<TForm>(nullptr));
  form->SetClientSize(480, 360);
  auto* b = New<TButton>(form.get());
  b->SetParent(form.get());
  b->SetBounds(315, 329, 75, 23);
  b->SetAnchors(akRight | akBottom);
  auto* stretch = New<TEdit>(form.get());
  stretch->SetParent(form.get());
  stretch->SetBounds(10, 10, 100, 21);
  stretch->SetAnchors(akLeft | akTop | akRight);
  // The form grows by 120 and 40. The button moves by both (315 + 120, 329 + 40); the edit holds
  // its left and right edges, so its width grows to 220 and its height stays.
  form->SetClientSize(600, 400);
  EXPECT_EQ(b->BoundsRect(), Bounds(435, 369, 75, 23));
  EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 10, 220, 21));
}

TEST_F(Controls, ChildrenOfAnAlignedPanelFollowItsNewSize) {
  Owned<TForm> form(New<TForm>(nullptr));
  form->SetClientSize(480, 360);
  auto* strip = New<TFrame>(form.get());
  strip->SetBounds(0, 0, 451, 35);
  auto* b = New<TButton>(form.get());
  b->SetParent(strip);
  b->SetBounds(370, 6, 75, 23);
  b->SetAnchors(akRight | akBottom);
  strip->SetParent(form.get());
  strip->SetAlign(TAlign::alBottom);
  // The button's distance to the right edge was set while the strip was 451 wide. Aligning widens
  // the strip to 480, which moves the button by 29 to 399; the next resize adds 120.
  EXPECT_EQ(b->BoundsRect(), Bounds(399, 6, 75, 23));
  form->SetClientSize(600, 360);
  EXPECT_EQ(b->BoundsRect(), Bounds(519, 6, 75, 23));
}

TEST_F(Controls, ConstraintsAndAutoSizeHold) {
  Owned<TForm> form(New<TForm>(nullptr));
  auto* c = New<TCounting>(form.get());
  c->SetParent(form.get());
  // The order is minimum width and height, then maximum width and height: 10 rises to 50, 500
  // falls to 100, 300 falls to 200 and 5 rises to 20.
  c->SetConstraints(TSizeConstraints{50, 20, 200, 100});
  c->SetBounds(0, 0, 10, 500);
  EXPECT_EQ(c->Width(), 50);
  EXPECT_EQ(c->Height(), 100);
  c->SetBounds(0, 0, 300, 5);
  EXPECT_EQ(c->Width(), 200);
  EXPECT_EQ(c->Height(), 20);

  auto* box = New<TCounting>(form.get());
  box->SetParent(form.get());
  box->SetPadding(TPadding{0, 0, 4, 4});
  auto* inner = New<TCounting>(form.get());
  inner->SetParent(box);
  inner->SetBounds(10, 10, 50, 20);
  box->SetAutoSize(true);
  // Far edge of the child plus padding: 10 + 50 + 4 = 64 across and 10 + 20 + 4 = 34 down.
  EXPECT_EQ(box->Width(), 64);
  EXPECT_EQ(box->Height(), 34);
  inner->SetBounds(10, 10, 80, 20);
  box->Realign();
  EXPECT_EQ(box->Width(), 94);
  box->SetBounds(0, 0, 10, 10);  // AutoSize keeps the measured size
  EXPECT_EQ(box->Width(), 94);
}

TEST_F(Controls, ScaleByScalesBoundsAndOwnFontsAndInheritedFontsFollow) {
  Owned<TForm> form(New<TForm>(nullptr));
  form->Font().SetHeight(-12);
  auto* own = New<TButton>(form.get());
  own->SetParent(form.get());
  own->SetBounds(8, 329, 75, 23);
  // Setting its own height cuts the button off from the form's font, so scaling has to change it
  // separately: -16 becomes -20. The other button follows the form from -12 to -15.
  own->Font().SetHeight(-16);
  EXPECT_FALSE(own->ParentFont());
  auto* inherits = New<TButton>(form.get());
  inherits->SetParent(form.get());
  EXPECT_TRUE(inherits->ParentFont());
  form->ScaleBy(120, 96);
  EXPECT_EQ(own->BoundsRect(), Bounds(10, 411, 94, 29));
  EXPECT_EQ(own->Font().Height(), -20);
  EXPECT_EQ(form->Font().Height(), -15);
  EXPECT_EQ(inherits->Font().Height(), -15);
}

TEST_F(Controls, ScaleByKeepsAnchoredChildrenWhereItScaledThem) {
  Owned<TFrame> strip(New<TFrame>(nullptr));
  strip->SetBounds(0, 0, 451, 35);
  auto* b = New<TButton>(strip.get());
  b->SetParent(strip.get());
  b->SetBounds(370, 6, 75, 23);
  b->SetAnchors(akRight | akBottom);
  strip->ScaleBy(120, 96);
  EXPECT_EQ(strip->BoundsRect(), Bounds(0, 0, 564, 44));
  // The numbers fit edges that are scaled by 1.25 and rounded, with the size as their difference:
  // 370 gives 462.5, so 463; the right edge 445 gives 556.25, so 556; 556 - 463 = 93, not the 94
  // that 75 alone would give.
  EXPECT_EQ(b->BoundsRect(), Bounds(463, 8, 93, 28));
  strip->SetWidth(600);  // and it follows the edges from there
  // The strip grows from 564 to 600, so 463 + 36 = 499.
  EXPECT_EQ(b->BoundsRect(), Bounds(499, 8, 93, 28));
}

TEST_F(Controls, LogicalGeometryAt96PixelsPerInchOffscreen) {
  EXPECT_EQ(Screen().PixelsPerInch(), 96);
  Owned<TForm> form(New<TForm>(nullptr));
  form->SetBounds(10, 20, 300, 200);
  auto* b = New<TButton>(form.get());
  b->SetParent(form.get());
  b->SetBounds(8, 9, 75, 23);
  form->Show();
  testing::PumpFor(10);
  EXPECT_EQ(form->BoundsRect(), Bounds(10, 20, 300, 200));
  EXPECT_EQ(b->WidgetOrNull()->geometry(), QRect(8, 9, 75, 23));
  EXPECT_EQ(b->WidgetOrNull()->mapTo(form->WidgetOrNull(), QPoint(0, 0)), QPoint(8, 9));
}

// The toolkit's own scaling must not reach the layer's logical pixels: the
// test above runs again in a child with QT_SCALE_FACTOR=2.
TEST(ControlsScaled, QtScaleFactorMovesNoLogicalGeometry) {
  if (std::getenv("CORVANE_SCALED_CHILD")) GTEST_SKIP() << "the child runs the geometry test";
  // Set before the start so the child inherits it; a new process is needed because the toolkit
  // reads the factor when its application is created.
  setenv("QT_SCALE_FACTOR", "2", 1);
  setenv("CORVANE_SCALED_CHILD", "1", 1);
  const TProcessID pid = StartProcess(
      "/proc/self/exe", {"--gtest_filter=Controls.LogicalGeometryAt96PixelsPerInchOffscreen"});
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("CORVANE_SCALED_CHILD");
  ASSERT_GT(pid, 0);
  // A Google Test program exits with 0 only when no test failed, so a failed geometry check in the
  // child shows up here.
  EXPECT_EQ(WaitForProcess(pid), 0);
}

}  // namespace
}  // namespace plat
