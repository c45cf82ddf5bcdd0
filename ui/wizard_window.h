// What a wizard's window does between its page controller and its user: it
// applies what the pages announce to its header and to its Back, Next and
// Cancel buttons, and its buttons speak only in actions and requests. The
// recovery wizard's main window and the test wizard both go through here,
// so the tests drive the window logic the program runs.
#pragma once

#include "core/notification_kinds.h"
#include "ui/buttons.h"
#include "ui/observable_forms.h"
#include "ui/wizard_top_panel.h"

namespace ui {

// A wizard window's three buttons.
struct TWizardButtons {
  TXButton* Back = nullptr;
  TXButton* Next = nullptr;
  TXButton* Cancel = nullptr;
};

// The header shown, hidden or changed (its caption, and its progress bar
// back at 0 and shown or not); false when the aspect is none of these.
bool apply_header_change(TXWizTopPanel& header, IXNotification* notification);
// The caption, visibility and enabling of the button the aspect names;
// false when it names none of the three.
bool apply_button_change(const TWizardButtons& buttons, IXNotification* notification);

// Back and Next: the action goes to the form's observers, the form its sender.
void tell_previous(TXCustomForm& form);
void tell_next(TXCustomForm& form);
// Cancel: a request the form's observers may deny; unrefused, the cancel
// action follows.
void request_cancel(TXCustomForm& form);

}  // namespace ui
