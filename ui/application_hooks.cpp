/*
 * Fills and clears the table of hooks through which the window layer reaches the framework's
 * application. No hook captures anything: those that need the application or its main form look
 * them up when called. The two event hooks share one list that pairs each application event with a
 * window's relay.
 */
#include "ui/application_hooks.h"

#include "core/application.h"
#include "core/component_gears.h"
#include "platform/forms.h"

namespace ui {
namespace {

// Null while the application has no main form, so both callers test it.
plat::TCustomForm* main_form() { return plat::Application().MainForm(); }

using XEngine::TXMsgWindow;

// Each application event with the window's relay for it: binding and
// unbinding walk the same list.
template <class F>
void for_each_relay(TXMsgWindow& w, F&& f) {
  // The relays are bound to the window's address and must be unhooked before the window goes away.
  plat::TApplication& app = plat::Application();
  f(app.OnActionExecute, plat::TActionEvent::Of<&TXMsgWindow::ActionExecuteRelay>(&w));
  f(app.OnActionUpdate, plat::TActionEvent::Of<&TXMsgWindow::ActionUpdateRelay>(&w));
  f(app.OnActivate, plat::TNotifyEvent::Of<&TXMsgWindow::ActivateRelay>(&w));
  f(app.OnDeactivate, plat::TNotifyEvent::Of<&TXMsgWindow::DeactivateRelay>(&w));
  f(app.OnException, plat::TExceptionEvent::Of<&TXMsgWindow::ExceptionRelay>(&w));
  f(app.OnHelp, plat::THelpEvent::Of<&TXMsgWindow::HelpRelay>(&w));
  f(app.OnHint, plat::TNotifyEvent::Of<&TXMsgWindow::HintRelay>(&w));
  f(app.OnIdle, plat::TIdleEvent::Of<&TXMsgWindow::IdleRelay>(&w));
  f(app.OnMinimize, plat::TNotifyEvent::Of<&TXMsgWindow::MinimizeRelay>(&w));
  f(app.OnRestore, plat::TNotifyEvent::Of<&TXMsgWindow::RestoreRelay>(&w));
  f(app.OnShowHint, plat::TShowHintEvent::Of<&TXMsgWindow::ShowHintRelay>(&w));
  f(app.OnShortCut, plat::TShortCutEvent::Of<&TXMsgWindow::ShortCutRelay>(&w));
  f(app.OnSettingChange, plat::TSettingChangeEvent::Of<&TXMsgWindow::SettingChangeRelay>(&w));
  f(app.OnModalBegin, plat::TNotifyEvent::Of<&TXMsgWindow::ModalBeginRelay>(&w));
  f(app.OnModalEnd, plat::TNotifyEvent::Of<&TXMsgWindow::ModalEndRelay>(&w));
}

void hook_events(TXMsgWindow& window) {
  // Assignment replaces the handler an event had before, and nothing keeps the old one for later.
  for_each_relay(window, [](auto& event, const auto& relay) { event = relay; });
}

// Clears only this window's relays: a later message window may have taken over.
void unhook_events(TXMsgWindow& window) {
  for_each_relay(window, [](auto& event, const auto& relay) {
    // With window A hooked and then B, unhooking A matches nothing and B stays bound; unhooking B
    // then empties the events, and A's relays do not come back.
    if (event == relay) event = {};
  });
}

}  // namespace

void install_application_hooks() {
  auto& hooks = XPulse::App::ApplicationHooks();
  hooks.Title = [] { return plat::Application().Title(); };
  hooks.SetTitle = [](const std::string& title) { plat::Application().SetTitle(title); };
  hooks.IsMinimized = [] {
    plat::TCustomForm* form = main_form();
    // Without a main form the answer is false.
    return form && form->WindowState() == plat::TWindowState::wsMinimized;
  };
  hooks.Minimize = [] { plat::Application().Minimize(); };
  hooks.Restore = [] { plat::Application().Restore(); };
  hooks.HintAction = [] { plat::Application().ExecuteHintAction(); };
  hooks.BringToFront = [] {
    if (plat::TCustomForm* form = main_form()) form->BringToFront();
  };
  hooks.IsForm = [](plat::TComponent* c) { return c && c->Is<plat::TCustomForm>(); };
  hooks.ShowForm = [](plat::TComponent* c) {
    // Null and components that are no forms are ignored; the class check has to come before the
    // static cast.
    if (c && c->Is<plat::TCustomForm>()) static_cast<plat::TCustomForm*>(c)->Show();
  };
  hooks.HookEvents = hook_events;
  hooks.UnhookEvents = unhook_events;
}

// Assigning an empty value resets the whole table at once, so a hook added to the installer needs
// no line here.
void remove_application_hooks() { XPulse::App::ApplicationHooks() = {}; }

}  // namespace ui
