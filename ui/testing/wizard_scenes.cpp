#include "ui/testing/wizard_scenes.h"

#include <memory>
#include <string>

#include "platform/forms.h"
#include "platform/testing/scenes.h"
#include "ui/control_skin.h"
#include "ui/testing/header_pictures.h"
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
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("Wizard header, " + std::to_string(width) + " pixels");
  auto* holder = plat::New<PicturesHolder>(form);
  auto* header = plat::New<TXWizTopPanel>(form);
  header->SetTileImage(holder->Pictures.Tile());
  header->SetTopImage(holder->Pictures.Top());
  header->SetParent(form);
  header->SetPageCaption(caption);
  if (progress >= 0) {
    header->SetShowProgress(true);
    header->SetProgress(progress);
  }
  form->SetClientSize(width, header->Height());
  return form;
}

const plat::testing::TSceneRegistrar narrow("wizard_header_480", [] {
  return HeaderAlone(480, "Select the drive", -1);
});
const plat::testing::TSceneRegistrar wide("wizard_header_1000", [] {
  return HeaderAlone(1000, "Scanning", 400);
});

}  // namespace

void LinkWizardScenes() {}

}  // namespace ui::testing
