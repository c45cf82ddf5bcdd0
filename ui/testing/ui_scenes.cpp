/*
 * Builds two windows for the screenshot tool: skinned controls in an enabled and a disabled
 * column, and the skin's pictures in one row per image box. Two registrars at namespace scope pair
 * each builder with its scene name during static initialisation. A builder returns a form without
 * an owner, so whoever receives it must free it. The controls and the picture data are created
 * with that form as owner and go with it.
 */
#include "ui/testing/ui_scenes.h"

#include <string>

#include "core/image_converters.h"
#include "platform/ext_controls.h"
#include "platform/png.h"
#include "platform/testing/scenes.h"
#include "ui/buttons.h"
#include "ui/image_skin.h"

namespace ui::testing {
namespace {

using plat::New;

plat::TLabel* AddLabel(plat::TCustomForm* form, const std::string& caption, int x, int y) {
  auto* label = New<plat::TLabel>(form);
  label->SetParent(form);
  label->SetCaption(caption);
  label->SetBounds(x, y, 150, 17);
  return label;
}

// One column of skinned buttons, check boxes and radio buttons.
void AddColumn(plat::TCustomForm* form, int x, bool enabled) {
  AddLabel(form, enabled ? "Enabled" : "Disabled", x, 8);
  int y = 32;
  auto place = [&](plat::TWinControl* control, const std::string& caption, int height) {
    control->SetParent(form);
    control->SetCaption(caption);
    control->SetBounds(x, y, 150, height);
    control->SetEnabled(enabled);
    // Captured by reference, so each call moves the next control down by its height and a gap of
    // 8: the tops run 32, 65, 98, 123, 148, and the radio panel starts at 173.
    y += height + 8;
  };
  place(New<TXButton>(form), "Button", 25);
  auto* def = New<TXButton>(form);
  def->SetDefault(true);
  place(def, "Default button", 25);
  place(New<TXCheckBox>(form), "Check box", 17);
  auto* checked = New<TXCheckBox>(form);
  checked->SetChecked(true);
  place(checked, "Checked check box", 17);
  auto* grayed = New<TXCheckBox>(form);
  grayed->SetAllowGrayed(true);
  grayed->SetState(plat::TCheckBoxState::cbGrayed);
  place(grayed, "Grayed check box", 17);
  // Radio buttons are grouped by parent: each column's own panel.
  auto* group = New<plat::TPanel>(form);
  group->SetParent(form);
  group->SetBevelOuter(plat::TBevelCut::bvNone);
  group->SetBounds(x, y, 150, 42);
  group->SetEnabled(enabled);
  // The form owns the radio buttons but the panel is their parent, so their bounds count from the
  // panel's corner; the second ends at 25 + 17 = 42, the panel's height.
  auto* on = New<TXRadioButton>(form);
  on->SetParent(group);
  on->SetCaption("Chosen radio button");
  on->SetBounds(0, 0, 150, 17);
  on->SetChecked(true);
  auto* off = New<TXRadioButton>(form);
  off->SetParent(group);
  off->SetCaption("Radio button");
  off->SetBounds(0, 25, 150, 17);
}

plat::TCustomForm* BuildButtons() {
  auto* form = New<plat::TForm>(nullptr);
  form->SetCaption("Skinned buttons");
  form->SetClientSize(344, 240);
  AddColumn(form, 12, true);
  // The second column starts 20 pixels after the first ends (12 + 150 = 162) and leaves a margin
  // of 12 in the width of 344.
  AddColumn(form, 182, false);
  return form;
}

void AddPicture(plat::TCustomForm* form, TXImageItem* item, int x, int y) {
  auto png = plat::MakeOwned<plat::TPngImage>();
  plat::TMemoryStream* data = item->Data()->DataStream();
  // The stream belongs to the item and keeps its position between uses, so it is rewound before
  // the PNG is decoded from its start.
  data->SetPosition(0);
  png->LoadFromStream(*data);
  auto* image = New<plat::TImage>(form);
  image->SetParent(form);
  // The size has to be read before the next line moves the picture out of `png`.
  image->SetBounds(x, y, png->Width(), png->Height());
  image->Picture().SetGraphic(std::move(png));
}

// Every standard picture at each of its sizes, and the program's icons.
plat::TCustomForm* BuildPictures() {
  XMedia::Graphics::Converters::RegisterPictureClasses();
  auto* form = New<plat::TForm>(nullptr);
  form->SetCaption("Skin pictures");
  form->SetColor(plat::clWindow);
  form->SetParentColor(false);
  form->SetClientSize(420, 380);
  auto* data = New<TxskWinData>(form);
  int y = 8;
  for (TXImagesBox* box : {data->InfoImages(), data->QuestionImages(), data->ErrorImages(),
                           data->WarningImages(), data->AppImages()}) {
    AddLabel(form, box->Name(), 8, y + 24);
    int x = 120;
    for (int i = 0; i < box->Images()->Count(); ++i) {
      TXImageItem* item = box->Images()->Items(i);
      AddPicture(form, item, x, y);
      x += item->Data()->Width() + 16;
    }
    // A row holds a picture 64 pixels high and a gap of 8; the label's offset of 24 puts its 17
    // pixels near the middle of the picture.
    y += 72;
  }
  return form;
}

const plat::testing::TSceneRegistrar buttons("ui_buttons", BuildButtons);
const plat::testing::TSceneRegistrar pictures("ui_skin_pictures", BuildPictures);

}  // namespace

// The empty body is enough: a reference to this function makes the linker take this object file
// out of a library, and the registrars above come with it.
void LinkUIScenes() {}

}  // namespace ui::testing
