/*
 * Carries a window from construction through show, hide and destruction, and gives a form with
 * skin data a painted frame. Message handlers are registered when the first form of a class is
 * constructed; they and the overridden virtuals run short hooks around the platform's own work. A
 * TXFormStyle setter stores a value and pushes it into its form, and a new skin data ends in
 * ApplySkin, which rebuilds the caption, keeps the usable client size and refreshes colours,
 * shadow and region. Form and style share the skin data pointer, which Notification clears when
 * that component goes. TXForm's style has to exist before the base class constructs.
 */
#include "ui/base_forms.h"

#include <chrono>
#include <thread>

#include "core/application.h"
#include "core/language_table.h"
#include "core/start_timer.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "ui/shared_fonts.h"

// --- TXWinForm

void TXWinForm::RegisterHandlers() {
  plat::OnMessage<&TXWinForm::WMSysCommand, TXWinForm>(plat::WM_SYSCOMMAND);
  plat::OnMessage<&TXWinForm::CMShowingChanged, TXWinForm>(plat::CM_SHOWINGCHANGED);
}

void TXWinForm::Construct() {
  // The comma expression gives the void call a value for the static to hold, so registration runs
  // for the first form constructed and not for later ones.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  plat::TForm::Construct();
  Font().Assign(XSkinData::UIFont());
  list_in_app_ = true;
}

void TXWinForm::Loaded() {
  plat::TForm::Loaded();
  // Set in Construct too, but loading stored properties may have replaced it since.
  Font().Assign(XSkinData::UIFont());
}

void TXWinForm::Notification(plat::TComponent* component, plat::TOperation operation) {
  plat::TForm::Notification(component, operation);
  // SetOwnerDialog asked for this notice. Without it WMSysCommand would post the close command to
  // a destroyed dialog.
  if (operation == plat::TOperation::opRemove && component == owner_dialog_)
    owner_dialog_ = nullptr;
}

void TXWinForm::SetName(const std::string& name) {
  // An empty name goes through as it is, so a form can be left unnamed without getting a number.
  plat::TForm::SetName(name.empty() ? name : XCore::Types::MakeUniqueComponentName(*this, name));
}

void TXWinForm::SetOwnerDialog(XEngine::TXGear* dialog) {
  if (dialog == owner_dialog_) return;
  // The old dialog's notification is withdrawn before the pointer moves on, so its later
  // destruction no longer concerns this form. Passing null just detaches.
  if (owner_dialog_) owner_dialog_->RemoveFreeNotification(this);
  owner_dialog_ = dialog;
  if (dialog) dialog->FreeNotification(this);
}

void XForms::ApplicationFormsChanged() {
  if (TXCVApp* app = XPulse::App::CVApp()) app->AppFormsChanged();
}

void XForms::PaintParentBackground(plat::TWinControl& panel, plat::TMessage& erase) {
  erase.Result = 1;
  // WParam carries a pointer to a canvas here, not a device context handle. Without a canvas or a
  // parent nothing is painted, yet the answer stays 1.
  if (erase.WParam && panel.Parent())
    plat::PaintParentBehind(panel, *reinterpret_cast<plat::TCanvas*>(erase.WParam));
}

void XForms::ListInApplication(plat::TCustomForm& form, bool listed) {
  TXCVApp* app = XPulse::App::CVApp();
  if (!app || form.HasState(plat::csDesigning)) return;
  if (listed)
    app->AddAppForm(&form);
  else if (app->AppForms().IndexOf(&form) >= 0)
    app->RemoveAppForm(&form);
}

void TXWinForm::SetListInApp(bool value) {
  // The flag is kept for DoShow: turning it on for a hidden form lists nothing yet, while turning
  // it off takes a listed form away at once.
  list_in_app_ = value;
  XForms::ListInApplication(*this, value && Visible());
}

void TXWinForm::DoCreate() {
  InitializeForm();
  // The member pointer names the virtual, so a descendant's Localize is the one called. DoDestroy
  // must pass the same object and method to undo this.
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&TXWinForm::Localize>(this));
  plat::TForm::DoCreate();
}

void TXWinForm::DoDestroy() {
  // Unregistered first, so a language change can't reach a form whose FinalizeForm has already
  // run.
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXWinForm::Localize>(this));
  FinalizeForm();
  XForms::ListInApplication(*this, false);
  plat::TForm::DoDestroy();
}

void TXWinForm::DoShow() {
  if (list_in_app_) XForms::ListInApplication(*this, true);
  FormShowing();
  plat::TForm::DoShow();
}

void TXWinForm::DoHide() {
  // The mirror of DoShow: the hook still finds the form listed, and it leaves the list after the
  // platform's hide. The flag needs no test, since removing an unlisted form does nothing.
  FormHiding();
  plat::TForm::DoHide();
  XForms::ListInApplication(*this, false);
}

void TXWinForm::Resize() {
  // TXForm overrides this hook to keep its shadow and region in step with the new size.
  FormResized();
  plat::TForm::Resize();
}

void TXWinForm::WMSysCommand(plat::TMessage& m) {
  bool handled = false;
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing; in its encoding 0xF063 & 0xFFF0 gives 0xF060, the close command.
  switch (m.WParam & plat::SC_COMMAND_MASK) {
    case plat::SC_MINIMIZE:
      if (OnRequestMinimize) OnRequestMinimize(this, handled);
      break;
    case plat::SC_MAXIMIZE:
      if (OnRequestMaximize) OnRequestMaximize(this, handled);
      break;
    case plat::SC_CLOSE:
      if (OnRequestClose) OnRequestClose(this, handled);
      // The dialog is told even when the handler took the request over. The handled flag decides
      // only whether the platform gets the command as well.
      if (owner_dialog_)
        owner_dialog_->PostIntCommand(this, 0, XEngine::xhtNone, "", kDialogCloseCommand, "2");
      break;
    default: break;
  }
  if (!handled) Inherited(TXWinForm::StaticClass(), m);
}

void TXWinForm::CMShowingChanged(plat::TMessage& m) {
  // Done ahead of the inherited handler, so the form is in place before that one acts on the
  // change. A zero in either coordinate counts as no point. With the point at (800, 600), a 300 by
  // 200 form anchored right and bottom goes to left 500, top 400; anchored right only, it keeps
  // its own top.
  if (Visible() && Position() == plat::TPosition::poDesigned && AnchorPoint.X != 0 &&
      AnchorPoint.Y != 0) {
    int left = Left(), top = Top();
    if (Anchors() & plat::akRight) left = AnchorPoint.X - Width();
    if (Anchors() & plat::akBottom) top = AnchorPoint.Y - Height();
    SetBounds(left, top, Width(), Height());
  }
  XForms::ApplicationFormsChanged();
  Inherited(TXWinForm::StaticClass(), m);
}

// --- TXSkinCaptionFrame

namespace {
// Registers the class during static initialisation, so RecreateCaptionFrame can find it by the
// name held in the skin data.
const bool caption_frame_registered =
    (plat::RegisterClass(TXSkinCaptionFrame::StaticClass()), true);
}  // namespace

void TXSkinCaptionFrame::RegisterHandlers() {
  // Both messages lead to one handler, because UpdateCaption reads the text and the active state
  // afresh each time.
  plat::OnMessage<&TXSkinCaptionFrame::XMFormChanged, TXSkinCaptionFrame>(XM_FORMACTIVECHANGED);
  plat::OnMessage<&TXSkinCaptionFrame::XMFormChanged, TXSkinCaptionFrame>(XM_FORMTEXTCHANGED);
}

void TXSkinCaptionFrame::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  (void)caption_frame_registered;
  plat::TFrame::Construct();
  SetAlign(plat::TAlign::alTop);
  // 26 is the height at 96 pixels per inch; at 144 it becomes 26 * 144 / 96 = 39.
  SetHeight(plat::MulDiv(26, plat::ScreenPixelsPerInchY(), 96));
  title_ = plat::New<plat::TLabel>(this);
  title_->SetParent(this);
  title_->SetAlign(plat::TAlign::alClient);
  title_->SetLayout(plat::TTextLayout::tlCenter);
  title_->SetAutoSize(false);
  // The label fills the frame inside its padding, so most presses land on it and have to be handed
  // on to the frame.
  title_->OnMouseDown = plat::TMouseEvent::Of<&TXSkinCaptionFrame::TitleMouseDown>(this);
  SetPadding(plat::TPadding{8, 0, 8, 0});
}

void TXSkinCaptionFrame::SetPlainFrame(bool plain) {
  plain_ = plain;
  UpdateCaption();
}

void TXSkinCaptionFrame::UpdateCaption() {
  // Without a TXForm as parent nothing is updated, so the frame needs its parent before
  // SetPlainFrame is called.
  auto* form = dynamic_cast<TXForm*>(Parent());
  if (!form) return;
  title_->SetCaption(form->Caption());
  TXCustomFormSkinData* data = form->SkinData();
  if (plain_ || !data) {
    SetColor(plat::clBtnFace);
    title_->Font().SetColor(plat::clBtnText);
  } else {
    // WndProc stores the new active state before it broadcasts XM_FORMACTIVECHANGED, so IsActive
    // already answers with that state here.
    SetColor(data->CaptionColor()->Colors(form->IsActive()));
    title_->Font().SetColor(plat::clWhite);
  }
  title_->Font().SetStyle(plat::fsBold);
}

void TXSkinCaptionFrame::XMFormChanged(plat::TMessage&) { UpdateCaption(); }

void TXSkinCaptionFrame::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x,
                                   int y) {
  plat::TFrame::MouseDown(button, shift, x, y);
  // No bounds: the window manager moves the window with the pointer.
  if (button == plat::mbLeft)
    if (auto* form = dynamic_cast<plat::TCustomForm*>(Parent()))
      form->Perform(plat::WM_SYSCOMMAND, plat::SC_MOVE);
}

void TXSkinCaptionFrame::TitleMouseDown(plat::TObject*, plat::TMouseButton button,
                                        plat::TShiftState shift, int x, int y) {
  // Turns label coordinates into frame coordinates: with the label at left 8, a press at x 5
  // becomes 13.
  MouseDown(button, shift, x + title_->Left(), y + title_->Top());
}

// --- TXAlphaForm

void TXAlphaForm::CreateParams(plat::TCreateParams& params) {
  TXWinForm::CreateParams(params);
  params.ExStyle |= plat::WS_EX_NOACTIVATE;
}

void TXAlphaForm::InitializeForm() {
  SetCaption("");
  SetPosition(plat::TPosition::poDesigned);
  SetBorderStyle(plat::TFormBorderStyle::bsNone);
  SetAlphaBlend(true);
  // A starting value, like the black below: UpdateAlphaFrame replaces both with the skin data's
  // shadow colour and alpha.
  SetAlphaBlendValue(128);
  SetColor(plat::clBlack);
  // Switched off during creation, before DoShow could list the shadow as a window of its own.
  SetListInApp(false);
}

// --- TXCustomFormSkinData

void TXCustomFormSkinData::DescribeProperties(plat::TPropTable& t) {
  t.String("CaptionClassName", &TXCustomFormSkinData::CaptionClassName);
  t.Boolean("AlphaStyle", &TXCustomFormSkinData::AlphaStyle, nullptr, false);
  // This and the three objects below are given a getter only: their contents are filled in place
  // and the objects are not replaced.
  t.Object("AlphaColor", &TXCustomFormSkinData::AlphaColor);
  t.Object("Color", &TXCustomFormSkinData::Color);
  t.Object("CaptionColor", &TXCustomFormSkinData::CaptionColor);
  t.Object("Border", &TXCustomFormSkinData::Border);
}

void TXCustomFormSkinData::Construct() {
  TXSkinData::Construct();
  alpha_color_ = plat::MakeOwned<TXFormColorData>();
  color_ = plat::MakeOwned<TXFormColorData>();
  caption_color_ = plat::MakeOwned<TXActiveColorData>();
  border_ = plat::MakeOwned<TXBorders>();
}

void TXCustomFormSkinData::Loaded() {
  TXSkinData::Loaded();
  // Scaling happens once the stored widths are in. At design time they stay unscaled, so the
  // designer works with the stored numbers.
  if (!HasState(plat::csDesigning)) border_->ScaleToScreen();
}

void TXCustomFormSkinData::AdjustClientRect(plat::TCustomForm&, plat::TRect& rect) {
  // With borders of 8 left, 30 top, 8 right and 8 bottom, a rectangle (0, 0, 400, 300) becomes (8,
  // 30, 392, 292).
  rect.Left += border_->Left();
  rect.Top += border_->Top();
  rect.Right -= border_->Right();
  rect.Bottom -= border_->Bottom();
}

void TXCustomFormSkinData::PaintFrame(plat::TCustomForm& form, plat::TCanvas& canvas) {
  auto* skinned = dynamic_cast<TXForm*>(&form);
  // A TXForm answers with the flag it takes from WM_NCACTIVATE; other forms fall back on the
  // platform's Active.
  canvas.Brush.Color = color_->Colors(skinned ? skinned->IsActive() : form.Active());
  canvas.FillRect(canvas.ClipRect());
}

plat::LRESULT TXCustomFormSkinData::HitTest(plat::TCustomForm& form, plat::TPoint point) {
  auto* skinned = dynamic_cast<TXForm*>(&form);
  // ApplySkin sets a skinned form's real border to bsNone, so the wanted border comes from the
  // style. Asking the form would lose the sizing edges.
  const plat::TFormBorderStyle style =
      skinned ? skinned->Style().BorderStyle() : form.BorderStyle();
  return XForms::FrameHitTest(point, form.Width(), form.Height(),
                              style == plat::TFormBorderStyle::bsSizeable, border_->Top());
}

// --- TXFormStyle

void TXFormStyle::DescribeProperties(plat::TPropTable& t) {
  t.Object("SkinData", &TXFormStyle::SkinData, &TXFormStyle::SetSkinData);
  // The defaults in this table, in DoClear and in the field initialisers are the same values and
  // have to change together.
  t.String("SkinDataName", &TXFormStyle::SkinDataName, &TXFormStyle::SetSkinDataName, "Form");
  t.String("SkinStyle", &TXFormStyle::SkinStyle, &TXFormStyle::SetSkinStyle);
  t.Enum("BorderStyle",
         {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
         &TXFormStyle::BorderStyle, &TXFormStyle::SetBorderStyle,
         plat::TFormBorderStyle::bsSizeable);
  t.Enum("Position",
         {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
          "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
         &TXFormStyle::Position, &TXFormStyle::SetPosition, plat::TPosition::poDesigned);
  t.Enum("DefaultMonitor", {"dmDesktop", "dmPrimary", "dmMainForm", "dmActiveForm"},
         &TXFormStyle::DefaultMonitor, &TXFormStyle::SetDefaultMonitor,
         plat::TDefaultMonitor::dmActiveForm);
  t.Boolean("optShowTaskBar", &TXFormStyle::optShowTaskBar, &TXFormStyle::SetoptShowTaskBar, true);
}

void TXFormStyle::DoClear() {
  TXPersistent::DoClear();
  // The fields are written directly, not through the setters, so clearing doesn't touch a form.
  // The owner is kept.
  skin_data_ = nullptr;
  skin_data_name_ = "Form";
  skin_style_.clear();
  border_style_ = plat::TFormBorderStyle::bsSizeable;
  position_ = plat::TPosition::poDesigned;
  default_monitor_ = plat::TDefaultMonitor::dmActiveForm;
  show_task_bar_ = true;
  caption_frame_class_ = nullptr;
  skin_ = XSkin::DefaultSkin();
}

TXForm* TXFormStyle::OwnerForm() const { return dynamic_cast<TXForm*>(owner_); }

TXFormStyle* TXFormStyle::Forward() const {
  auto* dialog = dynamic_cast<IXStyledDialog*>(owner_);
  // Null while the dialog has no TXForm yet, or when the owner is no dialog; the value then stays
  // in this style.
  auto* form = dialog ? dynamic_cast<TXForm*>(dialog->Form()) : nullptr;
  return form ? &form->Style() : nullptr;
}

void TXFormStyle::SetBorderStyle(plat::TFormBorderStyle style) {
  // A forwarded call changes the form's style alone; the field here keeps its value. The setters
  // below work the same way.
  if (TXFormStyle* f = Forward()) return f->SetBorderStyle(style);
  if (style == border_style_) return;
  border_style_ = style;
  // A painted form keeps bsNone, whatever is asked for. The stored value still serves hit testing
  // and comes back as the real border when the skin data is taken away.
  if (TXForm* form = OwnerForm())
    form->SetBorderStyle(form->Painted() ? plat::TFormBorderStyle::bsNone : style);
}

void TXFormStyle::SetPosition(plat::TPosition position) {
  if (TXFormStyle* f = Forward()) return f->SetPosition(position);
  if (position == position_) return;
  position_ = position;
  if (TXForm* form = OwnerForm()) {
    form->SetPosition(position);
    // The shadow takes the same placement, so the two windows are set up alike.
    if (form->AlphaForm()) form->AlphaForm()->SetPosition(position);
  }
}

void TXFormStyle::SetDefaultMonitor(plat::TDefaultMonitor monitor) {
  if (TXFormStyle* f = Forward()) return f->SetDefaultMonitor(monitor);
  if (monitor == default_monitor_) return;
  default_monitor_ = monitor;
  if (TXForm* form = OwnerForm()) {
    form->SetDefaultMonitor(monitor);
    if (form->AlphaForm()) form->AlphaForm()->SetDefaultMonitor(monitor);
  }
}

void TXFormStyle::SetoptShowTaskBar(bool value) {
  if (TXFormStyle* f = Forward()) return f->SetoptShowTaskBar(value);
  if (value == show_task_bar_) return;
  show_task_bar_ = value;
  if (TXForm* form = OwnerForm()) form->SetListInApp(value);
}

void TXFormStyle::SetSkinDataName(const std::string& name) {
  if (TXFormStyle* f = Forward()) return f->SetSkinDataName(name);
  if (name == skin_data_name_) return;
  skin_data_name_ = name;
  if (TXForm* form = OwnerForm()) form->UpdateSkin();
}

void TXFormStyle::SetSkinStyle(const std::string& style) {
  if (TXFormStyle* f = Forward()) return f->SetSkinStyle(style);
  if (style == skin_style_) return;
  skin_style_ = style;
  // Looked up here as well as in UpdateSkin, so a style without a form still has the matching
  // skin.
  skin_ = XSkin::FindXSkin(style);
  if (TXForm* form = OwnerForm()) form->UpdateSkin();
}

void TXFormStyle::SetSkinData(TXCustomFormSkinData* data) {
  if (TXFormStyle* f = Forward()) return f->SetSkinData(data);
  TXForm* form = OwnerForm();
  // The form stops watching the old data, but not when the same data is set again. An equal value
  // isn't skipped in this setter: setting it again reapplies the skin, which Loaded relies on.
  if (form && skin_data_ && skin_data_ != data) skin_data_->RemoveFreeNotification(form);
  skin_data_ = data;
  if (!form) return;
  skin_ = XSkin::FindXSkin(skin_style_);
  if (data) data->FreeNotification(form);
  // A form being destroyed only has its pointer changed; rebuilding captions and resizing would
  // work on a window that is going away.
  if (!form->HasState(plat::csDestroying)) {
    form->ApplySkin();
    form->Invalidate();
  }
}

bool TXFormStyle::AssignFrom(plat::TPersistent* source) {
  auto* s = dynamic_cast<TXFormStyle*>(source);
  if (!s) return TXPersistent::AssignFrom(source);
  // The order matters: the caption class comes first and the skin data last, so the ApplySkin it
  // triggers sees the other values in place. The source's data also replaces any that the name or
  // style setters found on the way.
  SetCaptionFrameClass(s->caption_frame_class_);
  SetSkin(s->skin_);
  SetSkinDataName(s->skin_data_name_);
  SetSkinStyle(s->skin_style_);
  SetBorderStyle(s->border_style_);
  SetPosition(s->position_);
  SetDefaultMonitor(s->default_monitor_);
  SetoptShowTaskBar(s->show_task_bar_);
  SetSkinData(s->skin_data_);
  return true;
}

void TXFormStyle::AssignTo(plat::TPersistent* dest) {
  auto* form = dynamic_cast<TXWinForm*>(dest);
  if (!form) return TXPersistent::AssignTo(dest);
  form->SetBorderStyle(border_style_);
  form->SetPosition(position_);
  form->SetDefaultMonitor(default_monitor_);
  form->SetListInApp(show_task_bar_);
}

// --- TXForm

void TXForm::RegisterHandlers() {
  plat::OnMessage<&TXForm::WMNCHitTest, TXForm>(plat::WM_NCHITTEST);
  plat::OnMessage<&TXForm::WMNCCalcSize, TXForm>(plat::WM_NCCALCSIZE);
  plat::OnMessage<&TXForm::WMNCPaint, TXForm>(plat::WM_NCPAINT);
  plat::OnMessage<&TXForm::WMMove, TXForm>(plat::WM_MOVE);
  plat::OnMessage<&TXForm::WMCancelMode, TXForm>(plat::WM_CANCELMODE);
  plat::OnMessage<&TXForm::CMTextChanged, TXForm>(plat::CM_TEXTCHANGED);
  plat::OnMessage<&TXForm::CMControlChange, TXForm>(plat::CM_CONTROLCHANGE);
}

void TXForm::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  // The style exists before the platform's form does: its hooks read it.
  style_ = plat::MakeOwned<TXFormStyle>();
  // Cleared before the owner is set, so the style starts from its defaults with no form attached.
  style_->Clear();
  style_->SetStyleOwner(this);
  TXWinForm::Construct();
  // Blending is on from the start at full opacity, so fades and skins only have to change the
  // value.
  SetAlphaBlend(true);
  SetAlphaBlendValue(255);
}

void TXForm::BeforeDestruction() {
  // Pending timers go before destruction begins, or one could fire into a half-destroyed form.
  CancelTimer(fade_timer_);
  CancelTimer(reenable_timer_);
  TXWinForm::BeforeDestruction();
}

// The style goes after the form's own destruction, as it came before.
TXForm::~TXForm() = default;

void TXForm::CancelTimer(TXStartTimer*& timer) {
  if (!timer) return;
  TXStartTimer* t = timer;
  // The member is cleared before the timer is freed, so nothing that runs during Free finds a
  // dying timer through it.
  timer = nullptr;
  t->Free();
}

void TXForm::Loaded() {
  TXWinForm::Loaded();
  style_->SetBorderStyle(BorderStyle());
  style_->SetPosition(Position());
  style_->SetDefaultMonitor(DefaultMonitor());
  // Assigning the style to itself has a purpose: setters with an unchanged value do nothing, but
  // SetSkinData still runs and applies the skin now that loading is done.
  style_->Assign(style_.get());
}

void TXForm::Notification(plat::TComponent* component, plat::TOperation operation) {
  TXWinForm::Notification(component, operation);
  if (operation != plat::TOperation::opRemove) return;
  if (component == fade_timer_) fade_timer_ = nullptr;
  if (component == reenable_timer_) reenable_timer_ = nullptr;
  if (component == caption_frame_) caption_frame_ = nullptr;
  if (component == alpha_form_) alpha_form_ = nullptr;
  // The style can be absent, since notifications may arrive while the form is being built or taken
  // down.
  if (style_ && component == style_->SkinData()) {
    // Cleared directly, because SetSkinData would call back into the component being removed and
    // run ApplySkin.
    style_->skin_data_ = nullptr;
    if (!HasState(plat::csDestroying)) XSkin::BroadcastSkinChanged(*this);
  }
}

bool TXForm::Painted() const { return SkinData() && SkinData()->PaintType() != ptWindows; }

void TXForm::UpdateSkin() {
  style_->SetSkin(XSkin::FindXSkin(style_->SkinStyle()));
  // With no data name the skin itself is still updated above, but no skin data is looked for.
  if (style_->SkinDataName().empty()) return;
  TXSkinData* found =
      XSkin::FindFormSkinData(this, style_->SkinDataName(), TXCustomFormSkinData::StaticClass());
  // When nothing is found the present data stays. The search was given the class, which is what
  // the cast rests on.
  if (found) style_->SetSkinData(static_cast<TXCustomFormSkinData*>(found));
}

void TXForm::RecreateCaptionFrame() {
  if (caption_frame_) {
    plat::TCustomFrame* old = caption_frame_;
    // Cleared first, so code that runs while the old frame is freed doesn't use it.
    caption_frame_ = nullptr;
    old->Free();
  }
  const plat::TClass* cls = style_->CaptionFrameClass();
  bool plain = true;
  // A class set on the style wins over the name in the skin data. The frame is plain when there is
  // no skin data, even if the style supplied the class.
  if (!cls && SkinData()) {
    cls = plat::FindClass(SkinData()->CaptionClassName);
    plain = false;
  } else {
    plain = SkinData() == nullptr;
  }
  // An unknown name or a class that is no frame leaves the form without a caption.
  if (!cls || !cls->InheritsFrom(plat::TCustomFrame::StaticClass())) return;
  caption_frame_ = static_cast<plat::TCustomFrame*>(plat::CreateComponent(*cls, this));
  // The parent comes before SetPlainFrame, whose UpdateCaption reads the form through it.
  caption_frame_->SetParent(this);
  if (auto* caption = dynamic_cast<IXCaptionFrame*>(caption_frame_)) caption->SetPlainFrame(plain);
}

void TXForm::ApplySkin() {
  // Measured before the border and caption change, so the space below the caption can be restored.
  // A 400 by 300 client area that gains a 26 high caption becomes 400 by 326; losing the caption
  // brings it back to 300.
  const int cw = ClientWidth(), ch = ClientHeight();
  const int old_caption = caption_frame_ ? caption_frame_->Height() : 0;
  TXCustomFormSkinData* data = SkinData();
  if (data) {
    SetBorderStyle(plat::TFormBorderStyle::bsNone);
    RecreateCaptionFrame();
  } else {
    RecreateCaptionFrame();
    if (alpha_form_) {
      TXAlphaForm* shadow = alpha_form_;
      // Dropped before Release, so the resizing below no longer moves the shadow.
      alpha_form_ = nullptr;
      shadow->Release();
    }
    SetColor(plat::clBtnFace);
    SetWindowRgn(std::nullopt);
    SetBorderStyle(style_->BorderStyle());
  }
  // The frame's widths follow the skin data (WM_NCCALCSIZE).
  FrameChanged();
  const int new_caption = caption_frame_ ? caption_frame_->Height() : 0;
  SetClientSize(cw, ch + new_caption - old_caption);
  if (data) {
    SetColor(data->Color()->Colors(active_));
    UpdateAlphaFrame();
    UpdateRegion();
  } else {
    // The skin data may have made the window translucent; without it the form is opaque again.
    SetAlphaBlendValue(255);
  }
  // Sent last, so the children react to the final colours and size.
  XSkin::BroadcastSkinChanged(*this);
}

void TXForm::ShadowActivated(plat::TObject*) {
  // A failure to come forward is swallowed here and doesn't leave the shadow's activation event.
  try {
    BringToFront();
  } catch (...) {
  }
}

void TXForm::UpdateAlphaFrame() {
  TXCustomFormSkinData* data = SkinData();
  if (!data || !data->AlphaStyle || NoActivate) return;
  // The shadow is made once and reused; later calls only refresh its colours and placement.
  if (!alpha_form_) {
    alpha_form_ = plat::New<TXAlphaForm>(this);
    alpha_form_->OnActivate = plat::TNotifyEvent::Of<&TXForm::ShadowActivated>(this);
  }
  alpha_form_->SetColor(data->AlphaColor()->Colors(active_));
  alpha_form_->SetAlphaBlendValue(data->AlphaColor()->Alpha);
  alpha_form_->SetPosition(Position());
  alpha_form_->SetDefaultMonitor(DefaultMonitor());
  FormResized();
  // For a hidden form this waits: DoShow places and shows the shadow.
  if (Visible()) {
    alpha_form_->SetBoundsRect(BoundsRect());
    alpha_form_->Show();
  }
  SetAlphaBlendValue(data->Color()->Alpha);
}

void TXForm::UpdateRegion() {
  TXCustomFormSkinData* data = SkinData();
  if (!data || !data->AlphaStyle) return;
  TXBorders& b = *data->Border();
  // The window keeps its border and the areas of its children; the client area between them is cut
  // out, which lets the shadow show there.
  plat::TRegion children = XForms::BuildChildRegion(*this, true, false);
  // Moves child positions from client to window coordinates: with a border of 8 left and 30 top, a
  // child at (0, 0) to (100, 50) covers (8, 30) to (108, 80).
  plat::OffsetRgn(children, b.Left(), b.Top());
  plat::TRegion region = XForms::BorderRegion(b, Width(), Height());
  plat::CombineRgn(region, region, children, plat::RGN_OR);
  SetWindowRgn(std::move(region));
  Invalidate();
}

void TXForm::WindowPosChanged() {
  if (alpha_form_) alpha_form_->SetBoundsRect(BoundsRect());
  if (OnMove) OnMove(this);
}

void TXForm::CreateParams(plat::TCreateParams& params) {
  TXWinForm::CreateParams(params);
  if (NoActivate) params.ExStyle |= plat::WS_EX_NOACTIVATE;
}

void TXForm::FormResized() {
  TXWinForm::FormResized();
  if (alpha_form_) alpha_form_->SetBoundsRect(BoundsRect());
  // A hidden form skips this, since DoShow builds the region before showing.
  if (Visible()) UpdateRegion();
}

void TXForm::WndProc(plat::TMessage& m) {
  if (m.Msg == plat::CM_VISIBLECHANGED && m.WParam == 0 && fading_) {
    // A hide while the fade-in runs waits for its end, so the form neither
    // vanishes half-faded nor stays up for good.
    hide_pending_ = true;
    // The message for this renewed showing has a non-zero WParam, so it passes the test above and
    // does not loop.
    SetVisible(true);
    return;
  }
  // A zero low word means the window is being deactivated. On activation the shadow is brought up
  // too, unless the activation came from the shadow itself.
  if (m.Msg == plat::WM_ACTIVATE && alpha_form_ && (m.WParam & 0xFFFF) != 0) {
    const auto other = static_cast<plat::HWND>(m.LParam);
    if (m.LParam < 0 || other != alpha_form_->QueueHandle()) alpha_form_->BringToFront();
  }
  if (m.Msg == plat::WM_NCACTIVATE) {
    // Stored before the repaint and the broadcast, because frame and caption pick their colours by
    // it.
    active_ = m.WParam != 0;
    if (TXCustomFormSkinData* data = SkinData()) {
      Perform(plat::WM_NCPAINT);
      SetColor(data->Color()->Colors(active_));
      if (alpha_form_) alpha_form_->SetColor(data->AlphaColor()->Colors(active_));
      plat::TMessage n{XM_FORMACTIVECHANGED, m.WParam, 0, 0};
      Broadcast(n);
    }
  }
  TXWinForm::WndProc(m);
}

void TXForm::WMNCHitTest(plat::TMessage& m) {
  // At design time the platform answers, so the designer sees ordinary hit results.
  if (SkinData() && !HasState(plat::csDesigning))
    SkinData()->DoHitTest(*this, m);
  else
    Inherited(TXForm::StaticClass(), m);
}

void TXForm::WMNCCalcSize(plat::TMessage& m) {
  Inherited(TXForm::StaticClass(), m);
  // In both forms of this message LParam points at data that begins with the window rectangle, so
  // one cast serves. The border comes off what the inherited handler left.
  if (auto* rect = reinterpret_cast<plat::TRect*>(m.LParam); rect && SkinData())
    SkinData()->AdjustClientRect(*this, *rect);
}

void TXForm::WMNCPaint(plat::TMessage& m) {
  if (!Painted()) return Inherited(TXForm::StaticClass(), m);
  // The window layer lends the window's canvas, clipped to what lies
  // outside the client rectangle, while it paints; asked at another time,
  // the frame is repainted with the window.
  if (plat::TCanvas* canvas = FrameCanvas())
    SkinData()->PaintFrame(*this, *canvas);
  else
    Invalidate();
}

void TXForm::WMMove(plat::TMessage& m) {
  // The inherited handler goes first, so the shadow is placed by the new bounds.
  Inherited(TXForm::StaticClass(), m);
  WindowPosChanged();
}

void TXForm::ReEnableTimer(plat::TObject*) {
  // The timer has fired, so it must not be cancelled later through this pointer.
  reenable_timer_ = nullptr;
  if (!Enabled()) SetEnabled(true);
}

void TXForm::WMCancelMode(plat::TMessage& m) {
  Inherited(TXForm::StaticClass(), m);
  if (!ReEnableAfterCancelMode) return;
  // A second cancel within the 100 milliseconds restarts the wait and leaves no second timer.
  CancelTimer(reenable_timer_);
  reenable_timer_ =
      XCore::Timers::RunAfterDelay(100, plat::TNotifyEvent::Of<&TXForm::ReEnableTimer>(this));
  reenable_timer_->FreeNotification(this);
}

void TXForm::CMTextChanged(plat::TMessage& m) {
  Inherited(TXForm::StaticClass(), m);
  plat::TMessage n{XM_FORMTEXTCHANGED, 0, 0, 0};
  Broadcast(n);
}

void TXForm::CMControlChange(plat::TMessage& m) {
  Inherited(TXForm::StaticClass(), m);
  auto* control = reinterpret_cast<plat::TControl*>(m.WParam);
  // A zero LParam reports a control being removed. One just added is sent the skin message, as it
  // missed earlier broadcasts.
  if (!control || m.LParam == 0) return;
  if (auto* frame = dynamic_cast<plat::TCustomFrame*>(control)) {
    XSkin::BroadcastSkinChanged(*frame);
  } else {
    plat::TMessage n{XM_SKINCHANGED, 0, 0, 0};
    control->WndProc(n);
  }
}

void TXForm::DoShow() {
  // Set before the window appears, so it doesn't flash at full strength ahead of the fade.
  if (Fade) SetAlphaBlendValue(1);
  UpdateRegion();
  TXWinForm::DoShow();
  if (Fade) {
    // Set now, not when the timer fires, so a hide in the 20 milliseconds between is also held
    // back.
    fading_ = true;
    CancelTimer(fade_timer_);
    fade_timer_ =
        XCore::Timers::RunAfterDelay(20, plat::TNotifyEvent::Of<&TXForm::FadeTimer>(this));
    // If the timer is destroyed from elsewhere, Notification clears the pointer.
    fade_timer_->FreeNotification(this);
  }
  if (!HasState(plat::csDesigning)) XForms::ApplicationFormsChanged();
  if (alpha_form_ && !NoActivate) {
    alpha_form_->SetBoundsRect(BoundsRect());
    alpha_form_->Show();
  }
}

void TXForm::FadeTimer(plat::TObject*) {
  fade_timer_ = nullptr;
  FadeIn();
}

void TXForm::FadeTo(uint8_t alpha) {
  SetAlphaBlendValue(alpha);
  // Blocks the calling thread: a fade of 20 such steps takes at least 200 milliseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TXForm::FadeIn() {
  fading_ = true;
  const std::vector<uint8_t> steps = XForms::FadeInSteps(TargetAlpha);
  // The last step is left out, as the target is set below without a wait. Writing i + 1 < size
  // also copes with an empty list, where size - 1 would wrap around.
  for (size_t i = 0; i + 1 < steps.size(); ++i) FadeTo(steps[i]);
  SetAlphaBlendValue(TargetAlpha);
  // Must be false before Hide, or WndProc would hold the hide back again and DoHide would return
  // at once.
  fading_ = false;
  if (hide_pending_) {
    hide_pending_ = false;
    Hide();
  }
}

void TXForm::DoHide() {
  if (fading_) return;
  if (alpha_form_) alpha_form_->Hide();
  TXWinForm::DoHide();
  if (Fade) {
    // Remembers the present opacity, so the next fade-in climbs back to it and not to a fixed
    // value.
    TargetAlpha = AlphaBlendValue();
    const std::vector<uint8_t> steps = XForms::FadeOutSteps(AlphaBlendValue());
    for (size_t i = 0; i + 1 < steps.size(); ++i) FadeTo(steps[i]);
    // Ends at 1, the value from which DoShow starts a fading form.
    SetAlphaBlendValue(1);
  }
}

void TXForm::Activate() {
  Activated();
  TXWinForm::Activate();
}

void TXForm::Deactivate() {
  Deactivated();
  TXWinForm::Deactivate();
}
