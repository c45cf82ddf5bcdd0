/*
 * Drives forms, modal loops, keyboard input, the application and the screen through the testing
 * helpers, then checks the state that the form, the application or the widget reports. ShowModal
 * blocks until the form closes, so modal tests queue their steps in a TModalScript first, and each
 * modal form that opens runs the next step from inside its own loop. Two small dialog fixtures
 * supply the controls for most of the tests. Focus and window changes may arrive through the event
 * queue, so tests pump it before checking them. The application and screen are shared by the whole
 * program, which makes state left behind by one test visible to the next.
 */
#include "platform/forms.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <atomic>
#include <thread>

#include "platform/ext_controls.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_testing.h"
#include "platform/thread.h"

namespace plat {
namespace {

class Forms : public ::testing::Test {
 protected:
  // The application object outlives each test, and a terminate request left over from one would
  // end the modal loops of the next.
  void TearDown() override { testing::ResetApplication(); }
};

// A form with OK (default, mrOk) and Cancel (cancel, mrCancel) buttons.
struct Dialog {
  Dialog() : form(New<TForm>(nullptr)) {
    ok = New<TButton>(form.get());
    ok->SetParent(form.get());
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel = New<TButton>(form.get());
    cancel->SetParent(form.get());
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    edit = New<TEdit>(form.get());
    edit->SetParent(form.get());
  }
  // The only owning member: the controls below belong to the form and their raw pointers dangle
  // once it is freed.
  Owned<TForm> form;
  TButton* ok;
  TButton* cancel;
  TEdit* edit;
};

TEST_F(Forms, ShowModalEndsByButtonCloseOrCloseQuery) {
  Dialog d;
  testing::TModalScript script;
  // Queued before ShowModal, because that call does not return until this click has given the form
  // its modal result.
  script.Then([&](TCustomForm&) { testing::Click(*d.ok); });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_FALSE(d.form->Visible());

  // The same form is shown again, so its earlier mrOk must not survive into this run: a stale
  // result would end the loop at once with the wrong answer.
  script.Then([&](TCustomForm& f) { testing::WindowManagerClose(static_cast<TForm&>(f)); });
  EXPECT_EQ(d.form->ShowModal(), mrCancel);

  // The first close is refused; the form then stays modal until Cancel.
  struct Veto {
    Dialog* d;
    int asked = 0;
    void Query(TObject*, bool& can) {
      // The first query makes asked 1, and 1 > 1 refuses; the Cancel click asks again, asked
      // becomes 2 and the close is allowed.
      can = ++asked > 1;
      // The click is posted so that it runs after the refusal has returned to the loop. Only then
      // do the checks show that the form survived the veto.
      if (asked == 1)
        PostCall(CurrentThreadId(), [this] {
          EXPECT_TRUE(d->form->Visible());
          EXPECT_TRUE(d->form->Modal());
          testing::Click(*d->cancel);
        });
    }
  } veto{&d};
  d.form->OnCloseQuery = TCloseQueryEvent::Of<&Veto::Query>(&veto);
  script.Then([&](TCustomForm& f) { f.Close(); });
  EXPECT_EQ(d.form->ShowModal(), mrCancel);
  EXPECT_EQ(veto.asked, 2);
  EXPECT_TRUE(script.Done());
}

TEST_F(Forms, ClosingANestedModalFormLeavesTheOuterOneModal) {
  Dialog outer, inner;
  testing::TModalScript script;
  bool outer_modal_after = false;
  // The first step runs in the outer form's loop and blocks in the nested ShowModal; the second
  // runs in the inner loop and clicks OK, which lets the first continue.
  script
      .Then([&](TCustomForm&) {
        EXPECT_FALSE(inner.form->Visible());
        EXPECT_EQ(inner.form->ShowModal(), mrOk);
        outer_modal_after = outer.form->Modal() && outer.form->Visible();
        // Ending the inner loop must enable the outer form again, or the Cancel click that follows
        // could not reach it.
        EXPECT_TRUE(outer.form->Enabled());
        testing::Click(*outer.cancel);
      })
      .Then([&](TCustomForm&) {
        EXPECT_FALSE(outer.form->Enabled());  // disabled under the inner form
        testing::Click(*inner.ok);
      });
  EXPECT_EQ(outer.form->ShowModal(), mrCancel);
  EXPECT_TRUE(outer_modal_after);
}

TEST_F(Forms, AFormReleasedUnderItsModalLoopIsFreedAfterIt) {
  // A raw pointer, not Owned: Release makes the form free itself, and a second owner would free it
  // twice.
  TForm* form = New<TForm>(nullptr);
  struct Watch : TComponent {
    bool freed = false;
    void Notification(TComponent* c, TOperation op) override {
      // The watcher's own removal is ignored, so the flag stands for the form alone.
      if (op == TOperation::opRemove && c != this) freed = true;
      TComponent::Notification(c, op);
    }
  };
  Owned<Watch> watch(New<Watch>(nullptr));
  form->FreeNotification(watch.get());
  testing::TModalScript script;
  script.Then([&](TCustomForm& f) {
    f.SetModalResult(mrOk);
    f.Release();
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  // The release has to wait while ShowModal is still using the form; the free happens only when
  // messages are processed afterwards.
  EXPECT_FALSE(watch->freed);
  Application().ProcessMessages();
  EXPECT_TRUE(watch->freed);
}

TEST_F(Forms, TerminateEndsEveryModalLoop) {
  Dialog outer, inner;
  testing::TModalScript script;
  // Terminate is called two loops deep, so both ShowModal calls have to unwind and hide their
  // forms without either getting a button click.
  script.Then([&](TCustomForm&) { inner.form->ShowModal(); }).Then([&](TCustomForm&) {
    Application().Terminate();
  });
  outer.form->ShowModal();
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(outer.form->Visible());
  EXPECT_FALSE(inner.form->Visible());
}

TEST_F(Forms, AnUnscriptedModalFormFailsTheTestAndCloses) {
  Dialog d;
  bool failed = false;
  {
    // The script has no steps, so showing a form must report a failure and close the form with
    // mrCancel instead of hanging the test run.
    testing::TModalScript script;
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      // The reporter intercepts this check too: a mismatch would make two results, and the test
      // for exactly one would then fail.
      EXPECT_EQ(d.form->ShowModal(), mrCancel);
    }
    // Read after the reporter's scope has closed, so that the final expectation reports to the
    // real test again.
    failed = results.size() == 1 && results.GetTestPartResult(0).failed();
  }
  EXPECT_TRUE(failed);
}

TEST_F(Forms, WorkThreadsCallsEnginePostsAndTimersAreServedWhileAModalFormIsUp) {
  Dialog d;
  std::atomic<bool> sent{false};
  bool posted = false, timed = false;
  testing::TModalScript script;
  script.Then([&](TCustomForm&) {
    // The flag is set from SendCall's answer, which depends on the main thread serving the call
    // from within the modal loop.
    std::thread worker([&] { sent = SendCall(MainThreadId(), [] {}); });
    const HWND engine = AllocateHWnd(TWndMethod());
    struct Sink {
      bool* flag;
      void Proc(TMessage&) { *flag = true; }
    } sink{&posted};
    const HWND sink_wnd = AllocateHWnd(TWndMethod::Of<&Sink::Proc>(&sink));
    PostMessage(sink_wnd, WM_APP + 200, 0, 0);
    SetThreadTimer(
        5, [&](uintptr_t) { timed = true; }, true);
    // Pumping comes before the join because this thread serves the worker's call and stops serving
    // anything while it joins.
    testing::PumpUntil([&] { return sent && posted && timed; });
    worker.join();
    DeallocateHWnd(sink_wnd);
    DeallocateHWnd(engine);
    testing::Click(*d.ok);
  });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(posted);
  EXPECT_TRUE(timed);
}

TEST_F(Forms, EnterAndEscapePressTheDefaultAndCancelButtons) {
  Dialog d;
  // Shown without a modal loop, so a button's result stays in ModalResult, where it can be read
  // after each key.
  d.form->Show();
  testing::Focus(*d.edit);
  testing::PressKey(*d.edit, Qt::Key_Return);
  EXPECT_EQ(d.form->ModalResult(), mrOk);
  testing::PressKey(*d.edit, Qt::Key_Escape);
  EXPECT_EQ(d.form->ModalResult(), mrCancel);
  // Cleared first, so that the last check can tell an ignored Escape from the mrCancel left by the
  // previous one.
  d.form->SetModalResult(mrNone);
  d.cancel->SetCancel(false);
  testing::PressKey(*d.edit, Qt::Key_Escape);
  EXPECT_EQ(d.form->ModalResult(), mrNone);
}

TEST_F(Forms, EnterOnTheFocusedDefaultButtonPressesItOnceAndItLooksDefault) {
  struct Clicks {
    int n = 0;
    void On(TObject*) { ++n; }
  } clicks;
  Dialog d;
  d.ok->OnClick = TNotifyEvent::Of<&Clicks::On>(&clicks);
  d.form->Show();
  testing::Focus(*d.ok);
  testing::PressKey(*d.ok, Qt::Key_Return);
  // The button is both focused and default, so Enter could reach it by two routes; only one may
  // click.
  EXPECT_EQ(clicks.n, 1);
  auto* widget = qobject_cast<QPushButton*>(d.ok->WidgetOrNull());
  ASSERT_NE(widget, nullptr);
  // The default state must be mirrored in the Qt widget, and has to follow a later change while
  // the widget exists.
  EXPECT_TRUE(widget->isDefault());
  d.ok->SetDefault(false);
  EXPECT_FALSE(widget->isDefault());
}

// A form that refuses every system command, as a skinned form's veto does.
class TRefusing : public TForm {
  PLAT_CLASS(TRefusing, TForm)

 public:
  TRefusing() = default;
  void Construct() override {
    // The static registers the handler once, on the first construction, however many forms are
    // made; the comma expression merely gives the bool a value.
    static const bool r = (OnMessage<&TRefusing::Refuse, TRefusing>(WM_SYSCOMMAND), true);
    (void)r;
    TForm::Construct();
  }
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_SIZE) ++sizes;
    TForm::WndProc(m);
  }
  bool refuse = true;
  int sizes = 0;

 protected:
  void Refuse(TMessage& m) {
    // Passing the message on is what carries the command out, so leaving out this call is the
    // whole refusal.
    if (!refuse) Inherited(TRefusing::StaticClass(), m);
  }
};

TEST_F(Forms, RefusedSystemCommandsLeaveStateAndBounds) {
  Owned<TRefusing> form(New<TRefusing>());
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  const TRect before = form->BoundsRect();
  // Differs from the form's bounds in all four numbers, so a move or size that slips through
  // cannot go unnoticed.
  const TRect wanted = Bounds(50, 60, 400, 300);
  for (WPARAM cmd : {SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE, SC_MOVE, SC_CLOSE}) {
    form->SysCommand(cmd, &wanted);
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal) << cmd;
    EXPECT_EQ(form->BoundsRect(), before) << cmd;
    EXPECT_TRUE(form->Visible()) << cmd;
  }
  // SetBounds and Show may already have raised WM_SIZE, so counting starts afresh here.
  form->sizes = 0;
  // This request comes from the window's side, so the widget is checked as well as the form: both
  // must end at 300 by 200, with no WM_SIZE sent.
  testing::WindowManagerResize(*form, 500, 400);
  testing::WindowManagerMinimize(*form);
  testing::PumpFor(20);
  EXPECT_EQ(form->BoundsRect(), before);
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(form->WidgetOrNull()->size(), QSize(300, 200));
  EXPECT_EQ(form->sizes, 0);

  form->refuse = false;
  testing::WindowManagerResize(*form, 500, 400);
  EXPECT_EQ(form->Width(), 500);
  // An accepted resize raises WM_SIZE exactly once, and the maximise below adds one more, making
  // two.
  EXPECT_EQ(form->sizes, 1);
  form->SysCommand(SC_MAXIMIZE);
  EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
  EXPECT_EQ(form->sizes, 2);
}

TEST_F(Forms, TheFirstCreatedFormIsTheMainFormAndClosingItTerminates) {
  TForm* main = nullptr;
  TForm* second = nullptr;
  // Only the first form created becomes the main form, so the test means nothing if that place is
  // already taken.
  if (Application().MainForm()) GTEST_SKIP() << "another test made the main form";
  Application().CreateForm(main);
  Application().CreateForm(second);
  EXPECT_EQ(Application().MainForm(), main);
  second->Close();
  // Closing a form other than the main one leaves the application running.
  EXPECT_FALSE(Application().Terminated());
  main->Show();
  main->Close();
  EXPECT_TRUE(Application().Terminated());
  main->Free();
  second->Free();
  // Freeing the main form must clear the application's pointer, which would otherwise dangle into
  // later tests.
  EXPECT_EQ(Application().MainForm(), nullptr);
}

TEST_F(Forms, FakeScreenHasTwoMonitorsAndLooksThemUpWithFlags) {
  testing::TFakeScreen fake;
  TScreen& s = Screen();
  ASSERT_EQ(s.MonitorCount(), 2);
  EXPECT_EQ(s.PixelsPerInch(), 96);
  EXPECT_EQ(s.WorkAreaRect(), Bounds(0, 0, 1920, 1040));
  // The desktop is the union of both monitors: one reaches left to -1280, the primary spans 0 to
  // 1920 and is 1080 high, 40 more than its work area.
  EXPECT_EQ(s.DesktopRect(), Rect(-1280, 0, 1920, 1080));
  EXPECT_EQ(s.MonitorFromPoint(TPoint{-10, 10})->Left(), -1280);
  // The point is right of both monitors; the primary, ending at 1920, is the nearest.
  EXPECT_EQ(s.MonitorFromPoint(TPoint{5000, 10})->Left(), 0);
  EXPECT_EQ(s.MonitorFromPoint(TPoint{5000, 10}, TMonitorDefaultTo::mdNull), nullptr);
  // The nearest monitor would be the left one, so this shows that the flag overrides distance.
  EXPECT_TRUE(s.MonitorFromPoint(TPoint{-5000, 10}, TMonitorDefaultTo::mdPrimary)->Primary());
  // The rectangle runs from -100 to 200, with 100 pixels on the left monitor and 200 on the
  // primary, and the larger share decides.
  EXPECT_EQ(s.MonitorFromRect(Bounds(-100, 0, 300, 100))->Left(), 0);
  Owned<TForm> form(New<TForm>(nullptr));
  form->SetBounds(0, 0, 400, 300);
  form->SetPosition(TPosition::poScreenCenter);
  form->SetDefaultMonitor(TDefaultMonitor::dmPrimary);
  form->Show();
  // Centred in the work area: (1920 - 400) / 2 = 760 and (1040 - 300) / 2 = 370. The full height
  // of 1080 would give 390.
  EXPECT_EQ(form->BoundsRect(), Bounds(760, 370, 400, 300));
}

TEST_F(Forms, FakeScreenAtHigherResolutions) {
  for (int ppi : {120, 144}) {
    testing::TFakeScreen fake(ppi);
    EXPECT_EQ(Screen().PixelsPerInch(), ppi);
  }
  // Each fake screen puts the real monitors back when it goes out of scope; 96 is what an
  // offscreen run reports.
  EXPECT_EQ(Screen().PixelsPerInch(), 96);
}

TEST_F(Forms, DataModulesAndFramesKeepTheirEvents) {
  struct Log {
    std::string text;
    void Created(TObject*) { text += "create;"; }
    void Destroyed(TObject*) { text += "destroy;"; }
  } log;
  auto* dm = New<TDataModule>(nullptr);
  // The screen's list covers the whole program, so this count holds only while no other data
  // module is alive.
  EXPECT_EQ(Screen().DataModuleCount(), 1);
  dm->OnDestroy = TNotifyEvent::Of<&Log::Destroyed>(&log);
  dm->Free();
  // The handler was attached after New had returned, so the log holds the destruction alone.
  EXPECT_EQ(log.text, "destroy;");
  EXPECT_EQ(Screen().DataModuleCount(), 0);
  Owned<TForm> form(New<TForm>(nullptr));
  auto* frame = New<TFrame>(form.get());
  frame->SetParent(form.get());
  frame->SetAlign(TAlign::alClient);
  form->SetClientSize(200, 100);
  EXPECT_EQ(frame->BoundsRect(), Bounds(0, 0, 200, 100));
}

// A dialog of three buttons in a row, a label for an edit and the edit, as
// the keyboard tests need it.
struct KeyDialog {
  KeyDialog() : form(New<TForm>(nullptr)) {
    for (const char* caption : {"&Yes", "&No", "&Cancel"}) {
      auto* b = New<TButton>(form.get());
      b->SetParent(form.get());
      b->SetCaption(caption);
      // The handler keeps the address of this struct, so a KeyDialog has to stay where it was
      // built while its form lives.
      b->OnClick = TNotifyEvent::Of<&KeyDialog::Clicked>(this);
      buttons.push_back(b);
    }
    label = New<TLabel>(form.get());
    label->SetParent(form.get());
    label->SetCaption("&Edit:");
    edit = New<TEdit>(form.get());
    edit->SetParent(form.get());
    // Gives the label's accelerator a target: Alt+E focuses the edit, as a label cannot take the
    // focus itself.
    label->SetFocusControl(edit);
  }
  // Captions are logged with their ampersand, which is why the expected lists contain it. The cast
  // holds because only buttons get this handler.
  void Clicked(TObject* sender) { clicked.push_back(static_cast<TButton*>(sender)->Caption()); }
  TButton* Focused() const {
    for (TButton* b : buttons)
      if (b->Focused()) return b;
    return nullptr;
  }
  Owned<TForm> form;
  std::vector<TButton*> buttons;
  TLabel* label;
  TEdit* edit;
  std::vector<std::string> clicked;
};

TEST_F(Forms, AFormOpensWithTheFocusOnItsDefaultButtonElseItsActiveControlElseTheFirstTabStop) {
  {
    KeyDialog d;
    d.buttons[1]->SetDefault(true);
    d.form->Show();
    EXPECT_TRUE(testing::PumpUntil([&] { return d.buttons[1]->Focused(); }));
  }
  {
    KeyDialog d;
    d.buttons[1]->SetDefault(true);
    // With both a default button and an active control set before showing, the active control
    // wins.
    d.form->SetActiveControl(d.edit);
    d.form->Show();
    EXPECT_TRUE(testing::PumpUntil([&] { return d.edit->Focused(); }));
  }
  {
    KeyDialog d;
    // Yes moves from place 0 to 3 and the others shift down, which leaves No as the first stop.
    d.buttons[0]->SetTabOrder(3);  // after the edit
    d.form->Show();
    EXPECT_TRUE(testing::PumpUntil([&] { return d.buttons[1]->Focused(); }));
  }
}

TEST_F(Forms, TabWalksTheTabOrderAndSkipsWhatIsNoTabStop) {
  KeyDialog d;
  d.form->Show();
  // Tab order No, Cancel, edit, Yes; Cancel stops being a tab stop after
  // its window exists.
  d.buttons[0]->SetTabOrder(3);
  EXPECT_EQ(d.buttons[1]->TabOrder(), 0);
  EXPECT_EQ(d.buttons[2]->TabOrder(), 1);
  EXPECT_EQ(d.edit->TabOrder(), 2);
  // Cancel keeps place 1 in the order, yet Tab from No must go straight to the edit at place 2.
  d.buttons[2]->SetTabStop(false);
  testing::Focus(*d.buttons[1]);
  testing::PressKey(*d.buttons[1], Qt::Key_Tab);
  EXPECT_TRUE(testing::PumpUntil([&] { return d.edit->Focused(); }));
  testing::PressKey(*d.edit, Qt::Key_Tab);
  EXPECT_TRUE(testing::PumpUntil([&] { return d.buttons[0]->Focused(); }));
  testing::PressKey(*d.buttons[0], Qt::Key_Tab);  // round to the first
  EXPECT_TRUE(testing::PumpUntil([&] { return d.buttons[1]->Focused(); }));
  // Backwards from the first control wraps round to the last, Yes.
  testing::PressShiftTab(*d.buttons[1]);
  EXPECT_TRUE(testing::PumpUntil([&] { return d.buttons[0]->Focused(); }));
  EXPECT_TRUE(d.clicked.empty());
}

TEST_F(Forms, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  KeyDialog d;
  d.buttons[1]->SetDefault(true);
  d.buttons[2]->SetCancel(true);
  d.form->Show();
  testing::Focus(*d.edit);
  testing::PressKey(*d.edit, Qt::Key_Return);
  testing::Focus(*d.buttons[0]);
  // No is still the default button, but the focused Yes takes Enter ahead of it.
  testing::PressKey(*d.buttons[0], Qt::Key_Return);
  testing::PressKey(*d.buttons[0], Qt::Key_Escape);
  EXPECT_EQ(d.clicked, (std::vector<std::string>{"&No", "&Yes", "&Cancel"}));
}

TEST_F(Forms, AcceleratorsMoveTheFocusOrClickWithAltAndBareOnButtons) {
  KeyDialog d;
  d.form->Show();
  testing::Focus(*d.buttons[0]);
  testing::PressAltKey(*d.buttons[0], Qt::Key_E);  // the label's: the edit
  EXPECT_TRUE(testing::PumpUntil([&] { return d.edit->Focused(); }));
  // Without Alt the letter is text in an edit, although it is also Cancel's accelerator; on a
  // focused button the bare letter would click.
  testing::PressKey(*d.edit, Qt::Key_C);  // typed into the edit
  EXPECT_EQ(d.edit->Text(), "c");
  testing::PressAltKey(*d.edit, Qt::Key_C);
  testing::Focus(*d.buttons[0]);
  testing::PressKey(*d.buttons[0], Qt::Key_Y);     // a bare letter on a button
  testing::PressAltKey(*d.buttons[0], Qt::Key_X);  // nobody's
  EXPECT_EQ(d.clicked, (std::vector<std::string>{"&Cancel", "&Yes"}));
  EXPECT_EQ(d.edit->Text(), "c");
}

TEST_F(Forms, TypedCharactersReachOnKeyPressWhichMaySwallowThem) {
  struct Typist {
    std::u16string seen;
    void Press(TObject*, char16_t& key) {
      seen += key;
      // The key is passed by reference, and zero drops the character: the handler sees all three,
      // the edit receives two.
      if (key == u'x') key = 0;
    }
  } typist;
  KeyDialog d;
  d.edit->OnKeyPress = TKeyPressEvent::Of<&Typist::Press>(&typist);
  d.form->Show();
  testing::Focus(*d.edit);
  testing::TypeText(*d.edit, "axb");
  EXPECT_EQ(typist.seen, u"axb");
  EXPECT_EQ(d.edit->Text(), "ab");
}

TEST_F(Forms, OnlyTheLeftButtonClicks) {
  KeyDialog d;
  d.form->Show();
  testing::MiddleClick(*d.buttons[0]);
  testing::BackButtonClick(*d.buttons[0]);
  EXPECT_TRUE(d.clicked.empty());
  testing::Click(*d.buttons[0]);
  EXPECT_EQ(d.clicked, std::vector<std::string>{"&Yes"});
}

TEST_F(Forms, AMaximisedFormFollowsTheWindowAndRestoresToItsNormalBounds) {
  Owned<TForm> form(New<TForm>(nullptr));
  auto* right = New<TButton>(form.get());
  right->SetParent(form.get());
  form->SetBounds(100, 100, 400, 300);
  // Leaves 90 pixels from the button's left edge to the form's right side (400 - 310) and 40 from
  // its top to the bottom (300 - 260); the anchors must keep both distances at the maximised size.
  right->SetBounds(310, 260, 75, 25);
  right->SetAnchors(akRight | akBottom);
  form->Show();
  form->SetWindowState(TWindowState::wsMaximized);
  QWidget* w = form->WidgetOrNull();
  // The window grows through events, so the test waits for the new width, then pumps a little
  // longer for the form to catch up.
  ASSERT_TRUE(testing::PumpUntil([&] { return w->width() > 400; }));
  testing::PumpFor(20);
  EXPECT_EQ(form->Width(), w->width());
  EXPECT_EQ(form->Height(), w->height());
  EXPECT_EQ(right->Left(), form->ClientWidth() - 90);
  EXPECT_EQ(right->Top(), form->ClientHeight() - 40);
  form->SetWindowState(TWindowState::wsNormal);
  testing::PumpFor(20);
  EXPECT_EQ(form->BoundsRect(), Bounds(100, 100, 400, 300));
  EXPECT_EQ(right->BoundsRect(), Bounds(310, 260, 75, 25));
}

TEST_F(Forms, AMaximiseSizedBeforeItsStateRestoresToTheSizeBeforeIt) {
  // Window managers may resize a window to the whole work area and only
  // then say it is maximised: that size is no normal one to go back to. A
  // user's own resize before a maximise is.
  const TRect work = Screen().WorkAreaRect();
  Owned<TForm> form(New<TForm>(nullptr));
  form->SetBounds(100, 100, 400, 300);
  form->Show();
  // A size of its own, not the work area's, so it becomes the normal size and the restore returns
  // to 500 by 350.
  testing::WindowManagerResize(*form, 500, 350);
  testing::WindowManagerMaximize(*form);
  form->SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(form->BoundsRect(), Bounds(100, 100, 500, 350));

  // Imitates the early resize: for a moment the form has the work area's size in its normal state,
  // and the maximise that follows must bring back the bounds from before it.
  testing::WindowManagerResize(*form, work.Width(), work.Height());
  testing::WindowManagerMaximize(*form);
  EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
  form->SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(form->BoundsRect(), Bounds(100, 100, 500, 350));
}

}  // namespace
}  // namespace plat
