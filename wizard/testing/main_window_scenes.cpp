/*
 * Puts together the wizard's main window without the program's own start-up and registers the
 * builder as a scene. The builder makes the window, then a skin and engine owned by it, then the
 * welcome frame in its dock. The header, buttons and mode box are filled last, by aspects handed
 * straight to the window's handlers.
 */
#include "wizard/testing/main_window_scenes.h"

#include "core/core_app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/testing/scenes.h"
#include "ui/composable_frame.h"
#include "ui/control_skin.h"
#include "ui/shared_fonts.h"
#include "ui/wizard_window_notifications.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/main_window.h"
#include "wizard/share_frame.h"
#include "wizard/testing/page_scenes.h"
#include "wizard/welcome_page.h"
#include "wizard/wizard_texts.h"

namespace wizard::testing {
namespace {

using namespace XPulse::Wiz;

// Both handlers get each aspect, so the caller need not know which of them acts on it; `n` holds
// the one notification across the two calls.
template <class T, class... A>
void Announce(TXVLMFrm& window, A&&... args) {
  const TXNotificationRef n = TXNotification<T>::Make(plat::New<T>(std::forward<A>(args)...));
  window.WizardHeaderChanged(n.Get());
  window.WizardControlChanged(n.Get());
}

plat::TCustomForm* BuildMainWindow() {
  EnsureSceneUnits();

  auto* window = plat::New<TXVLMFrm>(nullptr);
  window->SetCaption("Keldane");
  auto* held = plat::New<TSceneEngine>(window);
  window->Engine = held->Engine();
  TXImageCollection* pictures = held->Skin()->GetImages();
  // A picture the skin doesn't have is skipped, and the panel goes without it.
  if (auto* tile = pictures->FindByName("tile")) window->TopPanel->SetTileImage(tile->Data());
  if (auto* top = pictures->FindByName("top")) window->TopPanel->SetTopImage(top->Data());
  window->XComposer->Add(
      TXComposableRef(plat::New<TXComposableFrame>(TXVLMShareFrm::StaticClass())));

  auto* page = TXCustomFrame::CreateWithEngine<TXDRWelcomeFrm>(window, held->Engine());
  page->SetParent(window->GetDock());
  page->SetAlign(plat::TAlign::alClient);

  // What the welcome page announces when it is entered.
  Announce<TXWizardHeaderChangedAspect>(*window, "Keldane", false);
  Announce<TXWizardPreviousButtonChangedAspect>(*window, "< Back", false, true);
  Announce<TXWizardNextButtonChangedAspect>(*window, XPulse::Lg::GetText(kTextStart), true, true);
  Announce<TXWizardCancelButtonChangedAspect>(*window, XPulse::Lg::GetText(kTextExit), true, true);
  Announce<TXWizardControlChangedAspect>(*window, "Mode", "", true, true);
  return window;
}

const plat::testing::TSceneRegistrar main_window("wizard_main_window", BuildMainWindow);

}  // namespace

// The empty body is enough: a reference to it makes the linker take this object file from a static
// library, and `main_window` registers during static initialisation.
void LinkMainWindowScenes() {}

}  // namespace wizard::testing
