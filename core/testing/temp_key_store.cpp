#include "core/testing/temp_key_store.h"

#include <cstdlib>

namespace core::test {

TTempKeyStore::TTempKeyStore() { ::setenv("CORVANE_REGISTRY_DIR", dir_.Path().c_str(), 1); }

TTempKeyStore::~TTempKeyStore() { ::unsetenv("CORVANE_REGISTRY_DIR"); }

}  // namespace core::test
