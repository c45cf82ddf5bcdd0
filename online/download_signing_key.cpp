#include "online/download_signing_key.h"

namespace XPulse::Online {
namespace detail {

// The public half of the key the maker signs its downloads with, built in
// from online/keys/download_signing.pem.
extern const char kBuiltInSigningPem[];

}  // namespace detail

namespace {

std::string& CurrentKey() {
  static std::string key = detail::kBuiltInSigningPem;
  return key;
}

}  // namespace

const std::string& BuiltInSigningKey() {
  static const std::string key = detail::kBuiltInSigningPem;
  return key;
}

const std::string& DownloadSigningKey() { return CurrentKey(); }

std::string SetDownloadSigningKey(std::string pem) {
  std::string old = std::move(CurrentKey());
  CurrentKey() = std::move(pem);
  return old;
}

}  // namespace XPulse::Online
