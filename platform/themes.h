// Style services as the framework meets them: one style, "Windows", the
// system's, always enabled; style hooks register by control class in a table
// and stay inert, since no other style is ever active.
#pragma once

#include <string>
#include <vector>

#include "platform/colors.h"
#include "platform/object.h"

namespace plat {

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
};

}  // namespace plat
