// The public key that a downloaded program's detached signature must verify
// against before the program may run. The key is built into the program;
// tests put a key pair of their own in through the setter.
#pragma once

#include <string>

namespace XPulse::Online {

// The PEM of the key built in.
const std::string& BuiltInSigningKey();
// The key in use: the built-in one unless a test set another.
const std::string& DownloadSigningKey();
// Puts `pem` in use; answers the key used before.
std::string SetDownloadSigningKey(std::string pem);

}  // namespace XPulse::Online
