#include "ui/testing/rich_edit_scenes.h"

#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/testing/scenes.h"
#include "ui/rich_edit.h"

namespace ui::testing {
namespace {

constexpr const char* kSample =
    "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Sans;}{\\f1\\fcharset204 Sans;}}"
    "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green110\\blue0;}"
    "\\qc{\\b\\fs32 Rendered rich text}\\par\\pard "
    "{\\cf1 Red}, {\\cf2 green} and {\\i italic} words; \\'e8esky: {\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}\\par "
    "\\li720 An indented paragraph that wraps at the width of the bitmap, three hundred pixels.\\par\\pard "
    "{\\field{\\*\\fldinst HYPERLINK \"https://corvane.example/\"}{\\fldrslt a link}}\\par}";

plat::TCustomForm* BuildRenderedRtf() {
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("RenderRtfToBitmap");
  form->SetClientSize(320, 200);
  form->SetColor(plat::clBtnFace);
  plat::Owned<plat::TBitmap> bitmap(plat::New<plat::TBitmap>());
  RenderRtfToBitmap(form, kSample, *bitmap, 300, 600, 4, 4, 4, 4);
  auto* image = plat::New<plat::TImage>(form);
  image->SetParent(form);
  image->SetBounds(10, 10, 300, 180);
  image->Picture().SetGraphic(std::move(bitmap));
  return form;
}

const plat::testing::TSceneRegistrar rendered("rich_edit_render", BuildRenderedRtf);

}  // namespace

void LinkRichEditScenes() {}

}  // namespace ui::testing
