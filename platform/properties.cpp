/*
 * Finds the properties that a class lists in its TPropTable and converts their values to and from
 * text. FindProp() and GetPropInfo() go from an object to its class's table; GetPropText() and
 * SetPropText() then switch on the property's kind and call the accessors held in its TPropInfo.
 * Text is parsed completely before a setter runs, so a text that does not parse raises
 * EPropertyError and leaves the property as it was.
 */
#include "platform/properties.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/persistent.h"

namespace plat {

namespace {

// Cuts control characters as well as blanks. The cast to unsigned keeps the bytes of UTF-8
// letters, negative where char is signed, from counting as blanks.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Decimal, or hexadecimal after "$" or "0x", with an optional sign.
bool ParseInteger(std::string_view s, int64_t& value) {
  s = TrimView(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // The "0x" test below asks for more than two characters, so a bare "0x" is read as decimal and
  // fails at the x.
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  // The whole text must be used up: "12a" stops at the a and is refused, as is a magnitude beyond
  // 64 bits. A second sign fails too, since from_chars takes none for an unsigned type.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (base == 16 && !negative) {
    // Hexadecimal is a bit pattern: $FFFFFFFFFFFFFFFF is -1.
    value = static_cast<int64_t>(magnitude);
    return true;
  }
  // The negative side reaches one further: 9223372036854775808 fits only with a minus. The
  // subtraction below is unsigned, where wrapping is defined.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return false;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

[[noreturn]] void InvalidValue() { throw EPropertyError("Invalid property value"); }

void RequireSetter(const TPropInfo& prop, bool has_setter) {
  if (!has_setter) throw EPropertyError(fmt::format("Property {} is read-only", prop.Name));
}

int IndexOfName(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Tries the two words, then an integer, then a float: "2" and "0.5" give true, "0" and "0.0" give
// false. When nothing fits, value is left alone.
bool TryStrToBool(std::string_view text, bool& value) {
  text = TrimView(text);
  if (SameText(text, "True")) {
    value = true;
    return true;
  }
  if (SameText(text, "False")) {
    value = false;
    return true;
  }
  int64_t n = 0;
  if (ParseInteger(text, n)) {
    value = n != 0;
    return true;
  }
  double d = 0;
  if (TryTextToFloat(text, d)) {
    value = d != 0;
    return true;
  }
  return false;
}

bool StrToBoolDef(std::string_view text, bool def) {
  bool v = def;
  return TryStrToBool(text, v) ? v : def;
}

std::string BoolToStr(bool value) { return value ? "True" : "False"; }

// Writes the shortest digits that read back as the same double, with a point whatever the locale,
// which is the form TryTextToFloat() takes.
std::string FloatToText(double value) { return fmt::format("{}", value); }

bool TryTextToFloat(std::string_view text, double& value) {
  text = TrimView(text);
  // from_chars accepts a leading minus but no plus.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = v;
  return true;
}

// The kind decides which setter slot counts; integers, booleans, enumerations and sets share
// SetOrd through the default case.
bool TPropInfo::Writable() const {
  switch (Kind) {
    case TTypeKind::tkFloat: return static_cast<bool>(SetFloat);
    case TTypeKind::tkString:
    case TTypeKind::tkMethod: return static_cast<bool>(SetStr);
    case TTypeKind::tkStrings:
    case TTypeKind::tkClass:
    case TTypeKind::tkCollection:
    case TTypeKind::tkObjectList: return static_cast<bool>(SetObj);
    default: return static_cast<bool>(SetOrd);
  }
}

// Ordinals, floats and strings need a declared default to compare with. A method counts as default
// when it is empty, and an object property when it holds null.
bool TPropInfo::IsDefault(TObject& obj) const {
  switch (Kind) {
    case TTypeKind::tkFloat: return HasDefault && GetFloat(obj) == DefaultFloat;
    case TTypeKind::tkString: return HasDefault && GetStr(obj) == DefaultStr;
    case TTypeKind::tkMethod: return !GetStr || GetStr(obj).empty();
    case TTypeKind::tkStrings:
    case TTypeKind::tkClass:
    case TTypeKind::tkCollection:
    case TTypeKind::tkObjectList: return GetObj(obj) == nullptr;
    default: return HasDefault && GetOrd(obj) == DefaultOrd;
  }
}

// Replaces the whole table, so it has to run before the class adds its own properties, which would
// otherwise be lost.
void TPropTable::InheritFrom(const TPropTable& parent) {
  props_ = parent.props_;
  default_stored_ = parent.default_stored_;
}

const TPropInfo* TPropTable::Find(std::string_view name) const {
  for (const auto& p : props_)
    if (SameText(p.Name, name)) return &p;
  return nullptr;
}

TPropInfo& TPropTable::Add(const char* name, TTypeKind kind) {
  TPropInfo fresh;
  fresh.Name = name;
  fresh.Kind = kind;
  fresh.StoredIf = default_stored_;
  // A name already in the table is declared anew in its old place: it keeps its position, but
  // nothing of the earlier entry, such as accessors or default, carries over.
  for (auto& p : props_) {
    if (SameText(p.Name, name)) {
      p = std::move(fresh);
      return p;
    }
  }
  props_.push_back(std::move(fresh));
  return props_.back();
}

const TPropInfo* FindProp(const TObject& obj, std::string_view name) {
  return obj.ClassType().Properties().Find(name);
}

const TPropInfo& GetPropInfo(const TObject& obj, std::string_view name) {
  if (const TPropInfo* p = FindProp(obj, name)) return *p;
  throw EPropertyError(fmt::format("Property {} does not exist", name));
}

TObject* GetObjectProp(TObject& obj, const TPropInfo& prop) {
  return prop.GetObj ? prop.GetObj(obj) : nullptr;
}

std::string GetPropText(TObject& obj, const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: return std::to_string(prop.GetOrd(obj));
    case TTypeKind::tkBoolean: return BoolToStr(prop.GetOrd(obj) != 0);
    case TTypeKind::tkEnumeration: {
      const int64_t v = prop.GetOrd(obj);
      // A value outside the list of names is written as its number.
      if (v >= 0 && v < static_cast<int64_t>(prop.Names.size())) return prop.Names[v];
      return std::to_string(v);
    }
    case TTypeKind::tkSet: {
      const auto bits = static_cast<uint64_t>(prop.GetOrd(obj));
      std::string out = "[";
      // Bit i stands for Names[i]: with names A, B and C the value 5 gives "[A,C]". Bits without a
      // name are left out, and the limit of 64 keeps the shift defined.
      for (size_t i = 0; i < prop.Names.size() && i < 64; ++i) {
        if (!(bits & (uint64_t{1} << i))) continue;
        if (out.size() > 1) out += ',';
        out += prop.Names[i];
      }
      return out + "]";
    }
    case TTypeKind::tkFloat: return FloatToText(prop.GetFloat(obj));
    case TTypeKind::tkString:
    case TTypeKind::tkMethod: return prop.GetStr ? prop.GetStr(obj) : std::string();
    case TTypeKind::tkStrings: {
      auto* s = dynamic_cast<TStrings*>(GetObjectProp(obj, prop));
      return s ? s->Text() : std::string();
    }
    case TTypeKind::tkClass: {
      auto* c = dynamic_cast<TComponent*>(GetObjectProp(obj, prop));
      return c ? c->Name() : std::string();
    }
    case TTypeKind::tkCollection:
    case TTypeKind::tkObjectList: return {};
  }
  return {};
}

// Where a kind needs a setter, it is checked before the text, so a read-only property raises that
// error even when the text is invalid too.
void SetPropText(TObject& obj, const TPropInfo& prop, const std::string& text) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
      RequireSetter(prop, static_cast<bool>(prop.SetOrd));
      int64_t v = 0;
      if (!ParseInteger(text, v)) InvalidValue();
      // ParseInteger works in 64 bits, so the 32-bit kind needs its own range check: 2147483648
      // parses but is refused here.
      if (prop.Kind == TTypeKind::tkInteger &&
          (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()))
        InvalidValue();
      prop.SetOrd(obj, v);
      return;
    }
    case TTypeKind::tkBoolean: {
      RequireSetter(prop, static_cast<bool>(prop.SetOrd));
      bool v = false;
      if (!TryStrToBool(text, v)) InvalidValue();
      prop.SetOrd(obj, v ? 1 : 0);
      return;
    }
    case TTypeKind::tkEnumeration: {
      RequireSetter(prop, static_cast<bool>(prop.SetOrd));
      const int i = IndexOfName(prop.Names, TrimView(text));
      if (i < 0) InvalidValue();
      prop.SetOrd(obj, i);
      return;
    }
    case TTypeKind::tkSet: {
      RequireSetter(prop, static_cast<bool>(prop.SetOrd));
      std::string_view s = TrimView(text);
      if (s.size() < 2 || s.front() != '[' || s.back() != ']') InvalidValue();
      s = s.substr(1, s.size() - 2);
      uint64_t bits = 0;
      // With names A, B and C, "[A, C]" sets bit 0 and then bit 2, giving 5. "[]" gives 0, a comma
      // just before the closing bracket is accepted, and a repeated name sets the same bit again.
      // One unknown name refuses the whole text.
      while (!TrimView(s).empty()) {
        const size_t comma = s.find(',');
        const std::string_view element = TrimView(s.substr(0, comma));
        const int i = IndexOfName(prop.Names, element);
        if (i < 0 || i >= 64) InvalidValue();
        bits |= uint64_t{1} << i;
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
      }
      prop.SetOrd(obj, static_cast<int64_t>(bits));
      return;
    }
    case TTypeKind::tkFloat: {
      RequireSetter(prop, static_cast<bool>(prop.SetFloat));
      double v = 0;
      if (!TryTextToFloat(text, v)) InvalidValue();
      prop.SetFloat(obj, v);
      return;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkMethod:
      RequireSetter(prop, static_cast<bool>(prop.SetStr));
      prop.SetStr(obj, text);
      return;
    case TTypeKind::tkStrings: {
      // The list is filled in place, as a reader fills a held list.
      auto* s = dynamic_cast<TStrings*>(GetObjectProp(obj, prop));
      // Null when the property has no getter, holds nothing or holds an object that is no
      // TStrings. No setter is asked for, since the list itself stays in place.
      if (!s) InvalidValue();
      s->SetText(text);
      return;
    }
    // These kinds cannot be set from text, although GetPropText() answers a component's name for
    // tkClass.
    case TTypeKind::tkClass:
    case TTypeKind::tkCollection:
    case TTypeKind::tkObjectList: InvalidValue();
  }
}

std::string GetPropText(TObject& obj, std::string_view name) {
  return GetPropText(obj, GetPropInfo(obj, name));
}

void SetPropText(TObject& obj, std::string_view name, const std::string& text) {
  SetPropText(obj, GetPropInfo(obj, name), text);
}

}  // namespace plat
