// Notification handlers that a class publishes by name, so that code which
// knows an object only by its class can find the object's handler of a given
// name and subscribe it (the wizard's page states find a page frame's data
// handlers this way). A class publishes its handlers once, from its start-up
// code; a look-up walks the class chain up from the object's own class.
#pragma once

#include <string>

#include "core/engine_interfaces.h"

namespace XPulse::VCL {

// Binds a published handler to an instance of its class.
using TXHandlerBinder = TXObserverMethod (*)(plat::TObject* object);

// Publishes the handler under the name for `cls` and its descendants; a name
// published again for the same class keeps the first binder.
void PublishHandler(const plat::TClass& cls, const std::string& name, TXHandlerBinder bind);

template <auto M, class C>
void PublishHandler(const std::string& name) {
  PublishHandler(C::StaticClass(), name, [](plat::TObject* object) {
    return TXObserverMethod::Of<M>(static_cast<C*>(object));
  });
}

// The handler of that name (ASCII case ignored) that the object's class or an
// ancestor publishes, bound to the object; unassigned when none does.
TXObserverMethod FindPublishedHandler(plat::TObject* object, const std::string& name);

}  // namespace XPulse::VCL
