// Ed25519 key pairs made at run time, so tests sign files with a key that
// exists nowhere else and check the verifier against it and against others.
#pragma once

#include <string>

namespace plat::testing {

struct TSigningKeyPair {
  std::string PrivatePem;
  std::string PublicPem;
};

TSigningKeyPair MakeEd25519KeyPair();
// The raw 64-byte detached signature of `data`.
std::string SignEd25519(const std::string& private_pem, const std::string& data);

}  // namespace plat::testing
