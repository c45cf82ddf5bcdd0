/*
 * Keeps a process-wide table of handler binders by class and name, guarded by one mutex, which
 * publishing fills and look-ups search from derived class to base.
 */
#include "ui/published_handlers.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace XPulse::VCL {

namespace {

struct THandlerTable {
  std::mutex lock;
  std::map<const plat::TClass*, std::vector<std::pair<std::string, TXHandlerBinder>>> by_class;
};

THandlerTable& Table() {
  // Built on first use, so start-up code in other files can publish in whatever order it runs.
  static THandlerTable table;
  return table;
}

}  // namespace

void PublishHandler(const plat::TClass& cls, const std::string& name, TXHandlerBinder bind) {
  THandlerTable& t = Table();
  std::lock_guard hold(t.lock);
  auto& list = t.by_class[&cls];
  for (const auto& [n, b] : list)
    if (plat::SameText(n, name)) return;
  list.emplace_back(name, bind);
}

TXObserverMethod FindPublishedHandler(plat::TObject* object, const std::string& name) {
  if (!object) return {};
  THandlerTable& t = Table();
  std::lock_guard hold(t.lock);
  for (const plat::TClass* cls = &object->ClassType(); cls; cls = cls->ClassParent()) {
    auto it = t.by_class.find(cls);
    if (it == t.by_class.end()) continue;
    // The binder runs with the lock held, so it must not publish or look up handlers itself:
    // std::mutex is not recursive.
    for (const auto& [n, bind] : it->second)
      if (plat::SameText(n, name)) return bind(object);
  }
  return {};
}

}  // namespace XPulse::VCL
