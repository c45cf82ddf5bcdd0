/*
 * Falls back to the application engine when the owner is null or offers no IXEngine.
 */
#include "ui/generic_dialogs.h"

namespace XPulse::Dlgs {

IXEngine* DialogEngine(plat::TComponent* owner) {
  if (owner)
    if (auto* engine = plat::Supports<IXEngine>(owner)) return engine;
  return XCore::App::GetAppEngine();
}

}  // namespace XPulse::Dlgs
