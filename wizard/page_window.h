// What the wizard's page states do to the window around them: the look a
// page gives the header, the buttons and the mode box on entering, the main
// form's size, the page data handed to a frame, and the volume let go where
// the user chooses again.
#pragma once

#include <optional>
#include <string>

#include "core/notification_kinds.h"
#include "recovery/recovery_engine.h"
#include "ui/wizard_pages.h"

namespace wizard {

// What a page shows on entering. Next: none hides it, an empty text shows
// it with the standard caption. Cancel: empty is the language's Cancel.
struct TLook {
  std::string Header;
  bool Progress = false;
  bool Back = false;
  std::optional<std::string> Next;
  std::string Cancel;
  bool Mode = false;
};

template <class TPageID, class TWinControl>
void show_look(XPulse::Wiz::TXWizardPageState<TPageID, TWinControl>& state, const TLook& look) {
  state.SetHeader(look.Header, look.Progress);
  look.Back ? state.ShowPrevious() : state.HidePrevious();
  if (!look.Next)
    state.HideNext();
  else if (look.Next->empty())
    state.ShowNext();
  else
    state.SetNext(*look.Next, true);
  look.Cancel.empty() ? state.ShowCancel() : state.SetCancel(look.Cancel);
  state.SetControl("Mode", "", look.Mode, true);
}

// The application's main form back to its designed size where it stands;
// nothing without a main form.
void main_form_normal();
void main_form_maximized();

// Hands a page-data aspect (owned from now on) to the frame's published
// init-data handler, and to nobody else.
void send_to_frame(IXObservable* frame_observable, TXCustomAspect* aspect);
// Whether the notification carries the plain page data a page gets on entering.
bool is_page_data(IXNotification* notification);

// The volume a page chose is let go while the user chooses again.
void close_worker_source(TXDREngine* engine);

}  // namespace wizard
