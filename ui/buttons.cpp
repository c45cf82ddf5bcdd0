/*
 * Implements the skinned buttons: which messages go to a skin's style, which properties are
 * published by name, and how the style hooks pick their skin and drawing state. A control's window
 * procedure asks StyleTakesMessages first, while a hook running the control's own procedure goes
 * through HandleInDefaultPhase. Both look at the style services of the control's skin and cope
 * with a null skin. InitializeUnit and FinalizeUnit must stay a matching pair, as they add and
 * remove the same three registrations.
 */
#include "ui/buttons.h"

#include "core/notification_kinds.h"
#include "platform/menus.h"

namespace XPulse::VCL::Buttons {

// True while no custom style is active, and StyleTakesMessages then refuses at once without
// looking at the control or its skin.
bool DefaultStyleEngineInstalled() { return !plat::TStyleManager::IsCustomStyleActive(); }

bool StyleTakesMessages(const plat::TWinControl& control, const TXControlSkin* skin) {
  if (DefaultStyleEngineInstalled()) return false;
  // The skin pointer is tested before its services are read, so a control without a skin answers
  // false. The window must exist and neither the component nor its handle may be in destruction.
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
  // Binds the handler to the class, not to an instance, so one registration serves every button of
  // this class.
  plat::OnMessage<&TXCustomButton::WMKillFocus, TXCustomButton>(plat::WM_KILLFOCUS);
}

void TXCustomButton::Construct() {
  // The static initializer runs the registration once, on the first construction, and the comma
  // expression supplies the value to store. It comes before the inherited Construct so that the
  // handler is in place for messages arriving during it.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TXStyledButton<plat::TButton>::Construct();
}

void TXCustomButton::SetWordWrap(bool value) {
  // An unchanged value returns early and saves a repaint.
  if (word_wrap_ == value) return;
  word_wrap_ = value;
  Invalidate();
}

void TXCustomButton::WMKillFocus(plat::TMessage& m) {
  // The inherited handling goes first, so observers hear of the focus change after the platform
  // has dealt with it.
  Inherited(StaticClass(), m);
  DoExit();
}

// Makes just the notification; the platform's part has run in WMKillFocus. Without a skin there
// are no observers to tell and nothing is created.
void TXCustomButton::DoExit() {
  if (TXControlSkin* skin = Skin())
    skin->NotifyNow(
        TXNotification<TXFocusChangedAspect>::Make(plat::New<TXFocusChangedAspect>(), this));
}

void TXCustomButton::DescribeProperties(plat::TPropTable& t) {
  DescribeCommon(t);
  t.Boolean("Default", &plat::TButton::Default, &plat::TButton::SetDefault, false);
  t.Boolean("Cancel", &plat::TButton::Cancel, &plat::TButton::SetCancel, false);
  // Goes through the setter, so changing the property by name repaints the button as well.
  t.Boolean("WordWrap", &TXCustomButton::WordWrap, &TXCustomButton::SetWordWrap, false);
  // The names carry no values, so their order has to match that of the enumerators.
  t.Enum("Style", {"bsPushButton", "bsCommandLink", "bsSplitButton"}, &plat::TButton::Style,
         &plat::TButton::SetStyle, plat::TButtonStyle::bsPushButton);
  t.Object("DropDownMenu", &plat::TButton::DropDownMenu, &plat::TButton::SetDropDownMenu);
  t.Integer("DragCursor", &plat::TControl::DragCursor, &plat::TControl::SetDragCursor,
            plat::crDrag);
  t.Enum("DragKind", {"dkDrag", "dkDock"}, &plat::TControl::DragKind, &plat::TControl::SetDragKind,
         plat::TDragKind::dkDrag);
  t.Enum("DragMode", {"dmManual", "dmAutomatic"}, &plat::TControl::DragMode,
         &plat::TControl::SetDragMode, plat::TDragMode::dmManual);
  t.Enum("BiDiMode",
         {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
         &plat::TControl::BiDiMode, &plat::TControl::SetBiDiMode, plat::TBiDiMode::bdLeftToRight);
  t.Boolean("ParentBiDiMode", &plat::TControl::ParentBiDiMode, &plat::TControl::SetParentBiDiMode,
            true);
}

// TXCheckBox

void TXCheckBox::DescribeProperties(plat::TPropTable& t) {
  DescribeCommon(t);
  t.Boolean("Checked", &plat::TCheckBox::Checked, &plat::TCheckBox::SetChecked, false);
}

// TXRadioButton

void TXRadioButton::DescribeProperties(plat::TPropTable& t) {
  DescribeCommon(t);
  t.Boolean("Checked", &plat::TRadioButton::Checked, &plat::TRadioButton::SetChecked, false);
}

// The style hooks

namespace XPulse::VCL::Buttons {
namespace {

// The control-colour messages, 0x0132 to 0x0138.
constexpr plat::UINT kFirstCtlColor = 0x0132;
constexpr plat::UINT kLastCtlColor = 0x0138;

}  // namespace

bool PassesInDefaultPhase(plat::UINT msg) {
  if (msg == plat::WM_PAINT || msg == plat::WM_ERASEBKGND || msg == plat::WM_NCPAINT) return true;
  if (msg >= kFirstCtlColor && msg <= kLastCtlColor) return true;
  // Reflected messages are the same numbers with CN_BASE added: 0x0135 passes the check above and
  // CN_BASE + 0x0135 passes here, while 0x0139 passes neither.
  return msg >= plat::CN_BASE + kFirstCtlColor && msg <= plat::CN_BASE + kLastCtlColor;
}

bool HandleInDefaultPhase(plat::TStyleHook& hook, const TXControlSkin* skin,
                          plat::TMessage& message) {
  // A hook that needs the default painting declines here, which leaves even the paint messages to
  // the caller.
  if (hook.NeedsDefaultPaint || !PassesInDefaultPhase(message.Msg)) return false;
  // The flag lives in the hook and may still be true from an earlier message. Without clearing it,
  // an unavailable skin would skip WndProc and yet report the message as handled.
  hook.Handled = false;
  if (skin && skin->StyleServices().Available()) hook.WndProc(message);
  return hook.Handled;
}

void InitializeUnit() {
  // Each control class is paired with its own hook class; a pair added here also needs its removal
  // in FinalizeUnit.
  plat::TStyleManager::RegisterStyleHook(TXCustomButton::StaticClass(),
                                         TXButtonStyleHook::StaticClass());
  plat::TStyleManager::RegisterStyleHook(TXCheckBox::StaticClass(),
                                         TXCheckBoxStyleHook::StaticClass());
  plat::TStyleManager::RegisterStyleHook(TXRadioButton::StaticClass(),
                                         TXRadioButtonStyleHook::StaticClass());
}

void FinalizeUnit() {
  plat::TStyleManager::UnRegisterStyleHook(TXCustomButton::StaticClass(),
                                           TXButtonStyleHook::StaticClass());
  plat::TStyleManager::UnRegisterStyleHook(TXCheckBox::StaticClass(),
                                           TXCheckBoxStyleHook::StaticClass());
  plat::TStyleManager::UnRegisterStyleHook(TXRadioButton::StaticClass(),
                                           TXRadioButtonStyleHook::StaticClass());
}

}  // namespace XPulse::VCL::Buttons

void TXRadioButtonStyleHook::Construct() {
  // The inherited Construct looks for a TXCheckBox, which a TXRadioButton is not, so it leaves the
  // skin null. That is why the skin is fetched again below, with a class check guarding the cast.
  TXCheckBoxStyleHook::Construct();
  OverridePaint = true;
  OverrideEraseBkgnd = true;
  DoubleBuffered = true;
  if (Control() && Control()->Is<TXRadioButton>())
    skin_ = static_cast<TXRadioButton*>(Control())->Skin();
}

plat::TThemedButton TXRadioButtonStyleHook::GetDrawState(plat::TCheckBoxState state) const {
  using plat::TThemedButton;
  if (state == plat::TCheckBoxState::cbGrayed) return TThemedButton::tbButtonDontCare;
  const int column = DrawStateColumn();
  // The states of one radio element are taken to follow each other in the enumeration, starting at
  // Normal: column 0 gives Normal itself and column 2 the element two places on. Any state other
  // than checked or grayed uses the unchecked row.
  const int first = static_cast<int>(state == plat::TCheckBoxState::cbChecked
                                         ? TThemedButton::tbRadioButtonCheckedNormal
                                         : TThemedButton::tbRadioButtonUncheckedNormal);
  return static_cast<TThemedButton>(first + column);
}
