#include "platform/object.h"

#include <fmt/format.h>

#include <map>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

#include "platform/properties.h"

namespace plat {

namespace {

struct Caseless {
  bool operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]);
      unsigned char y = static_cast<unsigned char>(b[i]);
      if (x >= 'A' && x <= 'Z') x += 32;
      if (y >= 'A' && y <= 'Z') y += 32;
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

struct ClassRegistry {
  std::shared_mutex lock;
  std::map<std::string, const TClass*, Caseless> classes;
};

ClassRegistry& Registry() {
  // Never destroyed: classes may be looked up from other static destructors.
  static ClassRegistry* registry = new ClassRegistry;
  return *registry;
}

// The id of the root interface, as COM gives it.
constexpr TGUID kIInterfaceIID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");

// Every registered interface id. Entries are only ever appended, each one
// complete before the count that publishes it, so readers take no lock.
struct InterfaceIds {
  static constexpr size_t kCapacity = 1024;
  std::mutex write;
  std::atomic<size_t> count{0};
  TInterfaceEntry entries[kCapacity];
};

InterfaceIds& Ids() {
  // Never destroyed: objects may be queried from static destructors.
  static InterfaceIds* ids = [] {
    auto* t = new InterfaceIds;
    t->entries[0] = {kIInterfaceIID, &detail::CastTo<IInterface>};
    t->count.store(1, std::memory_order_release);
    return t;
  }();
  return *ids;
}

// The first registered entry of the id at or after `from`, cast on `obj`.
void* FindRegistered(TObject* obj, const TGUID& iid, size_t from) {
  InterfaceIds& ids = Ids();
  const size_t n = ids.count.load(std::memory_order_acquire);
  for (size_t i = from; i < n; ++i)
    if (ids.entries[i].IID == iid) return ids.entries[i].Cast(obj);
  return nullptr;
}

}  // namespace

bool RegisterInterface(const TGUID& iid, TInterfaceCast cast) {
  InterfaceIds& ids = Ids();
  std::lock_guard hold(ids.write);
  const size_t n = ids.count.load(std::memory_order_relaxed);
  for (size_t i = 0; i < n; ++i)
    if (ids.entries[i].IID == iid) return false;
  if (n == InterfaceIds::kCapacity) throw std::length_error("Too many interface ids");
  ids.entries[n] = {iid, cast};
  ids.count.store(n + 1, std::memory_order_release);
  return true;
}

struct TClass::InterfaceTable {
  std::vector<TInterfaceEntry> entries;
  size_t registered = 0;  // how many ids were registered when it was built
};

TClass::~TClass() {
  delete props_;
  delete interfaces_;
}

const TClass::InterfaceTable& TClass::InterfacesOf(TObject& instance) const {
  std::call_once(interfaces_once_, [&] {
    auto table = std::make_unique<InterfaceTable>();
    InterfaceIds& ids = Ids();
    table->registered = ids.count.load(std::memory_order_acquire);
    for (size_t i = 0; i < table->registered; ++i)
      if (ids.entries[i].Cast(&instance)) table->entries.push_back(ids.entries[i]);
    interfaces_ = table.release();
  });
  return *interfaces_;
}

std::vector<TInterfaceEntry> TClass::Interfaces(TObject& instance) const {
  return InterfacesOf(instance).entries;
}

bool TClass::InheritsFrom(const TClass& other) const {
  for (const TClass* c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

const TPropTable& TClass::Properties() const {
  std::call_once(props_once_, [this] {
    auto table = std::make_unique<TPropTable>();
    if (parent_) table->InheritFrom(parent_->Properties());
    if (describe_) describe_(*table);
    props_ = table.release();
  });
  return *props_;
}

void RegisterClass(const TClass& cls) {
  auto& r = Registry();
  std::unique_lock hold(r.lock);
  r.classes[cls.ClassName()] = &cls;
}

void UnregisterClass(const TClass& cls) {
  auto& r = Registry();
  std::unique_lock hold(r.lock);
  auto it = r.classes.find(cls.ClassName());
  if (it != r.classes.end() && it->second == &cls) r.classes.erase(it);
}

const TClass* FindClass(const std::string& name) {
  auto& r = Registry();
  std::shared_lock hold(r.lock);
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}

const TClass& TObject::StaticClass() {
  static const TClass cls("TObject", nullptr, &detail::AllocateInstance<TObject>, nullptr);
  return cls;
}

TObject::~TObject() { delete monitor_.load(std::memory_order_acquire); }

void TObject::Free() {
  BeforeDestruction();
  delete this;
}

namespace {

void WriteFreeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    fmt::print(stderr, "Error while freeing an object: {}\n", e.what());
  } catch (...) {
    fmt::print(stderr, "Error while freeing an object\n");
  }
}

std::atomic<TFreeErrorHandler> g_free_error_handler{nullptr};

}  // namespace

TFreeErrorHandler SetFreeErrorHandler(TFreeErrorHandler handler) {
  return g_free_error_handler.exchange(handler, std::memory_order_acq_rel);
}

void ReportFreeError(std::exception_ptr error) noexcept {
  TFreeErrorHandler handler = g_free_error_handler.load(std::memory_order_acquire);
  try {
    (handler ? handler : &WriteFreeError)(error);
  } catch (...) {
    // A handler that raises has nowhere to go either.
  }
}

void Freer::operator()(TObject* obj) const noexcept {
  if (!obj) return;
  try {
    obj->Free();
  } catch (...) {
    ReportFreeError(std::current_exception());
  }
}

void* TObject::GetInterface(const TGUID& iid) {
  const TClass& cls = ClassType();
  // A C++ class without a class object of its own (it shares its base's)
  // has no table: every registered id is tried on it.
  if (!cls.type_ || *cls.type_ != typeid(*this)) return FindRegistered(this, iid, 0);
  const TClass::InterfaceTable& table = cls.InterfacesOf(*this);
  for (const TInterfaceEntry& e : table.entries)
    if (e.IID == iid) return e.Cast(this);
  // Ids registered after the table was built (during static start-up).
  return FindRegistered(this, iid, table.registered);
}

void TObject::MonitorEnter() const {
  std::recursive_mutex* m = monitor_.load(std::memory_order_acquire);
  if (!m) {
    auto* fresh = new std::recursive_mutex;
    if (monitor_.compare_exchange_strong(m, fresh, std::memory_order_acq_rel))
      m = fresh;
    else
      delete fresh;
  }
  m->lock();
}

void TObject::MonitorExit() const { monitor_.load(std::memory_order_acquire)->unlock(); }

}  // namespace plat

#include "platform/interfaces.h"

namespace plat {
TObject* ObjectOf(IInterface* intf) { return intf ? dynamic_cast<TObject*>(intf) : nullptr; }
}  // namespace plat
