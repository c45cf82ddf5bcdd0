/*
 * Checks the stored value's kind before reading, so a missing or differently typed value gives the
 * caller's default, and turns a registry exception from the read itself into that default too.
 */
#include "core/registry.h"

int32_t TXRegistry::ReadIntegerDef(const std::string& name, int32_t def) {
  if (GetValueKind(name) != plat::TKeyValueKind::DWord) return def;
  try {
    return ReadInteger(name);
  } catch (const plat::ERegistryException&) {
    return def;  // changed by another program in between
  }
}

std::string TXRegistry::ReadStringDef(const std::string& name, const std::string& def) {
  auto kind = GetValueKind(name);
  if (kind != plat::TKeyValueKind::String && kind != plat::TKeyValueKind::ExpandString) return def;
  try {
    return ReadString(name);
  } catch (const plat::ERegistryException&) {
    return def;
  }
}
