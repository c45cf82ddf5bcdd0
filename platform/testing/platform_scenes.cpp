// The platform's scene: a form with every standard control, enabled on the
// left and disabled on the right.
#include "platform/ext_controls.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/testing/scenes.h"

namespace plat::testing {

namespace {

// Stacks the controls downwards: place makes the column the parent, puts the control at the
// current y and moves y on by its height and a gap of 6. The label at 8 is 17 high, so the button
// lands at 8 + 17 + 6 = 31 and the check box at 62. The scroll box ends at 371, inside the form's
// height of 470.
void FillColumn(TCustomForm* form, TWinControl* column, bool enabled) {
  column->SetEnabled(enabled);
  int y = 8;
  auto place = [&](TControl* c, int height) {
    c->SetParent(column);
    c->SetBounds(8, y, 220, height);
    y += height + 6;
  };
  auto* label = New<TLabel>(form);
  label->SetCaption(enabled ? "&Enabled controls" : "&Disabled controls");
  place(label, 17);
  auto* button = New<TButton>(form);
  button->SetCaption("Button");
  place(button, 25);
  auto* check = New<TCheckBox>(form);
  check->SetCaption("Check box");
  check->SetChecked(true);
  place(check, 17);
  auto* radio = New<TRadioButton>(form);
  radio->SetCaption("Radio button");
  radio->SetChecked(true);
  place(radio, 17);
  auto* edit = New<TEdit>(form);
  edit->SetText("Edit");
  place(edit, 21);
  auto* combo = New<TComboBox>(form);
  combo->SetItems({"Simple mode", "Advanced mode"});
  combo->SetItemIndex(0);
  place(combo, 21);
  auto* panel = New<TPanel>(form);
  panel->SetCaption("Panel");
  place(panel, 32);
  auto* bevel = New<TBevel>(form);
  place(bevel, 12);
  bevel->SetShape(TBevelShape::bsTopLine);
  auto* speed = New<TSpeedButton>(form);
  speed->SetCaption("Speed");
  speed->SetGroupIndex(1);
  speed->SetDown(true);
  place(speed, 23);
  auto* bar = New<TProgressBar>(form);
  bar->SetPosition(40);
  place(bar, 17);
  auto* marquee = New<TProgressBar>(form);
  marquee->SetStyle(TProgressBarStyle::pbstMarquee);
  place(marquee, 17);
  auto* image = New<TImage>(form);
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(32, 32);
  bmp->Canvas().Brush.Color = clBlue;
  bmp->Canvas().FillRect(Rect(0, 0, 32, 32));
  // The picture takes the bitmap over, so bmp must not be used after this.
  image->Picture().SetGraphic(std::move(bmp));
  place(image, 32);
  auto* box = New<TScrollBox>(form);
  place(box, 40);
  // Not put through place: its parent is the scroll box, its position counts from there, and it
  // takes no room in the column.
  auto* inside = New<TButton>(form);
  inside->SetCaption("In a scroll box");
  inside->SetParent(box);
  inside->SetBounds(4, 4, 140, 25);
}

TCustomForm* BuildControls() {
  auto* form = New<TForm>(nullptr);
  form->SetCaption("Standard controls");
  form->SetClientSize(488, 470);
  auto* menu = New<TPopupMenu>(form);
  form->SetPopupMenu(menu);
  auto* left = New<TPanel>(form);
  left->SetParent(form);
  left->SetBounds(0, 0, 244, 470);
  left->SetAlign(TAlign::alLeft);
  left->SetBevelOuter(TBevelCut::bvNone);
  auto* right = New<TPanel>(form);
  right->SetParent(form);
  // Takes what the left panel leaves, 488 - 244 = 244, so both columns are equally wide.
  right->SetAlign(TAlign::alClient);
  right->SetBevelOuter(TBevelCut::bvNone);
  FillColumn(form, left, true);
  FillColumn(form, right, false);
  return form;
}

// Registers the builder during static initialization; the form itself is built when the scene is
// rendered.
const TSceneRegistrar controls("platform_controls", BuildControls);

}  // namespace

// The body is empty because the reference alone counts: it makes the linker keep this object file,
// and with it the registrar above, which no other code names.
void LinkPlatformScenes() {}

}  // namespace plat::testing
