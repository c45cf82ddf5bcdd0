/*
 * Points an environment variable at a newly made folder and undoes both when the object goes.
 */
#include "core/testing/temp_key_store.h"

#include <cstdlib>
#include <filesystem>

#include "platform/known_folders.h"

namespace core::test {

TTempKeyStore::TTempKeyStore() {
  folder_ = plat::TempFolder() + "corvane-keys-XXXXXX";
  // mkdtemp overwrites the six X in place, so folder_ then holds the real name.
  if (::mkdtemp(folder_.data())) ::setenv("CORVANE_REGISTRY_DIR", folder_.c_str(), 1);
}

TTempKeyStore::~TTempKeyStore() {
  ::unsetenv("CORVANE_REGISTRY_DIR");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace core::test
