// Scenes of the message dialog: a warning, a Yes/No question, the check-box
// form, a composed dialog and one without a picture, with English texts.
#pragma once

#include "core/embedded_english.h"
#include "core/image_converters.h"
#include "core/language_pack.h"
#include "platform/forms.h"
#include "ui/base_forms.h"
#include "ui/image_skin.h"
#include "ui/message_dialog.h"

namespace ui::testing {

// Takes the skin's standard pictures down with the scene's form; made first
// on the form, so it goes after the pictures that show them.
class SceneSkin : public plat::TComponent {
  PLAT_CLASS(SceneSkin, plat::TComponent)

 public:
  ~SceneSkin() override {
    XPulse::Skin::FinalizeSkinWinDataUnit();
    XPulse::Skin::FinalizeImageSkinUnit();
  }
};

// A form for a dialog with the English texts and, unless a skin is up
// already, the skin's standard pictures for as long as the form lives.
inline TXWinForm* NewDialogForm() {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  XMedia::Graphics::Converters::RegisterPictureClasses();
  auto* form = plat::New<TXWinForm>(nullptr);
  if (!XPulse::Skin::CVSkin()) {
    plat::New<SceneSkin>(form);
    XPulse::Skin::InitializeImageSkinUnit();
    XPulse::Skin::InitializeSkinWinDataUnit();
  }
  return form;
}

// A message dialog's form as a scene, with the English texts and the skin's
// standard pictures. Inline, so other folders' scenes need not link this
// folder's test library.
inline plat::TCustomForm* BuildMessageScene(const XForms::TXMessageDialogArgs& args) {
  TXWinForm* form = NewDialogForm();
  XForms::BuildMessageDialog(*form, args, nullptr);
  return form;
}

// Keeps the scenes linked into a program that names this.
void LinkMessageDialogScenes();

}  // namespace ui::testing
