/*
 * Makes scenes from the wizard framework: the header alone, the test wizard at each of its pages,
 * and a pop-up laid over the wizard. Every scene function returns a form that its receiver must
 * free, so whatever the form still needs is owned by it or copied into it as pixels. A progress of
 * -1 stands for a scene that sets none.
 */
#include "ui/testing/wizard_scenes.h"

#include <memory>
#include <string>

#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"
#include "ui/control_skin.h"
#include "ui/testing/header_pictures.h"
#include "ui/testing/test_wizard.h"
#include "ui/wizard_top_panel.h"

namespace ui::testing {
namespace {

// The header's pictures, kept while the form that shows them lives.
class PicturesHolder : public plat::TComponent {
  PLAT_CLASS(PicturesHolder, plat::TComponent)

 public:
  HeaderPictures Pictures;
};

// A form that is only the header, `width` wide.
plat::TCustomForm* HeaderAlone(int width, const std::string& caption, int progress) {
  // The engine is shared by the process, so it is started only if no earlier scene or program has
  // done so.
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("Wizard header, " + std::to_string(width) + " pixels");
  // The form is the owner because it outlives this function; a local HeaderPictures would be
  // destroyed at the return.
  auto* holder = plat::New<PicturesHolder>(form);
  auto* header = plat::New<TXWizTopPanel>(form);
  header->SetTileImage(holder->Pictures.Tile());
  header->SetTopImage(holder->Pictures.Top());
  header->SetParent(form);
  header->SetPageCaption(caption);
  // Zero still shows the bar, at its start; only a negative value leaves it off.
  if (progress >= 0) {
    header->SetShowProgress(true);
    header->SetProgress(progress);
  }
  // The height is read once the pictures, caption and progress are set, so the window fits the
  // finished header.
  form->SetClientSize(width, header->Height());
  return form;
}

const plat::testing::TSceneRegistrar narrow("wizard_header_480", [] {
  return HeaderAlone(480, "Select the drive", -1);
});
const plat::testing::TSceneRegistrar wide("wizard_header_1000",
                                          [] { return HeaderAlone(1000, "Scanning", 400); });

plat::TCustomForm* WizardAt(TTestPageID page, int progress) {
  TXTestWizardForm* form = TestWizard::DetachedFormAt(page);
  // Only the value is set here; showing the bar is left to the Scan page, unlike in HeaderAlone.
  if (progress >= 0) form->TopPanel->SetProgress(progress);
  return form;
}

const plat::testing::TSceneRegistrar welcome("test_wizard_welcome",
                                             [] { return WizardAt(TTestPageID::tpWelcome, -1); });
const plat::testing::TSceneRegistrar scan("test_wizard_scan",
                                          [] { return WizardAt(TTestPageID::tpScan, 400); });
const plat::testing::TSceneRegistrar finish("test_wizard_finish",
                                            [] { return WizardAt(TTestPageID::tpFinish, -1); });

// The pop-up is a window of its own: the scene is the wizard's window with
// the pop-up's pixels laid over it where the pop-up shows.
const plat::testing::TSceneRegistrar popup("wizard_popup_frame", [] {
  // This wizard only supplies pixels: it is freed when the function returns, together with the tip
  // it owns.
  plat::Owned<TXTestWizardForm> wizard(TestWizard::DetachedFormAt(TTestPageID::tpWelcome));
  wizard->Show();
  auto* tip = plat::New<TXTestTipFrame>(wizard.get());
  const plat::TPoint at{340, 150};
  const plat::TPoint origin = wizard->ClientOrigin();
  // A pop-up is placed in screen coordinates: with the client origin at (100, 80), the tip goes to
  // (440, 230). The drawing below uses plain (340, 150), since the grabbed picture has no screen
  // offset.
  tip->SetBounds(origin.X + at.X, origin.Y + at.Y, tip->Width(), tip->Height());
  tip->Show();
  // Lets the pending show and paint events of both windows run before their pixels are grabbed.
  plat::testing::PumpFor(30);
  auto picture = plat::MakeOwned<plat::TBitmap>();
  plat::testing::GrabControl(*wizard, *picture);
  plat::TBitmap tip_pixels;
  plat::testing::GrabControl(*tip, tip_pixels);
  picture->Canvas().Draw(at.X, at.Y, tip_pixels);

  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("Pop-up frame over the wizard");
  // The bitmap gives the form its size here, before it is moved into the image, which then keeps
  // it after the wizard is gone.
  form->SetClientSize(picture->Width(), picture->Height());
  auto* image = plat::New<plat::TImage>(form);
  image->SetParent(form);
  image->SetAlign(plat::TAlign::alClient);
  image->Picture().SetGraphic(std::move(picture));
  image->PictureChanged();
  return form;
});

}  // namespace

void LinkWizardScenes() {}

}  // namespace ui::testing
