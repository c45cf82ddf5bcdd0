/*
 * Reaches properties by textual path and copies an object's stored properties to and from the key
 * store. FindComponentByPath() walks to the object that holds the last name, and the property
 * accessors look that name up there. Saving and loading recurse with one key per object, plain
 * values before sub-objects and items. Exceptions raised on the way become false or null, so a
 * failure can leave part of the work done.
 */
#include "core/published_properties.h"

#include <algorithm>
#include <cstdlib>

#include "core/registry.h"
#include "platform/component.h"
#include "platform/persistent.h"
#include "platform/properties.h"

namespace XPulse::VCL {

// Decides both what is saved as a value and which properties a loaded value may be written to, so
// the two directions follow one rule.
bool IsStringPropKind(plat::TTypeKind kind) {
  using plat::TTypeKind;
  switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
    case TTypeKind::tkBoolean:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkFloat:
    case TTypeKind::tkString: return true;
    default: return false;
  }
}

void GetStringPropNames(plat::TObject* obj, std::vector<std::string>& names) {
  std::vector<std::string> objects;
  XEngine::ListStoredProperties(obj, names, objects);
}

}  // namespace XPulse::VCL

namespace XEngine {

namespace {

using XPulse::VCL::IsStringPropKind;

bool IsObject(plat::TTypeKind kind) {
  using plat::TTypeKind;
  return kind == TTypeKind::tkClass || kind == TTypeKind::tkCollection ||
         kind == TTypeKind::tkObjectList || kind == TTypeKind::tkStrings;
}

// Reads "2" as 2, while "x", "-1", an empty text and a number above INT32_MAX give 0 and so select
// the first item.
int ParseIndex(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 0 || v > INT32_MAX) return 0;
  return static_cast<int>(v);
}

// The number of an "ItemN" sub-key; -1 for any other name.
long ItemNumber(const std::string& name) {
  // "Item10" gives 10; "Item" alone is too short and "Item2x" leaves text unread, so both give -1.
  if (name.size() < 5 || !plat::SameText(name.substr(0, 4), "Item")) return -1;
  char* end = nullptr;
  const long v = std::strtol(name.c_str() + 4, &end, 10);
  return *end == '\0' && v >= 0 ? v : -1;
}

// Null covers three cases alike: no such property, a property of another kind, and an object
// property that holds nothing.
plat::TObject* ObjectOf(plat::TObject* obj, const std::string& name) {
  const plat::TPropInfo* prop = plat::FindProp(*obj, name);
  if (!prop || !IsObject(prop->Kind)) return nullptr;
  return plat::GetObjectProp(*obj, *prop);
}

}  // namespace

// For "Frame:Items[2].Caption" the owned component Frame is found first, then item 2 of its Items,
// and "Caption" is left as the name. path is written only on success, so it stays whole when null
// comes back.
plat::TObject* FindComponentByPath(plat::TObject* start, std::string& path) {
  try {
    plat::TObject* obj = start;
    if (!obj) return nullptr;
    std::string rest = path;
    if (const size_t colon = rest.find(':'); colon != std::string::npos) {
      auto* component = dynamic_cast<plat::TComponent*>(obj);
      if (!component) return nullptr;
      obj = component->FindComponent(rest.substr(0, colon));
      rest.erase(0, colon + 1);
      if (!obj) return nullptr;
    }
    for (;;) {
      const size_t dot = rest.find('.');
      const size_t bracket = rest.find('[');
      // A bracket belongs to this step only when it stands before the next dot: in
      // "Layout.Items[0].Width" the dot comes first, so Layout is taken as an object.
      if (bracket != std::string::npos && (dot == std::string::npos || bracket < dot)) {
        const size_t close = rest.find(']', bracket);
        if (close == std::string::npos) return nullptr;
        auto* collection = dynamic_cast<plat::TCollection*>(ObjectOf(obj, rest.substr(0, bracket)));
        const int index = ParseIndex(rest.substr(bracket + 1, close - bracket - 1));
        if (!collection || index >= collection->Count()) return nullptr;
        obj = collection->Items(index);
        rest.erase(0, close + 1);
        // A path may end at the bracket: "Items[2]" leaves an empty name, with the item itself as
        // the result.
        if (!rest.empty() && rest[0] == '.') rest.erase(0, 1);
      } else if (dot != std::string::npos) {
        obj = ObjectOf(obj, rest.substr(0, dot));
        rest.erase(0, dot + 1);
      } else {
        path = rest;
        return obj;
      }
      if (!obj) return nullptr;
    }
  } catch (...) {
    return nullptr;
  }
}

bool GetPropertyText(plat::TObject* obj, const std::string& path, std::string& text) {
  try {
    // A copy, because FindComponentByPath() cuts its argument down to the last name.
    std::string name = path;
    plat::TObject* target = FindComponentByPath(obj, name);
    const plat::TPropInfo* prop = target ? plat::FindProp(*target, name) : nullptr;
    if (!prop || prop->Kind == plat::TTypeKind::tkClass) return false;
    text = plat::GetPropText(*target, *prop);
    return true;
  } catch (...) {
    return false;
  }
}

bool SetPropertyText(plat::TObject* obj, const std::string& path, const std::string& text) {
  try {
    std::string name = path;
    plat::TObject* target = FindComponentByPath(obj, name);
    const plat::TPropInfo* prop = target ? plat::FindProp(*target, name) : nullptr;
    if (!prop || !prop->Writable()) return false;
    // A text that does not fit raises, which the catch turns into false.
    plat::SetPropText(*target, *prop, text);
    return true;
  } catch (...) {
    return false;
  }
}

bool SetPropertyMethod(plat::TObject* obj, const std::string& path, const std::string& handler) {
  try {
    std::string name = path;
    plat::TObject* target = FindComponentByPath(obj, name);
    const plat::TPropInfo* prop = target ? plat::FindProp(*target, name) : nullptr;
    if (!prop || prop->Kind != plat::TTypeKind::tkMethod || !prop->SetStr) return false;
    prop->SetStr(*target, handler);
    return true;
  } catch (...) {
    return false;
  }
}

void ListStoredProperties(plat::TObject* obj, std::vector<std::string>& simple,
                          std::vector<std::string>& objects) {
  simple.clear();
  objects.clear();
  if (!obj) return;
  try {
    for (const plat::TPropInfo& prop : obj->ClassType().Properties().All()) {
      if (!prop.IsStored(*obj)) continue;
      // Kinds in neither group, such as events, are left out and so are not saved.
      if (IsStringPropKind(prop.Kind))
        simple.push_back(prop.Name);
      else if (IsObject(prop.Kind))
        objects.push_back(prop.Name);
    }
  } catch (...) {
    // What was listed stays.
  }
}

bool SavePublishedToRegistry(plat::TObject* obj, const std::string& key) {
  if (!obj) return false;
  try {
    std::vector<std::string> simple, objects;
    ListStoredProperties(obj, simple, objects);
    {
      // The block frees this registry object before the recursion, where each level opens its own.
      plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
      if (!reg->OpenKey(key, true)) return false;
      for (const std::string& name : simple) {
        std::string text;
        try {
          text = plat::GetPropText(*obj, name);
        } catch (...) {
          continue;  // a property that cannot be read is left out
        }
        // A failed write is outside the inner try: it ends the save with false, where an
        // unreadable property is only skipped.
        reg->WriteString(name, text);
      }
    }
    for (const std::string& name : objects) {
      plat::TObject* sub = ObjectOf(obj, name);
      if (!sub) continue;
      // Keys are joined by plain concatenation, so key must already end in a backslash; the
      // sub-key gets one for the next level.
      const std::string sub_key = key + name + "\\";
      if (auto* collection = dynamic_cast<plat::TCollection*>(sub)) {
        // Items that are gone must not come back on loading.
        plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
        // When three items are replaced by two, Item2 would otherwise remain and load as a third.
        reg->DeleteKey(key + name);
        for (int i = 0; i < collection->Count(); ++i)
          if (!SavePublishedToRegistry(collection->Items(i),
                                       sub_key + "Item" + std::to_string(i) + "\\"))
            return false;
      } else if (!SavePublishedToRegistry(sub, sub_key)) {
        return false;
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadPublishedFromRegistry(plat::TObject* obj, const std::string& key) {
  if (!obj) return false;
  try {
    std::vector<std::string> sub_keys;
    {
      plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
      if (!reg->OpenKeyReadOnly(key)) return false;
      for (const std::string& name : reg->GetValueNames()) {
        std::string text;
        try {
          // Numbers become text, so a DWord 42 takes the same way in as the text "42".
          if (reg->GetValueKind(name) == plat::TKeyValueKind::DWord)
            text = std::to_string(reg->ReadInteger(name));
          else
            text = reg->ReadString(name);
        } catch (...) {
          text.clear();
        }
        // The lookup keeps a value name from being read as a path, and the kind test keeps objects
        // and events from being set. The answer of SetPropertyText() is not used: a value that
        // does not fit is passed over.
        if (const plat::TPropInfo* prop = plat::FindProp(*obj, name);
            prop && IsStringPropKind(prop->Kind))
          SetPropertyText(obj, name, text);
      }
      sub_keys = reg->GetKeyNames();
    }
    if (auto* collection = dynamic_cast<plat::TCollection*>(obj)) {
      // The store lists "Item10" before "Item2": items keep their numbers.
      std::stable_sort(sub_keys.begin(), sub_keys.end(),
                       [](const std::string& a, const std::string& b) {
                         // Numbered keys come first by number, others after them in their listed
                         // order: "Item10", "Other", "Item2" become "Item2", "Item10", "Other".
                         const long na = ItemNumber(a), nb = ItemNumber(b);
                         if (na < 0 || nb < 0) return na >= 0 && nb < 0;
                         return na < nb;
                       });
      // Items are appended, so those already in the collection stay in front. Only the order of
      // the numbers counts: Item0 and Item5 become neighbours.
      for (const std::string& name : sub_keys)
        if (!LoadPublishedFromRegistry(collection->Add(), key + name + "\\")) return false;
      return true;
    }
    for (const std::string& name : sub_keys) {
      plat::TObject* sub = ObjectOf(obj, name);
      if (!sub || !LoadPublishedFromRegistry(sub, key + name + "\\")) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace XEngine
