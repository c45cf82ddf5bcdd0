/*
 * Each function that acts follows a chain to its target (application to main form, observable to
 * owner, engine to worker gear) and quietly does nothing when a link is null.
 */
#include "wizard/page_window.h"

#include "core/screen_metrics.h"
#include "platform/forms.h"
#include "ui/frames.h"
#include "ui/published_handlers.h"

namespace wizard {

void main_form_normal() {
  plat::TCustomForm* form = plat::Application().MainForm();
  if (!form) return;
  // The state goes first, so that the size is given to a normal window and not to a maximized one.
  form->SetWindowState(plat::TWindowState::wsNormal);
  // The designed client size; left and top stay.
  form->SetClientSize(XCore::Screen::ScaleByDPI(624), XCore::Screen::ScaleByDPI(448));
}

void main_form_maximized() {
  if (plat::TCustomForm* form = plat::Application().MainForm())
    form->SetWindowState(plat::TWindowState::wsMaximized);
}

void send_to_frame(IXObservable* frame_observable, TXCustomAspect* aspect) {
  // The reference is made before the frame is looked up, so that the aspect is owned on the early
  // return too.
  const TXNotificationRef notification = TXNotification<TXCustomAspect>::Make(aspect);
  plat::TObject* frame = frame_observable ? frame_observable->GetOwner() : nullptr;
  if (!frame) return;
  if (TXObserverMethod handler =
          XPulse::VCL::FindPublishedHandler(frame, TXCustomFrame::kInitDataHandler))
    handler(notification.Get());
}

bool is_page_data(IXNotification* notification) {
  return AspectOf<XPulse::Dlgs::TXDialogInitPageDataAspect>(notification) != nullptr;
}

void close_worker_source(TXDREngine* engine) {
  if (auto* worker = engine ? dynamic_cast<TXDRWorkerGear*>(engine->WorkerGear()) : nullptr)
    worker->CloseSource();
}

}  // namespace wizard
