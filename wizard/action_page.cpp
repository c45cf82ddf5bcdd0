/*
 * Builds a page with three radio choices, each with a picture and an explanation beside it, and
 * announces the chosen one as a code from 0 to 2. BuildDesign creates the controls at fixed design
 * positions; FrameShowing then sets the bold font, loads the pictures and widens the radios if
 * their captions need it. Clicks and update requests both end in AnnounceAction, which reads the
 * radios afresh, so no separate copy of the choice has to be kept in step.
 */
#include "wizard/action_page.h"

#include <algorithm>
#include <string>

#include "core/notifications.h"
#include "platform/draw_text.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "recovery/found_files.h"
#include "ui/image_skin.h"
#include "ui/window_utils.h"

namespace {

// The frame owns the radio but the group box is its parent, which makes the three radios exclude
// one another and y relative to the box.
TXRadioButton* NewRadio(TXDRActionFrm* frame, int y, const char* caption) {
  auto* button = plat::New<TXRadioButton>(frame);
  button->SetParent(frame->SelectActionGroupBox);
  button->SetBounds(12, y, 268, 17);
  button->SetCaption(caption);
  button->OnClick = plat::TNotifyEvent::Of<&TXDRActionFrm::ActionBtnClick>(frame);
  return button;
}

TXLabel* NewLabel(TXDRActionFrm* frame, int x, int y, int width, int height, const char* caption) {
  auto* label = plat::New<TXLabel>(frame);
  label->SetParent(frame->SelectActionGroupBox);
  label->SetAutoSize(false);  // the design's box holds the text
  label->SetBounds(x, y, width, height);
  label->SetWordWrap(true);
  label->SetCaption(caption);
  return label;
}

TXImage* NewInfoImage(TXDRActionFrm* frame, int y) {
  auto* image = plat::New<TXImage>(frame);
  image->SetParent(frame->SelectActionGroupBox);
  image->SetBounds(282, y, 32, 32);
  return image;
}

// The height of text wrapped at `width` in `font`.
int wrapped_height(const std::string& text, const plat::TFont& font, int width) {
  plat::TBitmap scratch;
  // The bitmap only lends a canvas to measure on; DT_CALCRECT makes DrawText extend the
  // rectangle's bottom instead of drawing.
  scratch.SetSize(1, 1);
  scratch.Canvas().Font.Assign(font);
  plat::TRect rect = plat::Rect(0, 0, width, 0);
  // DT_NOPREFIX counts an ampersand as an ordinary character rather than as a shortcut mark.
  plat::DrawText(scratch.Canvas(), text, rect,
                 plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
  return rect.Height();
}

}  // namespace

void TXDRActionFrm::BuildDesign() {
  TXCustomDRFrame::BuildDesign();
  SelectActionGroupBox = plat::New<TXGroupBox>(this);
  SelectActionGroupBox->SetParent(this);
  SelectActionGroupBox->SetAlign(plat::TAlign::alClient);
  SelectActionGroupBox->SetCaption("Select Action");

  RecoverDiskBtn = NewRadio(this, 28, "Restore photos directly from memory card");
  CreateDiskImageBtn = NewRadio(this, 136, "Create memory card image file");
  RecoverDiskImageBtn = NewRadio(this, 252, "Parse existing memory card image file");
  // Checking a radio from code also runs its click handler, which reads the other two radios, so
  // all three must exist by now.
  RecoverDiskBtn->SetChecked(true);
  Label4 = NewLabel(this, 28, 156, 220, 13, "(for damaged or very large cards)");

  Info1Image = NewInfoImage(this, 28);
  Info2Image = NewInfoImage(this, 136);
  Info3Image = NewInfoImage(this, 252);
  Label1 = NewLabel(this, 322, 28, 270, 60,
                    "This is the default option that should be sufficient in most cases. If you "
                    "are unsure what to do, simply use this option.");
  Label2 = NewLabel(this, 322, 136, 270, 100,
                    "You can select this option if you think your card is damaged or access to "
                    "the card is slow (if you are using older USB or slow card reader). This will "
                    "create memory card image file (*.bin). To actually recover images you will "
                    "later have to \"Parse memory card image file\" (see below).");
  Label3 = NewLabel(this, 322, 252, 270, 60,
                    "If you already created memory card image file (*.bin) use this option to "
                    "extract images from this file.");
}

void TXDRActionFrm::FrameShowing() {
  TXCustomDRFrame::FrameShowing();
  // Bold comes before FitRadioCaptions, which measures the label's wrapped height in its current
  // font.
  Label1->Font().SetStyle(plat::fsBold);
  const int size = plat::MulDiv(32, plat::Screen().PixelsPerInch(), 96);
  for (TXImage* image : {Info1Image, Info2Image, Info3Image}) {
    image->SetImageSize(size);
    image->SetImageFromCollection(XPulse::Skin::SkinInfoImages());
  }
  FitRadioCaptions();
}

void TXDRActionFrm::FitRadioCaptions() {
  // The design's column fits the captions in a narrow font; a wider screen
  // font takes the room it needs from the explanations beside them, which
  // then wrap onto more lines and grow down as far as the next row.
  const int box = plat::MulDiv(20, plat::Screen().PixelsPerInch(), 96);
  TXRadioButton* const radios[] = {RecoverDiskBtn, CreateDiskImageBtn, RecoverDiskImageBtn};
  int needed = 0;
  for (TXRadioButton* radio : radios)
    needed =
        std::max(needed, XCore::WinUtils::TextWidthInFont(radio->Caption(), radio->Font()) + box);
  // If the widest caption needs 320 with its box, more is 320 - 268 = 52: pictures move from 282
  // to 334, explanations from 322 to 374, and these narrow from 270 to 218. Their right edge stays
  // at 592. On a later call with the same font more is 0, so nothing moves twice.
  const int more = needed - RecoverDiskBtn->Width();
  if (more <= 0) return;
  for (TXRadioButton* radio : radios) radio->SetWidth(radio->Width() + more);
  for (TXImage* image : {Info1Image, Info2Image, Info3Image}) image->SetLeft(image->Left() + more);
  TXLabel* const labels[] = {Label1, Label2, Label3};
  for (int i = 0; i < 3; ++i) {
    TXLabel* label = labels[i];
    label->SetBounds(label->Left() + more, label->Top(), label->Width() - more, label->Height());
    // The first label may grow from its top at 28 down to the second's at 136, so to 108 at most;
    // the last has the group box's bottom as its limit. Text needing more than that is cut off.
    const int bottom = i < 2 ? labels[i + 1]->Top() : SelectActionGroupBox->ClientHeight();
    const int height = wrapped_height(label->Caption(), label->Font(), label->Width());
    if (height > label->Height()) label->SetHeight(std::min(height, bottom - label->Top()));
  }
}

// The disk radio is not consulted: 0 is also the answer when no radio is checked.
uint8_t TXDRActionFrm::SelectedAction() const {
  if (CreateDiskImageBtn->Checked()) return 1;
  if (RecoverDiskImageBtn->Checked()) return 2;
  return 0;
}

void TXDRActionFrm::ActionBtnClick(plat::TObject*) { AnnounceAction(); }

// The notification is not looked at, so null is accepted.
void TXDRActionFrm::ProcessUpdateDataNotification(IXNotification*) { AnnounceAction(); }

void TXDRActionFrm::AnnounceAction() {
  // The local reference keeps the notification and its aspect alive until ProcessNotification
  // returns.
  TXNotificationRef n = TXNotification<TXCustomAspect>::Make(
      plat::New<TXDRSelectedActionAspect>(SelectedAction()), this);
  ProcessNotification(n.Get());
}
