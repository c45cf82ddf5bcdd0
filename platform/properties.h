// Published properties: each class's table of properties in declaration
// order, with type-erased accessors, a default and a stored condition, so
// that persistence (object text, XML, the key store) can read and write any
// object generically, and any property can be read and written as text.
//
// A class publishes its properties in a static describer:
//
//   static void DescribeProperties(plat::TPropTable& t) {
//     t.Integer("Width", &TXBox::GetWidth, &TXBox::SetWidth, 0);
//     t.Enum("Kind", {"bkNone", "bkSolid"}, &TXBox::Kind, &TXBox::SetKind, bkNone);
//     t.String("Caption", &TXBox::caption_).Stored(&TXBox::HasCaption);
//   }
//
// Accessors are member functions (getter; setter or none for read-only) or a
// single data member (read and written in place).
#pragma once

#include "platform/text.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object.h"

namespace plat {

enum class TTypeKind {
  tkInteger,  // 32-bit signed
  tkInt64,
  tkBoolean,
  tkEnumeration,  // ordinal with value names
  tkSet,          // bit mask: bit i stands for Names[i]
  tkFloat,
  tkString,
  tkStrings,     // a TStrings held by the object
  tkClass,       // a sub-object (or a reference to a component)
  tkCollection,  // a TCollection held by the object
  tkObjectList,  // a list of objects held by the object
  tkMethod,      // an event; its text is the handler's name
};

namespace detail {
template <class M>
struct member_traits;
template <class R, class C>
struct member_traits<R C::*> {
  using Class = C;
  using Type = R;  // a function type for member functions
};
template <class M>
using member_class_t = typename member_traits<M>::Class;

template <class S>
struct setter_arg;
template <class R, class C, class A>
struct setter_arg<R (C::*)(A)> {
  using type = std::remove_cvref_t<A>;
};
template <class S>
using setter_arg_t = typename setter_arg<S>::type;

// What reading the member gives, without references.
template <class G>
using read_t = std::remove_cvref_t<std::invoke_result_t<G, member_class_t<G>&>>;

template <class G>
decltype(auto) Read(G get, TObject& obj) {
  return std::invoke(get, static_cast<member_class_t<G>&>(obj));
}

template <class S, class V>
void Write(S set, TObject& obj, V&& value) {
  auto& self = static_cast<member_class_t<S>&>(obj);
  if constexpr (std::is_member_object_pointer_v<S>)
    self.*set = static_cast<typename member_traits<S>::Type>(value);
  else
    std::invoke(set, self, static_cast<setter_arg_t<S>>(value));
}
}  // namespace detail

// One published property.
struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::tkInteger;
  // Value names of an enumeration or elements of a set, in ordinal order.
  std::vector<std::string> Names;
  // Declared class of an object, collection, object-list or string-list value.
  const TClass* ObjClass = nullptr;

  // Ordinal kinds (integer, int64, Boolean, enumeration, set).
  std::function<int64_t(TObject&)> GetOrd;
  std::function<void(TObject&, int64_t)> SetOrd;
  std::function<double(TObject&)> GetFloat;
  std::function<void(TObject&, double)> SetFloat;
  // Strings, and the handler name of events.
  std::function<std::string(TObject&)> GetStr;
  std::function<void(TObject&, const std::string&)> SetStr;
  // Object kinds: the sub-object; the setter (when any) usually assigns.
  std::function<TObject*(TObject&)> GetObj;
  std::function<void(TObject&, TObject*)> SetObj;

  // None: always stored.
  std::function<bool(TObject&)> StoredIf;
  // Ordinals without a declared default are always written; strings default
  // to empty and numbers of the other kinds to 0.
  bool HasDefault = false;
  int64_t DefaultOrd = 0;
  double DefaultFloat = 0;
  std::string DefaultStr;

  bool Writable() const;
  bool IsStored(TObject& obj) const { return !StoredIf || StoredIf(obj); }
  // Whether the value equals the declared default (writers skip such values).
  bool IsDefault(TObject& obj) const;

  // Fluent parts of a declaration.
  TPropInfo& Stored(bool stored) {
    StoredIf = [stored](TObject&) { return stored; };
    return *this;
  }
  template <class M>
  requires std::is_member_pointer_v<M> TPropInfo& Stored(M pred) {
    StoredIf = [pred](TObject& o) { return static_cast<bool>(detail::Read(pred, o)); };
    return *this;
  }
  TPropInfo& NoDefault() {
    HasDefault = false;
    return *this;
  }
};

class TPropTable {
 public:
  void InheritFrom(const TPropTable& parent);
  const std::vector<TPropInfo>& All() const { return props_; }
  int Count() const { return static_cast<int>(props_.size()); }
  // By name without regard to ASCII case; none when absent.
  const TPropInfo* Find(std::string_view name) const;

  // The stored condition of the properties declared from here on, in this
  // class and its descendants, unless they give their own.
  template <class M>
  void StoredByDefault(M pred) {
    default_stored_ = [pred](TObject& o) { return static_cast<bool>(detail::Read(pred, o)); };
  }

  template <class G, class S = std::nullptr_t>
  TPropInfo& Integer(const char* name, G get, S set = nullptr) {
    return Ordinal(name, TTypeKind::tkInteger, {}, get, set);
  }
  template <class G, class S>
  TPropInfo& Integer(const char* name, G get, S set, int32_t def) {
    return WithDefault(Integer(name, get, set), def);
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& Int64(const char* name, G get, S set = nullptr, int64_t def = 0) {
    return WithDefault(Ordinal(name, TTypeKind::tkInt64, {}, get, set), def);
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& Boolean(const char* name, G get, S set = nullptr) {
    return Ordinal(name, TTypeKind::tkBoolean, {"False", "True"}, get, set);
  }
  template <class G, class S>
  TPropInfo& Boolean(const char* name, G get, S set, bool def) {
    return WithDefault(Boolean(name, get, set), def ? 1 : 0);
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& Enum(const char* name, std::vector<std::string> names, G get, S set = nullptr) {
    return Ordinal(name, TTypeKind::tkEnumeration, std::move(names), get, set);
  }
  template <class G, class S, class D>
  TPropInfo& Enum(const char* name, std::vector<std::string> names, G get, S set, D def) {
    return WithDefault(Enum(name, std::move(names), get, set), static_cast<int64_t>(def));
  }
  // The value is a bit mask (an integer or an enumeration of masks).
  template <class G, class S = std::nullptr_t>
  TPropInfo& Set(const char* name, std::vector<std::string> names, G get, S set = nullptr) {
    return Ordinal(name, TTypeKind::tkSet, std::move(names), get, set);
  }
  template <class G, class S, class D>
  TPropInfo& Set(const char* name, std::vector<std::string> names, G get, S set, D def) {
    return WithDefault(Set(name, std::move(names), get, set), static_cast<int64_t>(def));
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& Float(const char* name, G get, S set = nullptr, double def = 0) {
    TPropInfo& p = Add(name, TTypeKind::tkFloat);
    p.GetFloat = [get](TObject& o) { return static_cast<double>(detail::Read(get, o)); };
    p.SetFloat = Setter<double>(get, set);
    p.HasDefault = true;
    p.DefaultFloat = def;
    return p;
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& String(const char* name, G get, S set = nullptr, std::string def = {}) {
    TPropInfo& p = Add(name, TTypeKind::tkString);
    p.GetStr = [get](TObject& o) { return std::string(detail::Read(get, o)); };
    p.SetStr = Setter<const std::string&>(get, set);
    p.HasDefault = true;
    p.DefaultStr = std::move(def);
    return p;
  }
  // Sub-objects: the getter answers a pointer; a setter (when given) takes one.
  template <class G, class S = std::nullptr_t>
  TPropInfo& Strings(const char* name, G get, S set = nullptr) {
    return ObjectKind(name, TTypeKind::tkStrings, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& Object(const char* name, G get, S set = nullptr) {
    return ObjectKind(name, TTypeKind::tkClass, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& Collection(const char* name, G get, S set = nullptr) {
    return ObjectKind(name, TTypeKind::tkCollection, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TPropInfo& ObjectList(const char* name, G get, S set = nullptr) {
    return ObjectKind(name, TTypeKind::tkObjectList, get, set);
  }
  // An event, read and written as its handler's name.
  template <class G, class S = std::nullptr_t>
  TPropInfo& Method(const char* name, G get, S set = nullptr) {
    TPropInfo& p = Add(name, TTypeKind::tkMethod);
    p.GetStr = [get](TObject& o) { return std::string(detail::Read(get, o)); };
    p.SetStr = Setter<const std::string&>(get, set);
    return p;
  }

 private:
  // A redeclared name replaces the inherited property in its place.
  TPropInfo& Add(const char* name, TTypeKind kind);

  static TPropInfo& WithDefault(TPropInfo& p, int64_t def) {
    p.HasDefault = true;
    p.DefaultOrd = def;
    return p;
  }

  // The setter: the given member function, or the data member itself when
  // the getter is one and no setter is given.
  template <class V, class G, class S>
  static std::function<void(TObject&, V)> Setter(G get, S set) {
    if constexpr (std::is_null_pointer_v<S>) {
      if constexpr (std::is_member_object_pointer_v<G>)
        return [get](TObject& o, V v) { detail::Write(get, o, v); };
      else
        return {};
    } else {
      return [set](TObject& o, V v) { detail::Write(set, o, v); };
    }
  }

  template <class G, class S>
  TPropInfo& Ordinal(const char* name, TTypeKind kind, std::vector<std::string> names, G get,
                     S set) {
    TPropInfo& p = Add(name, kind);
    p.Names = std::move(names);
    p.GetOrd = [get](TObject& o) { return static_cast<int64_t>(detail::Read(get, o)); };
    p.SetOrd = Setter<int64_t>(get, set);
    return p;
  }

  template <class G, class S>
  TPropInfo& ObjectKind(const char* name, TTypeKind kind, G get, S set) {
    using Ptr = detail::read_t<G>;
    static_assert(std::is_pointer_v<Ptr>, "an object property's getter answers a pointer");
    TPropInfo& p = Add(name, kind);
    p.ObjClass = &std::remove_pointer_t<Ptr>::StaticClass();
    p.GetObj = [get](TObject& o) -> TObject* { return detail::Read(get, o); };
    if constexpr (!std::is_null_pointer_v<S>) {
      p.SetObj = [set](TObject& o, TObject* v) {
        using Arg =
            std::conditional_t<std::is_member_object_pointer_v<S>,
                               typename detail::member_traits<S>::Type, detail::setter_arg_t<S>>;
        detail::Write(set, o,
                      static_cast<Arg>(As<std::remove_cv_t<std::remove_pointer_t<Arg>>>(v)));
      };
    }
    return p;
  }

  std::vector<TPropInfo> props_;
  std::function<bool(TObject&)> default_stored_;
};

// Property access by name and as text. Unknown names raise EPropertyError
// "Property %s does not exist"; text that does not fit the kind raises
// EPropertyError "Invalid property value".
const TPropInfo* FindProp(const TObject& obj, std::string_view name);
const TPropInfo& GetPropInfo(const TObject& obj, std::string_view name);

// Text forms: decimal integers; "True"/"False"; enumeration values by name;
// sets as "[a,b]"; floats with "." whatever the locale; a string list's Text;
// a component reference by its name; an event by its handler's name.
std::string GetPropText(TObject& obj, const TPropInfo& prop);
void SetPropText(TObject& obj, const TPropInfo& prop, const std::string& text);
std::string GetPropText(TObject& obj, std::string_view name);
void SetPropText(TObject& obj, std::string_view name, const std::string& text);

TObject* GetObjectProp(TObject& obj, const TPropInfo& prop);

// The class library's text-to-Boolean rule: "True"/"False" in any case, or
// an integer (0 false, anything else true).
bool TryStrToBool(std::string_view text, bool& value);
bool StrToBoolDef(std::string_view text, bool def);
std::string BoolToStr(bool value);

// Shortest text that reads back to the same double, with "." as separator.
std::string FloatToText(double value);
bool TryTextToFloat(std::string_view text, double& value);

}  // namespace plat
