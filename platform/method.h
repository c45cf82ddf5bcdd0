// Method pointers as comparable values: an object and one of its member
// functions (the class library's "procedure of object"), or a plain function.
// Subscriptions and listener lists find and remove them by identity, which a
// std::function cannot offer.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace plat {

template <class Sig>
class TMethod;

template <class R, class... A>
class TMethod<R(A...)> {
 public:
  using Thunk = R (*)(void* data, void* code, A... args);

  TMethod() = default;

  // obj->*M; the member is a template argument, so that each (class, member)
  // pair gets one thunk and equal bindings compare equal.
  template <auto M, class C>
  static TMethod Of(C* obj) {
    TMethod m;
    m.data_ = Identity(obj);
    m.self_ = obj;
    m.thunk_ = [](void* self, void*, A... args) -> R {
      return (static_cast<C*>(self)->*M)(std::forward<A>(args)...);
    };
    return m;
  }

  // A plain function, without object.
  static TMethod Of(R (*fn)(A...)) {
    TMethod m;
    m.code_ = reinterpret_cast<void*>(fn);
    m.thunk_ = [](void*, void* code, A... args) -> R {
      return reinterpret_cast<R (*)(A...)>(code)(std::forward<A>(args)...);
    };
    return m;
  }

  R operator()(A... args) const { return thunk_(self_, code_, std::forward<A>(args)...); }
  explicit operator bool() const { return thunk_ != nullptr; }
  bool Assigned() const { return thunk_ != nullptr; }

  // The object the method belongs to (its most derived address), or none.
  void* Data() const { return data_; }
  // Identifies the code: the member's thunk, or the plain function.
  uintptr_t Code() const {
    return code_ ? reinterpret_cast<uintptr_t>(code_) : reinterpret_cast<uintptr_t>(thunk_);
  }

  friend bool operator==(const TMethod& a, const TMethod& b) {
    return a.Code() == b.Code() && a.data_ == b.data_;
  }
  // Orders by code, then by object, as the listener lists do.
  friend bool operator<(const TMethod& a, const TMethod& b) {
    if (a.Code() != b.Code()) return a.Code() < b.Code();
    return std::less<void*>()(a.data_, b.data_);
  }

  template <class C>
  static void* Identity(C* obj) {
    if constexpr (std::is_polymorphic_v<C>)
      return obj ? dynamic_cast<void*>(obj) : nullptr;
    else
      return obj;
  }

 private:
  void* data_ = nullptr;  // identity of the object
  void* self_ = nullptr;  // the object as the member expects it
  void* code_ = nullptr;  // plain function
  Thunk thunk_ = nullptr;
};

// The class library's parameterless event.
class TObject;
using TNotifyEvent = TMethod<void(TObject* sender)>;

}  // namespace plat
