/*
 * Shows one sample RTF document in two ways: loaded into a help form through a stream object, and
 * rendered into a bitmap that an image control displays. The document is assembled as a string,
 * with its picture drawn pixel by pixel, saved as PNG and written out in hexadecimal. No file is
 * read, so both scenes depend only on this code and the embedded language pack.
 */
#include "ui/testing/rich_edit_scenes.h"

#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/stream_containers.h"
#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/png.h"
#include "platform/testing/scenes.h"
#include "ui/control_skin.h"
#include "ui/help_dialog.h"
#include "ui/rich_edit.h"

namespace ui::testing {
namespace {

// A small picture drawn in code (a memory card in front of a blue field), as
// the hexadecimal PNG data of an RTF picture.
std::string CardPictureHex() {
  plat::Owned<plat::TPngImage> png(plat::New<plat::TPngImage>());
  png->CreateBlank(64, 40, false);
  for (int y = 0; y < 40; ++y) {
    uint32_t* row = png->ScanLine(y);
    for (int x = 0; x < 64; ++x) {
      // The card covers columns 20 to 43 and rows 6 to 35, less its upper right corner.
      const bool card = x >= 20 && x < 44 && y >= 6 && y < 36 && !(x >= 36 && y < 12);
      // Contacts alternate in fours: columns 26 and 27 give remainders 0 and 1 and are gold, 28
      // and 29 give 2 and 3 and keep the card's colour.
      const bool contact = card && y >= 28 && y < 34 && (x - 22) % 4 < 2;
      // A contact is also part of the card, so it has to be tested first. The field brightens
      // downwards; at row 39 green reaches 0x8E and blue 0xEE, so neither overflows its byte.
      row[x] = contact ? 0xFFD4A017
               : card  ? 0xFF303840
                       : 0xFF000000 | (0x40 + y * 2) << 8 | (0xA0 + y * 2);
    }
  }
  plat::Owned<plat::TMemoryStream> bytes(plat::New<plat::TMemoryStream>());
  png->SaveToStream(*bytes);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  const uint8_t* data = bytes->Memory();
  for (int64_t i = 0; i < bytes->Size(); ++i) {
    // High half first, as RTF expects: the PNG's leading byte 0x89 becomes "89".
    hex += kHex[data[i] >> 4];
    hex += kHex[data[i] & 15];
  }
  return hex;
}

// A help document that touches most of what the reader takes: headings,
// colours, a tabbed list, a table, a picture, links, and Czech and Russian
// text in the code pages of the document and of a font.
std::string SampleHelpDocument() {
  // Font 1 declares charset 204, so its escapes are read as Cyrillic, while the rest uses code
  // page 1250. picw and pich must match the 64x40 picture, and the goal sizes are 15 twips per
  // pixel: 960 / 64 and 600 / 40. The blank after pichgoal600 ends that control word; without it
  // the first hex digits would be read as part of its number. Each table row repeats its cell
  // edges, since trowd resets the row's definition.
  return "{\\rtf1\\ansi\\ansicpg1250\\deff0"
         "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}{\\f1\\fswiss\\fcharset204 Arial;}"
         "{\\f2\\fmodern\\fcharset0 Courier New;}}"
         "{\\colortbl;\\red31\\green73\\blue125;\\red192\\green0\\blue0;\\red0\\green128\\blue0;"
         "\\red110\\green110\\blue110;}\n"
         "\\pard\\plain\\fs20{\\b\\fs32\\cf1 Keldane Help}\\par\n"
         "{\\cf4\\i Recover lost photos, videos and music from cards and drives.}\\par\n"
         "\\pard{\\b\\fs24\\cf1 Before you start}\\par\n"
         "\\pard\\li360 Do {\\b not} save anything on the card you recover from: "
         "{\\cf2 every new file may overwrite a lost one}. Found files are "
         "{\\cf3 restored to another drive}.\\par\n"
         "\\pard{\\b\\fs24\\cf1 Steps}\\par\n"
         "\\pard\\li360\\tx720\\tx3800 1.\\tab Choose the card\\tab {\\cf4 the list shows every "
         "drive}\\par\n"
         "2.\\tab Choose the file types\\tab {\\cf4 photos, videos, audio}\\par\n"
         "3.\\tab Start the scan\\tab {\\cf4 it only reads the card}\\par\n"
         "\\pard{\\b\\fs24\\cf1 Supported cards}\\par\n"
         "\\trowd\\cellx2600\\cellx5200\\cellx7800"
         "\\pard\\intbl{\\b Card}\\cell{\\b File system}\\cell{\\b Largest size}\\cell\\row\n"
         "\\trowd\\cellx2600\\cellx5200\\cellx7800"
         "\\pard\\intbl SD, SDHC\\cell FAT, FAT32\\cell 32 GB\\cell\\row\n"
         "\\trowd\\cellx2600\\cellx5200\\cellx7800"
         "\\pard\\intbl SDXC, CFexpress\\cell exFAT\\cell 2 TB\\cell\\row\n"
         "\\pard{\\pict\\pngblip\\picw64\\pich40\\picwgoal960\\pichgoal600 " +
         CardPictureHex() +
         "} A card with its contacts showing.\\par\n"
         "\\pard{\\b\\fs24\\cf1 Other languages}\\par\n"
         "\\pard\\li360 \\'c8esky: P\\'f8\\'edli\\'9a \\'9elu\\'9dou\\'e8k\\'fd k\\'f9\\'f2 "
         "\\'fap\\'ecl \\'ef\\'e1belsk\\'e9 \\'f3dy.\\par\n"
         "{\\f1 \\'d0\\'f3\\'f1\\'f1\\'ea\\'e8\\'e9: "
         "\\'c2\\'ee\\'f1\\'f1\\'f2\\'e0\\'ed\\'ee\\'e2\\'eb\\'e5\\'ed\\'e8"
         "\\'e5 \\'f4\\'e0\\'e9\\'eb\\'ee\\'e2}\\par\n"
         "\\pard{\\b\\fs24\\cf1 Help and contact}\\par\n"
         "\\pard\\li360 Read more on {\\field{\\*\\fldinst HYPERLINK "
         "\"https://corvane.example/help\"}"
         "{\\fldrslt the support pages}} or write to "
         "{\\field{\\*\\fldinst HYPERLINK \"mailto:help@corvane.example\"}{\\fldrslt "
         "help@corvane.example}}."
         "\\par\n"
         "{\\f2\\fs18 Version 5.0 \\endash  \\'a9 Corvane}\\par}";
}

void LoadEnglish() {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
}

// Language and skins are set up before the form is created. The options and the document end with
// this function, so the form can rely on them only during ReadOptions and ReadData.
plat::TCustomForm* BuildHelpViewer() {
  LoadEnglish();
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  auto* form = plat::New<TXHelpFrm>(nullptr);
  TXHelpDialogOptions options;
  form->ReadOptions(&options);
  plat::Owned<TXStreamObject> document(plat::New<TXStreamObject>());
  const std::string rtf = SampleHelpDocument();
  // The length is passed explicitly, so the stream gets the text without a terminating zero.
  document->DataStream()->Write(rtf.data(), static_cast<int64_t>(rtf.size()));
  form->ReadData(document.get());
  return form;
}

plat::TCustomForm* BuildRenderedRtf() {
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("RenderRtfToBitmap");
  form->SetColor(plat::clBtnFace);
  plat::Owned<plat::TBitmap> bitmap(plat::New<plat::TBitmap>());
  RenderRtfToBitmap(form, SampleHelpDocument(), *bitmap, 300, 2000, 4, 4, 4, 4);
  // The height is known only after rendering and must be read before the bitmap is moved away. A
  // result 500 high gives a client area of 320x520, with margins of 10 around the image.
  const int height = bitmap->Height();
  form->SetClientSize(320, height + 20);
  auto* image = plat::New<plat::TImage>(form);
  image->SetParent(form);
  image->SetBounds(10, 10, 300, height);
  // Hands the bitmap over to the picture; the local owner must not be used after this.
  image->Picture().SetGraphic(std::move(bitmap));
  return form;
}

// Registered by function, so the name on the left is what identifies the scene.
const plat::testing::TSceneRegistrar help("help_viewer", BuildHelpViewer);
const plat::testing::TSceneRegistrar rendered("rich_edit_render", BuildRenderedRtf);

}  // namespace

void LinkRichEditScenes() {}

}  // namespace ui::testing
