/*
 * Registers two scenes, one of the label kinds with a composed text and one of the ways an image
 * is placed in its control. Both builders make the shared fonts first and return a form that owns
 * its controls. In the image scene one picture object serves a whole row of controls, which differ
 * only in position and bevels, so the row compares the placements side by side.
 */
#include "ui/testing/label_scenes.h"

#include <string>

#include "core/image_converters.h"
#include "platform/forms.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/scenes.h"
#include "ui/composer.h"
#include "ui/image_skin.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/shared_fonts.h"

namespace ui::testing {
namespace {

using plat::New;

// Sets only the left and top, leaving the width to the label's own sizing by its caption. It
// returns the exact class, so that a caller can go on with setters which only that class has.
template <class T>
T* AddLabel(plat::TCustomForm* form, const std::string& caption, int x, int y) {
  auto* label = New<T>(form);
  label->SetParent(form);
  label->SetLeft(x);
  label->SetTop(y);
  label->SetCaption(caption);
  return label;
}

plat::TCustomForm* BuildLabels() {
  XSkinData::InitSharedFonts();
  auto* form = New<plat::TForm>(nullptr);
  form->SetCaption("Labels");
  form->SetClientSize(420, 300);

  AddLabel<TXLabel>(form, "A plain label", 12, 12);
  AddLabel<TXLabel>(form, "A disabled label", 12, 34)->SetEnabled(false);
  AddLabel<TXLinkLabel>(form, "A link label", 12, 56)->SetLink("https://corvane.example/");
  auto* hot = AddLabel<TXLinkLabel>(form, "A link under the mouse", 12, 78);
  // Underlined by hand to show the look under the mouse, since no mouse is there in a scene.
  hot->Font().SetStyle(hot->Font().Style() | plat::fsUnderline);
  auto* effect = AddLabel<TXEffectLabel>(form, "A shadowed heading", 12, 102);
  effect->Font().Assign(XSkinData::UIHeadingFont());
  effect->SetShadowColor(plat::clSilver);
  effect->SetShadowDistance(2);

  auto* right = AddLabel<TXLabel>(form, "Right-justified", 300, 12);
  right->SetAlignment(plat::TAlignment::taRightJustify);
  // Placed by its width, so it has to follow the caption. The right edge comes to 408, which
  // leaves 12 of the form's 420, the same margin as on the left.
  right->SetLeft(408 - right->Width());

  // Starts without text and gets it last, after automatic sizing is off and the bounds are set, so
  // the long caption can't stretch the label.
  auto* wrapped = AddLabel<TXLabel>(form, "", 220, 40);
  wrapped->SetAutoSize(false);
  wrapped->SetWordWrap(true);
  wrapped->SetEllipsis(xepEndEllipsis);
  wrapped->SetBounds(220, 40, 188, 44);
  wrapped->SetColor(plat::clWindow);
  wrapped->SetCaption(
      "A wrapped label whose text is longer than its two lines, so that its end gives way "
      "to an ellipsis after the last word that fits");

  // Two composed lines of a bold label, plain text and links; the panel's
  // height follows them.
  auto* panel = New<plat::TPanel>(form);
  panel->SetParent(form);
  panel->SetBevelOuter(plat::TBevelCut::bvLowered);
  panel->SetBounds(12, 150, 396, 60);
  auto* composer = New<TXComposer>(form);
  // Opens the composition on the panel; the chain below adds the parts in reading order, and
  // Finish closes it.
  composer->BeginCompose(panel, {6, 2}, 0);
  composer->Add(TXComposableRef(New<TXComposableLabel>("Found:", &XSkinData::UIBoldFont())))
      ->Add(TXComposableRef(New<TXComposableLabel>("128 photos and 4 videos. Read")))
      ->Add(TXComposableRef(New<TXComposableLinkLabel>("the help", "https://corvane.example/help")))
      ->NewLine15()
      ->Add(TXComposableRef(New<TXComposableLabel>("or write to")))
      ->Add(TXComposableRef(
          New<TXComposableLinkLabel>("support@corvane.example", "support@corvane.example")))
      ->NewLine20()
      ->Finish();
  return form;
}

// A picture object of the bytes in that picture class (the caller owns it).
TXImageObject* PictureOf(const plat::test::Bytes& bytes, const std::string& data_class,
                         plat::TComponent* keeper) {
  XMedia::Graphics::Converters::RegisterPictureClasses();
  auto* image = New<TXContainedImage>(keeper);  // owns the object it shows
  auto data = plat::test::StreamOf(bytes);
  // Only a carrier for the bytes: it is freed when this function returns, so the object handed out
  // has to be the one held by the image.
  plat::Owned<TXImageObject> loaded(New<TXImageObject>());
  loaded->LoadFromStream(data_class, *data);
  image->SetImage(loaded.get());
  // The image is there only to keep the picture alive, not to be seen.
  image->SetVisible(false);
  // Belongs to the hidden image and so lives as long as the keeper.
  return image->ImageObject();
}

void AddRow(plat::TCustomForm* form, TXImageObject* picture, const std::string& what, int y) {
  // One column of the row: the bevel goes around the control, the image bevel around the picture
  // itself.
  struct Shown {
    TXImagePosition position;
    plat::TBevelCut bevel, image_bevel;
    const char* name;
  };
  const Shown shown[] = {
      {ipDefault, plat::TBevelCut::bvLowered, plat::TBevelCut::bvNone, "ipDefault"},
      {ipBestFit, plat::TBevelCut::bvLowered, plat::TBevelCut::bvNone, "ipBestFit"},
      {ipBestFit, plat::TBevelCut::bvRaised, plat::TBevelCut::bvLowered, "ipBestFit framed"},
      {ipCenter, plat::TBevelCut::bvLowered, plat::TBevelCut::bvNone, "ipCenter"},
      {ipStretch, plat::TBevelCut::bvSpace, plat::TBevelCut::bvNone, "ipStretch"},
  };
  AddLabel<TXLabel>(form, what, 12, y);
  int x = 12;
  for (const Shown& s : shown) {
    AddLabel<TXLabel>(form, s.name, x, y + 20);
    auto* image = New<TXImage>(form);
    image->SetParent(form);
    image->SetBounds(x, y + 40, 120, 80);
    image->SetBgColor(plat::clWindow);
    image->SetBevelStyle(s.bevel);
    image->SetImageBevelStyle(s.image_bevel);
    image->SetPosition(s.position);
    image->SetResample(true);
    image->SetImage(picture);
    // The control's width of 120 and a gap of 12. The fifth column starts at 12 + 4 * 132 = 540
    // and ends at 660, 12 short of the form's edge.
    x += 132;
  }
}

plat::TCustomForm* BuildImagePositions() {
  XSkinData::InitSharedFonts();
  auto* form = New<plat::TForm>(nullptr);
  form->SetCaption("Image positions");
  form->SetClientSize(672, 300);
  // The form is the keeper, so the picture lasts as long as the controls that show it.
  TXImageObject* wide =
      PictureOf(plat::test::MakeJpeg(200, 100, plat::clBlue, 90, true), "TJPEGImage", form);
  AddRow(form, wide, "A picture larger than the control (200 x 100)", 8);
  // Owned by the form, because the icon taken from it below has to outlive this function.
  auto* data = New<TxskWinData>(form);
  TXImageObject* icon = data->InfoImages()->Images()->Items(0)->Data();
  // The size in the heading is read from the icon, so the text stays right if the picture changes.
  // The row starts at 150, below the first one, whose images end at 8 + 40 + 80 = 128.
  AddRow(form, icon,
         "A smaller picture with transparency (" + std::to_string(icon->Width()) + " x " +
             std::to_string(icon->Height()) + ")",
         150);
  return form;
}

const plat::testing::TSceneRegistrar labels("labels", BuildLabels);
const plat::testing::TSceneRegistrar image_positions("images_positions", BuildImagePositions);

}  // namespace

void LinkLabelScenes() {}

}  // namespace ui::testing
