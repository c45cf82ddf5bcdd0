#include "ui/buttons.h"

#include "core/notification_kinds.h"

namespace XPulse::VCL::Buttons {

bool DefaultStyleEngineInstalled() { return !plat::TStyleManager::IsCustomStyleActive(); }

bool StyleTakesMessages(const plat::TWinControl& control, const TXControlSkin* skin) {
  if (DefaultStyleEngineInstalled()) return false;
  return control.HandleAllocated() && !control.HasState(plat::csDestroying) &&
         !(control.ControlState() & plat::csDestroyingHandle) && skin &&
         !skin->StyleServices().IsSystemStyle();
}

}  // namespace XPulse::VCL::Buttons

namespace {

// The properties the framework sets by name on every skinned button.
void DescribeCommon(plat::TPropTable& t) {
  t.String("Caption", &plat::TControl::Caption, &plat::TControl::SetCaption);
  t.Boolean("Enabled", &plat::TControl::Enabled, &plat::TControl::SetEnabled, true);
  t.Boolean("Visible", &plat::TControl::Visible, &plat::TControl::SetVisible, true);
  t.Boolean("TabStop", &plat::TWinControl::TabStop, &plat::TWinControl::SetTabStop, true);
  t.Integer("TabOrder", &plat::TWinControl::TabOrder, &plat::TWinControl::SetTabOrder);
}

}  // namespace

// TXCustomButton

void TXCustomButton::RegisterHandlers() {
  plat::OnMessage<&TXCustomButton::WMKillFocus, TXCustomButton>(plat::WM_KILLFOCUS);
}

void TXCustomButton::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  plat::TButton::Construct();
  skin_.reset(plat::New<TXControlSkin>(this));
}

TXCustomButton::~TXCustomButton() { skin_.reset(); }

void TXCustomButton::SetWordWrap(bool value) {
  if (word_wrap_ == value) return;
  word_wrap_ = value;
  Invalidate();
}

void TXCustomButton::WndProc(plat::TMessage& message) {
  if (XPulse::VCL::Buttons::StyleTakesMessages(*this, skin_.get()) && DoHandleStyleMessage(message))
    return;
  plat::TButton::WndProc(message);
}

bool TXCustomButton::DoHandleStyleMessage(plat::TMessage&) { return false; }

void TXCustomButton::WMKillFocus(plat::TMessage& m) {
  Inherited(StaticClass(), m);
  DoExit();
}

void TXCustomButton::DoExit() {
  if (skin_)
    skin_->NotifyNow(
        TXNotification<TXFocusChangedAspect>::Make(plat::New<TXFocusChangedAspect>(), this));
}

void TXCustomButton::DescribeProperties(plat::TPropTable& t) {
  DescribeCommon(t);
  t.Boolean("Default", &plat::TButton::Default, &plat::TButton::SetDefault, false);
  t.Boolean("Cancel", &plat::TButton::Cancel, &plat::TButton::SetCancel, false);
  t.Boolean("WordWrap", &TXCustomButton::WordWrap, &TXCustomButton::SetWordWrap, false);
}

// TXCheckBox

void TXCheckBox::Construct() {
  plat::TCheckBox::Construct();
  skin_.reset(plat::New<TXControlSkin>(this));
}

TXCheckBox::~TXCheckBox() { skin_.reset(); }

void TXCheckBox::WndProc(plat::TMessage& message) {
  if (XPulse::VCL::Buttons::StyleTakesMessages(*this, skin_.get()) && DoHandleStyleMessage(message))
    return;
  plat::TCheckBox::WndProc(message);
}

bool TXCheckBox::DoHandleStyleMessage(plat::TMessage&) { return false; }

void TXCheckBox::DescribeProperties(plat::TPropTable& t) {
  DescribeCommon(t);
  t.Boolean("Checked", &plat::TCheckBox::Checked, &plat::TCheckBox::SetChecked, false);
}

// TXRadioButton

void TXRadioButton::Construct() {
  plat::TRadioButton::Construct();
  skin_.reset(plat::New<TXControlSkin>(this));
}

TXRadioButton::~TXRadioButton() { skin_.reset(); }

void TXRadioButton::WndProc(plat::TMessage& message) {
  if (XPulse::VCL::Buttons::StyleTakesMessages(*this, skin_.get()) && DoHandleStyleMessage(message))
    return;
  plat::TRadioButton::WndProc(message);
}

bool TXRadioButton::DoHandleStyleMessage(plat::TMessage&) { return false; }

void TXRadioButton::DescribeProperties(plat::TPropTable& t) {
  DescribeCommon(t);
  t.Boolean("Checked", &plat::TRadioButton::Checked, &plat::TRadioButton::SetChecked, false);
}
