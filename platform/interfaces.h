// Interfaces with intrusive reference counts, as the class library's COM-style
// interfaces are: an object chooses how it counts (not at all, plainly, or
// with atomics) and IRef<I> holds a counted reference.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace plat {

class TObject;

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  // From the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  static constexpr TGUID Parse(const char* s);
  constexpr bool IsEmpty() const {
    if (D1 || D2 || D3) return false;
    for (uint8_t b : D4)
      if (b) return false;
    return true;
  }
  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
};

inline constexpr int32_t S_OK = 0;
inline constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

// The root of every interface. Interfaces derive from it virtually, so that a
// class implementing several interfaces has one IInterface and one count.
class IInterface {
 public:
  virtual int32_t QueryInterface(const TGUID& iid, void** out) = 0;
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;

 protected:
  virtual ~IInterface() = default;
};

// A counted reference to an interface (the class library's interface
// variable): copying adds a reference, dropping releases one.
template <class I>
class IRef {
 public:
  IRef() = default;
  IRef(std::nullptr_t) {}
  IRef(I* p) : p_(p) {
    if (p_) p_->_AddRef();
  }
  IRef(const IRef& o) : IRef(o.p_) {}
  IRef(IRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
  IRef(const IRef<J>& o) : IRef(static_cast<I*>(o.Get())) {}
  ~IRef() { Reset(); }

  IRef& operator=(const IRef& o) {
    IRef(o).Swap(*this);
    return *this;
  }
  IRef& operator=(IRef&& o) noexcept {
    IRef(std::move(o)).Swap(*this);
    return *this;
  }
  IRef& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  void Reset() {
    if (I* p = std::exchange(p_, nullptr)) p->_Release();
  }
  void Swap(IRef& o) noexcept { std::swap(p_, o.p_); }

  I* Get() const { return p_; }
  I* operator->() const { return p_; }
  I& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const IRef& a, const IRef& b) { return a.p_ == b.p_; }
  friend bool operator==(const IRef& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  I* p_ = nullptr;
};

// The object behind an interface (the class library's "as TObject"); none
// when the implementor is not a platform object.
TObject* ObjectOf(IInterface* intf);

// Whether an object or interface answers interface I: an implementor's own
// QueryInterface decides first (objects that delegate override it), then the
// class itself (its interface table).
template <class I>
I* Supports(IInterface* intf) {
  if (!intf) return nullptr;
  if constexpr (requires { I::IID; }) {
    void* p = nullptr;
    if (intf->QueryInterface(I::IID, &p) == S_OK && p) return static_cast<I*>(p);
  }
  return dynamic_cast<I*>(intf);
}

template <class I, class T>
requires(!std::is_base_of_v<IInterface, T> || std::is_base_of_v<TObject, T>) I* Supports(T* obj) {
  if (!obj) return nullptr;
  if constexpr (requires { I::IID; }) {
    if (auto* intf = dynamic_cast<IInterface*>(obj)) {
      void* p = nullptr;
      if (intf->QueryInterface(I::IID, &p) == S_OK && p) return static_cast<I*>(p);
    }
  }
  return dynamic_cast<I*>(obj);
}

constexpr TGUID TGUID::Parse(const char* s) {
  auto hex = [](char c) -> uint32_t {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    return 0;
  };
  auto read = [&](int pos, int digits) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + hex(s[pos + i]);
    return v;
  };
  TGUID g;
  g.D1 = read(1, 8);
  g.D2 = static_cast<uint16_t>(read(10, 4));
  g.D3 = static_cast<uint16_t>(read(15, 4));
  g.D4[0] = static_cast<uint8_t>(read(20, 2));
  g.D4[1] = static_cast<uint8_t>(read(22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(read(25 + 2 * i, 2));
  return g;
}

}  // namespace plat
