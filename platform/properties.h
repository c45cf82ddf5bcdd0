// Published properties: each class's table of properties in declaration
// order, so that persistence can read and write any object generically.
#pragma once

#include <string>
#include <vector>

namespace plat {

class TObject;

enum class TTypeKind {
  tkInteger,
  tkInt64,
  tkBoolean,
  tkEnumeration,
  tkSet,
  tkFloat,
  tkString,
  tkStrings,
  tkClass,
  tkCollection,
  tkObjectList,
  tkMethod,
};

struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::tkInteger;
};

class TPropTable {
 public:
  void InheritFrom(const TPropTable& parent) { props_ = parent.props_; }
  const std::vector<TPropInfo>& All() const { return props_; }

 private:
  std::vector<TPropInfo> props_;
};

}  // namespace plat
