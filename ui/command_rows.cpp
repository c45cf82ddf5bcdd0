/*
 * Builds a row of push buttons, keeps it laid out from the right edge, and turns a click into the
 * end of a dialog or form. Construction runs in a fixed order: bounds, content control, buttons,
 * scaling, then registration of Localize, which fills in captions and, outside the one-button
 * rows, tags. The tag is the key the parts share: clicks, the default button, the confirmation box
 * and the private messages identify a button by it. A click offers the tag to the content control,
 * then goes to the owning dialog if there is one, else to the form itself.
 */
#include "ui/command_rows.h"

#include <algorithm>
#include <vector>

#include "core/language_table.h"
#include "core/object_model.h"
#include "core/screen_metrics.h"
#include "platform/text.h"
#include "ui/base_forms.h"
#include "ui/custom_dialog.h"
#include "ui/shared_fonts.h"
#include "ui/ui_texts.h"
#include "ui/window_utils.h"

namespace {

// Design measures, in pixels at 96 per inch.
constexpr int kRowWidth = 451;
constexpr int kRowHeight = 35;
constexpr int kButtonTop = 6;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonPitch = 81;  // a button and the gap to the next
constexpr int kCaptionPadding = 20;
constexpr int kRightMargin = 8;
constexpr int kButtonGap = 7;

// The dialog a framework form answers to; none for a platform form.
TXCustomWinDialog* OwnerDialogOf(plat::TComponent* form) {
  auto* f = dynamic_cast<TXWinForm*>(form);
  return f ? dynamic_cast<TXCustomWinDialog*>(f->OwnerDialog()) : nullptr;
}

int32_t TagOf(const plat::TComponent& c) { return static_cast<int32_t>(c.Tag()); }

}  // namespace

// ---- TXCommandFrame

TXCommandFrame* TXCommandFrame::CreateScaled(const plat::TClass& cls, plat::TComponent* owner,
                                             bool scaled) {
  if (!cls.InheritsFrom(TXCommandFrame::StaticClass()) || !cls.CanCreate())
    throw plat::EComponentError(cls.ClassName() + " is not a command row class");
  auto* row = static_cast<TXCommandFrame*>(cls.NewInstance());
  // Set before construction goes on, because Construct reads the flag to decide whether to scale.
  row->scale_flag_ = scaled;
  row->PreConstruct(owner);
  plat::Finish(row);
  // Lower by the buttons' top margin: they keep to the row's bottom edge and
  // end up flush with its top.
  if (scaled && row->Align() == plat::TAlign::alBottom)
    row->SetHeight(row->Height() - XCore::Screen::Scaled(kButtonTop));
  return row;
}

void TXCommandFrame::Construct() {
  // A function static, so the message handlers are registered once, when the first row is made.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  plat::TFrame::Construct();
  SetBounds(0, 0, kRowWidth, kRowHeight);
  SetAlign(plat::TAlign::alBottom);
  confirm_tag_ = -1;
  // The owner may be the dialog itself or a form that belongs to one; with neither, the row starts
  // without a content control.
  TXCustomDialog* dialog = dynamic_cast<TXCustomDialog*>(Owner());
  if (!dialog) dialog = dynamic_cast<TXCustomDialog*>(OwnerDialogOf(Owner()));
  if (dialog) SetContentControl(dialog->ContentFrame());
  // Before scaling, so that the buttons, placed in 96-per-inch measures, are scaled along with the
  // row.
  CreateButtons();
  const int ppi = XCore::Screen::PixelsPerInchY();
  if (scale_flag_ && ppi != 96) ScaleBy(ppi, 96);
  // After scaling, because Localize sizes the buttons in scaled pixels and a later ScaleBy would
  // enlarge them twice. The buttons must exist by now too: TXCmdOK::Localize uses Buttons(0)
  // straight away. The pointer names the base method, but the virtual call reaches the variant's.
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&TXCommandFrame::Localize>(this));
  AfterCreate();
}

void TXCommandFrame::ConstructionFailed() {
  // Localize may have been registered before a later step raised.
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCommandFrame::Localize>(this));
  plat::TFrame::ConstructionFailed();
}

void TXCommandFrame::BeforeDestruction() {
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCommandFrame::Localize>(this));
  plat::TFrame::BeforeDestruction();
}

void TXCommandFrame::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove) {
    if (component == content_control_) content_control_ = nullptr;
    if (component == row_form_) row_form_ = nullptr;
  }
  plat::TFrame::Notification(component, operation);
}

void TXCommandFrame::SetName(const std::string& name) {
  plat::TFrame::SetName(XCore::Types::MakeUniqueComponentName(*this, name));
}

void TXCommandFrame::SetParent(plat::TWinControl* parent) {
  plat::TFrame::SetParent(parent);
  // Only after the inherited call does ParentForm() answer for the new parent.
  XCore::Types::SetComponentReference(*this, row_form_, ParentForm());
}

void TXCommandFrame::SetContentControl(plat::TWinControl* control) {
  XCore::Types::SetComponentReference(*this, content_control_, control);
  if (content_control_) content_control_->Perform(XM_ROWATTACHED, QueueHandle());
}

int TXCommandFrame::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Is<TXButton>()) ++n;
  return n;
}

// The index drops only when a child is a button, as && tests the kind first. With a button, a
// label and a button, index 1 becomes 0 at the first and matches the third child. An index past
// the end or below zero gives null.
TXButton* TXCommandFrame::Buttons(int index) const {
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Is<TXButton>() && index-- == 0) return static_cast<TXButton*>(Controls(i));
  return nullptr;
}

void TXCommandFrame::SetDefaultButton(int32_t tag) {
  const int n = ButtonCount();
  int start = 0;
  bool found = false;
  for (int i = 0; i < n; ++i) {
    TXButton* b = Buttons(i);
    const bool is_default = !found && TagOf(*b) == tag;
    b->SetDefault(is_default);
    if (is_default) {
      start = i;
      found = true;
    }
  }
  // With three buttons and start 2, buttons 2, 0 and 1 get tab orders 0, 1 and 2. In an empty row
  // the loop does not run, so there is no division by zero.
  for (int k = 0; k < n; ++k) Buttons((start + k) % n)->SetTabOrder(k);
}

void TXCommandFrame::AutoSizeButtons() {
  if (ControlCount() == 0) return;
  int width = XCore::Screen::Scaled(kButtonWidth);
  for (int i = 0; i < ControlCount(); ++i)
    width = std::max(width,
                     XCore::WinUtils::TextWidthInFont(Controls(i)->Caption(), XSkinData::UIFont()) +
                         XCore::Screen::Scaled(kCaptionPadding));
  // Judged by the first control: if it has the wanted width already, the row keeps its places, so
  // short captions stay on the 81-pixel pitch of AddButtons.
  if (width == Controls(0)->Width()) return;
  int right = ClientWidth() - XCore::Screen::Scaled(kRightMargin);
  // From the last to the first. With a client width of 500 and buttons 100 wide at 96 per inch,
  // the right edges are 492, then 492 - 107 = 385.
  for (int i = ControlCount() - 1; i >= 0; --i) {
    plat::TControl* c = Controls(i);
    c->SetBounds(right - width, c->Top(), width, c->Height());
    right -= width + XCore::Screen::Scaled(kButtonGap);
  }
}

void TXCommandFrame::ConfirmCheckBoxClick(plat::TObject* sender) {
  // Tested first, because a button could itself carry the tag -1.
  if (confirm_tag_ == -1) return;
  TXButton* button = nullptr;
  for (int i = 0; i < ButtonCount() && !button; ++i)
    if (TagOf(*Buttons(i)) == confirm_tag_) button = Buttons(i);
  if (!button) return;
  if (auto* box = dynamic_cast<plat::TCheckBox*>(sender)) button->SetEnabled(box->Checked());
}

void TXCommandFrame::AddButtons(int count) {
  for (int i = 1; i <= count; ++i) {
    auto* b = plat::New<TXButton>(this);
    b->SetParent(this);
    // Two buttons in the 451-pixel row start at 451 - 162 = 289 and 451 - 81 = 370. The right
    // anchor then carries them along when the row is stretched to its parent's width.
    b->SetBounds(Width() - kButtonPitch * (count - i + 1), kButtonTop, kButtonWidth, kButtonHeight);
    b->SetAnchors(plat::akRight | plat::akBottom);
    b->OnClick = plat::TNotifyEvent::Of<&TXCommandFrame::ButtonClick>(this);
  }
}

void TXCommandFrame::LocalizeButtons(std::initializer_list<TXButtonText> texts) {
  int i = 0;
  for (const TXButtonText& t : texts) {
    TXButton* b = Buttons(i++);
    if (!b) break;
    b->SetCaption(XPulse::Lg::GetText(t.TextId));
    b->SetTag(t.Tag);
    b->SetCancel(t.Cancel);
  }
  AutoSizeButtons();
}

void TXCommandFrame::ButtonClick(plat::TObject* sender) {
  auto* button = dynamic_cast<plat::TComponent*>(sender);
  if (!button) return;
  int32_t result = TagOf(*button);
  if (content_control_) {
    const plat::LRESULT answer =
        content_control_->Perform(XM_ROWCLICK, static_cast<plat::WPARAM>(result));
    // A negative answer gets through here and is cut to 0 below, which is how the content control
    // refuses to close: -5 closes nothing, 3 closes with 3.
    if (answer != 0) result = static_cast<int32_t>(answer);
  }
  if (result < 0) result = 0;
  if (!row_form_ || result <= 0) return;
  TXCustomWinDialog* dialog = dynamic_cast<TXCustomWinDialog*>(Owner());
  if (!dialog) dialog = OwnerDialogOf(row_form_);
  if (dialog) {
    // Posted, so the dialog acts after this handler has returned; the result travels as decimal
    // text, 6 as "6".
    dialog->PostIntCommand(this, 0, XEngine::xhtNone, "", kDialogCloseCommand,
                           plat::IntToStr(result));
  } else if (row_form_ == plat::Application().MainForm()) {
    row_form_->Close();
  } else if (row_form_->Modal()) {
    row_form_->SetModalResult(result);
  } else {
    row_form_->Hide();
  }
}

void TXCommandFrame::RegisterHandlers() {
  plat::OnMessage<&TXCommandFrame::XMShowButtons, TXCommandFrame>(XM_SHOWROWBUTTONS);
  plat::OnMessage<&TXCommandFrame::XMEnableButtons, TXCommandFrame>(XM_ENABLEROWBUTTONS);
  plat::OnMessage<&TXCommandFrame::XMRetagButtons, TXCommandFrame>(XM_RETAGROWBUTTONS);
}

namespace {

// The buttons that carry the message's tag; none for a negative one.
std::vector<TXButton*> ButtonsTagged(const TXCommandFrame& row, plat::WPARAM wparam) {
  // Collected before anything is changed, so a retagging cannot alter which buttons are found.
  std::vector<TXButton*> out;
  const auto tag = static_cast<int32_t>(wparam);
  if (tag < 0) return out;
  for (int i = 0; i < row.ButtonCount(); ++i)
    if (TagOf(*row.Buttons(i)) == tag) out.push_back(row.Buttons(i));
  return out;
}

}  // namespace

void TXCommandFrame::XMShowButtons(plat::TMessage& m) {
  for (TXButton* b : ButtonsTagged(*this, m.WParam)) b->SetVisible(m.LParam != 0);
}

void TXCommandFrame::XMEnableButtons(plat::TMessage& m) {
  for (TXButton* b : ButtonsTagged(*this, m.WParam)) b->SetEnabled(m.LParam != 0);
}

void TXCommandFrame::XMRetagButtons(plat::TMessage& m) {
  for (TXButton* b : ButtonsTagged(*this, m.WParam)) {
    b->SetTag(static_cast<int32_t>(m.LParam));
    // Called with the new tag in place, so an override can read it from the button.
    ButtonTagChanged(b);
  }
}

// ---- variants

void TXCmdOK::CreateButtons() {
  AddButtons(1);
  // Set here and not in Localize, so a language change leaves the tag alone.
  Buttons(0)->SetTag(plat::mrOk);
}

void TXCmdOK::Localize() {
  Buttons(0)->SetCaption(XPulse::Lg::GetText(CaptionId()));
  AutoSizeButtons();
}

uint32_t TXCmdOK::CaptionId() const { return ui::kTxtOK; }
uint32_t TXCmdClose::CaptionId() const { return ui::kTxtClose; }
uint32_t TXCmdContinue::CaptionId() const { return ui::kTxtContinue; }

void TXCmd2ButtonFrame::CreateButtons() { AddButtons(2); }

void TXCmdYesNo::Localize() {
  LocalizeButtons({{ui::kTxtYes, plat::mrYes, false}, {ui::kTxtNo, plat::mrNo, true}});
}

void TXCmdStopContinue::Localize() {
  // Stop answers as Yes and Continue as No, so Escape, which presses Continue, means carrying on.
  LocalizeButtons({{ui::kTxtStop, plat::mrYes, false}, {ui::kTxtContinue, plat::mrNo, true}});
}

void TXCmdBackExit::Localize() {
  LocalizeButtons({{ui::kTxtBack, plat::mrOk, false}, {ui::kTxtExit, plat::mrCancel, true}});
}

void TXCmd3ButtonFrame::CreateButtons() { AddButtons(3); }

void TXCmdRunOpenFolderCancel::Localize() {
  LocalizeButtons({{ui::kTxtRun, plat::mrOk, false},
                   {ui::kTxtOpenFolder, plat::mrYes, false},
                   {ui::kTxtCancel, plat::mrCancel, true}});
}

void TXCmdOpenOpenFolderCancel::Localize() {
  LocalizeButtons({{ui::kTxtOpen, plat::mrOk, false},
                   {ui::kTxtOpenFolder, plat::mrYes, false},
                   {ui::kTxtCancel, plat::mrCancel, true}});
}

// ---- the installer's rows

namespace {
// Must be above 0, or ButtonClick would drop it, and differ from the mrOk and mrCancel of its row.
constexpr int32_t kOverwriteResult = 4;
}  // namespace

void TXCmdOKCancel::Localize() {
  LocalizeButtons({{ui::kTxtOK, plat::mrOk, false}, {ui::kTxtCancel, plat::mrCancel, true}});
}

void TXCmdInstallNoThanks::Localize() {
  LocalizeButtons({{ui::kTxtInstall, plat::mrOk, false}, {ui::kTxtNoThanks, plat::mrCancel, true}});
}

void TXCmdResumeExitSetup::Localize() {
  LocalizeButtons(
      {{ui::kTxtResume, plat::mrOk, false}, {ui::kTxtExitSetup, plat::mrCancel, false}});
}

void TXCmdRenameOverwriteCancel::Localize() {
  LocalizeButtons({{ui::kTxtRename, plat::mrOk, false},
                   {ui::kTxtOverwrite, kOverwriteResult, false},
                   {ui::kTxtCancel, plat::mrCancel, true}});
}
