/*
 * Turns wizard notifications into changes on the header and the three buttons, and turns the
 * user's Back, Next and Cancel into notifications for the form's observers. The two apply
 * functions return false for an aspect they do not handle, so a caller can offer it elsewhere.
 * Cancelling takes two steps: a request, then the action itself.
 */
#include "ui/wizard_window.h"

#include "ui/wizard_pages.h"
#include "ui/wizard_window_notifications.h"

namespace ui {

using namespace XPulse::Wiz;

bool apply_header_change(TXWizTopPanel& header, IXNotification* notification) {
  if (AspectOf<TXWizardHeaderShowAspect>(notification)) {
    header.SetVisible(true);
  } else if (AspectOf<TXWizardHeaderHideAspect>(notification)) {
    header.SetVisible(false);
  } else if (auto* changed = AspectOf<TXWizardHeaderChangedAspect>(notification)) {
    // This tests the old visibility, as SetShowProgress comes last: a bar hidden until now is not
    // reset here.
    if (header.ShowProgress()) header.SetProgress(0);
    header.SetPageCaption(changed->Caption);
    header.SetShowProgress(changed->ShowProgress);
  } else {
    return false;
  }
  return true;
}

bool apply_button_change(const TWizardButtons& buttons, IXNotification* notification) {
  auto* control = AspectOf<TXWizardControlChangedAspect>(notification);
  if (!control) return false;
  TXButton* button = nullptr;
  // The aspect's type picks the button; ControlName is not read.
  if (control->Is<TXWizardPreviousButtonChangedAspect>())
    button = buttons.Back;
  else if (control->Is<TXWizardNextButtonChangedAspect>())
    button = buttons.Next;
  else if (control->Is<TXWizardCancelButtonChangedAspect>())
    button = buttons.Cancel;
  else
    return false;
  // A window without this button still reports the aspect as handled.
  if (!button) return true;
  button->SetCaption(control->Caption);
  button->SetVisible(control->Visible);
  button->SetEnabled(control->Enabled);
  return true;
}

namespace {

template <class TAspect, class... Args>
void tell(TXCustomForm& form, Args... args) {
  form.GetObservable()->NotifyObservers(
      TXNotification<TAspect>::Make(plat::New<TAspect>(args...), &form));
}

}  // namespace

void tell_previous(TXCustomForm& form) { tell<TXActionPreviousAspect>(form); }

void tell_next(TXCustomForm& form) { tell<TXActionNextAspect>(form); }

void request_cancel(TXCustomForm& form) {
  auto* request = plat::New<TXRequestActionCancelAspect>(0);
  // The notification owns the request: it is read while the reference lives.
  const TXNotificationRef asked = TXNotification<TXRequestActionCancelAspect>::Make(request, &form);
  form.GetObservable()->NotifyObservers(asked);
  // Denied is read as soon as NotifyObservers returns, so an observer must set it before its
  // handler ends.
  if (!request->Denied) tell<TXActionCancelAspect>(form, 0);
}

}  // namespace ui
