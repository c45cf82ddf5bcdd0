// A key store of its own for a test: the user's root file lives in a fresh
// folder while the object exists, and the folder goes with it.
#pragma once

#include <string>

namespace core::test {

class TTempKeyStore {
 public:
  TTempKeyStore();
  ~TTempKeyStore();
  TTempKeyStore(const TTempKeyStore&) = delete;
  TTempKeyStore& operator=(const TTempKeyStore&) = delete;

  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace core::test
