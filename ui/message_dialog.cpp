/*
 * Builds and runs modal message dialogs, from plain text with an optional check box or from
 * content that a caller composes. A build first gathers the sizes of caption, button row, text and
 * picture in one TXMessageMeasures, computes the client size from them, and places the form last,
 * when its outer size is known. TXDialogRun surrounds building and running, and cleans up when
 * either throws. Initializing the unit puts its two routines into process-wide pointers, through
 * which other code opens the dialogs; finalizing clears them.
 */
#include "ui/message_dialog.h"

#include <algorithm>

#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "platform/draw_text.h"
#include "platform/ext_controls.h"
#include "platform/graphics.h"
#include "platform/std_controls.h"
#include "ui/base_forms.h"
#include "ui/command_rows.h"
#include "ui/composer.h"
#include "ui/image_skin.h"
#include "ui/images.h"
#include "ui/shared_fonts.h"
#include "ui/ui_texts.h"
#include "ui/window_utils.h"

// Null before InitializeMessageDialogUnit and after FinalizeMessageDialogUnit, so callers have to
// test it.
TXMessageBoxCheckProc MessageBoxCheckProc = nullptr;

namespace XForms {

namespace {

using XCore::Screen::Scaled;

// Design measures, in pixels at 96 per inch.
constexpr int kMargin = 16;  // round the content, and picture to text
constexpr int kPictureSize = 32;
constexpr int kRowMargin = 6;  // the row's buttons off the panel's edges
constexpr int kButtonHeight = 23;
// Used unscaled both in the panel's height and for the bevel itself, so the two agree.
constexpr int kPanelLine = 2;
constexpr int kCheckBoxMargin = 8;
constexpr int kCheckBoxHeight = 17;

// The row with its margins: as wide as from its first button to its right
// edge, and 6 more.
int RowReach(const TXMessageMeasures& m) {
  // The empty part left of the first button does not count: a row 400 wide with its first button
  // at 240 needs 400 + 6 - 240 = 166 at 96 per inch.
  return m.RowWidth + Scaled(kRowMargin) - m.FirstButtonLeft;
}

bool HasPicture(const TXMessageMeasures& m) { return m.PictureWidth > 0 || m.PictureHeight > 0; }

}  // namespace

int MessageDialogPanelHeight() {
  // At 96 per inch this is 2 * 6 + 23 + 2 = 37.
  return 2 * Scaled(kRowMargin) + Scaled(kButtonHeight) + kPanelLine;
}

int MessageDialogMinWidth(const TXMessageMeasures& m) {
  // A lower bound for the whole client width, so that a long title over a short text still has
  // room beside the caption buttons.
  return m.CaptionWidth + 2 * m.CaptionButtonWidth;
}

// Pure arithmetic, without any window. At 96 per inch, a text of 200 by 20 beside a picture of 32
// by 32 gives a content of 248 by 32. With a short caption and a narrow row the client is 280 wide
// and 37 + 32 + 32 = 101 high, and the label starts at 64, 22.
TXMessageLayout LayoutMessageDialog(const TXMessageMeasures& m) {
  TXMessageLayout out;
  out.PanelHeight = MessageDialogPanelHeight();
  const int margin = Scaled(kMargin);
  const bool picture = HasPicture(m);
  int content_width = m.TextWidth;
  int content_height = m.TextHeight;
  if (picture) {
    out.Picture = plat::Bounds(margin, margin, m.PictureWidth, m.PictureHeight);
    content_width += m.PictureWidth + margin;
    content_height = std::max(content_height, m.PictureHeight);
  }
  // The content and the row share the space between the margins, so the wider one counts. The
  // caption's minimum is a full width already and gets no margins.
  out.ClientWidth =
      std::max(MessageDialogMinWidth(m), std::max(content_width, RowReach(m)) + 2 * margin);

  int label_left = picture ? margin + m.PictureWidth + margin : margin;
  if (m.RightToLeft) label_left = out.ClientWidth - label_left - m.TextWidth;
  int label_top = margin;
  // A text lower than the picture sits in the middle of its height.
  if (picture && m.TextHeight < m.PictureHeight) label_top += (m.PictureHeight - m.TextHeight) / 2;
  out.Label = plat::Bounds(label_left, label_top, m.TextWidth, m.TextHeight);

  int check_block = 0;
  // A height of 0 means no check box and reserves nothing. In the example above, a box 17 high
  // starts at 2 * 16 + 32 = 64, below the taller of text and picture, and adds 17 + 8 = 25 to the
  // client height.
  if (m.CheckBoxHeight > 0) {
    // At the label's edge it keeps the 8-pixel margin on the right too: as
    // wide as the client less both margins, it would reach past the window.
    out.CheckBox =
        plat::Bounds(label_left, 2 * margin + content_height,
                     out.ClientWidth - label_left - Scaled(kCheckBoxMargin), m.CheckBoxHeight);
    check_block = m.CheckBoxHeight + Scaled(kCheckBoxMargin);
  }
  out.ClientHeight = out.PanelHeight + content_height + 2 * margin + check_block;
  return out;
}

plat::TSize ComposedDialogClientSize(const TXMessageMeasures& m, int composed_width,
                                     int composed_height) {
  const int margin = Scaled(kMargin);
  const int width =
      std::max(MessageDialogMinWidth(m), std::max(composed_width, RowReach(m)) + 2 * margin);
  int height = composed_height;
  // The picture needs its own height and one margin: with 32 it asks for 48, so composed content
  // only 30 high does not cut it off.
  if (HasPicture(m)) height = std::max(height, m.PictureHeight + margin);
  return {width, height + MessageDialogPanelHeight() + 2 * margin};
}

plat::TMonitor* MessageDialogMonitor(const plat::TCustomForm* active) {
  plat::TScreen& screen = plat::Screen();
  // Falls back from the active form to the main form, and without either to the primary monitor.
  // The nearest monitor is asked for, so a form that lies off every screen still yields one.
  if (!active) active = plat::Application().MainForm();
  if (active) return screen.MonitorFromWindow(active, plat::TMonitorDefaultTo::mdNearest);
  return screen.PrimaryMonitor();
}

// Adding the area's own left and top keeps the result right on a second monitor, whose coordinates
// need not start at 0. In an area from 0 to 1920, a dialog 400 wide goes to 960 - 200 = 760.
plat::TPoint CentreOnWorkArea(const plat::TRect& work_area, int width, int height) {
  return {work_area.Left + work_area.Width() / 2 - width / 2,
          work_area.Top + work_area.Height() / 2 - height / 2};
}

namespace {

// The part of a dialog's run that must happen however it ends: the other
// windows disabled for its time, the form freed, the windows enabled again
// and the window that was active made active again.
class TXDialogRun {
 public:
  // The active form is noted before the windows are disabled, as disabling can change which one is
  // active. The members are declared in that order, which is what fixes the order here.
  TXDialogRun()
      : active_(plat::Screen().ActiveForm()), disabled_(plat::DisableTaskWindows(nullptr)) {}
  ~TXDialogRun() {
    if (form_) form_->Free();
    plat::EnableTaskWindows(disabled_);
    plat::TScreen& screen = plat::Screen();
    // The form that was active may have been freed during the run. Its pointer is therefore looked
    // for among the live forms before it is used; a null one matches none.
    for (int i = 0; i < screen.FormCount(); ++i)
      if (screen.Forms(i) == active_ && active_->Visible()) active_->BringToFront();
  }
  // A copy would free the form and enable the windows a second time.
  TXDialogRun(const TXDialogRun&) = delete;
  TXDialogRun& operator=(const TXDialogRun&) = delete;

  plat::TCustomForm* Active() const { return active_; }

  // The dialog's form, owned by the application, freed at the end.
  TXWinForm* MakeForm() {
    // Just one form is remembered, so a run calls this once.
    form_ = plat::New<TXWinForm>(&plat::Application());
    return form_;
  }

 private:
  plat::TCustomForm* active_;
  std::vector<plat::TCustomForm*> disabled_;
  TXWinForm* form_ = nullptr;
};

void SetUpForm(TXWinForm& form, const std::string& caption) {
  form.SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  form.SetFormStyle(plat::TFormStyle::fsStayOnTop);
  // Must come before MeasureCaption, which reads the caption back from the form, including the
  // title put in for an empty one.
  form.SetCaption(caption.empty() ? plat::Application().Title() : caption);
  form.Font().Assign(XSkinData::UIFont());
}

// The bottom panel with its top line, and the row in it.
TXCommandFrame* AddRow(TXWinForm& form, const plat::TClass& row_class, int default_tag,
                       int confirm_tag, TXMessageMeasures& m) {
  auto* panel = plat::New<plat::TPanel>(&form);
  panel->SetBevelOuter(plat::TBevelCut::bvNone);
  panel->SetShowCaption(false);
  panel->SetControlStyle(panel->ControlStyle() | plat::csOpaque);
  panel->SetHeight(MessageDialogPanelHeight());
  panel->SetAlign(plat::TAlign::alBottom);
  panel->SetParent(&form);
  auto* line = plat::New<plat::TBevel>(&form);
  line->SetHeight(kPanelLine);
  line->SetAlign(plat::TAlign::alTop);
  line->SetStyle(plat::TBevelCut::bvLowered);
  line->SetShape(plat::TBevelShape::bsTopLine);
  line->SetParent(panel);

  TXCommandFrame* row = TXCommandFrame::CreateScaled(row_class, &form, true);
  row->SetDefaultButton(default_tag);
  row->SetConfirmTag(confirm_tag);
  // Measured before the row gets its parent, while the panel cannot yet resize it.
  m.RowWidth = row->Width();
  // Without buttons the first one counts as lying at the right edge, so RowReach comes to the
  // margin alone.
  m.FirstButtonLeft = row->ButtonCount() > 0 ? row->Buttons(0)->Left() : m.RowWidth;
  row->SetParent(panel);
  return row;
}

void MeasureCaption(const plat::TCustomForm& form, TXMessageMeasures& m) {
  // The title bar has a font of its own, so the form's font would give a wrong width.
  m.CaptionWidth = XCore::WinUtils::TextWidthInFont(form.Caption(), XSkinData::UICaptionFont());
  m.CaptionButtonWidth = XCore::WinUtils::CaptionButtonWidth();
}

void MeasureText(const std::string& text, int max_width, TXMessageMeasures& m) {
  // One pixel is enough: the bitmap only lends its canvas for measuring, and nothing is drawn on
  // it.
  plat::TBitmap scratch;
  scratch.SetSize(1, 1);
  plat::TCanvas& canvas = scratch.Canvas();
  canvas.Font.SetPixelsPerInch(XSkinData::UIFont().PixelsPerInch());
  canvas.Font.Assign(XSkinData::UIFont());
  plat::TRect rect = plat::Rect(0, 0, max_width, 0);
  // DT_CALCRECT writes the needed size into rect. Lines break at max_width, and a shorter text
  // makes the rectangle narrower. DT_NOPREFIX counts an "&" as a character, in line with the
  // label, which shows it.
  plat::DrawText(canvas, text, rect,
                 plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_EXPANDTABS | plat::DT_NOPREFIX);
  m.TextWidth = rect.Width();
  m.TextHeight = rect.Height();
}

// The first item of that name; none.
TXImageItem* NamedPicture(TXImageCollection* images, const std::string& name) {
  // A null collection ends the loop at once and gives null, like a name that is not found.
  for (int i = 0; images && i < images->Count(); ++i)
    if (images->Items(i)->Name() == name) return images->Items(i);
  return nullptr;
}

// The picture "IconImage" at the top left; none without an icon. A picture
// the skin does not hold leaves the area empty.
TXImage* AddPicture(TXWinForm& form, const TXMessageIcon& icon, TXMessageMeasures& m) {
  // Leaves the measures untouched, so the layout gives the picture no room.
  if (icon.number == 0 && icon.name.empty()) return nullptr;
  auto* image = plat::New<TXImage>(&form);
  image->SetName("IconImage");
  image->SetBounds(Scaled(kMargin), Scaled(kMargin), Scaled(kPictureSize), Scaled(kPictureSize));
  image->SetParent(&form);
  namespace skin = XPulse::Skin;
  if (icon.number == kXIconApplication) {
    image->SetAutoSize(true);
    image->SetImageSize(Scaled(kPictureSize));
    TXImageCollection* app = skin::SkinAppImages();
    image->SetImageItem(app && app->Count() > 0 ? app->Items(0) : nullptr);
  } else if (icon.number != 0) {
    image->SetAutoSize(true);
    image->SetImageSize(Scaled(kPictureSize));
    // A number outside the list yields no collection, and the control stays without a picture.
    TXImageCollection* images = icon.number == kXIconError         ? skin::SkinErrorImages()
                                : icon.number == kXIconQuestion    ? skin::SkinQuestionImages()
                                : icon.number == kXIconWarning     ? skin::SkinWarningImages()
                                : icon.number == kXIconInformation ? skin::SkinInfoImages()
                                                                   : nullptr;
    image->SetImageFromCollection(images);
  } else {
    // A named picture is stretched into the fixed square set above, whereas the numbered ones size
    // the control themselves.
    image->SetPosition(TXImagePosition::ipStretch);
    image->SetResample(true);
    image->SetImageItem(NamedPicture(skin::FindSkinImages("ImagesBox"), icon.name));
  }
  // Read after the picture is assigned, since automatic sizing may have changed the bounds set
  // above.
  m.PictureWidth = image->Width();
  m.PictureHeight = image->Height();
  return image;
}

void PlaceForm(plat::TCustomForm& form, plat::TMonitor* monitor) {
  // Without a monitor the screen's own work area is used. The form must already have its final
  // size, because centring uses its outer width and height.
  const plat::TRect work = monitor ? monitor->WorkareaRect() : plat::Screen().WorkAreaRect();
  const plat::TPoint p = CentreOnWorkArea(work, form.Width(), form.Height());
  form.SetBounds(p.X, p.Y, form.Width(), form.Height());
}

}  // namespace

void BuildMessageDialog(TXWinForm& form, const TXMessageDialogArgs& args, plat::TMonitor* monitor) {
  SetUpForm(form, args.Caption);
  TXMessageMeasures m;
  MeasureCaption(form, m);
  TXCommandFrame* row = AddRow(form, *args.RowClass, args.DefaultTag, args.ConfirmTag, m);
  const int screen_width = monitor ? monitor->Width() : plat::Screen().Width();
  // Text wraps at half the monitor's width, at 960 on a monitor of 1920, which keeps a long
  // message from filling the screen's width.
  MeasureText(args.Text, screen_width / 2, m);
  AddPicture(form, args.Icon, m);

  plat::TCheckBox* box = nullptr;
  if (args.ShowCheckBox) {
    box = plat::New<plat::TCheckBox>(&form);
    box->SetName("CheckBox");
    // This height is what makes LayoutMessageDialog reserve room for the box.
    m.CheckBoxHeight = Scaled(kCheckBoxHeight);
  }
  const TXMessageLayout layout = LayoutMessageDialog(m);
  form.SetClientSize(layout.ClientWidth, layout.ClientHeight);

  auto* label = plat::New<plat::TLabel>(&form);
  label->SetName("MessageLabel");
  // The same font as in MeasureText; with another, the lines could break elsewhere and no longer
  // fit the measured bounds.
  label->Font().Assign(XSkinData::UIFont());
  label->SetWordWrap(true);
  // A message is shown as it stands: an "&" in a file name or a server's
  // text is no accelerator mark.
  label->SetShowAccelChar(false);
  label->SetCaption(args.Text);
  label->SetBounds(layout.Label.Left, layout.Label.Top, layout.Label.Width(),
                   layout.Label.Height());
  label->SetParent(&form);

  if (box) {
    box->SetCaption(args.CheckText.empty() ? XPulse::Lg::GetText(ui::kTxtDoNotShowAgain)
                                           : args.CheckText);
    box->SetBounds(layout.CheckBox.Left, layout.CheckBox.Top, layout.CheckBox.Width(),
                   layout.CheckBox.Height());
    box->SetParent(&form);
    box->SetChecked(args.Checked);
    box->OnClick = plat::TNotifyEvent::Of<&TXCommandFrame::ConfirmCheckBoxClick>(row);
    // The handler is bound only after the box has its starting state, so it is called once by hand
    // to bring the row in line with that state.
    row->ConfirmCheckBoxClick(box);
  }
  PlaceForm(form, monitor);
}

int ShowMessageDialog(bool show_check_box, const std::string& text, const std::string& caption,
                      const std::string& check_text, const TXMessageIcon& icon, int default_tag,
                      int confirm_tag, const plat::TClass& row_class, bool& checked) {
  TXDialogRun run;
  TXWinForm* form = run.MakeForm();
  BuildMessageDialog(*form,
                     {show_check_box, text, caption, check_text, icon, default_tag, confirm_tag,
                      &row_class, checked},
                     MessageDialogMonitor(run.Active()));
  const int result = form->ShowModal();
  // The box is read after the modal run but before `run` frees the form. Without a check box the
  // search finds nothing and `checked` keeps the caller's value.
  if (auto* box = dynamic_cast<plat::TCheckBox*>(form->FindComponent("CheckBox")))
    checked = box->Checked();
  return result;
}

void BuildComposedMessageDialog(TXWinForm& form, const TXComposeProc& compose,
                                const std::string& caption, const TXMessageIcon& icon,
                                const plat::TClass& row_class, int default_tag,
                                plat::TMonitor* monitor) {
  SetUpForm(form, caption);
  TXMessageMeasures m;
  MeasureCaption(form, m);
  // There is no check box here, so -1 goes in as the confirm tag, as in MessageBox.
  AddRow(form, row_class, default_tag, -1, m);
  AddPicture(form, icon, m);
  const int margin = Scaled(kMargin);
  // With a picture 32 wide the content starts at 32 + 2 * 16 = 64, where the plain dialog puts its
  // label; without one it starts at 0.
  const plat::TPoint origin{HasPicture(m) ? m.PictureWidth + 2 * margin : 0, margin};
  auto* composer = plat::New<TXComposer>(&form);
  composer->BeginCompose(&form, origin, 1);
  // An empty routine is allowed and leaves a dialog with just its picture and buttons.
  if (compose) compose(composer);
  // Has to come before the size is computed, which takes the composer's width and the form's
  // client height as the composed content left them.
  composer->Finish();
  const plat::TSize size =
      ComposedDialogClientSize(m, composer->GetMaxWidth(), form.ClientHeight());
  form.SetClientSize(size.cx, size.cy);
  PlaceForm(form, monitor);
}

int ShowComposedMessageDialog(const TXComposeProc& compose, const std::string& caption,
                              const TXMessageIcon& icon, const plat::TClass& row_class,
                              int default_tag) {
  // Declared before the form is built, so the other windows are already disabled during composing
  // and are enabled again if it throws.
  TXDialogRun run;
  TXWinForm* form = run.MakeForm();
  BuildComposedMessageDialog(*form, compose, caption, icon, row_class, default_tag,
                             MessageDialogMonitor(run.Active()));
  return form->ShowModal();
}

namespace {

int MessageBox(const std::string& text, const std::string& caption, const TXMessageIcon& icon,
               int default_tag, const plat::TClass& row_class) {
  // Only fills the reference parameter; without a check box it is never written or read.
  bool checked = false;
  return ShowMessageDialog(false, text, caption, "", icon, default_tag, -1, row_class, checked);
}

int MessageBoxCheck(const std::string& text, const std::string& caption,
                    const std::string& check_text, const TXMessageIcon& icon, int default_tag,
                    int confirm_tag, const plat::TClass& row_class, bool& checked) {
  return ShowMessageDialog(true, text, caption, check_text, icon, default_tag, confirm_tag,
                           row_class, checked);
}

}  // namespace

void InitializeMessageDialogUnit() {
  MessageBoxProc = &MessageBox;
  MessageBoxCheckProc = &MessageBoxCheck;
}

void FinalizeMessageDialogUnit() {
  // From here on ShowStartError prints to stderr again, and nobody can reach the dialogs through
  // the pointers.
  MessageBoxProc = nullptr;
  MessageBoxCheckProc = nullptr;
}

}  // namespace XForms
