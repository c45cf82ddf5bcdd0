#include "ui/testing/about_scenes.h"

#include "core/application.h"
#include "core/embedded_english.h"
#include "core/image_converters.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/screen.h"
#include "platform/testing/scenes.h"
#include "ui/about_dialog.h"
#include "ui/labels.h"
#include "ui/shared_fonts.h"
#include "ui/testing/message_dialog_scenes.h"

namespace ui::testing {
namespace {

// What the main module composes: the title, a version and a line of rights.
void ComposeProductText(IXComposer* composer) {
  composer->Reset()
      ->Add(TXComposableRef(plat::New<TXComposableLabel>("Keldane", &XSkinData::UIBoldFont10())))
      ->NewLine15()
      ->NewLine1()
      ->Add(TXComposableRef(
          plat::New<TXComposableLabel>("Version: 5.0.0.812", &XSkinData::UISmallFont())))
      ->NewLine15()
      ->Add(TXComposableRef(plat::New<TXComposableLabel>(
          "Copyright (c) Corvane. All rights reserved.", &XSkinData::UISmallFont())))
      ->NewLine20()
      ->Finish();
}

void UseScreen(int ppi) {
  plat::SetScreenPixelsPerInchForTesting(ppi);
  XSkinData::FinalizeSharedFontsUnit();
  XSkinData::InitSharedFonts();
}

// Keeps the scene's resolution, and the shared fonts made for it, while
// the box lives: its fonts turn points into pixels when they paint.
class SceneScreen : public plat::TComponent {
  PLAT_CLASS(SceneScreen, plat::TComponent)

 public:
  ~SceneScreen() override { UseScreen(0); }
};

// The box as it opens on a screen of `ppi`.
plat::TCustomForm* BuildAboutBox(int ppi, TXComposeMethod compose) {
  UseScreen(ppi);
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  XMedia::Graphics::Converters::RegisterPictureClasses();
  auto* form = plat::New<TXAboutFrm>(nullptr);
  plat::New<SceneScreen>(form);
  if (!XPulse::Skin::CVSkin()) {  // the skin's pictures, as long as the box lives
    plat::New<SceneSkin>(form);
    XPulse::Skin::InitializeImageSkinUnit();
    XPulse::Skin::InitializeSkinWinDataUnit();
  }
  XPulse::App::SetApplicationTitle("Keldane");
  plat::Owned<TXAboutDialogOptions> options(plat::New<TXAboutDialogOptions>(nullptr));
  options->ShowUpdatesButton = true;
  options->ComposeMethod = compose;
  form->ReadOptions(options.get());
  return form;
}

const plat::testing::TSceneRegistrar about("about_box",
                                           [] { return BuildAboutBox(96, &ComposeProductText); });
// The default text, no compose method.
const plat::testing::TSceneRegistrar about_144("about_box_144",
                                               [] { return BuildAboutBox(144, nullptr); });

}  // namespace

void LinkAboutScenes() {}

}  // namespace ui::testing
