// Published properties reached by path and kept in the key store: a path
// such as "Frame:Items[2].Caption" names a property of an owned component, a
// sub-object or a collection item; and any object's stored published
// properties are written to a key and read back, sub-objects as sub-keys
// and collection items as "Item0", "Item1", ... sub-keys. Settings objects
// keep themselves this way (the recovery settings under
// "Software\Corvane\VLM7\").
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/properties.h"

namespace XPulse::VCL {

// The kinds of property that hold one plain value: numbers, booleans,
// enumerations, sets and texts.
bool IsStringPropKind(plat::TTypeKind kind);
// The names of the object's stored published properties of those kinds, in
// declaration order.
void GetStringPropNames(plat::TObject* obj, std::vector<std::string>& names);

}  // namespace XPulse::VCL

namespace XEngine {

// Resolves [child ':'] { step '.' } property from `start` and leaves the
// property's name in `path`. A child is a component that `start` owns; a
// step is an object property, or a collection property with "[index]". None
// when a name does not resolve or anything raises.
plat::TObject* FindComponentByPath(plat::TObject* start, std::string& path);
// The resolved property's value as text; false when the path does not
// resolve or reading fails.
bool GetPropertyText(plat::TObject* obj, const std::string& path, std::string& text);
// Writes the resolved property from text; false when it does not exist or
// the text does not fit.
bool SetPropertyText(plat::TObject* obj, const std::string& path, const std::string& text);
// Binds the resolved published event to the handler of that name, the way
// events are bound in this platform; false when the path does not name a
// writable event.
bool SetPropertyMethod(plat::TObject* obj, const std::string& path, const std::string& handler);
// The names of the stored published properties in declaration order: plain
// values into `simple`, objects into `objects`.
void ListStoredProperties(plat::TObject* obj, std::vector<std::string>& simple,
                          std::vector<std::string>& objects);

// Writes the stored properties under the current user's `key` (ending in
// "\"), creating it: values as texts, objects as sub-keys, a collection's
// key replaced by one "ItemN" sub-key per item. False when the key cannot be
// made or something raised.
bool SavePublishedToRegistry(plat::TObject* obj, const std::string& key);
// Reads them back: every value of the key into the property of its name
// (others ignored), every sub-key into the object property of its name; a
// collection gets one new item per sub-key, "ItemN" in the order of N. False
// when the key cannot be opened or a sub-key names no object property (what
// was read stays).
bool LoadPublishedFromRegistry(plat::TObject* obj, const std::string& key);

}  // namespace XEngine
