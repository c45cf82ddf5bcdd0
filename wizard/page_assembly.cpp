/*
 * Fills the page gear with the wizard's eleven states over eight frames. Each frame comes from the
 * caller's make_frame and is handed to one or two states along with the shared engine. Each state
 * is added to the gear and then subscribed to the listener before the next one is made.
 */
#include "wizard/page_assembly.h"

#include "wizard/action_page.h"
#include "wizard/disk_page.h"
#include "wizard/file_types_page.h"
#include "wizard/finish_page.h"
#include "wizard/image_file_page.h"
#include "wizard/images_page.h"
#include "wizard/restoring_page.h"
#include "wizard/welcome_page.h"

namespace wizard {

void AssemblePages(TXVLMWizardPageGear& gear, IXEngine* engine, const TMakePageFrame& make_frame,
                   const TXObserverMethod& listener) {
  auto add = [&](TXVLMPageStateBase* state) {
    gear.AddPage(state);
    state->SubscribeAll(listener);
  };
  using plat::New;

  auto* welcome = make_frame(TXDRWelcomeFrm::StaticClass());
  add(New<TXVLMWelcomeWizardPageState>(engine, welcome));

  auto* action = make_frame(TXDRActionFrm::StaticClass());
  add(New<TXVLMActionWizardPageState>(engine, action));

  auto* disk = make_frame(TXDRDiskFrm::StaticClass());
  // Both states hold the same frame pointer, so whatever one changes in the frame is still there
  // when the other shows it.
  add(New<TXVLMDiskWizardPageState>(engine, disk));
  add(New<TXVLMImageFileDiskWizardPageState>(engine, disk));

  auto* image_file = make_frame(TXDRImageFileFrm::StaticClass());
  add(New<TXVLMImageFileWizardPageState>(engine, image_file));
  add(New<TXVLMImageFileFinishWizardPageState>(engine, image_file));

  auto* file_types = make_frame(TXDRFileTypesFrm::StaticClass());
  add(New<TXVLMFileTypesWizardPageState>(engine, file_types));

  auto* images = make_frame(TXDRImagesFrm::StaticClass());
  // Shared on purpose: the list that scanning empties on entry is the one the results page shows.
  add(New<TXVLMScanningWizardPageState>(engine, images));
  add(New<TXVLMImagesWizardPageState>(engine, images));

  auto* restoring = make_frame(TXDRRestoringFrm::StaticClass());
  add(New<TXVLMRestoringWizardPageState>(engine, restoring));

  auto* finish = make_frame(TXDRFinishFrm::StaticClass());
  // Has a frame of its own, so the state sends it the TargetFolder instead of relying on what the
  // restoring frame holds.
  add(New<TXVLMFinishWizardPageState>(engine, finish));
}

}  // namespace wizard
