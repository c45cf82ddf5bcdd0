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

class TXCustomButton : public plat::TButton, public TXSkinnedInterfaces {
  PLAT_CLASS(TXCustomButton, plat::TButton)

 public:
  TXCustomButton() = default;
  explicit TXCustomButton(plat::TComponent* owner) : plat::TButton(owner) {}
  void Construct() override;
  ~TXCustomButton() override;

  TXControlSkin* Skin() const { return skin_.get(); }
  // The caption wraps onto more lines instead of being cut.
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);

  void WndProc(plat::TMessage& message) override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    return TXSkinnedInterfaces::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // The style's handling of a message; false: not handled (the platform's).
  virtual bool DoHandleStyleMessage(plat::TMessage& message);
  // The platform's exit handling, then one TXFocusChangedAspect to the
  // skin's observers.
  virtual void DoExit();
  TXControlSkin* SkinLink() const override { return skin_.get(); }

  static void RegisterHandlers();
  void WMKillFocus(plat::TMessage& m);

 private:
  plat::Owned<TXControlSkin> skin_;
  bool word_wrap_ = false;
};

class TXButton : public TXCustomButton {
  PLAT_CLASS(TXButton, TXCustomButton)

 public:
  TXButton() = default;
  explicit TXButton(plat::TComponent* owner) : TXCustomButton(owner) {}
};

class TXCheckBox : public plat::TCheckBox, public TXSkinnedInterfaces {
  PLAT_CLASS(TXCheckBox, plat::TCheckBox)

 public:
  TXCheckBox() = default;
  explicit TXCheckBox(plat::TComponent* owner) : plat::TCheckBox(owner) {}
  void Construct() override;
  ~TXCheckBox() override;

  TXControlSkin* Skin() const { return skin_.get(); }
  void WndProc(plat::TMessage& message) override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    return TXSkinnedInterfaces::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  virtual bool DoHandleStyleMessage(plat::TMessage& message);
  TXControlSkin* SkinLink() const override { return skin_.get(); }

 private:
  plat::Owned<TXControlSkin> skin_;
};

class TXRadioButton : public plat::TRadioButton, public TXSkinnedInterfaces {
  PLAT_CLASS(TXRadioButton, plat::TRadioButton)

 public:
  TXRadioButton() = default;
  explicit TXRadioButton(plat::TComponent* owner) : plat::TRadioButton(owner) {}
  void Construct() override;
  ~TXRadioButton() override;

  TXControlSkin* Skin() const { return skin_.get(); }
  void WndProc(plat::TMessage& message) override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    return TXSkinnedInterfaces::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  virtual bool DoHandleStyleMessage(plat::TMessage& message);
  TXControlSkin* SkinLink() const override { return skin_.get(); }

 private:
  plat::Owned<TXControlSkin> skin_;
};

// The style hooks of the skinned buttons: each draws with the services of
// its control's skin, kept as a reference.
class TXButtonStyleHook : public plat::TButtonStyleHook {
  PLAT_CLASS(TXButtonStyleHook, plat::TButtonStyleHook)

 public:
  using plat::TButtonStyleHook::TButtonStyleHook;
  // Takes the skin when the control is a TXCustomButton.
  void Construct() override;
  TXControlSkin* Skin() const { return skin_; }
  bool HandleMessage(plat::TMessage& message) override;

 protected:
  void Paint(plat::TCanvas& canvas) override;
  void PaintBackground(plat::TCanvas& canvas) override;

 private:
  TXControlSkin* skin_ = nullptr;  // not owned
};

class TXCheckBoxStyleHook : public plat::TCheckBoxStyleHook {
  PLAT_CLASS(TXCheckBoxStyleHook, plat::TCheckBoxStyleHook)

 public:
  using plat::TCheckBoxStyleHook::TCheckBoxStyleHook;
  // Takes the skin when the control is a TXCheckBox.
  void Construct() override;
  TXControlSkin* Skin() const { return skin_; }
  bool HandleMessage(plat::TMessage& message) override;

 protected:
  void Paint(plat::TCanvas& canvas) override;
  void PaintBackground(plat::TCanvas& canvas) override;
  TXControlSkin* skin_ = nullptr;  // not owned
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
