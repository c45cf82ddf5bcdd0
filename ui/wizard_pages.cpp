/*
 * Builds the wizard's button captions from the language table on each call, and lets a watcher
 * follow one component it does not own until that component is removed.
 */
#include "ui/wizard_pages.h"

#include "core/language_table.h"
#include "ui/ui_texts.h"

namespace XPulse::Wiz {

std::string PreviousCaption() { return "< " + XPulse::Lg::GetText(ui::kTxtBack); }
std::string NextCaption() { return XPulse::Lg::GetText(ui::kTxtNext) + " >"; }
std::string CancelCaption() { return XPulse::Lg::GetText(ui::kTxtCancel); }

TXWizardLinkWatcher::~TXWizardLinkWatcher() { Watch(nullptr); }

void TXWizardLinkWatcher::Watch(plat::TComponent* component) {
  if (component == watched_) return;
  if (watched_) watched_->RemoveFreeNotification(this);
  watched_ = component;
  if (watched_) watched_->FreeNotification(this);
}

void TXWizardLinkWatcher::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove && component == watched_) {
    // Cleared before OnGone runs, so a handler that calls Watch(nullptr), as FrameDestroying does,
    // returns at once.
    watched_ = nullptr;
    if (OnGone) OnGone();
  }
  plat::TComponent::Notification(component, operation);
}

}  // namespace XPulse::Wiz
