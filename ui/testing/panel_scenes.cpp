/*
 * Registers three forms that show group boxes, skin panels and group panels. Each builder gets its
 * form from NewForm, which first brings up the units the controls draw with, and then adds
 * controls through Place. The form owns every control, including those nested in a box or group,
 * so freeing it frees the whole scene.
 */
#include "ui/testing/panel_scenes.h"

#include <string>

#include "platform/testing/scenes.h"
#include "ui/control_skin.h"
#include "ui/group_panels.h"

namespace ui::testing {
namespace {

using plat::New;

// The style skins and the arrows the panels need, up while the program runs.
void EnsureUnits() {
  // Each unit is asked for something it provides and initialized only if that is missing, so
  // repeated calls and units brought up elsewhere do no harm.
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  if (!XExtCtrls::RollUpArrow(false)) XExtCtrls::InitializeUnit();
}

plat::TForm* NewForm(const std::string& caption, int width, int height) {
  EnsureUnits();
  auto* form = New<plat::TForm>(nullptr);
  form->SetCaption(caption);
  form->SetClientSize(width, height);
  return form;
}

// Owner and parent are separate because a nested check box sits in its group but is owned by the
// form.
template <class T>
T* Place(plat::TWinControl* parent, plat::TComponent* owner, int x, int y, int w, int h) {
  auto* control = New<T>(owner);
  control->SetParent(parent);
  control->SetBounds(x, y, w, h);
  return control;
}

plat::TCustomForm* BuildGroupBoxes() {
  plat::TForm* form = NewForm("Group boxes", 640, 150);
  struct Column {
    TXFrameStyle style;
    const char* caption;
  };
  const Column columns[] = {{TXFrameStyle::xfsGroupBox, "Group box"},
                            {TXFrameStyle::xfsDivider, "Divider"},
                            {TXFrameStyle::xfsNone, "No frame"}};
  // Boxes 196 wide at a step of 208 start at 12, 220 and 428; the last ends at 624 on a form of
  // 640.
  int x = 12;
  for (const Column& c : columns) {
    auto* box = Place<TXGroupBox>(form, form, x, 12, 196, 120);
    box->SetFrameStyle(c.style);
    box->SetCaption(c.caption);
    auto* first = Place<TXCheckBox>(box, form, 0, 0, 170, 17);
    first->SetCaption("Photos");
    first->SetChecked(true);
    first->SetAlign(plat::TAlign::alTop);
    auto* second = Place<TXCheckBox>(box, form, 0, 0, 170, 17);
    second->SetCaption("Videos");
    second->SetAlign(plat::TAlign::alTop);
    // Both boxes are created at top 0. Moving this one to 40, beyond the first one's height of 17,
    // settles that it stacks below.
    second->SetTop(40);
    x += 208;
  }
  return form;
}

plat::TCustomForm* BuildSkinPanels() {
  plat::TForm* form = NewForm("Skin panels", 560, 230);
  struct Cell {
    plat::TBevelShape shape;
    const char* name;
  };
  const Cell cells[] = {
      {plat::TBevelShape::bsBox, "bsBox"},
      {plat::TBevelShape::bsFrame, "bsFrame"},
      {plat::TBevelShape::bsTopLine, "bsTopLine"},
      {plat::TBevelShape::bsBottomLine, "bsBottomLine"},
      {plat::TBevelShape::bsLeftLine, "bsLeftLine"},
      {plat::TBevelShape::bsRightLine, "bsRightLine"},
      {plat::TBevelShape::bsSpacer, "bsSpacer"},
  };
  // Four cells a row; i = 5 lands at x 148, y 120. The cells array has seven entries, so the
  // eighth panel must take the else branch and never index it.
  for (int i = 0; i < 8; ++i) {
    auto* panel = Place<TXSkinPanel>(form, form, 12 + (i % 4) * 136, 12 + (i / 4) * 108, 124, 96);
    panel->TitleBorder()->SetLeft(8);
    panel->TitleBorder()->SetRight(8);
    if (i < 7) {
      panel->SetBevelShape(cells[i].shape);
      panel->SetCaption(cells[i].name);
      if (i == 1) panel->SetBevelInner(plat::TBevelCut::bvLowered);
    } else {
      // A raised box with a title band at its top.
      panel->SetBevelStyle(plat::TBevelCut::bvRaised);
      panel->SetBevelOuter(plat::TBevelCut::bvRaised);
      // On a panel 96 high, a bottom border of 70 leaves 26 pixels at the top for the title.
      panel->TitleBorder()->SetBottom(70);
      panel->SetAlignment(plat::TAlignment::taLeftJustify);
      panel->SetCaption("Raised, titled");
    }
  }
  return form;
}

// The check argument decides both whether the check box is shown and whether it is checked. The
// two inner boxes start at 32 to leave room for the tool panel.
TXGroupPanel* AddGroup(plat::TForm* form, int y, const std::string& caption, bool check,
                       bool rolled_up) {
  auto* group = Place<TXGroupPanel>(form, form, 12, y, 296, 96);
  group->ToolPanel()->SetCaption(caption);
  group->ToolPanel()->SetAlignment(plat::TAlignment::taLeftJustify);
  group->SetShowCheckBox(check);
  group->SetChecked(check);
  auto* inside = Place<TXCheckBox>(group, form, 12, 32, 200, 17);
  inside->SetCaption("JPEG pictures");
  inside->SetChecked(true);
  auto* other = Place<TXCheckBox>(group, form, 12, 56, 200, 17);
  other->SetCaption("Camera raw files");
  // Comes last, so that the panel rolls up with its contents already in place.
  group->SetRollUpState(rolled_up);
  return group;
}

plat::TCustomForm* BuildGroupPanels() {
  plat::TForm* form = NewForm("Group panels", 320, 260);
  AddGroup(form, 12, "Photos (unrolled)", true, false);
  AddGroup(form, 120, "Videos (rolled up)", true, true);
  // The rolled-up group starts at 120 and this one at 152, so a rolled-up panel must fit in 32
  // pixels to avoid an overlap.
  TXGroupPanel* plain = AddGroup(form, 152, "Audio, no check box", false, false);
  plain->SetSelected(true);
  return form;
}

const plat::testing::TSceneRegistrar group_boxes("panels_group_boxes", BuildGroupBoxes);
const plat::testing::TSceneRegistrar skin_panels("panels_skin_panels", BuildSkinPanels);
const plat::testing::TSceneRegistrar group_panels("panels_group_panels", BuildGroupPanels);

}  // namespace

void LinkPanelScenes() {}

}  // namespace ui::testing
