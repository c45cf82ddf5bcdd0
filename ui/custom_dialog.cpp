/*
 * Runs dialogs that build a form on demand, size and place it, show it modally or not, and close
 * it with a result. The base dialog handles a plain form. The dialog built on it adds a content
 * frame and a command row, which it puts on its own form or on a host control. Showing goes
 * through creation, one-time setup, caption, size and position, in that order; closing records the
 * result, hides the form and, when asked, frees it. The arithmetic of size and place is kept in
 * functions that take plain values. A last class adds a cancelled state.
 */
#include "ui/custom_dialog.h"

#include <algorithm>
#include <exception>

#include "core/language_table.h"
#include "core/object_model.h"
#include "core/screen_metrics.h"
#include "core/window_utils.h"
#include "platform/text.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "ui/shared_fonts.h"
#include "ui/skinned_frame.h"
#include "ui/ui_texts.h"
#include "ui/window_utils.h"

// ---- placement

namespace XDlg {

namespace {

plat::TRect DesktopOf(const TXPlacement& p) {
  if (p.Monitors.empty()) return p.Named.Bounds;
  // Starts from a real monitor and not from an empty rectangle, which would pull 0, 0 into the
  // desktop even if no monitor covers it.
  plat::TRect d = p.Monitors.front().Bounds;
  for (const auto& m : p.Monitors) {
    d.Left = std::min(d.Left, m.Bounds.Left);
    d.Top = std::min(d.Top, m.Bounds.Top);
    d.Right = std::max(d.Right, m.Bounds.Right);
    d.Bottom = std::max(d.Bottom, m.Bounds.Bottom);
  }
  return d;
}

// The monitor holding the point, else the nearest one.
const plat::TMonitorInfo& MonitorAt(const TXPlacement& p) {
  const plat::TMonitorInfo* best = &p.Named;
  long best_distance = -1;
  for (const auto& m : p.Monitors) {
    const plat::TRect& b = m.Bounds;
    // Right and Bottom are exclusive, hence the -1. With monitors at 0 to 1920 and 1920 to 3840,
    // the point x = 1920 is 1 away from the first and 0 from the second. At equal distances the
    // earlier monitor wins.
    const long dx = std::max({0, b.Left - p.Point.X, p.Point.X - (b.Right - 1)});
    const long dy = std::max({0, b.Top - p.Point.Y, p.Point.Y - (b.Bottom - 1)});
    const long distance = dx * dx + dy * dy;
    if (best_distance < 0 || distance < best_distance) {
      best = &m;
      best_distance = distance;
    }
  }
  return *best;
}

}  // namespace

// The flags are tried in a fixed order: centring (also for no flags at all), off-screen, relative
// to a control, then a plain point. An earlier one hides the later ones.
plat::TPoint DialogPosition(const TXPlacement& p) {
  const int w = p.Form.Width();
  const int h = p.Form.Height();
  if (p.Flags == 0 || (p.Flags & kDlgPosCentre)) {
    if (p.DefaultMonitor == plat::TDefaultMonitor::dmDesktop) {
      const plat::TMonitorInfo& m = MonitorAt(p);
      return {m.Bounds.Left + (m.WorkArea.Width() - w) / 2,
              m.Bounds.Top + (m.WorkArea.Height() - h) / 2};
    }
    // Centred on the work area of the monitor named, and kept inside it, so
    // that a monitor left of or above the primary one is reached too.
    const plat::TRect& a = p.Named.WorkArea;
    // A form larger than the work area keeps its top left corner in view: with a width of 1000 and
    // a form of 1200 the offset would be -100, so the left edge is used.
    return {std::max(a.Left, a.Left + (a.Width() - w) / 2),
            std::max(a.Top, a.Top + (a.Height() - h) / 2)};
  }
  const plat::TRect desktop = DesktopOf(p);
  // Parked 20 below the lowest monitor, and returned before the clamp at the end.
  if (p.Flags & kDlgPosOffScreen) return {p.Form.Left, desktop.Bottom + 20};
  int x = p.Form.Left;
  int y = p.Form.Top;
  // By default the form goes to the right of and below the control: one ending at x = 300 with
  // Point.X 10 gives 310. With kDlgPosAtY the form's bottom edge lies Point.Y above the control's
  // top.
  if ((p.Flags & kDlgPosRelative) && p.Relative) {
    const plat::TRect& c = *p.Relative;
    x = (p.Flags & kDlgPosAtX) ? c.Left - p.Point.X : c.Right + p.Point.X;
    y = (p.Flags & kDlgPosAtY) ? c.Top - p.Point.Y - h : c.Bottom + p.Point.Y;
  } else {
    // An axis with neither of its flags keeps the form's present coordinate. The form's own size
    // is taken off for left of X and above Y, so its far edge touches the point.
    if (p.Flags & kDlgPosLeftOfX)
      x = p.Point.X - w;
    else if (p.Flags & kDlgPosAtX)
      x = p.Point.X;
    if (p.Flags & kDlgPosAboveY)
      y = p.Point.Y - h;
    else if (p.Flags & kDlgPosAtY)
      y = p.Point.Y;
  }
  // Only the left and top edges are held on the desktop; the form may still reach past the right
  // or bottom.
  return {std::max(x, desktop.Left), std::max(y, desktop.Top)};
}

// Zero means not set, and each axis is settled on its own: width 400, height 0 and a frame of 300
// by 200 give 400 by 200. If the frame is not used, the form's client size fills the gap.
plat::TPoint DialogClientSize(const TXSizing& s) {
  int w = s.Width;
  int h = s.Height;
  if (s.Frame && s.UseFrameSize) {
    if (w == 0) w = s.Frame->X;
    if (h == 0) h = s.Frame->Y;
  }
  if (w == 0) w = s.ClientWidth;
  if (h == 0) h = s.ClientHeight;
  return {w, h};
}

namespace {

plat::TMonitorInfo InfoOf(const plat::TMonitor& m) {
  plat::TMonitorInfo info;
  info.Bounds = m.BoundsRect();
  info.WorkArea = m.WorkareaRect();
  info.PixelsPerInch = m.PixelsPerInch();
  info.Primary = m.Primary();
  return info;
}

}  // namespace

std::vector<plat::TMonitorInfo> ScreenMonitors() {
  std::vector<plat::TMonitorInfo> all;
  plat::TScreen& screen = plat::Screen();
  for (int i = 0; i < screen.MonitorCount(); ++i) all.push_back(InfoOf(*screen.Monitors(i)));
  return all;
}

plat::TMonitorInfo NamedMonitor(plat::TDefaultMonitor monitor) {
  plat::TScreen& screen = plat::Screen();
  // Without a main or active form, and for the other settings, the primary monitor is taken.
  const plat::TCustomForm* form = nullptr;
  if (monitor == plat::TDefaultMonitor::dmMainForm)
    form = plat::Application().MainForm();
  else if (monitor == plat::TDefaultMonitor::dmActiveForm)
    form = screen.ActiveForm();
  plat::TMonitor* m = form ? screen.MonitorFromWindow(form, plat::TMonitorDefaultTo::mdPrimary)
                           : screen.PrimaryMonitor();
  // With no monitor at all, the screen's own rectangles stand in, at 96 pixels per inch.
  if (!m) return plat::TMonitorInfo{screen.DesktopRect(), screen.WorkAreaRect(), 96, true};
  return InfoOf(*m);
}

}  // namespace XDlg

// ---- TXCustomWinDialog

void TXCustomWinDialog::DescribeProperties(plat::TPropTable& t) {
  t.Boolean("optSilentError", &TXCustomWinDialog::optSilentError, nullptr, false);
  t.Boolean("optAlwaysRearrange", &TXCustomWinDialog::optAlwaysRearrange, nullptr, false);
  t.String("Caption", &TXCustomWinDialog::Caption, &TXCustomWinDialog::SetCaption);
  t.Integer("CustomTag", &TXCustomWinDialog::CustomTag, nullptr, 0);
}

void TXCustomWinDialog::Construct() {
  XEngine::TXGear::Construct();
  style_ = plat::MakeOwned<TXFormStyle>();
  style_->Clear();
  style_->SetStyleOwner(this);
  style_->SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  style_->SetPosition(plat::TPosition::poScreenCenter);
  style_->SetDefaultMonitor(plat::TDefaultMonitor::dmActiveForm);
  // Runs once the style has its defaults and before the form is made, so what it sets in the
  // style, the form class or the free-form flag is in place for CreateForm.
  InitDialog();
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&TXCustomWinDialog::Localize>(this));
  if (!free_form_) CreateForm();
}

void TXCustomWinDialog::ConstructionFailed() {
  // The localizer is bound to this object, so it must not outlive a failed construction.
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCustomWinDialog::Localize>(this));
  XEngine::TXGear::ConstructionFailed();
}

// Done here and not in the destructor, where virtual calls would no longer reach the derived
// dialog's Close and FreeForm. The localizer goes first, so a language change cannot reach a
// dialog being taken down.
void TXCustomWinDialog::BeforeDestruction() {
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCustomWinDialog::Localize>(this));
  Close(plat::mrCancel);
  FreeForm();
  XEngine::TXGear::BeforeDestruction();
}

TXCustomWinDialog::~TXCustomWinDialog() = default;

void TXCustomWinDialog::Notification(plat::TComponent* component, plat::TOperation operation) {
  // The form can be freed by others; without this the pointer would dangle.
  if (operation == plat::TOperation::opRemove && component == form_) form_ = nullptr;
  XEngine::TXGear::Notification(component, operation);
}

void TXCustomWinDialog::DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                                     const std::string& HitName, int32_t Command,
                                     const std::string& Args) {
  if (Command == kDialogCloseCommand) {
    // The argument is the result as a number: "5" closes with 5, and text that is no number closes
    // with mrCancel.
    Close(plat::StrToIntDef(Args, plat::mrCancel));
    return;
  }
  XEngine::TXGear::DoIntCommand(Sender, Monitor, Hit, HitName, Command, Args);
}

void TXCustomWinDialog::SetCaption(const std::string& caption) {
  caption_ = caption;
  UpdateCaption();
}

void TXCustomWinDialog::UpdateCaption() {
  if (HasState(plat::csDesigning) || !form_) return;
  const std::string& text = caption_.empty() ? default_caption_ : caption_;
  form_->SetCaption(text);
  if (!auto_width_) return;
  // The width before any widening is remembered, so a shorter caption lets the form shrink back.
  // From 300, a caption needing 420 widens it to 420, and a next one needing 200 returns it to
  // 300. Zero means not measured yet.
  if (remembered_client_width_ == 0) remembered_client_width_ = form_->ClientWidth();
  const int needed = XCore::WinUtils::TextWidthInFont(text, XSkinData::UICaptionFont()) +
                     2 * XCore::WinUtils::CaptionButtonWidth();
  form_->SetClientSize(std::max(remembered_client_width_, needed), form_->ClientHeight());
}

void TXCustomWinDialog::CreateForm() {
  // Set before the early returns, so setup runs again before the next showing even when this call
  // makes no form.
  setup_pending_ = true;
  if (HasState(plat::csDesigning) || !form_class_ || form_) return;
  auto* form = dynamic_cast<plat::TCustomForm*>(plat::Application().CreateForm(*form_class_));
  if (!form) return;
  SetForm(form);
  // The two form classes take the style in different ways; a form of another class keeps its own.
  if (auto* xf = dynamic_cast<TXForm*>(form)) {
    xf->SetOwnerDialog(this);
    xf->Style().Assign(style_.get());
  } else if (auto* wf = dynamic_cast<TXWinForm*>(form)) {
    style_->AssignTo(wf);
  }
}

void TXCustomWinDialog::FreeForm() {
  plat::TCustomForm* form = form_;
  // The reference is dropped before Release, so code that runs during it finds no form. Release
  // lets messages still under way on the form finish first.
  SetForm(nullptr);
  if (!form) return;
  try {
    form->Release();
  } catch (...) {
  }
}

void TXCustomWinDialog::SetFreeForm(bool value) {
  if (value == free_form_) return;
  free_form_ = value;
  if (value) {
    // A visible form is left alone here; Close frees it later, since the flag is already set.
    if (HasForm() && !IsVisible()) FreeForm();
  } else if (!HasForm()) {
    CreateForm();
  }
}

void TXCustomWinDialog::RunPendingSetup() {
  if (!setup_pending_) return;
  // Cleared before SetupForm, so a setup that leads back here does not run twice.
  setup_pending_ = false;
  SetupForm();
}

void TXCustomWinDialog::DoExecute() {
  if (OnExecute) OnExecute(form_);
}

void TXCustomWinDialog::DoExecuted() {
  if (OnExecuted) OnExecuted(form_);
}

int TXCustomWinDialog::ExecuteModal() {
  // A second call while the dialog is modal only brings it to the front and answers 0, instead of
  // starting a nested modal loop.
  if (IsShowingModal()) return 0;
  int result = plat::mrCancel;
  try {
    // HasForm is asked as well because a dialog with a frame class counts as having a form only
    // when its content frame exists.
    if (!form_ || !HasForm()) CreateForm();
    result = ShowFormModal();
    if (free_form_) FreeForm();
    XForms::ApplicationFormsChanged();
  } catch (...) {
    // Failures end here: the caller gets mrCancel, and the user a message unless optSilentError is
    // set or no message box procedure is installed.
    result = plat::mrCancel;
    if (!optSilentError && MessageBoxProc)
      MessageBoxProc(XPulse::Lg::GetText(ui::kTxtDialogFailed), "",
                     TXMessageIcon{kXIconWarning, {}}, plat::mrOk, TXCmdOK::StaticClass());
  }
  return result;
}

int TXCustomWinDialog::ShowFormModal() {
  if (!form_) return 0;
  RunPendingSetup();
  return RunModal(form_);
}

int TXCustomWinDialog::RunModal(plat::TCustomForm* modal_form) {
  // OnExecute comes before BeforeShow, so changes its handler makes to the dialog still count for
  // size and place. Without a form both events still run and the result is 0.
  UpdateCaption();
  DoExecute();
  BeforeShow();
  const int result = modal_form ? modal_form->ShowModal() : 0;
  DoExecuted();
  Close(result);
  return result;
}

int TXCustomWinDialog::Show() {
  if (!form_) CreateForm();
  if (!form_) return 0;
  RunPendingSetup();
  UpdateCaption();
  // A dialog already open is not resized or moved again unless optAlwaysRearrange is set, so it
  // stays where the user put it.
  if (optAlwaysRearrange || !form_->Visible()) BeforeShow();
  try {
    form_->Show();
    form_->BringToFront();
  } catch (...) {
  }
  return 1;
}

void TXCustomWinDialog::CloseForm(plat::TCustomForm& form, int result) {
  // A modal form must be ended through its result, which lets ShowModal return; hiding serves only
  // a form shown without a modal loop.
  if (form.Modal())
    form.SetModalResult(result);
  else if (form.Visible())
    form.Hide();
}

int TXCustomWinDialog::Close(int result) {
  // Recorded even when there is no form to close.
  last_result_ = result;
  if (!form_) return 0;
  CloseForm(*form_, result);
  FormHidden();
  AfterClose();
  // Released, not freed: a modal loop still running on the form ends first.
  if (free_form_) FreeForm();
  return 1;
}

bool TXCustomWinDialog::IsShowingModal() {
  if (!form_ || !form_->Modal()) return false;
  // A question with a side effect: a form found modal is also brought to the front.
  form_->BringToFront();
  return true;
}

void TXCustomWinDialog::SetForm(plat::TCustomForm* form) {
  XCore::Types::SetComponentReference(*this, form_, form);
}

// ---- TXCustomDialog

void TXCustomDialog::Notification(plat::TComponent* component, plat::TOperation operation) {
  // Separate tests, not a chain, because one component can fill two roles, such as host and
  // relative control.
  if (operation == plat::TOperation::opRemove) {
    if (component == content_frame_) content_frame_ = nullptr;
    if (component == command_row_) command_row_ = nullptr;
    if (component == host_) host_ = nullptr;
    if (component == relative_) relative_ = nullptr;
  }
  TXCustomWinDialog::Notification(component, operation);
}

void TXCustomDialog::SetContentFrame(plat::TCustomFrame* frame) {
  XCore::Types::SetComponentReference(*this, content_frame_, frame);
}

void TXCustomDialog::SetCommandRow(TXCommandFrame* row) {
  XCore::Types::SetComponentReference(*this, command_row_, row);
}

void TXCustomDialog::SetHostControl(plat::TWinControl* host) {
  XCore::Types::SetComponentReference(*this, host_, host);
}

void TXCustomDialog::SetRelativeControl(plat::TControl* control) {
  XCore::Types::SetComponentReference(*this, relative_, control);
}

void TXCustomDialog::SetDlgWidth(int width) {
  // Kept unscaled; UpdateSize scales it to the screen, and zero leaves the width to the frame or
  // the form.
  dlg_width_ = width;
  UpdateSize();
}

void TXCustomDialog::SetDlgHeight(int height) {
  dlg_height_ = height;
  UpdateSize();
}

void TXCustomDialog::RouteFormMove(plat::TObject* sender) {
  if (OnMove) OnMove(sender);
}

void TXCustomDialog::DoCmdClick(plat::TObject* Sender, int32_t WParam, int32_t LParam) {
  if (OnCmdClick) OnCmdClick(Sender, WParam, LParam);
}

void TXCustomDialog::CreateForm() {
  TXCustomWinDialog::CreateForm();
  if (auto* xf = dynamic_cast<TXForm*>(Form()))
    xf->OnMove = plat::TNotifyEvent::Of<&TXCustomDialog::RouteFormMove>(this);
  if (HasState(plat::csDesigning) || !frame_class_) return;
  if (!content_frame_) {
    // The dialog owns the frame; the form only becomes its parent when it is shown.
    auto* frame = dynamic_cast<plat::TCustomFrame*>(plat::CreateComponent(*frame_class_, this));
    if (!frame) throw plat::EComponentError(frame_class_->ClassName() + " is not a frame class");
    SetContentFrame(frame);
    const int ppi = XCore::Screen::PixelsPerInchY();
    // Frames are designed at 96 pixels per inch: at 120 a frame 400 wide becomes 500.
    if (ppi != 96) frame->ScaleBy(ppi, 96);
    if (auto* f = dynamic_cast<TXContentFrame*>(frame))
      f->OnCmdClick = TXCmdClickEvent::Of<&TXCustomDialog::DoCmdClick>(this);
  }
  if (!command_row_ && row_class_)
    SetCommandRow(TXCommandFrame::CreateScaled(*row_class_, this, true));
  if (auto* xf = dynamic_cast<TXForm*>(Form()))
    if (auto* caption = dynamic_cast<TXCommandFrame*>(xf->CaptionFrame()))
      if (!caption->ContentControl()) caption->SetContentControl(content_frame_);
}

void TXCustomDialog::FreeForm() {
  // Both references are cleared before anything is freed. The row and the frame go before the form
  // that may be their parent, and each has its own try block, so a failure in one does not keep
  // the others from being freed.
  TXCommandFrame* row = command_row_;
  plat::TCustomFrame* frame = content_frame_;
  SetCommandRow(nullptr);
  SetContentFrame(nullptr);
  try {
    if (row) row->Free();
  } catch (...) {
  }
  try {
    if (frame) frame->Free();
  } catch (...) {
  }
  TXCustomWinDialog::FreeForm();
}

void TXCustomDialog::BeforeShow() {
  // Size before position: centring and placing above or left of a point both use the form's size.
  UpdateSize();
  UpdatePosition();
  if (OnShow) OnShow(this);
}

void TXCustomDialog::AfterClose() {
  if (OnHide) OnHide(this);
}

void TXCustomDialog::UpdateSize() {
  plat::TCustomForm* form = Form();
  // A dialog on a host control does not size the host.
  if (host_ || !form) return;
  // Makes UpdateCaption measure the width again, since the old one belongs to the former size.
  remembered_client_width_ = 0;
  XDlg::TXSizing s;
  s.Width = XCore::Screen::Scaled(dlg_width_);
  s.Height = XCore::Screen::Scaled(dlg_height_);
  if (content_frame_) s.Frame = plat::TPoint{content_frame_->Width(), content_frame_->Height()};
  s.UseFrameSize = use_frame_size_;
  s.ClientWidth = form->ClientWidth();
  s.ClientHeight = form->ClientHeight();
  plat::TPoint size = XDlg::DialogClientSize(s);
  // The handler sees the content's size only; row and caption heights are added afterwards.
  // Content 200 high with a row of 40 and a caption of 30 makes a client height of 270.
  if (OnResize) OnResize(this, size.X, size.Y);
  if (command_row_) size.Y += command_row_->Height();
  if (auto* xf = dynamic_cast<TXForm*>(form))
    if (xf->CaptionFrame()) size.Y += xf->CaptionFrame()->Height();
  form->SetClientSize(size.X, size.Y);
  // Aligned after its own size has been read, because from then on the frame follows the form's
  // size.
  if (content_frame_) content_frame_->SetAlign(plat::TAlign::alClient);
  // A visible form that has grown may reach past the work area; a hidden one is placed by
  // UpdatePosition before it shows.
  if (form->Visible()) XForms::KeepFormOnWorkArea(*form);
}

void TXCustomDialog::UpdatePosition() {
  plat::TCustomForm* form = Form();
  if (!form) return;
  XDlg::TXPlacement p;
  p.Flags = position_flags_;
  p.Point = position_point_;
  p.Form = form->BoundsRect();
  if (relative_) {
    // The control may lie deep inside other windows, so its corner is turned into screen
    // coordinates, as the monitors and the form use.
    const plat::TPoint o = relative_->ClientToScreen({0, 0});
    p.Relative = plat::TRect{o.X, o.Y, o.X + relative_->Width(), o.Y + relative_->Height()};
  }
  p.DefaultMonitor = XStyle().DefaultMonitor();
  p.Named = XDlg::NamedMonitor(p.DefaultMonitor);
  p.Monitors = XDlg::ScreenMonitors();
  plat::TPoint place = XDlg::DialogPosition(p);
  // The same order as in DialogPosition: off-screen counts only when flags are set and centring is
  // not among them. OnRealign is then skipped, so no handler moves the form back into view.
  const bool off_screen = position_flags_ != 0 && !(position_flags_ & kDlgPosCentre) &&
                          (position_flags_ & kDlgPosOffScreen);
  if (!off_screen && OnRealign) OnRealign(this, place.X, place.Y);
  // The place is ours: the form's own positioning on showing must not move it.
  form->SetPosition(plat::TPosition::poDesigned);
  form->SetBounds(place.X, place.Y, form->Width(), form->Height());
}

void TXCustomDialog::PlaceContent() {
  // The host comes before the dialog's own form.
  plat::TWinControl* parent = host_ ? host_ : Form();
  if (!content_frame_ || !parent) return;
  content_frame_->SetParent(parent);
  content_frame_->SetTabOrder(0);
  if (command_row_) command_row_->SetParent(content_frame_->Parent());
}

int TXCustomDialog::ShowFormModal() {
  // Without a frame to show, the base dialog runs the bare form.
  if (!frame_class_ || !content_frame_) return TXCustomWinDialog::ShowFormModal();
  RunPendingSetup();
  PlaceContent();
  content_frame_->SetVisible(true);
  // A host that is no form shows nothing modally: the result stays 0.
  return RunModal(host_ ? dynamic_cast<plat::TCustomForm*>(host_) : Form());
}

int TXCustomDialog::Show() {
  if (!Form()) CreateForm();
  if (!content_frame_) return TXCustomWinDialog::Show();
  RunPendingSetup();
  PlaceContent();
  plat::TWinControl* parent = content_frame_->Parent();
  // Neither a host nor a form to put the frame on: nothing is shown.
  if (!parent) return 0;
  UpdateCaption();
  // The parent's visibility decides, so a host already on screen is not rearranged unless
  // optAlwaysRearrange is set.
  if (optAlwaysRearrange || !parent->Visible()) BeforeShow();
  content_frame_->SetVisible(true);
  try {
    parent->Show();
    parent->BringToFront();
  } catch (...) {
  }
  return 1;
}

int TXCustomDialog::Close(int result) {
  if (!content_frame_) return TXCustomWinDialog::Close(result);
  SetLastResult(result);
  auto* target = dynamic_cast<plat::TCustomForm*>(content_frame_->Parent());
  // On a host that is no form, the dialog's own form, if there is one, is closed instead.
  if (!target) target = Form();
  if (target) CloseForm(*target, result);
  FormHidden();
  AfterClose();
  // Taken off the parent so that IsVisible answers false even if the host stays on screen, and so
  // the frame does not go with a parent freed later.
  content_frame_->SetParent(nullptr);
  if (command_row_) command_row_->SetParent(nullptr);
  if (free_form_) FreeForm();
  return 1;
}

bool TXCustomDialog::HasForm() const {
  if (!frame_class_) return TXCustomWinDialog::HasForm();
  return content_frame_ != nullptr;
}

bool TXCustomDialog::IsVisible() const {
  if (!frame_class_) return TXCustomWinDialog::IsVisible();
  return content_frame_ && content_frame_->Parent() && content_frame_->Parent()->Visible();
}

bool TXCustomDialog::IsShowingModal() {
  if (!frame_class_) return TXCustomWinDialog::IsShowingModal();
  // The form holding the frame is asked, which can be a host form and not the dialog's own.
  auto* form =
      content_frame_ ? dynamic_cast<plat::TCustomForm*>(content_frame_->Parent()) : nullptr;
  if (!form || !form->Modal()) return false;
  form->BringToFront();
  return true;
}

// ---- TXCustomCancelDialog

void TXCustomCancelDialog::DescribeProperties(plat::TPropTable& t) {
  t.Boolean("CanCancel", &TXCustomCancelDialog::CanCancel, &TXCustomCancelDialog::SetCanCancel);
  t.Boolean("Canceled", &TXCustomCancelDialog::Canceled, &TXCustomCancelDialog::SetCanceled, false);
}

void TXCustomCancelDialog::SetCanceled(bool value) {
  // Only a change counts, and the flag is set before Cancel runs, so setting it again from inside
  // Cancel returns at once. OnCanceled follows Cancel; going back to false runs neither.
  if (value == canceled_) return;
  canceled_ = value;
  if (!value) return;
  Cancel();
  DoCanceled();
}

void TXCustomCancelDialog::DoCanceled() {
  if (OnCanceled) OnCanceled(this);
}

void TXCustomCancelDialog::ProcessMessages() {
  // Without a form no messages are handled.
  if (Form()) XCore::WinUtils::PumpWindowMessages(Form()->Handle());
}
