/*
 * Builds a row of four buttons that each open a web page, and paints their pictures. BuildDesign
 * makes two picture lists, normal and hot, fills them from embedded PNGs and gives each button the
 * same index in both; Paint later picks one list by the mouse state. A click runs the button's
 * handler, which passes a fixed path through OpenSharePage to the desktop. AfterConstruction
 * replaces the top padding when the screen is not at 96 pixels per inch.
 */
#include "wizard/share_frame.h"

#include <string>
#include <string_view>

#include "platform/png.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/stream.h"
#include "platform/text.h"
#include "ui/embedded_skin_pictures.h"
#include "wizard/embedded_recovery_pictures.h"
#include "wizard/web_addresses.h"

namespace {

constexpr int kGlyphSize = 23;

// The drawn glyph of that name into the list; a missing one leaves a blank
// picture, so the indexes still match the buttons.
void AddGlyph(plat::TImageList& list, const std::string& name) {
  plat::Owned<plat::TBitmap> bitmap(plat::New<plat::TBitmap>());
  bitmap->SetPixelFormat(plat::TPixelFormat::pf32bit);
  bitmap->SetSize(kGlyphSize, kGlyphSize);
  const auto bytes = XPulse::Skin::FindEmbeddedPicture(wizard::EmbeddedRecoveryPictures(), name);
  if (!bytes.empty()) {
    plat::TMemoryStream data;
    data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, and the PNG is read from the current position, so
    // rewind first.
    data.SetPosition(0);
    plat::TPngImage png;
    png.LoadFromStream(data);
    bitmap->Assign(png);
  }
  list.Add(*bitmap);
}

// The page goes to the desktop's browser as an address; nothing is run.
void OpenSharePage(std::string_view path) { plat::OpenWithDesktop(wizard::ShareAddress(path)); }

}  // namespace

void TXShareToolButton::Paint() {
  plat::TSpeedButton::Paint();  // the face, and the flat frame while hot
  const plat::TImageList* list = Hot() && HotImages ? HotImages : Images;
  // An index outside the list draws the face alone; the default of -1 ends here too.
  if (!list || ImageIndex < 0 || ImageIndex >= list->Count()) return;
  // Centred by whole pixels: a 23 x 23 glyph on a 32 x 29 button starts at (4, 3).
  list->Draw(Canvas(), (Width() - list->Width()) / 2, (Height() - list->Height()) / 2, ImageIndex);
}

void TXVLMShareFrm::BuildDesign() {
  TXCustomFrame::BuildDesign();
  SetBounds(0, 0, 451, 37);
  SetAlign(plat::TAlign::alTop);
  SetPadding({0, 1, 0, 0});
  // The buttons keep bare pointers to these lists, which the frame owns, so the lists must exist
  // before the loop and for as long as a button may paint.
  images_.reset(plat::New<plat::TImageList>());
  hot_images_.reset(plat::New<plat::TImageList>());
  for (plat::TImageList* list : {images_.get(), hot_images_.get()})
    list->SetSize(kGlyphSize, kGlyphSize);
  ToolBar1 = plat::New<plat::TPanel>(this);
  ToolBar1->SetParent(this);
  ToolBar1->SetBevelOuter(plat::TBevelCut::bvNone);
  ToolBar1->SetCaption("");
  ToolBar1->SetAlign(plat::TAlign::alClient);
  ToolBar1->SetShowHint(true);
  // Row order decides index, glyph and place: the third row becomes index 2, takes the glyphs
  // share3 and share3hot and stands at x = 64.
  const struct {
    TXShareToolButton** button;
    const char* hint;
    plat::TNotifyEvent execute;
  } buttons[] = {
      {&ToolButton1, "Share on FaceBook",
       plat::TNotifyEvent::Of<&TXVLMShareFrm::actShareFacebookExecute>(this)},
      {&ToolButton2, "Share on Google+",
       plat::TNotifyEvent::Of<&TXVLMShareFrm::actShareGooglePlusExecute>(this)},
      {&ToolButton3, "Tweet on Twitter!",
       plat::TNotifyEvent::Of<&TXVLMShareFrm::actShareTwitterExecute>(this)},
      {&ToolButton4, "Pin to Pinterest!",
       plat::TNotifyEvent::Of<&TXVLMShareFrm::actSharePinterestExecute>(this)},
  };
  int index = 0;
  for (const auto& b : buttons) {
    const std::string glyph = "share" + std::to_string(index + 1);
    AddGlyph(*images_, glyph);
    AddGlyph(*hot_images_, glyph + "hot");
    auto* button = plat::New<TXShareToolButton>(this);
    button->SetParent(ToolBar1);
    button->SetBounds(index * 32, 0, 32, 29);
    button->SetFlat(true);
    button->SetHint(b.hint);
    button->SetShowHint(true);
    button->Images = images_.get();
    button->HotImages = hot_images_.get();
    button->ImageIndex = index;
    button->OnClick = b.execute;
    *b.button = button;
    ++index;
  }
}

void TXVLMShareFrm::AfterConstruction() {
  TXCustomFrame::AfterConstruction();
  const int ppi = plat::Screen().PixelsPerInch();
  if (ppi != 96) {
    plat::TPadding padding = Padding();
    // At 144 pixels per inch this gives 4 * 144 / 96 = 6; at 96 the branch is skipped and the
    // designed top of 1 stays.
    padding.Top = plat::MulDiv(4, ppi, 96);
    SetPadding(padding);
  }
}

void TXVLMShareFrm::actShareFacebookExecute(plat::TObject*) { OpenSharePage("share-vlm-fb"); }
void TXVLMShareFrm::actShareGooglePlusExecute(plat::TObject*) { OpenSharePage("share-vlm-gplus"); }
void TXVLMShareFrm::actShareTwitterExecute(plat::TObject*) { OpenSharePage("share-vlm-twitt"); }
void TXVLMShareFrm::actSharePinterestExecute(plat::TObject*) { OpenSharePage("share-vlm-pinto"); }
