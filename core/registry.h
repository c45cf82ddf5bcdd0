// The framework's registry object: the platform's, plus reads that fall back
// to a default instead of raising.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"

class TXRegistry : public plat::TRegistry {
  PLAT_CLASS(TXRegistry, plat::TRegistry)

 public:
  TXRegistry() = default;
  explicit TXRegistry(uint32_t access) : plat::TRegistry(access) {}

  // The value when it exists and holds that type, else the default.
  int32_t ReadIntegerDef(const std::string& name, int32_t def);
  std::string ReadStringDef(const std::string& name, const std::string& def);
};
