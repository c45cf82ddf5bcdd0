/*
 * Carries out the life cycle, assignment and reference counting of the root classes, followed by
 * small value, property and class helpers. Construct calls DoCreate, then AfterConstruction marks
 * the object alive and drops any initial reference; BeforeDestruction marks it as going and, in
 * TXManagedObject and TXManagedPersistent, raises an error while references remain. For persistent
 * objects and collection items, Assign works inside Assigned, which handles the flag bits that the
 * name-copying code reads.
 */
#include "core/object_model.h"

#include <climits>
#include <mutex>

namespace core {

int32_t ref_count::AddRef() {
  switch (mode_) {
    case rcCounted: return count_.fetch_add(1, std::memory_order_relaxed) + 1;
    case rcInterlocked: return count_.fetch_add(1, std::memory_order_acq_rel) + 1;
    default: return -1;
  }
}

int32_t ref_count::Release() {
  switch (mode_) {
    case rcCounted: return count_.fetch_sub(1, std::memory_order_relaxed) - 1;
    // The acquire-release order lets the thread that reaches 0 see what other threads wrote before
    // their own releases, which it needs before freeing the object. The relaxed mode above counts
    // atomically but orders nothing else.
    case rcInterlocked: return count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    default: return -1;
  }
}

// Takes the count from 1 to 0 without freeing, unlike _Release: the new object lives on at 0 until
// a first reference is taken and the last one dropped.
void ref_count::DropInitial() {
  if (mode_ != rcNotCounted) count_.fetch_sub(1, std::memory_order_acq_rel);
}

int32_t query_interface(plat::TObject* self, const plat::TGUID& iid, void** out) {
  void* found = self ? self->GetInterface(iid) : nullptr;
  if (out) *out = found;
  return found ? plat::S_OK : plat::E_NOINTERFACE;
}

}  // namespace core

namespace {

[[noreturn]] void InterfaceDestructionError() {
  throw plat::EInvalidOperation("Interface Destruction Error");
}

// The name of a nameable source, when it has one.
bool NameOf(plat::IInterface* source, std::string& name) {
  if (auto* n = plat::Supports<IXNameable>(source)) {
    name = n->GetName();
    return true;
  }
  return false;
}

bool NameOf(plat::TObject* source, std::string& name) {
  if (auto* n = plat::Supports<IXNameable>(source)) {
    name = n->GetName();
    return true;
  }
  return false;
}

}  // namespace

// TXObject

void TXObject::Construct() {
  plat::TObject::Construct();
  DoCreate();
}

bool TXObject::AssignFrom(TXObject*) { return true; }

void TXInitializableObject::AfterConstruction() {
  TXObject::AfterConstruction();
  Initialize();
}

// TXManagedObject

void TXManagedObject::AfterConstruction() {
  TXObject::AfterConstruction();
  ref_.DropInitial();
  state_ = core::osAlive;
}

void TXManagedObject::BeforeDestruction() {
  // Only a destruction that is asked for checks the count: an object whose
  // creation failed may still hold its initial reference.
  const bool asked = state_ == core::osAlive;
  state_ = core::osDestroying;
  // The mode is tested as well because an uncounted object's count stays at 1 all its life.
  if (asked && ref_.Mode() != core::rcNotCounted && ref_.Count() != 0) InterfaceDestructionError();
  TXObject::BeforeDestruction();
}

int32_t TXManagedObject::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

int32_t TXManagedObject::_Release() {
  const int32_t n = ref_.Release();
  // Uncounted objects get -1 from Release, so they never pass this test. Free may destroy the
  // object, so only the local n is used afterwards.
  if (n == 0) Free();
  return n;
}

// TXPersistent

void TXPersistent::Construct() {
  plat::TPersistent::Construct();
  DoCreate();
  // Clear comes after DoCreate, so DoClear can use what DoCreate made, and its reset has the last
  // word.
  Clear();
}

void TXPersistent::AfterConstruction() {
  plat::TPersistent::AfterConstruction();
  flags_ = core::osAlive;
}

// With the state no longer able to read as osAlive, a managed descendant skips its reference check
// in BeforeDestruction, where the initial reference would otherwise raise an error.
void TXPersistent::ConstructionFailed() { flags_ = core::osDestroying; }

void TXPersistent::BeforeDestruction() {
  flags_ = core::osDestroying;
  plat::TPersistent::BeforeDestruction();
}

void TXPersistent::Assign(plat::TPersistent* source) {
  Assigned([&] {
    if (!AssignFrom(source) && source) source->AssignTo(this);
  });
}

// Accepts any source and copies nothing, so Assign goes on to AssignTo only when an override
// returns false.
bool TXPersistent::AssignFrom(plat::TPersistent*) { return true; }

bool TXPersistent::AssignFromInterface(plat::IInterface*) { return false; }

// TXManagedPersistent

void TXManagedPersistent::AfterConstruction() {
  ref_.DropInitial();
  TXPersistent::AfterConstruction();
}

void TXManagedPersistent::BeforeDestruction() {
  const bool asked = State() == core::osAlive;  // as in TXManagedObject
  TXPersistent::BeforeDestruction();
  if (asked && ref_.Mode() != core::rcNotCounted && ref_.Count() != 0) InterfaceDestructionError();
}

void TXManagedPersistent::AssignInterface(plat::IInterface* source) {
  Assigned([&] {
    if (AssignFromInterface(source)) return;
    // Assign opens a second Assigned inside this one; a keep-name bit is still set while that
    // inner body runs. A source whose object is not persistent is passed over without an error.
    if (auto* p = dynamic_cast<plat::TPersistent*>(plat::ObjectOf(source))) Assign(p);
  });
}

int32_t TXManagedPersistent::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

int32_t TXManagedPersistent::_Release() {
  const int32_t n = ref_.Release();
  if (n == 0) Free();
  return n;
}

// TXNamedPersistent

void TXNamedPersistent::AssignKeepName(plat::TPersistent* source) {
  // Holds for one assignment: Assigned clears the bit at the end, also on an exception. While it
  // is set, Assigned leaves pfAssigning off, so Assigning() answers false.
  flags_ |= core::pfKeepName;
  Assign(source);
}

void TXNamedPersistent::AssignInterfaceKeepName(plat::IInterface* source) {
  flags_ |= core::pfKeepName;
  AssignInterface(source);
}

// Answers true even when no name was found, and the old name then stays. It is also true when the
// name is kept, so an override can call this and go on to copy its own data.
bool TXNamedPersistent::AssignFrom(plat::TPersistent* source) {
  if (KeepingName()) return true;
  if (auto* named = dynamic_cast<TXNamedPersistent*>(source))
    name_ = named->name_;
  else
    NameOf(source, name_);
  return true;
}

// False, for a source without a name, sends AssignInterface on to the object behind the interface;
// true ends it there.
bool TXNamedPersistent::AssignFromInterface(plat::IInterface* source) {
  if (KeepingName()) return true;
  return NameOf(source, name_);
}

// TXCollectionItem

void TXCollectionItem::Construct() {
  plat::TCollectionItem::Construct();
  DoCreate();
  SetStored(true);
  Clear();
}

void TXCollectionItem::AfterConstruction() {
  plat::TCollectionItem::AfterConstruction();
  flags_ = core::osAlive;
}

void TXCollectionItem::ConstructionFailed() { flags_ = core::osDestroying; }

void TXCollectionItem::BeforeDestruction() {
  flags_ = core::osDestroying;
  plat::TCollectionItem::BeforeDestruction();
}

void TXCollectionItem::Assign(plat::TPersistent* source) {
  Assigned([&] {
    if (!AssignFrom(source) && source) source->AssignTo(this);
  });
}

bool TXCollectionItem::AssignFrom(plat::TPersistent* source) {
  if (KeepingName()) return true;
  if (auto* item = dynamic_cast<plat::TCollectionItem*>(source))
    display_name_ = item->GetDisplayName();
  else
    NameOf(source, display_name_);
  return true;
}

bool TXCollectionItem::AssignFromInterface(plat::IInterface* source) {
  if (KeepingName()) return true;
  return NameOf(source, display_name_);
}

void TXCollectionItem::DescribeProperties(plat::TPropTable& t) {
  t.StoredByDefault(&TXCollectionItem::Stored);
}

// TXManagedCollectionItem

void TXManagedCollectionItem::AfterConstruction() {
  TXCollectionItem::AfterConstruction();
  // The mode of this private count is never set, so it stays uncounted: this call changes nothing,
  // and _Release below gets -1 and does not free the item.
  ref_.DropInitial();
}

void TXManagedCollectionItem::AssignInterface(plat::IInterface* source) {
  Assigned([&] {
    if (AssignFromInterface(source)) return;
    if (auto* p = dynamic_cast<plat::TPersistent*>(plat::ObjectOf(source))) Assign(p);
  });
}

void TXManagedCollectionItem::AssignKeepName(plat::TPersistent* source) {
  flags_ |= core::pfKeepName;
  Assign(source);
}

void TXManagedCollectionItem::AssignInterfaceKeepName(plat::IInterface* source) {
  flags_ |= core::pfKeepName;
  AssignInterface(source);
}

int32_t TXManagedCollectionItem::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

int32_t TXManagedCollectionItem::_Release() {
  const int32_t n = ref_.Release();
  if (n == 0) Free();
  return n;
}

// TXComponent

void TXComponent::Assign(plat::TPersistent* source) {
  if (!AssignFrom(source) && source) source->AssignTo(this);
}

bool TXComponent::AssignFrom(plat::TPersistent*) { return true; }

bool TXComponent::AssignFromInterface(plat::IInterface*) { return false; }

// Shared types

int TXAnyProcedureComparer::operator()(const TXAnyProcedure& a, const TXAnyProcedure& b) const {
  if (a.Code() != b.Code()) return a.Code() < b.Code() ? -1 : 1;
  // Compared as integers because `<` on pointers to unrelated objects has no guaranteed order. The
  // same code on objects at 0x10 and 0x20 gives -1.
  const auto x = reinterpret_cast<uintptr_t>(a.Data());
  const auto y = reinterpret_cast<uintptr_t>(b.Data());
  if (x != y) return x < y ? -1 : 1;
  return 0;
}

void TXUpdateCounter::BeginUpdate() {
  if (InUpdate) {
    ++Count;
  } else {
    // Setting 1 instead of adding discards a stray count: EndUpdate on a zeroed counter leaves -1,
    // and the next BeginUpdate still gives 1.
    Count = 1;
    InUpdate = true;
  }
}

void TXUpdateCounter::EndUpdate() {
  // Tests the value before the decrement: two begins and two ends run 1, 2, 1, 0, and only the
  // last end, which finds 1, makes the counter idle.
  if (Count-- == 1) InUpdate = false;
}

namespace XCore::Types {

uint32_t SetBit(uint32_t value, uint32_t bit, bool flag) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such bit numbers must be turned
  // away before the shift.
  if (bit >= 32) return value;
  return flag ? value | (1u << bit) : value & ~(1u << bit);
}

uint32_t SetBits(uint32_t value, std::span<const uint32_t> bits, bool flag) {
  for (uint32_t b : bits) value = SetBit(value, b, flag);
  return value;
}

uint32_t GetBit(uint32_t value, uint32_t bit) { return bit >= 32 ? 0 : (value >> bit) & 1u; }

// Bytes AB CD EF give 0xDAB for the first value (AB + D x 256) and 0xEFC for the second (C + EF x
// 16).
uint16_t GetUInt12(const uint8_t bytes[3], bool second) {
  if (!second) return static_cast<uint16_t>(bytes[0] + (bytes[1] & 0x0F) * 256);
  return static_cast<uint16_t>((bytes[1] >> 4) + bytes[2] * 16);
}

std::vector<uint8_t> RawBytesOf(const std::string& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> BytesOfArray(std::span<const uint8_t> bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void AppendByteArray(std::span<const uint8_t> bytes, TXByteArrays& arrays) {
  arrays.emplace_back(bytes.begin(), bytes.end());
}

std::string MakeUniqueComponentName(plat::TComponent& component, const std::string& base) {
  plat::TComponent* judge = component.Owner() ? component.Owner() : &component;
  // With base and base1 taken, the third try returns base2. Only EComponentError counts as a
  // refusal; other exceptions leave the function. The name is returned, not set, and if every try
  // is refused the caller gets base itself.
  for (int i = 0; i < INT_MAX; ++i) {
    const std::string name = i == 0 ? base : base + std::to_string(i);
    try {
      judge->ValidateRename(&component, component.Name(), name);
      return name;
    } catch (const plat::EComponentError&) {
    }
  }
  return base;
}

bool GetPublishedPropText(plat::TObject* obj, const std::string& name, std::string& text) {
  text.clear();
  if (!obj) return false;
  try {
    const plat::TPropInfo* prop = plat::FindProp(*obj, name);
    if (!prop) return false;
    text = plat::GetPropText(*obj, *prop);
    return true;
  } catch (const std::exception&) {
    text.clear();
    return false;
  }
}

bool GetPublishedPropBool(plat::TObject* obj, const std::string& name, bool& value) {
  std::string text;
  const bool ok = GetPublishedPropText(obj, name, text);
  // A property whose text is no boolean gives a false value but still returns true; a missing
  // property gives false for both.
  value = plat::StrToBoolDef(text, false);
  return ok;
}

bool SetPublishedPropText(plat::TObject* obj, const std::string& name, const std::string& text) {
  if (!obj) return false;
  try {
    const plat::TPropInfo* prop = plat::FindProp(*obj, name);
    if (!prop) return false;
    plat::SetPropText(*obj, *prop, text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace XCore::Types

namespace XCore::Factory {

const plat::TClass* FindClassSafe(const std::string& name) { return plat::FindClass(name); }

plat::Owned<plat::TObject> CreateObjectOfClass(const plat::TClass* cls) {
  if (!cls || !cls->CanCreate()) return nullptr;
  try {
    // Creation stays inside the try, and catch (...) also stops exceptions not derived from
    // std::exception, which the property helpers above let through.
    return plat::Owned<plat::TObject>(plat::Finish(cls->NewInstance()));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace XCore::Factory
