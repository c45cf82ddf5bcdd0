/*
 * Looks things up by linear search over small vectors, keyed by interface id or class pointer.
 * Mapping and ownership are kept apart: types_ holds plain pointers, owned_ holds the objects to
 * free, and links_ records the second class that one registration may add. An owned object's life
 * therefore ends in UnregisterClass, once types_ no longer names it, or in the destructor.
 */
#include "core/services.h"

#include <algorithm>

TXServiceManager::~TXServiceManager() {
  // Mappings go first, so an owned object's destructor that calls Find gets null and not a pointer
  // to a freed object.
  types_.clear();
  links_.clear();
  // Owned services go last registered first.
  while (!owned_.empty()) owned_.pop_back();
  services_.clear();
}

void TXServiceManager::AddService(const plat::TGUID& iid, plat::IInterface* service) {
  for (auto& [id, s] : services_)
    if (id == iid) {
      s = service;
      return;
    }
  services_.emplace_back(iid, plat::IRef<plat::IInterface>(service));
}

plat::IInterface* TXServiceManager::GetService(const plat::TGUID& iid) const {
  for (const auto& [id, s] : services_)
    if (id == iid) return s.Get();
  return nullptr;
}

plat::TObject* TXServiceManager::Find(const plat::TClass* cls) const {
  for (const auto& [c, o] : types_)
    if (c == cls) return o;
  return nullptr;
}

bool TXServiceManager::Owns(const plat::TObject* object) const {
  return std::any_of(owned_.begin(), owned_.end(),
                     [&](const plat::Owned<plat::TObject>& o) { return o.get() == object; });
}

void TXServiceManager::AddToOwned(plat::TObject* object) {
  // One object must have one owner entry; a second would free it twice.
  if (object && !Owns(object)) owned_.emplace_back(object);
}

void TXServiceManager::FreeOwned(plat::TObject* object) {
  auto it = std::find_if(owned_.begin(), owned_.end(),
                         [&](const plat::Owned<plat::TObject>& o) { return o.get() == object; });
  if (it != owned_.end()) owned_.erase(it);
}

void TXServiceManager::RegisterClass(const plat::TClass* cls, plat::TObject* object) {
  // Keeps at most one entry for cls. Passing the object as keep lets it survive being registered
  // again.
  UnregisterClass(cls, object);
  types_.emplace_back(cls, object);
  if (!object) return;
  const plat::TClass* own = &object->ClassType();
  // A TPrinter registered under TXObject is also mapped under TPrinter, unless that class has an
  // entry already, which then stays.
  if (own != cls && !Find(own)) {
    types_.emplace_back(own, object);
    links_.emplace_back(cls, own);
  }
}

void TXServiceManager::UnregisterClass(const plat::TClass* cls, plat::TObject* keep) {
  auto it =
      std::find_if(types_.begin(), types_.end(), [&](const auto& e) { return e.first == cls; });
  if (it == types_.end()) return;
  plat::TObject* object = it->second;
  types_.erase(it);
  auto link =
      std::find_if(links_.begin(), links_.end(), [&](const auto& l) { return l.first == cls; });
  if (link != links_.end()) {
    const plat::TClass* linked = link->second;
    links_.erase(link);
    std::erase_if(types_, [&](const auto& e) { return e.first == linked; });
  }
  // Registering the same object again must not free it, nor may unmapping
  // one type free an object that another type still finds.
  if (object && object != keep &&
      std::none_of(types_.begin(), types_.end(), [&](const auto& e) { return e.second == object; }))
    FreeOwned(object);
}
