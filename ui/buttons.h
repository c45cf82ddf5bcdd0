// The framework's skinned buttons: a push button, a check box and a radio
// button, each carrying its own skin link, so that one window could show
// controls of different styles, and answering IXObservable with it. Only
// the system style exists here, so every message takes the platform's path;
// the routing to a style's handling is kept for the skins that may come.
#pragma once

#include "platform/std_controls.h"
#include "platform/themes.h"
#include "ui/control_skin.h"

namespace XPulse::VCL::Buttons {

// Whether the installed style engine is the platform's own: then a skinned
// control leaves every message to the platform's window procedure.
bool DefaultStyleEngineInstalled();

// Whether a skinned control offers its messages to its style first: a style
// engine of its own is installed, the control has a window that is not going
// away, and the skin's style handles messages.
bool StyleTakesMessages(const plat::TWinControl& control, const TXControlSkin* skin);

// Messages a hook lets through while it runs the control's own procedure:
// painting, erasing, the frame, and the control-colour messages and their
// reflected forms.
bool PassesInDefaultPhase(plat::UINT msg);
// A skinned hook's handling while it runs the control's own procedure: a
// message that passes goes to the hook's WndProc when the skin's services
// are available; answers whether the hook handled it.
bool HandleInDefaultPhase(plat::TStyleHook& hook, const TXControlSkin* skin,
                          plat::TMessage& message);

// Unit start-up and shut-down: the three hooks registered with the style
// manager for their control classes; unregistered.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::VCL::Buttons

// A skinned button control: its messages go to its style's handling first
// when that style takes them, else to the platform's window procedure.
template <class Base>
class TXStyledButton : public TXSkinned<Base> {
 public:
  using TXSkinned<Base>::TXSkinned;
  void WndProc(plat::TMessage& message) override {
    if (XPulse::VCL::Buttons::StyleTakesMessages(*this, this->Skin()) &&
        DoHandleStyleMessage(message))
      return;
    Base::WndProc(message);
  }

 protected:
  // The style's handling of a message; false: not handled (the platform's).
  virtual bool DoHandleStyleMessage(plat::TMessage&) { return false; }
};

class TXCustomButton : public TXStyledButton<plat::TButton> {
  PLAT_CLASS(TXCustomButton, plat::TButton)

 public:
  TXCustomButton() = default;
  explicit TXCustomButton(plat::TComponent* owner) : TXStyledButton<plat::TButton>(owner) {}
  void Construct() override;

  // The caption wraps onto more lines instead of being cut.
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // The platform's exit handling, then one TXFocusChangedAspect to the
  // skin's observers.
  virtual void DoExit();

  static void RegisterHandlers();
  void WMKillFocus(plat::TMessage& m);

 private:
  bool word_wrap_ = false;
};

class TXButton : public TXCustomButton {
  PLAT_CLASS(TXButton, TXCustomButton)

 public:
  TXButton() = default;
  explicit TXButton(plat::TComponent* owner) : TXCustomButton(owner) {}
};

class TXCheckBox : public TXStyledButton<plat::TCheckBox> {
  PLAT_CLASS(TXCheckBox, plat::TCheckBox)

 public:
  TXCheckBox() = default;
  explicit TXCheckBox(plat::TComponent* owner) : TXStyledButton<plat::TCheckBox>(owner) {}

  static void DescribeProperties(plat::TPropTable& t);
};

class TXRadioButton : public TXStyledButton<plat::TRadioButton> {
  PLAT_CLASS(TXRadioButton, plat::TRadioButton)

 public:
  TXRadioButton() = default;
  explicit TXRadioButton(plat::TComponent* owner) : TXStyledButton<plat::TRadioButton>(owner) {}

  static void DescribeProperties(plat::TPropTable& t);
};

// The style hooks of the skinned buttons: each draws with the services of
// its control's skin, kept as a reference, and while it runs the control's
// own procedure takes only painting and colour messages.
template <class BaseHook, class SkinnedControl>
class TXSkinnedStyleHook : public BaseHook {
 public:
  using BaseHook::BaseHook;
  // Takes the skin when the control is of the class the hook is for.
  void Construct() override {
    BaseHook::Construct();
    if (this->Control() && this->Control()->template Is<SkinnedControl>())
      skin_ = static_cast<SkinnedControl*>(this->Control())->Skin();
  }
  TXControlSkin* Skin() const { return skin_; }
  bool HandleMessage(plat::TMessage& message) override {
    if (!this->CallDefaultProc) return BaseHook::HandleMessage(message);
    return XPulse::VCL::Buttons::HandleInDefaultPhase(*this, skin_, message);
  }

 protected:
  // The system style draws the control itself; a style of the skin's would
  // draw here with its services.
  void Paint(plat::TCanvas& canvas) override {
    if (SkinAvailable()) BaseHook::Paint(canvas);
  }
  void PaintBackground(plat::TCanvas& canvas) override {
    if (SkinAvailable()) BaseHook::PaintBackground(canvas);
  }
  bool SkinAvailable() const { return skin_ && skin_->StyleServices().Available(); }

  TXControlSkin* skin_ = nullptr;  // not owned
};

class TXButtonStyleHook : public TXSkinnedStyleHook<plat::TButtonStyleHook, TXCustomButton> {
  PLAT_CLASS(TXButtonStyleHook, plat::TButtonStyleHook)

 public:
  using TXSkinnedStyleHook::TXSkinnedStyleHook;
};

class TXCheckBoxStyleHook : public TXSkinnedStyleHook<plat::TCheckBoxStyleHook, TXCheckBox> {
  PLAT_CLASS(TXCheckBoxStyleHook, plat::TCheckBoxStyleHook)

 public:
  using TXSkinnedStyleHook::TXSkinnedStyleHook;
};

class TXRadioButtonStyleHook : public TXCheckBoxStyleHook {
  PLAT_CLASS(TXRadioButtonStyleHook, TXCheckBoxStyleHook)

 public:
  using TXCheckBoxStyleHook::TXCheckBoxStyleHook;
  // Paints and erases itself, double-buffered, and takes the radio button's
  // skin.
  void Construct() override;
  // The radio-button element of the state; none for grayed.
  plat::TThemedButton GetDrawState(plat::TCheckBoxState state) const override;
};
