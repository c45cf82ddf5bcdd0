// Style services as the framework meets them: one style, "Windows", the
// system's, always enabled; style hooks register by control class and stay
// inert (no other style is active), but a progress bar paints through its.
#pragma once

#include <string>
#include <vector>

#include "platform/colors.h"
#include "platform/graphics.h"
#include "platform/message_queue.h"
#include "platform/object.h"

namespace plat {

class TWinControl;
class TCanvas;
class TStyleHook;
enum class TCheckBoxState;

class TCustomStyleServices : public TObject {
  PLAT_CLASS(TCustomStyleServices, TObject)

 public:
  const std::string& Name() const { return name_; }
  bool IsSystemStyle() const { return true; }
  bool Enabled() const { return true; }
  bool Available() const { return true; }
  // The style's colour for a system colour: the system's own.
  TColor GetSystemColor(TColor color) const { return color; }

 private:
  std::string name_ = "Windows";
};

// The active style.
TCustomStyleServices& StyleServices();

class TStyleManager {
 public:
  // Only the system style exists.
  static bool IsCustomStyleActive() { return false; }
  static std::vector<std::string> StyleNames() { return {"Windows"}; }
  static bool TrySetStyle(const std::string& name) { return name == "Windows"; }
  // Hooks by control class; a class registered twice with one hook is kept once.
  static void RegisterStyleHook(const TClass& control, const TClass& hook);
  static void UnRegisterStyleHook(const TClass& control, const TClass& hook);
  // The hooks registered for exactly this control class.
  static std::vector<const TClass*> StyleHooks(const TClass& control);
  // A hook for the control: of the class registered last for the control's
  // class or its nearest ancestor that has one; none without. The caller
  // owns it.
  static TStyleHook* CreateStyleHook(TWinControl& control);
};

// The themed elements a check box or radio button is drawn with.
enum class TThemedButton {
  tbButtonDontCare,
  tbCheckBoxUncheckedNormal,
  tbCheckBoxUncheckedHot,
  tbCheckBoxUncheckedPressed,
  tbCheckBoxUncheckedDisabled,
  tbCheckBoxCheckedNormal,
  tbCheckBoxCheckedHot,
  tbCheckBoxCheckedPressed,
  tbCheckBoxCheckedDisabled,
  tbCheckBoxMixedNormal,
  tbCheckBoxMixedHot,
  tbCheckBoxMixedPressed,
  tbCheckBoxMixedDisabled,
  tbRadioButtonUncheckedNormal,
  tbRadioButtonUncheckedHot,
  tbRadioButtonUncheckedPressed,
  tbRadioButtonUncheckedDisabled,
  tbRadioButtonCheckedNormal,
  tbRadioButtonCheckedHot,
  tbRadioButtonCheckedPressed,
  tbRadioButtonCheckedDisabled,
};

// A style hook draws one control and takes its messages while a custom
// style is active. Only the system style exists here, so hooks are
// registered but made by tests alone, the progress bar's excepted.
class TStyleHook : public TObject {
  PLAT_CLASS(TStyleHook, TObject)

 public:
  TStyleHook() = default;
  explicit TStyleHook(TWinControl* control) : control_(control) {}
  TWinControl* Control() const { return control_; }

  // Paints the whole control: the background, then the control itself.
  void PaintControl(TCanvas& canvas) {
    PaintBackground(canvas);
    Paint(canvas);
  }

  // True when the hook handled the message, so the control's own procedure
  // does not run: the hook's WndProc decides through Handled.
  virtual bool HandleMessage(TMessage& message);
  // The hook's own message handling; sets Handled for what it takes.
  virtual void WndProc(TMessage&) {}
  bool Handled = false;
  // While set, the hook is running the control's own procedure.
  bool CallDefaultProc = false;
  // The hook leaves painting to the control's own procedure.
  bool NeedsDefaultPaint = false;
  bool OverridePaint = false;
  bool OverrideEraseBkgnd = false;
  bool DoubleBuffered = false;

 protected:
  virtual void Paint(TCanvas&) {}
  virtual void PaintBackground(TCanvas&) {}

 private:
  friend class TStyleManager;
  TWinControl* control_ = nullptr;  // not owned
};

class TButtonStyleHook : public TStyleHook {
  PLAT_CLASS(TButtonStyleHook, TStyleHook)

 public:
  using TStyleHook::TStyleHook;
};

// The hook of controls with scroll bars of their own.
class TScrollingStyleHook : public TStyleHook {
  PLAT_CLASS(TScrollingStyleHook, TStyleHook)

 public:
  using TStyleHook::TStyleHook;
};

// The progress bar's hook; the platform's own paints a marquee bar still.
class TProgressBarStyleHook : public TStyleHook {
  PLAT_CLASS(TProgressBarStyleHook, TStyleHook)

 public:
  using TStyleHook::TStyleHook;
  // The bar's area inside the frame: the control's client rectangle.
  virtual TRect BarRect() const;

 protected:
  void Paint(TCanvas& canvas) override;
  // The system's look: a sunken frame, and the part done of Min..Max filled
  // (a marquee bar still, as a full bar).
  virtual void PaintFrame(TCanvas& canvas);
  virtual void PaintBar(TCanvas& canvas);
};

class TCheckBoxStyleHook : public TStyleHook {
  PLAT_CLASS(TCheckBoxStyleHook, TStyleHook)

 public:
  using TStyleHook::TStyleHook;
  // The element for the state, from the mouse and the enabled state.
  virtual TThemedButton GetDrawState(TCheckBoxState state) const;
  bool Pressed = false;  // the mouse button is down on the control
  bool MouseInControl = false;
  bool ControlEnabled = true;

 protected:
  // The element's column in its row: normal, hot, pressed, disabled.
  int DrawStateColumn() const {
    return !ControlEnabled ? 3 : Pressed && MouseInControl ? 2 : MouseInControl ? 1 : 0;
  }
};

}  // namespace plat
