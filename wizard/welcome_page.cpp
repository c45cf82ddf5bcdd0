/*
 * Lays out the welcome page from fixed design coordinates and fills it in later steps. BuildDesign
 * makes the controls, and the other methods rely on them. AfterConstruction takes the pictures
 * from the engine's skin and sets fonts and heights, Localize puts in the texts, and FrameShowing
 * hides the tip row and moves the start picture.
 */
#include "wizard/welcome_page.h"

#include "core/language_table.h"
#include "platform/colors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "ui/shared_fonts.h"
#include "ui/window_utils.h"
#include "wizard/wizard_texts.h"

using XCore::WinUtils::ScaledToScreen;

namespace {

// The frame owns the image, while the parent sets where its coordinates count from: the About
// picture's 16, 30 is measured inside the group box.
TXImage* NewImage(TXCustomDRFrame* frame, plat::TWinControl* parent, int x, int y, int w, int h) {
  auto* image = plat::New<TXImage>(frame);
  image->SetParent(parent);
  image->SetBounds(x, y, w, h);
  image->SetBevelStyle(plat::TBevelCut::bvNone);
  image->SetImageBevelStyle(plat::TBevelCut::bvNone);
  image->SetBgColor(plat::clBtnFace);
  return image;
}

}  // namespace

void TXDRWelcomeFrm::BuildDesign() {
  TXCustomDRFrame::BuildDesign();
  AboutGroupBox = plat::New<TXGroupBox>(this);
  AboutGroupBox->SetParent(this);
  AboutGroupBox->SetBounds(8, 12, 608, 88);
  AboutGroupBox->SetAlign(plat::TAlign::alTop);
  AboutGroupBox->SetCaption("About the Program");
  AboutImage = NewImage(this, AboutGroupBox, 16, 30, 32, 32);
  AboutImage->SetPosition(ipStretch);
  AboutImage->SetResample(true);
  AboutLabel = plat::New<TXLabel>(this);
  AboutLabel->SetParent(AboutGroupBox);
  AboutLabel->SetAutoSize(false);  // the design's box holds the text
  AboutLabel->SetBounds(60, 27, 532, 50);
  AboutLabel->SetWordWrap(true);
  // The label ends at 60 + 532 = 592, 16 short of the box's 608; the right anchor keeps that
  // margin when the box widens.
  AboutLabel->SetAnchors(plat::akLeft | plat::akTop | plat::akRight);

  StartImage = NewImage(this, this, 112, 104, 400, 200);
  StartImage->SetPosition(ipStretch);
  StartImage->SetResample(true);
  StartImage->SetAnchors(plat::akLeft | plat::akBottom);

  InfoImage = NewImage(this, this, 20, 308, 32, 32);
  Label1 = plat::New<TXLabel>(this);
  Label1->SetParent(this);
  Label1->SetBounds(60, 316, 40, 13);
  Label2 = plat::New<TXLinkLabel>(this);
  Label2->SetParent(this);
  Label2->SetBounds(104, 316, 60, 13);
  Label3 = plat::New<TXLabel>(this);
  Label3->SetParent(this);
  Label3->SetBounds(168, 316, 300, 13);
}

void TXDRWelcomeFrm::AfterConstruction() {
  TXCustomDRFrame::AfterConstruction();
  // Without an engine the fonts and heights below are left as designed too, not just the pictures.
  if (!Engine) return;
  // A skin without one of the pictures leaves its image empty.
  IXDRSkin* skin = Engine->ViewGear() ? Engine->ViewGear()->Skin.Get() : nullptr;
  TXImageCollection* pictures = skin ? skin->GetImages() : nullptr;
  auto picture = [pictures](const char* name) {
    return pictures ? pictures->FindByName(name) : nullptr;
  };
  StartImage->SetImageItem(picture("start"));
  AboutImage->SetImageItem(picture("smiley"));
  InfoImage->SetImageItem(picture("arrow"));
  // The group box's caption stands out in the shared font, not in whatever
  // the host window uses.
  AboutGroupBox->Font().Assign(XSkinData::UIBoldFont());
  // Only the caption stands out: the description reads in the plain font.
  AboutLabel->Font().Assign(XSkinData::UIFont());
  // The box is sized first because the label's height is derived from it. Unscaled, that gives 88
  // - 27 - 4 = 57 instead of the designed 50.
  AboutGroupBox->SetHeight(ScaledToScreen(88));
  AboutLabel->SetHeight(AboutGroupBox->Height() - AboutLabel->Top() - 4);
}

void TXDRWelcomeFrm::Localize() {
  TXCustomDRFrame::Localize();
  // Nothing to translate until BuildDesign has run; the labels are made in the same call as the
  // box, so one test covers them.
  if (!AboutGroupBox) return;
  AboutGroupBox->SetCaption(XPulse::Lg::GetText(wizard::kTextAboutProgram));
  AboutLabel->SetCaption(XPulse::Lg::GetText(wizard::kTextProgramDescription));
  Label1->SetCaption(XPulse::Lg::GetText(wizard::kTextTip) + ": ");
}

void TXDRWelcomeFrm::FrameShowing() {
  TXCustomDRFrame::FrameShowing();
  // The casts give the list one element type, since the pointers are of three classes.
  for (plat::TControl* c :
       {static_cast<plat::TControl*>(InfoImage), static_cast<plat::TControl*>(Label1),
        static_cast<plat::TControl*>(Label2), static_cast<plat::TControl*>(Label3)})
    c->SetVisible(false);
  // With the tip row hidden, the picture may reach into its place: unscaled, 127 + 200 = 327, past
  // the row's top at 308.
  StartImage->SetTop(ScaledToScreen(127));
}
