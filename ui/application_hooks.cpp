#include "ui/application_hooks.h"

#include "core/application.h"
#include "core/component_gears.h"
#include "platform/forms.h"

namespace ui {
namespace {

plat::TCustomForm* main_form() { return plat::Application().MainForm(); }

void hook_events(XEngine::TXMsgWindow& window) {
  plat::TApplication& app = plat::Application();
  app.OnException = plat::TExceptionEvent::Of<&XEngine::TXMsgWindow::ExceptionRelay>(&window);
  app.OnModalBegin = plat::TNotifyEvent::Of<&XEngine::TXMsgWindow::ModalBeginRelay>(&window);
  app.OnModalEnd = plat::TNotifyEvent::Of<&XEngine::TXMsgWindow::ModalEndRelay>(&window);
}

// Clears only this window's relays: a later message window may have taken over.
void unhook_events(XEngine::TXMsgWindow& window) {
  plat::TApplication& app = plat::Application();
  if (app.OnException == plat::TExceptionEvent::Of<&XEngine::TXMsgWindow::ExceptionRelay>(&window))
    app.OnException = {};
  if (app.OnModalBegin == plat::TNotifyEvent::Of<&XEngine::TXMsgWindow::ModalBeginRelay>(&window))
    app.OnModalBegin = {};
  if (app.OnModalEnd == plat::TNotifyEvent::Of<&XEngine::TXMsgWindow::ModalEndRelay>(&window))
    app.OnModalEnd = {};
}

}  // namespace

void install_application_hooks() {
  auto& hooks = XPulse::App::ApplicationHooks();
  hooks.Title = [] { return plat::Application().Title(); };
  hooks.SetTitle = [](const std::string& title) { plat::Application().SetTitle(title); };
  hooks.IsMinimized = [] {
    plat::TCustomForm* form = main_form();
    return form && form->WindowState() == plat::TWindowState::wsMinimized;
  };
  hooks.Minimize = [] {
    if (plat::TCustomForm* form = main_form()) form->SetWindowState(plat::TWindowState::wsMinimized);
  };
  hooks.Restore = [] {
    if (plat::TCustomForm* form = main_form()) form->SetWindowState(plat::TWindowState::wsNormal);
  };
  hooks.BringToFront = [] {
    if (plat::TCustomForm* form = main_form()) form->BringToFront();
  };
  hooks.IsForm = [](plat::TComponent* c) { return c && c->Is<plat::TCustomForm>(); };
  hooks.ShowForm = [](plat::TComponent* c) {
    if (c && c->Is<plat::TCustomForm>()) static_cast<plat::TCustomForm*>(c)->Show();
  };
  hooks.HookEvents = hook_events;
  hooks.UnhookEvents = unhook_events;
}

void remove_application_hooks() { XPulse::App::ApplicationHooks() = {}; }

}  // namespace ui
