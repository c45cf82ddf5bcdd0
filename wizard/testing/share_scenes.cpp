/*
 * Registers one scene: a form with a borderless panel on which a composer places the share frame,
 * and a second step that moves the pointer onto one of the frame's buttons. The two steps share no
 * variable: the second finds the frame again through the form's components.
 */
#include "wizard/testing/share_scenes.h"

#include "platform/ext_controls.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"
#include "ui/composable_frame.h"
#include "wizard/share_frame.h"

namespace wizard::testing {
namespace {

// The composer keeps the frame; the form keeps the composer.
plat::TCustomForm* BuildShareRow() {
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("Share");
  form->SetClientSize(470, 56);
  auto* row = plat::New<plat::TPanel>(form);
  row->SetParent(form);
  row->SetBevelOuter(plat::TBevelCut::bvNone);
  row->SetCaption("");
  row->SetBounds(8, 8, 454, 40);
  auto* composer = plat::New<TXComposer>(form);
  composer->BeginCompose(row, {0, 0}, 0);
  composer->Add(TXComposableRef(plat::New<TXComposableFrame>(TXVLMShareFrm::StaticClass())));
  return form;
}

void HoverSecondButton(plat::TCustomForm& form) {
  // The casts pass over the row panel, which the form owns too; Items(0) expects the composer to
  // hold a control.
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* composer = dynamic_cast<TXComposer*>(form.Components(i)))
      if (auto* frame = dynamic_cast<TXVLMShareFrm*>(composer->Controls().Items(0)))
        plat::testing::WindowManagerEnter(*frame->ToolButton2);
}

const plat::testing::TSceneRegistrar share("wizard_share_frame", BuildShareRow, HoverSecondButton);

}  // namespace

void LinkShareScenes() {}

}  // namespace wizard::testing
