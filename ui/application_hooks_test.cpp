#include "ui/application_hooks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/component_gears.h"
#include "platform/exceptions.h"
#include "platform/forms.h"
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
    plat::Application().SetTitle({});
  }
};

TEST_F(HookedApplication, MessageWindowsCarryTheWindowLayersTitle) {
  XPulse::App::SetApplicationTitle("Keldane hooks");
  EXPECT_EQ(plat::Application().Title(), "Keldane hooks");
  plat::Application().SetTitle("Keldane renamed");
  plat::Owned<XEngine::TXMsgWindow> window(plat::New<XEngine::TXMsgWindow>());
  EXPECT_EQ(plat::GetWindowText(window->OwnWindow()), "Keldane renamed");
}

TEST_F(HookedApplication, CopyDataOfKindOneRestoresTheMinimizedMainForm) {
  plat::TCustomForm* form = nullptr;
  plat::Application().CreateForm(form);
  ASSERT_EQ(plat::Application().MainForm(), form);
  form->SetWindowState(plat::TWindowState::wsMinimized);
  plat::Owned<XEngine::TXCoreMsgWindow> window(plat::New<XEngine::TXCoreMsgWindow>());
  const std::u16string text = u"open";
  plat::COPYDATASTRUCT data{0, static_cast<uint32_t>(text.size() * 2), text.data()};
  plat::SendMessage(window->OwnWindow(), plat::WM_COPYDATA, 0, reinterpret_cast<plat::LPARAM>(&data));
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsMinimized);  // kind 0 only raises
  data.dwData = 1;
  plat::SendMessage(window->OwnWindow(), plat::WM_COPYDATA, 0, reinterpret_cast<plat::LPARAM>(&data));
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsNormal);
  form->Free();
}

TEST_F(HookedApplication, MessageWindowShowsTheFormThatOwnsIt) {
  plat::Owned<plat::TCustomForm> form(plat::New<plat::TCustomForm>());
  auto* window = plat::New<XEngine::TXCoreMsgWindow>(form.get());
  EXPECT_EQ(window->OwnerForm(), form.get());
  window->ShowOwnerForm();
  EXPECT_TRUE(form->Visible());
  plat::Owned<plat::TComponent> plain(plat::New<plat::TComponent>());
  EXPECT_EQ(plat::New<XEngine::TXCoreMsgWindow>(plain.get())->OwnerForm(), nullptr);
}

TEST_F(HookedApplication, MessageWindowRelaysTheApplicationsEventsWhileItExists) {
  struct Sink {
    std::vector<std::string> seen;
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
    plat::Owned<XEngine::TXMsgWindow> window(plat::New<XEngine::TXMsgWindow>());
    window->OnException = XEngine::TXExceptionEvent::Of<&Sink::Error>(&sink);
    window->OnModalBegin = plat::TNotifyEvent::Of<&Sink::Begin>(&sink);
    window->OnModalEnd = plat::TNotifyEvent::Of<&Sink::End>(&sink);
    app.HandleException(std::make_exception_ptr(std::runtime_error("boom")));
    app.HandleException(std::make_exception_ptr(plat::EAbort("quiet")));  // never shown
    ASSERT_TRUE(app.OnModalBegin);
    app.OnModalBegin(&app);
    app.OnModalEnd(&app);
  }
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"boom", "begin", "end"}));
  EXPECT_FALSE(app.OnException);
  EXPECT_FALSE(app.OnModalBegin);
  EXPECT_FALSE(app.OnModalEnd);
}

}  // namespace
}  // namespace ui
