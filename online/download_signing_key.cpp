#include "online/download_signing_key.h"

namespace XPulse::Online {
namespace {

// The public half of the key the maker signs its downloads with; the private
// half is kept by the maker and never enters this tree.
constexpr char kBuiltInKey[] = R"(-----BEGIN PUBLIC KEY-----
MCowBQYDK2VwAyEA/fz7Ph7JwNoHcG+x/Pjghyc3VUEZISWN2bqeIYn2s2s=
-----END PUBLIC KEY-----
)";

std::string& CurrentKey() {
  static std::string key = kBuiltInKey;
  return key;
}

}  // namespace

const std::string& BuiltInSigningKey() {
  static const std::string key = kBuiltInKey;
  return key;
}

const std::string& DownloadSigningKey() { return CurrentKey(); }

std::string SetDownloadSigningKey(std::string pem) {
  std::string old = std::move(CurrentKey());
  CurrentKey() = std::move(pem);
  return old;
}

}  // namespace XPulse::Online
