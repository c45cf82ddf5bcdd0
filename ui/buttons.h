// The framework's skinned buttons: a push button, a check box and a radio
// button, each carrying its own skin link, so that one window could show
// controls of different styles, and answering IXObservable with it. Only
// the system style exists here, so every message takes the platform's path;
// the routing to a style's handling is kept for the skins that may come.
#pragma once

#include "platform/std_controls.h"
#include "ui/control_skin.h"

namespace XPulse::VCL::Buttons {

// Whether the installed style engine is the platform's own: then a skinned
// control leaves every message to the platform's window procedure.
bool DefaultStyleEngineInstalled();

// Whether a skinned control offers its messages to its style first: a style
// engine of its own is installed, the control has a window that is not going
// away, and the skin's style handles messages.
bool StyleTakesMessages(const plat::TWinControl& control, const TXControlSkin* skin);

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
