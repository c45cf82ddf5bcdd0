#include "platform/object.h"

#include <fmt/format.h>

#include <map>
#include <shared_mutex>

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

}  // namespace

TClass::~TClass() { delete props_; }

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
