/*
 * Checks the hooks between the framework's application and the message windows by driving both
 * sides: titles, copy-data requests, owner forms and relayed events. The fixture installs the
 * hooks before each test and removes them afterwards. The relay tests create a message window in
 * an inner block, bind its events to a local sink, cause the application's events and compare what
 * the sink recorded. Once the block has ended the window, they check that the application's events
 * are empty again.
 */
#include "ui/application_hooks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/component_gears.h"
#include "platform/actions.h"
#include "platform/exceptions.h"
#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/message_queue.h"
#include "platform/testing/gui_application.h"
#include "platform/text.h"

namespace ui {
namespace {

struct HookedApplication : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    install_application_hooks();
  }
  void TearDown() override {
    remove_application_hooks();
    // The application object is shared by the tests, so a title left here would reach the next
    // one.
    plat::Application().SetTitle({});
  }
};

TEST_F(HookedApplication, MessageWindowsCarryTheWindowLayersTitle) {
  XPulse::App::SetApplicationTitle("Keldane hooks");
  // Set through the window layer and read from the framework, which shows that SetTitle is joined.
  EXPECT_EQ(plat::Application().Title(), "Keldane hooks");
  plat::Application().SetTitle("Keldane renamed");
  // Created after the second rename, so its text shows the title the framework holds now and not
  // the one set through the window layer.
  plat::Owned<XEngine::TXMsgWindow> window(plat::New<XEngine::TXMsgWindow>());
  EXPECT_EQ(plat::GetWindowText(window->OwnWindow()), "Keldane renamed");
}

TEST_F(HookedApplication, CopyDataOfKindOneRestoresTheMinimizedMainForm) {
  plat::TCustomForm* form = nullptr;
  plat::Application().CreateForm(form);
  // The hooks act on the application's main form, so the test means nothing unless this form
  // became it.
  ASSERT_EQ(plat::Application().MainForm(), form);
  form->SetWindowState(plat::TWindowState::wsMinimized);
  plat::Owned<XEngine::TXCoreMsgWindow> window(plat::New<XEngine::TXCoreMsgWindow>());
  const std::u16string text = u"open";
  // The length is in bytes: four UTF-16 units of two bytes each make 8.
  plat::COPYDATASTRUCT data{0, static_cast<uint32_t>(text.size() * 2), text.data()};
  plat::SendMessage(window->OwnWindow(), plat::WM_COPYDATA, 0,
                    reinterpret_cast<plat::LPARAM>(&data));
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsMinimized);  // kind 0 only raises
  // Sends the same text again with only the kind changed, so the restored state can come from
  // nothing else. SendMessage returns after the message is handled, which allows the check right
  // after it.
  data.dwData = 1;
  plat::SendMessage(window->OwnWindow(), plat::WM_COPYDATA, 0,
                    reinterpret_cast<plat::LPARAM>(&data));
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsNormal);
  form->Free();
}

TEST_F(HookedApplication, MessageWindowShowsTheFormThatOwnsIt) {
  plat::Owned<plat::TCustomForm> form(plat::New<plat::TCustomForm>());
  // The form owns this window, so the test holds a plain pointer and does not free it.
  auto* window = plat::New<XEngine::TXCoreMsgWindow>(form.get());
  EXPECT_EQ(window->OwnerForm(), form.get());
  window->ShowOwnerForm();
  EXPECT_TRUE(form->Visible());
  plat::Owned<plat::TComponent> plain(plat::New<plat::TComponent>());
  // An owner that is a component but no form must give null, which exercises the class check in
  // the IsForm hook.
  EXPECT_EQ(plat::New<XEngine::TXCoreMsgWindow>(plain.get())->OwnerForm(), nullptr);
}

TEST_F(HookedApplication, MessageWindowRelaysTheApplicationsEventsWhileItExists) {
  struct Sink {
    std::vector<std::string> seen;
    // An exception pointer gives no access to its text, so it is rethrown and caught to read the
    // message.
    void Error(plat::TObject*, std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        seen.push_back(x.what());
      }
    }
    void Begin(plat::TObject*) { seen.push_back("begin"); }
    void End(plat::TObject*) { seen.push_back("end"); }
  } sink;
  plat::TApplication& app = plat::Application();
  {
    // The inner block ends the window before the last checks, which look for its relays being
    // gone.
    plat::Owned<XEngine::TXMsgWindow> window(plat::New<XEngine::TXMsgWindow>());
    window->OnException = XEngine::TXExceptionEvent::Of<&Sink::Error>(&sink);
    window->OnModalBegin = plat::TNotifyEvent::Of<&Sink::Begin>(&sink);
    window->OnModalEnd = plat::TNotifyEvent::Of<&Sink::End>(&sink);
    app.HandleException(std::make_exception_ptr(std::runtime_error("boom")));
    app.HandleException(std::make_exception_ptr(plat::EAbort("quiet")));  // never shown
    // Stops the test if nothing is bound, since the next line calls the event directly. No modal
    // form is opened here; both modal events are raised by hand.
    ASSERT_TRUE(app.OnModalBegin);
    app.OnModalBegin(&app);
    app.OnModalEnd(&app);
  }
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"boom", "begin", "end"}));
  EXPECT_FALSE(app.OnException);
  EXPECT_FALSE(app.OnModalBegin);
  EXPECT_FALSE(app.OnModalEnd);
}

// Every application event a message window takes over: each cause raises it
// once, the window's event gets the arguments the application's got, and
// the window's end leaves the application's events empty.
TEST_F(HookedApplication, MessageWindowRelaysEveryApplicationEventOncePerCause) {
  // Each handler adds a line with the arguments it got, so one comparison at the end covers order,
  // count and values. Idle moments are counted apart, because their number is not fixed.
  struct Sink {
    std::vector<std::string> seen;
    plat::TBasicAction* action = nullptr;
    void Execute(plat::TBasicAction* a, bool& handled) {
      seen.push_back("execute");
      action = a;
      // Marks the action as dealt with, which keeps its own OnExecute from running.
      handled = true;
    }
    void Update(plat::TBasicAction* a, bool&) {
      seen.push_back("update");
      action = a;
    }
    void Activate(plat::TObject*) { seen.push_back("activate"); }
    void Deactivate(plat::TObject*) { seen.push_back("deactivate"); }
    bool Help(uint16_t command, intptr_t data, bool& call_help) {
      seen.push_back("help " + std::to_string(command) + " " + std::to_string(data));
      call_help = false;
      return true;
    }
    void Hint(plat::TObject*) { seen.push_back("hint " + plat::Application().Hint()); }
    void Idle(plat::TObject* sender, bool& done) {
      if (sender == &plat::Application()) ++idles;
      done = true;
      // Something for the waiting loop to come back with.
      if (target) plat::PostMessage(target, plat::WM_APP, 0, 0);
    }
    int idles = 0;
    plat::HWND target = 0;
    void Minimize(plat::TObject*) { seen.push_back("minimize"); }
    void Restore(plat::TObject*) { seen.push_back("restore"); }
    void ShowHint(std::string& hint, bool& can_show, plat::THintInfo& info) {
      seen.push_back("show " + hint);
      // Changes the text through the reference; the test later finds it in HintStr, so the relay
      // must pass the reference on and not a copy.
      hint = "changed";
      // Allows the hint only when the control is filled in, so a true result from ActivateHint
      // also vouches for the info record.
      can_show = info.HintControl != nullptr;
    }
    void ShortCut(plat::TWMKey& key, bool& handled) {
      seen.push_back("key " + std::to_string(key.CharCode));
      handled = true;
    }
    void Setting(plat::TObject*, int32_t flag, const std::string& section, plat::LRESULT&) {
      seen.push_back("setting " + std::to_string(flag) + " " + section);
    }
    bool own_execute = false;
    void OwnExecute(plat::TObject*) { own_execute = true; }
    bool handled = false;
    // Other messages, such as the WM_APP ones posted by Idle, must not reset the flag once it is
    // set.
    void Proc(plat::TMessage& m) { handled |= m.Msg == plat::WM_USER; }
  } sink;
  plat::TApplication& app = plat::Application();
  plat::TCustomForm* form = nullptr;
  app.CreateForm(form);
  auto* button = plat::New<plat::TPanel>(form);
  button->SetParent(form);
  // The part before the bar is the short hint, which arrives as "show Scan".
  button->SetHint("Scan|Scans the card");
  button->SetShowHint(true);
  form->Show();
  plat::Owned<plat::TBasicAction> action(plat::New<plat::TBasicAction>());
  action->OnExecute = plat::TNotifyEvent::Of<&Sink::OwnExecute>(&sink);
  {
    plat::Owned<XEngine::TXMsgWindow> w(plat::New<XEngine::TXMsgWindow>());
    w->OnActionExecute = plat::TActionEvent::Of<&Sink::Execute>(&sink);
    w->OnActionUpdate = plat::TActionEvent::Of<&Sink::Update>(&sink);
    w->OnActivate = plat::TNotifyEvent::Of<&Sink::Activate>(&sink);
    w->OnDeactivate = plat::TNotifyEvent::Of<&Sink::Deactivate>(&sink);
    w->OnHelp = plat::THelpEvent::Of<&Sink::Help>(&sink);
    w->OnHint = plat::TNotifyEvent::Of<&Sink::Hint>(&sink);
    w->OnIdle = plat::TIdleEvent::Of<&Sink::Idle>(&sink);
    w->OnMinimize = plat::TNotifyEvent::Of<&Sink::Minimize>(&sink);
    w->OnRestore = plat::TNotifyEvent::Of<&Sink::Restore>(&sink);
    w->OnShowHint = plat::TShowHintEvent::Of<&Sink::ShowHint>(&sink);
    w->OnShortCut = plat::TShortCutEvent::Of<&Sink::ShortCut>(&sink);
    w->OnSettingChange = plat::TSettingChangeEvent::Of<&Sink::Setting>(&sink);

    EXPECT_TRUE(action->Execute());
    EXPECT_FALSE(sink.own_execute);  // the application's handler took it
    EXPECT_EQ(sink.action, action.get());
    action->Update();
    // The loop's idle moment comes once it has handled something and the
    // queue is empty.
    sink.target = plat::AllocateHWnd(plat::TWndMethod::Of<&Sink::Proc>(&sink));
    plat::PostMessage(sink.target, plat::WM_USER, 0, 0);
    // Waits for both the posted message and an idle moment, as either alone would not show that
    // idling follows handled work.
    EXPECT_TRUE(plat::RunMessageLoopUntil([&sink] { return sink.handled && sink.idles > 0; }));
    plat::DeallocateHWnd(sink.target);
    // Idle posts only to a non-zero target, so this stops it from posting to the window just
    // released.
    sink.target = 0;
    EXPECT_GE(sink.idles, 1);
    // Activating twice must be reported once, since only a change counts; the call with false then
    // gives the one "deactivate".
    plat::detail::SetApplicationActive(true);
    plat::detail::SetApplicationActive(true);
    plat::detail::SetApplicationActive(false);
    EXPECT_TRUE(app.HelpContext(42));
    app.SetHint("Scans the card");
    // Setting the same hint again must not raise the event a second time.
    app.SetHint("Scans the card");
    form->Perform(plat::WM_SYSCOMMAND, plat::SC_MINIMIZE);
    // The form's system command has already minimized the application, so this call must add no
    // second "minimize".
    app.Minimize();
    form->Perform(plat::WM_SYSCOMMAND, plat::SC_RESTORE);
    plat::THintInfo info;
    EXPECT_TRUE(app.ActivateHint(*button, button->ClientToScreen(plat::TPoint{2, 2}), info));
    EXPECT_EQ(info.HintStr, "changed");
    // The key code of 'S' is 83, hence "key 83" in the expected list.
    plat::TWMKey key{plat::WM_KEYDOWN, 'S', 0, 0};
    EXPECT_TRUE(app.IsShortCut(key));
    app.SettingChange(plat::SPI_SETWORKAREA, "");
  }
  // The full list in order: a missing event, a repeated one or a changed argument each breaks the
  // comparison.
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"execute", "update", "activate", "deactivate",
                                                 "help 1 42", "hint Scans the card", "minimize",
                                                 "restore", "show Scan", "key 83", "setting 47 "}));
  // Checked after the window's end; a single event still bound makes the whole condition true and
  // fails the test.
  EXPECT_FALSE(app.OnActionExecute || app.OnActionUpdate || app.OnActivate || app.OnDeactivate ||
               app.OnHelp || app.OnHint || app.OnIdle || app.OnMinimize || app.OnRestore ||
               app.OnShowHint || app.OnShortCut || app.OnSettingChange);
  form->Free();
}

}  // namespace
}  // namespace ui
