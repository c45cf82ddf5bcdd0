/*
 * Checks the observable form from the outside: a recorder subscribed to the form writes down what
 * it hears in order and can deny one request code, and the tests compare that log with the form's
 * bounds, window state and visibility. The fixture starts the UI units before a form is made and
 * finalises them before the application is reset. Reading the log empties it, so a comparison
 * covers what was heard since the last Take.
 */
#include "ui/observable_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_app.h"
#include "core/image_converters.h"
#include "platform/ext_controls.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/startup_units.h"

namespace {

// Writes down what the form's observers hear, and refuses one request code.
struct Recorder {
  std::vector<std::string> seen;
  int32_t veto = 0;
  void Heard(IXNotification* n) {
    TXCustomAspect* a = n->GetAspect();
    std::string line = a->ClassName();
    // A request's line carries its code, so "TXRequestActionAspect -23" (asking to size) can be
    // told from "TXActionAspect -23" (told of it).
    if (auto* r = AspectOf<TXRequestActionAspect>(n)) {
      line += " " + std::to_string(r->Action);
      // The denial has to be made during delivery, because the form decides by it before it acts.
      // A veto of 0 matches none of the form's codes, -21 to -25, and so refuses nothing.
      if (r->Action == veto) r->Deny();
    } else if (auto* x = AspectOf<TXActionAspect>(n)) {
      line += " " + std::to_string(x->Action);
    }
    seen.push_back(line);
  }
  void Watch(TXCustomForm& form) {
    form.GetObservable()->SubscribeAll(TXObserverMethod::Of<&Recorder::Heard>(this));
  }
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

// A form that writes its own hooks into the recorder too.
class RecordingForm : public TXCustomForm {
  PLAT_CLASS(RecordingForm, TXCustomForm)

 public:
  Recorder* log = nullptr;
  void Localize() override { ++localized; }
  int localized = 0;

 protected:
  // Logged to place the form's own clean-up among the notifications. The log is null in a form not
  // made by NewForm, such as the one the application creates.
  void FinalizeForm() override {
    if (log) log->seen.push_back("FinalizeForm");
  }
  // The entry is written before the base class handles the command, so it precedes any
  // notification that handling causes.
  void WindowStateFromSystem(plat::WPARAM command) override {
    if (log) log->seen.push_back("window manager");
    TXCustomForm::WindowStateFromSystem(command);
  }
};

struct ObservableForms : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XMedia::Graphics::Converters::RegisterPictureClasses();
    for (const auto& unit : ui::UIUnits())
      units.Add(unit.Step, unit.Name, unit.Initialize, unit.Finalize);
    units.Initialize();
  }
  void TearDown() override {
    units.Finalize();
    plat::testing::ResetApplication();
  }
  // The form has no owner component, so the test that asks for it must free it, through Owned or
  // by calling Free.
  RecordingForm* NewForm() {
    auto* f = plat::New<RecordingForm>(nullptr);
    f->log = &log;
    log.Watch(*f);
    f->SetBounds(100, 100, 300, 200);
    // The form is already watched when its bounds are set, so what that caused is dropped here and
    // tests start with an empty log.
    log.Take();
    return f;
  }
  XCore::Startup::TXUnitTable units;
  Recorder log;
};

TEST_F(ObservableForms, SystemCommandsAskFirstAndARefusalLeavesTheFormAsItWas) {
  plat::Owned<RecordingForm> form(NewForm());
  const plat::TRect moved = plat::Bounds(150, 120, 300, 200);
  const plat::TRect sized = plat::Bounds(100, 100, 400, 250);
  struct Case {
    plat::WPARAM command;
    const plat::TRect* rect;
    int32_t code;
  };
  // The low four bits of a system command are the system's own: SC_SIZE | 1 is still a size
  // command, and comparing it with SC_SIZE unmasked would miss the drag.
  const Case cases[] = {
      {plat::SC_SIZE | 1, &sized, acFormSize},           // a border drag's command
      {plat::SC_MOVE | 2, &moved, acFormMove},           // a caption drag's
      {plat::SC_MAXIMIZE | 2, nullptr, acFormMaximize},  // a caption double click's
      {plat::SC_MINIMIZE, nullptr, acFormMinimize},
  };
  // Each command runs twice from the same normal 300 x 200 form. Refused, it may leave nothing but
  // the request in the log; allowed, the request comes first and the done action last.
  for (const auto& c : cases) {
    const std::string request = "TXRequestActionAspect " + std::to_string(c.code);
    log.veto = c.code;
    form->SysCommand(c.command, c.rect);
    EXPECT_EQ(form->BoundsRect(), plat::Bounds(100, 100, 300, 200));
    EXPECT_EQ(form->WindowState(), plat::TWindowState::wsNormal);
    EXPECT_EQ(log.Take(), std::vector<std::string>{request}) << c.code;

    log.veto = 0;
    form->SysCommand(c.command, c.rect);
    std::vector<std::string> heard = log.Take();
    // The request and the action make two; the rest is what the change itself causes in between,
    // which is left open.
    ASSERT_GE(heard.size(), 3u) << c.code;
    EXPECT_EQ(heard.front(), request);
    EXPECT_EQ(heard.back(), "TXActionAspect " + std::to_string(c.code));
    form->SetWindowState(plat::TWindowState::wsNormal);
    form->SetBoundsRect(plat::Bounds(100, 100, 300, 200));
    log.Take();
  }
}

TEST_F(ObservableForms, ABorderDragOnlyAsksAndSnapsBackWhenRefused) {
  plat::Owned<RecordingForm> form(NewForm());
  plat::TRect proposed = plat::Bounds(100, 100, 500, 300);
  // The proposed rectangle travels by pointer, so the handler can rewrite it: allowed, the result
  // is 0 and 500 x 300 stands; refused, it is 1 and the rectangle returns to the form's present
  // 300 x 200.
  EXPECT_EQ(form->Perform(plat::WM_SIZING, 8, reinterpret_cast<plat::LPARAM>(&proposed)), 0);
  EXPECT_EQ(proposed, plat::Bounds(100, 100, 500, 300));
  log.veto = acFormSize;
  EXPECT_EQ(form->Perform(plat::WM_SIZING, 8, reinterpret_cast<plat::LPARAM>(&proposed)), 1);
  EXPECT_EQ(proposed, plat::Bounds(100, 100, 300, 200));
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"TXRequestActionAspect -23", "TXRequestActionAspect -23"}));
}

TEST_F(ObservableForms, TheWindowManagersRequestsAreRefusedAlike) {
  plat::Owned<RecordingForm> form(NewForm());
  form->Show();
  log.Take();
  log.veto = acFormSize;
  plat::testing::WindowManagerResize(*form, 500, 400);
  EXPECT_EQ(form->Width(), 300);
  log.veto = acFormMinimize;
  plat::testing::WindowManagerMinimize(*form);
  // Pumps messages for a while, so that a minimise taking effect late would still be caught.
  plat::testing::PumpFor(20);
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsNormal);
  log.veto = acFormClose;
  plat::testing::WindowManagerClose(*form);
  EXPECT_TRUE(form->Visible());
  const std::vector<std::string> heard = log.Take();
  for (const char* want :
       {"TXRequestActionAspect -23", "TXRequestActionAspect -25", "TXRequestActionAspect -21"})
    EXPECT_NE(std::find(heard.begin(), heard.end(), want), heard.end()) << want;
  // A search from position 0 that must match there is a prefix test: no done action of whatever
  // code may follow the refused requests.
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                          [](const std::string& s) { return s.rfind("TXActionAspect", 0) == 0; }),
            0);

  log.veto = 0;
  form->Close();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"TXRequestActionAspect -21", "TXActionAspect -21",
                                                  "TXHiddenAspect"}));
}

TEST_F(ObservableForms, ClosingTheMainFormEndsTheCoreApplicationUnlessRefused) {
  XCore::App::CreateCoreApp();
  RecordingForm* form = nullptr;
  // The first form created through the application becomes its main form, the one whose closing
  // ends the core application.
  plat::Application().CreateForm(form);
  ASSERT_EQ(plat::Application().MainForm(), form);
  log.Watch(*form);
  log.veto = acFormClose;
  form->Close();
  EXPECT_FALSE(XCore::App::IsAppTerminated());
  log.veto = 0;
  form->Close();
  EXPECT_TRUE(XCore::App::IsAppTerminated());
  form->Free();
  XCore::App::FreeCoreApp();
}

TEST_F(ObservableForms, ShownHiddenAndDestroyingArriveInOrderBeforeTheFormIsTakenDown) {
  RecordingForm* form = NewForm();
  form->Show();
  // One call changes only Left and the next only the width, so each yields a single notification.
  form->SetBounds(120, 100, 300, 200);
  form->SetBounds(120, 100, 320, 200);
  form->Hide();
  // Freed by hand because the log is read after the form is gone: observers must hear of the
  // destruction before FinalizeForm runs.
  form->Free();
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"TXShownAspect", "TXMovingAspect", "TXSizeChangedAspect",
                                      "TXHiddenAspect", "TXDestroyingAspect", "FinalizeForm"}));
}

TEST_F(ObservableForms, AFormWithoutIconGetsTheApplicationsSmallPicture) {
  plat::Owned<RecordingForm> form(NewForm());
  ASSERT_FALSE(form->Icon().Empty());
  EXPECT_EQ(form->Icon().Width(), 16);
}

TEST_F(ObservableForms, ObservedNotificationsReachTheFormsObservers) {
  plat::Owned<RecordingForm> form(NewForm());
  plat::Owned<TXObservable> elsewhere(plat::New<TXObservable>());
  // Subscribing to TXProgressAspect also brings in TXProgressChangedAspect, while the
  // TXLogClearAspect sent after it must not come through.
  form->Observe(elsewhere.get(), AspectClass<TXProgressAspect>());
  elsewhere->Notify(
      TXNotification<TXProgressChangedAspect>::Make(plat::New<TXProgressChangedAspect>(5)));
  elsewhere->Notify(TXNotification<TXLogClearAspect>::Make(plat::New<TXLogClearAspect>()));
  EXPECT_EQ(log.Take(), std::vector<std::string>{"TXProgressChangedAspect"});
  plat::IRef<IXForm> as_form;
  ASSERT_TRUE(XCore::Types::ObjectSupports(form.get(), as_form));
  EXPECT_FALSE(as_form->IsVisible());
  as_form->GetFormOptions()->SetLeft(10);
  EXPECT_EQ(form->Left(), 10);
  as_form = nullptr;  // references do not free the form
  EXPECT_EQ(form->Left(), 10);
}

TEST_F(ObservableForms, SkinNameRestylesTheFormAndKeepsItsChildrenAndCaption) {
  plat::Owned<RecordingForm> form(NewForm());
  form->SetCaption("Recover");
  auto* panel = plat::New<plat::TPanel>(form.get());
  panel->SetParent(form.get());
  form->HandleNeeded();
  // Kept only for comparison; the window must exist by now, or the skin change would have none to
  // replace.
  const void* before = form->WidgetOrNull();
  int style_changed = 0;
  struct Counter {
    int* count;
    void Heard(IXNotification*) { ++*count; }
  } counter{&style_changed};
  form->GetObservable()->Subscribe(AspectClass<TXSkinChangedAspect>(),
                                   TXObserverMethod::Of<&Counter::Heard>(&counter));
  form->Skin()->SetSkinName("Dark");
  EXPECT_EQ(style_changed, 1);
  EXPECT_EQ(form->Caption(), "Recover");
  EXPECT_EQ(panel->Parent(), form.get());
  EXPECT_TRUE(form->HandleAllocated());
  EXPECT_NE(form->WidgetOrNull(), before);  // a new window
}

}  // namespace
