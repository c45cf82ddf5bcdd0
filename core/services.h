// Service managers: small registries through which one layer finds another's
// objects by interface or by class, without a direct reference. They are
// filled during start-up and read afterwards, and are not locked.
#pragma once

#include <utility>
#include <vector>

#include "core/object_model.h"

class TXServiceManager : public TXNamedPersistent {
  PLAT_CLASS(TXServiceManager, TXNamedPersistent)

 public:
  ~TXServiceManager() override;

  // Interface services, by id; a later one replaces an earlier one.
  void AddService(const plat::TGUID& iid, plat::IInterface* service);
  plat::IInterface* GetService(const plat::TGUID& iid) const;

  // Maps T to `object`, and, when the object is of a class below T that is
  // not mapped yet, that class too, so it is found either way. Registering
  // the object already mapped to T keeps it (and its ownership).
  template <class T>
  void Register(T* object) {
    RegisterClass(&T::StaticClass(), object);
  }
  // Unmaps T (and the class linked to it); an owned object is freed when no
  // other type maps it.
  template <class T>
  void Unregister() {
    UnregisterClass(&T::StaticClass(), nullptr);
  }
  // Register, and free the object with the manager or when unregistered.
  template <class T>
  void AddOwned(T* object) {
    Register<T>(object);
    AddToOwned(object);
  }
  // The object mapped to T; none when T is not mapped.
  template <class T>
  T* GetObject() const {
    return static_cast<T*>(Find(&T::StaticClass()));
  }

  void RegisterClass(const plat::TClass* cls, plat::TObject* object);
  // Unmaps `cls` and its link; frees an owned object unless it is `keep` or
  // still mapped.
  void UnregisterClass(const plat::TClass* cls, plat::TObject* keep);
  plat::TObject* Find(const plat::TClass* cls) const;
  bool Owns(const plat::TObject* object) const;

 private:
  void AddToOwned(plat::TObject* object);
  void FreeOwned(plat::TObject* object);

  std::vector<std::pair<plat::TGUID, plat::IRef<plat::IInterface>>> services_;
  std::vector<std::pair<const plat::TClass*, plat::TObject*>> types_;
  std::vector<std::pair<const plat::TClass*, const plat::TClass*>> links_;
  std::vector<plat::Owned<plat::TObject>> owned_;
};
