// The platform's root object: class objects with a name, a parent and a
// factory; two-phase creation and destruction, so that creation hooks that the
// framework calls "from the constructor" reach the most derived override; and
// a re-entrant monitor that every object owns.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/interfaces.h"

namespace plat {

class TObject;
class TPropTable;

// Interfaces by id. An interface with an id declares it with PLAT_INTERFACE,
// which registers the id with every unit that includes the interface's
// header; a class's interface table holds the registered interfaces that its
// instances implement, so a query by id finds them all.
using TInterfaceCast = void* (*)(TObject* obj);
struct TInterfaceEntry {
  TGUID IID;
  TInterfaceCast Cast;  // the object as that interface (a void* of I*); none when not
};
// False when the id is registered already (the first stays).
bool RegisterInterface(const TGUID& iid, TInterfaceCast cast);

// The class object of one class: what the class library's class references
// carry. One per class, made by PLAT_CLASS, never copied.
class TClass {
 public:
  using Allocator = TObject* (*)();
  using Describer = void (*)(TPropTable&);

  // `type` is the C++ class whose class object this is; without it the
  // class keeps no interface table and queries search every registered id.
  TClass(const char* name, const TClass* parent, Allocator alloc, Describer describe,
         const std::type_info* type = nullptr)
      : name_(name), parent_(parent), alloc_(alloc), describe_(describe), type_(type) {}
  ~TClass();
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  const std::string& ClassName() const { return name_; }
  const TClass* ClassParent() const { return parent_; }
  bool InheritsFrom(const TClass& other) const;

  // A bare instance made by the default constructor, without its creation
  // hooks run (the caller finishes it with plat::Finish); none for abstract
  // classes and classes without a default constructor.
  TObject* NewInstance() const { return alloc_ ? alloc_() : nullptr; }
  bool CanCreate() const { return alloc_ != nullptr; }

  // Published properties of this class and its ancestors, in declaration
  // order (ancestors' first). Built on first use.
  const TPropTable& Properties() const;

  Describer OwnDescriber() const { return describe_; }

  // The registered interfaces that instances of the class implement, in
  // registration order. Built from the first instance asked (whose C++ class
  // must be this one), then read without locks.
  std::vector<TInterfaceEntry> Interfaces(TObject& instance) const;

 private:
  friend class TObject;
  struct InterfaceTable;
  static InterfaceTable* NewInterfaceTable(TObject& instance);
  const InterfaceTable& InterfacesOf(TObject& instance) const;

  std::string name_;
  const TClass* parent_;
  Allocator alloc_;
  Describer describe_;
  const std::type_info* type_;
  mutable std::once_flag props_once_;
  mutable TPropTable* props_ = nullptr;  // built once, freed with the class
  mutable std::once_flag interfaces_once_;
  mutable InterfaceTable* interfaces_ = nullptr;  // built once, freed with the class
};

// The class registry: classes found by name (without regard to ASCII case, as
// the class library's is). Registration is explicit, from unit start-up code.
void RegisterClass(const TClass& cls);
void UnregisterClass(const TClass& cls);
const TClass* FindClass(const std::string& name);

class TObject {
 public:
  TObject() = default;
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static const TClass& StaticClass();
  virtual const TClass& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().ClassName(); }
  bool InheritsFrom(const TClass& cls) const { return ClassType().InheritsFrom(cls); }
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }

  // The creation protocol, run by plat::Finish after the C++ constructors:
  // Construct holds what the class library's constructors do after their
  // inherited call (hooks that need virtual dispatch); AfterConstruction runs
  // once every constructor has finished.
  virtual void Construct() {}
  virtual void AfterConstruction() {}
  // Runs instead of the destruction protocol when Construct raised.
  virtual void ConstructionFailed() {}
  virtual void BeforeDestruction() {}

  // Destroys the object: BeforeDestruction, then the destructors.
  void Free();

  // The object as the interface of that id (a void* of the interface
  // pointer) when its class implements it; none otherwise. Adds no reference.
  void* GetInterface(const TGUID& iid);

  // The object's own re-entrant monitor, made on first use.
  void MonitorEnter() const;
  void MonitorExit() const;

  static void DescribeProperties(TPropTable&) {}

 private:
  mutable std::atomic<std::recursive_mutex*> monitor_{nullptr};
};

// What becomes of an exception that freeing raises where it cannot pass on:
// at the end of an owning pointer, or in the clean-up after a failed
// creation. The default writes it to the standard error; the framework's
// error registry records it in the thread's error entry.
using TFreeErrorHandler = void (*)(std::exception_ptr error);
// Answers the handler it replaces; none restores the default.
TFreeErrorHandler SetFreeErrorHandler(TFreeErrorHandler handler);
void ReportFreeError(std::exception_ptr error) noexcept;

// Owning pointer whose deleter runs the destruction protocol. It ends inside
// destructors, so what Free raises is reported, not passed on.
struct Freer {
  void operator()(TObject* obj) const noexcept;
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

// Runs the creation protocol on an object whose constructors have finished.
// When a hook raises, the object is destroyed (after AfterConstruction with
// its destruction hooks, since every constructor ran) and the exception
// passes on.
template <class T>
T* Finish(T* obj) {
  try {
    obj->Construct();
  } catch (...) {
    obj->ConstructionFailed();
    delete obj;
    throw;
  }
  try {
    obj->AfterConstruction();
  } catch (...) {
    // An object still referenced refuses, and stays with its references.
    Freer()(obj);
    throw;
  }
  return obj;
}

// Creates an object the way the class library's constructors do. A class
// without a matching C++ constructor takes its creation arguments through
// PreConstruct on a default-constructed instance (a component's owner, an
// item's collection), as creation through a class object does.
template <class T, class... Args>
T* New(Args&&... args) {
  if constexpr (sizeof...(Args) == 0 || std::is_constructible_v<T, Args&&...>) {
    return Finish(new T(std::forward<Args>(args)...));
  } else {
    std::unique_ptr<T> obj(new T());
    obj->PreConstruct(std::forward<Args>(args)...);
    return Finish(obj.release());
  }
}

// Frees and forgets; nothing for none.
template <class T>
void FreeAndNil(T*& obj) {
  T* o = obj;
  obj = nullptr;
  if (o) o->Free();
}

template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args) {
  return Owned<T>(New<T>(std::forward<Args>(args)...));
}

// Checked down-cast (the class library's "as"); raises EInvalidCast.
template <class T>
T* As(TObject* obj);

// Scoped hold on an object's monitor.
class TMonitorLock {
 public:
  explicit TMonitorLock(const TObject& obj) : obj_(obj) { obj_.MonitorEnter(); }
  ~TMonitorLock() { obj_.MonitorExit(); }
  TMonitorLock(const TMonitorLock&) = delete;
  TMonitorLock& operator=(const TMonitorLock&) = delete;

 private:
  const TObject& obj_;
};

namespace detail {
template <class I>
void* CastTo(TObject* obj) {
  return static_cast<void*>(dynamic_cast<I*>(obj));
}
template <class T>
TObject* AllocateInstance() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    return new T();
  } else {
    return nullptr;
  }
}
template <class T, class Parent>
constexpr TClass::Describer OwnDescriber() {
  if constexpr (std::is_same_v<T, Parent>) {
    return nullptr;
  } else if (&T::DescribeProperties == &Parent::DescribeProperties) {
    return nullptr;
  } else {
    return &T::DescribeProperties;
  }
}
}  // namespace detail

}  // namespace plat

// Gives a class its class object. Put it first in the class body; a class that
// publishes properties adds `static void DescribeProperties(plat::TPropTable&)`.
#define PLAT_CLASS(Name, Parent)                                                                  \
 public:                                                                                          \
  static const ::plat::TClass& StaticClass() {                                                    \
    static const ::plat::TClass cls(#Name, &Parent::StaticClass(),                                \
                                    &::plat::detail::AllocateInstance<Name>,                      \
                                    ::plat::detail::OwnDescriber<Name, Parent>(), &typeid(Name)); \
    return cls;                                                                                   \
  }                                                                                               \
  const ::plat::TClass& ClassType() const override { return StaticClass(); }                      \
                                                                                                  \
 private:

// Gives an interface its id and registers it. Put it first in the interface's
// body: `class IXWorker : public virtual IXObservable { PLAT_INTERFACE(IXWorker,
// "{F8750091-49E0-49BC-B3F6-CE3BACF87C85}") public: ... };`
#define PLAT_INTERFACE(Name, Guid)                                 \
 public:                                                           \
  static constexpr ::plat::TGUID IID = ::plat::TGUID::Parse(Guid); \
                                                                   \
 private:                                                          \
  static inline const bool interface_registered_ =                 \
      ::plat::RegisterInterface(IID, &::plat::detail::CastTo<Name>);

#include "platform/exceptions.h"

template <class T>
T* plat::As(TObject* obj) {
  if (!obj) return nullptr;
  if (!obj->InheritsFrom(T::StaticClass())) throw EInvalidCast("Invalid class typecast");
  return static_cast<T*>(obj);
}
