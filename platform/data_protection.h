// The per-user data protection that stands in for the system's: secrets
// (a proxy password) are sealed with AES-256-GCM under a random key kept in
// a file only the user can read, beside the key store, so only the same user
// on the same machine can open them, and any change to a sealed value is
// detected rather than decrypted into garbage.
#pragma once

#include <string>

namespace plat {

// Nonce, ciphertext and tag as bytes; creates the key file on first use.
// False when no key can be made or stored.
bool ProtectData(const std::string& plain, std::string& sealed);
// False for a value that was not sealed with this user's key or was altered.
bool UnprotectData(const std::string& sealed, std::string& plain);

}  // namespace plat
