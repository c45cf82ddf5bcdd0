// The framework's root classes and small shared types. Every framework object
// derives from one of four roots: TXObject (plain objects, aspects,
// singletons), TXPersistent (streamable data), TXCollectionItem (items of
// owned collections) and TXComponent (components with owners). The roots fix
// the protocols the whole system relies on:
// - a creation hook, DoCreate, that runs with full virtual dispatch once the
//   C++ constructors are done, so that objects made through a class object
//   (persistence, collections) are complete without constructors of their own;
// - two-way assignment: the target's AssignFrom tries first, then the
//   source's AssignTo;
// - a reference-count mode chosen per object at creation: 0 not counted (the
//   owner frees it), 1 counted, 2 counted with atomic operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/interfaces.h"
#include "platform/method.h"
#include "platform/persistent.h"

// Interfaces. Every class that implements one answers its id through
// QueryInterface, from its class's interface table; plat::Supports<I> asks
// for it.

class IXThreadable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXThreadable, "{8C5471A3-7CC6-43D4-AC58-9D9EC771167A}")

 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class IXAssignable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXAssignable, "{E5DB37F6-BC83-405A-82CB-7BDEBF953B04}")

 public:
  virtual void Assign(plat::TPersistent* source) = 0;
  virtual void AssignInterface(plat::IInterface* source) = 0;
};

class IXNameable : public virtual IXAssignable {
  PLAT_INTERFACE(IXNameable, "{FABE2ECB-D8BC-4916-9928-D89056D831C2}")

 public:
  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  // Assign that leaves the target's name alone.
  virtual void AssignKeepName(plat::TPersistent* source) = 0;
  virtual void AssignInterfaceKeepName(plat::IInterface* source) = 0;
};

class IXSerializable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXSerializable, "{FF56EF0E-A1A6-431D-999E-CA23821A899C}")

 public:
  virtual void Serialize() = 0;
  virtual void Deserialize() = 0;
};

namespace core {

// Reference-count modes.
enum : uint8_t { rcNotCounted = 0, rcCounted = 1, rcInterlocked = 2 };

// Object states, and the two bits that an assignment adds to the state of
// the persistent roots.
enum : uint8_t { osAlive = 0, osConstructing = 1, osDestroying = 2 };
enum : uint8_t { pfStateMask = 3, pfAssigning = 4, pfKeepName = 8 };

// The count of the framework's managed objects. It starts at 1, so that
// references taken and dropped while the object is being made cannot free
// it; DropInitial removes that reference once creation has finished.
class ref_count {
 public:
  uint8_t Mode() const { return mode_; }
  void SetMode(uint8_t mode) { mode_ = mode; }
  int32_t Count() const { return count_.load(std::memory_order_acquire); }
  // The new count; -1 when not counted.
  int32_t AddRef();
  int32_t Release();
  void DropInitial();

 private:
  uint8_t mode_ = rcNotCounted;
  std::atomic<int32_t> count_{1};
};

// QueryInterface of the framework's classes: the interface of that id when
// the object's class implements it (its interface table). Does not add a
// reference.
int32_t query_interface(plat::TObject* self, const plat::TGUID& iid, void** out);
// For an interface declared without PLAT_INTERFACE: registers its id.
template <class I>
void register_interface() {
  plat::RegisterInterface(I::IID, &plat::detail::CastTo<I>);
}

}  // namespace core

class TXObject : public plat::TObject {
  PLAT_CLASS(TXObject, plat::TObject)

 public:
  void Construct() override;
  // The creation hook: set-up that needs the finished object.
  virtual void DoCreate() {}
  // Copies the state of another object; answers true.
  virtual bool AssignFrom(TXObject* source);
  // The object's own re-entrant lock, waiting without limit.
  virtual void Lock() { MonitorEnter(); }
  virtual void Unlock() { MonitorExit(); }
};

// Initialize runs once every constructor and the creation hook are done.
class TXInitializableObject : public TXObject {
  PLAT_CLASS(TXInitializableObject, TXObject)

 public:
  void AfterConstruction() override;
  virtual void Initialize() {}
};

class TXManagedObject : public TXObject, public virtual IXThreadable {
  PLAT_CLASS(TXManagedObject, TXObject)

 public:
  TXManagedObject() = default;
  explicit TXManagedObject(uint8_t mode) { ref_.SetMode(mode); }
  // The mode, when created through plat::New<T>(mode) or a class object.
  void PreConstruct(uint8_t mode) { ref_.SetMode(mode); }

  void AfterConstruction() override;
  void ConstructionFailed() override { state_ = core::osDestroying; }
  // Raises EInvalidOperation "Interface Destruction Error" when a counted
  // object still has references.
  void BeforeDestruction() override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return ref_.AddRef(); }
  int32_t _Release() override;
  void Lock() override { TXObject::Lock(); }
  void Unlock() override { TXObject::Unlock(); }

  uint8_t State() const { return state_; }
  uint8_t RefCountMode() const { return ref_.Mode(); }
  int32_t RefCount() const { return ref_.Count(); }

 private:
  uint8_t state_ = core::osConstructing;
  core::ref_count ref_;
};

class TXPersistent : public plat::TPersistent {
  PLAT_CLASS(TXPersistent, plat::TPersistent)

 public:
  void Construct() override;
  void AfterConstruction() override;
  void ConstructionFailed() override;
  void BeforeDestruction() override;

  // AssignFrom first; when it declines, the source's AssignTo (which raises
  // EConvertError when the source cannot do it either).
  void Assign(plat::TPersistent* source) override;

  virtual void DoCreate() {}
  virtual bool AssignFrom(plat::TPersistent* source);
  virtual bool AssignFromInterface(plat::IInterface* source);
  void Clear() { DoClear(); }
  virtual void DoClear() {}
  virtual bool IsEmpty() const { return true; }
  virtual void Serialize() {}
  virtual void Deserialize() {}
  virtual void Lock() { MonitorEnter(); }
  virtual void Unlock() { MonitorExit(); }

  uint8_t Flags() const { return flags_; }
  uint8_t State() const { return flags_ & core::pfStateMask; }
  bool Assigning() const { return (flags_ & core::pfAssigning) != 0; }
  bool KeepingName() const { return (flags_ & core::pfKeepName) != 0; }

 protected:
  // Runs the assign protocol's flag handling around `body`.
  template <class F>
  void Assigned(F&& body);
  uint8_t flags_ = core::osConstructing;
};

class TXManagedPersistent : public TXPersistent,
                            public virtual IXThreadable,
                            public virtual IXSerializable,
                            public virtual IXAssignable {
  PLAT_CLASS(TXManagedPersistent, TXPersistent)

 public:
  TXManagedPersistent() = default;
  explicit TXManagedPersistent(uint8_t mode) { ref_.SetMode(mode); }
  void PreConstruct(uint8_t mode) { ref_.SetMode(mode); }

  void AfterConstruction() override;
  void BeforeDestruction() override;

  void Assign(plat::TPersistent* source) override { TXPersistent::Assign(source); }
  // AssignFromInterface first; when it declines and the object behind the
  // interface is persistent, Assign from that object.
  void AssignInterface(plat::IInterface* source) override;
  void Serialize() override {}
  void Deserialize() override {}
  void Lock() override { TXPersistent::Lock(); }
  void Unlock() override { TXPersistent::Unlock(); }

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return ref_.AddRef(); }
  int32_t _Release() override;
  uint8_t RefCountMode() const { return ref_.Mode(); }
  int32_t RefCount() const { return ref_.Count(); }

 private:
  core::ref_count ref_;
};

// The base of most named data objects. The name is public but not published.
class TXNamedPersistent : public TXManagedPersistent, public virtual IXNameable {
  PLAT_CLASS(TXNamedPersistent, TXManagedPersistent)

 public:
  const std::string& Name() const { return name_; }
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }

  void Assign(plat::TPersistent* source) override { TXManagedPersistent::Assign(source); }
  void AssignInterface(plat::IInterface* source) override {
    TXManagedPersistent::AssignInterface(source);
  }
  void AssignKeepName(plat::TPersistent* source) override;
  void AssignInterfaceKeepName(plat::IInterface* source) override;

  // Copies the name of a named source (unless keeping the name); accepts any
  // source.
  bool AssignFrom(plat::TPersistent* source) override;
  bool AssignFromInterface(plat::IInterface* source) override;

 private:
  std::string name_;
};

class TXCollectionItem : public plat::TCollectionItem {
  PLAT_CLASS(TXCollectionItem, plat::TCollectionItem)

 public:
  void Construct() override;
  void AfterConstruction() override;
  void ConstructionFailed() override;
  void BeforeDestruction() override;

  // The item's own display name; setting it does not tell the collection.
  std::string GetDisplayName() const override { return display_name_; }
  void SetDisplayName(const std::string& name) override { display_name_ = name; }

  void Assign(plat::TPersistent* source) override;
  virtual void DoCreate() {}
  // Copy the display name of an item or nameable source (unless keeping the
  // name); AssignFrom accepts any source.
  virtual bool AssignFrom(plat::TPersistent* source);
  virtual bool AssignFromInterface(plat::IInterface* source);
  void Clear() { DoClear(); }
  virtual void DoClear() { display_name_.clear(); }
  virtual bool IsEmpty() const { return true; }
  // The stored condition of the published properties of item classes.
  virtual void SetStored(bool stored) { stored_ = stored; }
  bool Stored() const { return stored_; }

  uint8_t Flags() const { return flags_; }
  uint8_t State() const { return flags_ & core::pfStateMask; }
  bool Assigning() const { return (flags_ & core::pfAssigning) != 0; }
  bool KeepingName() const { return (flags_ & core::pfKeepName) != 0; }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  template <class F>
  void Assigned(F&& body);
  uint8_t flags_ = core::osConstructing;

 private:
  bool stored_ = false;
  std::string display_name_;
};

class TXManagedCollectionItem : public TXCollectionItem, public virtual IXNameable {
  PLAT_CLASS(TXManagedCollectionItem, TXCollectionItem)

 public:
  void AfterConstruction() override;

  std::string GetName() const override { return GetDisplayName(); }
  void SetName(const std::string& name) override { SetDisplayName(name); }
  void Assign(plat::TPersistent* source) override { TXCollectionItem::Assign(source); }
  void AssignInterface(plat::IInterface* source) override;
  void AssignKeepName(plat::TPersistent* source) override;
  void AssignInterfaceKeepName(plat::IInterface* source) override;

  // Items are never counted: their collection frees them.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return ref_.AddRef(); }
  int32_t _Release() override;

 private:
  core::ref_count ref_;
};

class TXComponent : public plat::TComponent {
  PLAT_CLASS(TXComponent, plat::TComponent)

 public:
  // AssignFrom first, then the source's AssignTo; no flags involved.
  void Assign(plat::TPersistent* source) override;
  virtual bool AssignFrom(plat::TPersistent* source);
  virtual bool AssignFromInterface(plat::IInterface* source);
};

// Shared types.

template <class K, class V>
struct TXPair {
  K Key{};
  V Value{};
  TXPair() = default;
  TXPair(K key, V value) : Key(std::move(key)), Value(std::move(value)) {}
  friend bool operator==(const TXPair&, const TXPair&) = default;
};

// A method (code called on its object) or a plain procedure without
// arguments; lists of listeners find and remove them by code and object.
class TXAnyProcedure {
 public:
  TXAnyProcedure() = default;
  TXAnyProcedure(plat::TMethod<void()> method) : method_(method) {}
  TXAnyProcedure(void (*proc)()) : method_(plat::TMethod<void()>::Of(proc)) {}
  template <auto M, class C>
  static TXAnyProcedure Of(C* obj) {
    return TXAnyProcedure(plat::TMethod<void()>::template Of<M>(obj));
  }

  uintptr_t Code() const { return method_.Code(); }
  void* Data() const { return method_.Data(); }
  bool Assigned() const { return method_.Assigned(); }
  void Invoke() const {
    if (method_) method_();
  }
  friend bool operator==(const TXAnyProcedure& a, const TXAnyProcedure& b) {
    return a.method_ == b.method_;
  }

 private:
  plat::TMethod<void()> method_;
};

// Orders by code address, then by object address.
struct TXAnyProcedureComparer {
  int operator()(const TXAnyProcedure& a, const TXAnyProcedure& b) const;
};

template <class T>
using TXConstMonadicFunction = plat::TMethod<T(const T& aValue)>;
using TXProcedureRef = std::function<void()>;

// A begin/end nesting count; a zeroed counter is idle.
struct TXUpdateCounter {
  int32_t Count = 0;
  bool InUpdate = false;

  void BeginUpdate();
  void EndUpdate();
  bool IsIdle() const { return !InUpdate; }
};

using TXByteArrays = std::vector<std::vector<uint8_t>>;
struct TX64Bit {
  uint8_t Bytes[8] = {};
};
using TX64BitArray = std::vector<TX64Bit>;
struct TXUInt16 {
  uint8_t Bytes[2] = {};
};
struct TXUInt24 {
  uint8_t Bytes[3] = {};
};
struct TXUInt32 {
  uint8_t Bytes[4] = {};
};
using TXUInt32Array = std::vector<uint32_t>;

namespace XCore::Types {

// Bit numbers of 32 or more leave the value unchanged (read as 0).
uint32_t SetBit(uint32_t value, uint32_t bit, bool flag);
uint32_t SetBits(uint32_t value, std::span<const uint32_t> bits, bool flag);
uint32_t GetBit(uint32_t value, uint32_t bit);

// Two 12-bit values packed in three bytes, as in a FAT12 table: the first
// (second = false) is b0 + low nibble of b1 x 256, the second the high
// nibble of b1 + b2 x 16.
uint16_t GetUInt12(const uint8_t bytes[3], bool second);

std::vector<uint8_t> RawBytesOf(const std::string& bytes);
std::vector<uint8_t> BytesOfArray(std::span<const uint8_t> bytes);
void AppendByteArray(std::span<const uint8_t> bytes, TXByteArrays& arrays);

// Whether the object answers interface I: its own QueryInterface first (so
// delegating objects are honoured), then its class. Leaves `out` alone when
// the answer is no.
template <class I>
bool ObjectSupports(plat::TObject* obj, I*& out) {
  if (!obj) return false;
  I* p = plat::Supports<I>(obj);
  if (!p) return false;
  out = p;
  return true;
}
template <class I>
bool ObjectSupports(plat::TObject* obj, plat::IRef<I>& out) {
  I* p = nullptr;
  if (!ObjectSupports(obj, p)) return false;
  out = p;
  return true;
}

// The first of base, base1, base2, ... that the component's owner accepts as
// its new name (the component itself when it has no owner).
std::string MakeUniqueComponentName(plat::TComponent& component, const std::string& base);

// Points `field`, a reference that `holder` keeps with a free notification,
// at `value`: the notification moves from the old component to the new one.
template <class T>
void SetComponentReference(plat::TComponent& holder, T*& field, T* value) {
  if (field == value) return;
  if (field) field->RemoveFreeNotification(&holder);
  field = value;
  if (field) field->FreeNotification(&holder);
}

// Published properties by name as text; false (and an empty text) when the
// property does not exist or cannot be read or written.
bool GetPublishedPropText(plat::TObject* obj, const std::string& name, std::string& text);
bool GetPublishedPropBool(plat::TObject* obj, const std::string& name, bool& value);
bool SetPublishedPropText(plat::TObject* obj, const std::string& name, const std::string& text);

}  // namespace XCore::Types

namespace XCore::Factory {

// The class registered under the name (ASCII case ignored); none otherwise.
const plat::TClass* FindClassSafe(const std::string& name);
// A finished instance of the class (items without collection, components
// without owner, managed objects not counted); none for none, for a class
// that cannot be created, or when creation raises (the error is swallowed).
plat::Owned<plat::TObject> CreateObjectOfClass(const plat::TClass* cls);

}  // namespace XCore::Factory

template <class F>
void TXPersistent::Assigned(F&& body) {
  if (!(flags_ & core::pfKeepName)) flags_ |= core::pfAssigning;
  try {
    body();
  } catch (...) {
    flags_ &= ~(core::pfAssigning | core::pfKeepName);
    throw;
  }
  flags_ &= ~(core::pfAssigning | core::pfKeepName);
}

template <class F>
void TXCollectionItem::Assigned(F&& body) {
  if (!(flags_ & core::pfKeepName)) flags_ |= core::pfAssigning;
  try {
    body();
  } catch (...) {
    flags_ &= ~(core::pfAssigning | core::pfKeepName);
    throw;
  }
  flags_ &= ~(core::pfAssigning | core::pfKeepName);
}
