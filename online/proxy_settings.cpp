/*
 * Holds the proxy for network jobs and turns its user name and password into one stored text and
 * back. Saving writes the sealed form; loading looks at the prefix and either unseals the text or
 * passes it to the older plain reader. Jobs reach the settings through one shared object, made on
 * first request and kept until it is freed.
 */
#include "online/proxy_settings.h"

#include "core/string_utils.h"
#include "platform/data_protection.h"

namespace {

// Never a digit of the plain form, so the two forms cannot be mistaken.
constexpr char kSealedPrefix[] = "~1";

}  // namespace

std::string TXProxySettings::GetProxyData() const {
  if (UserName.empty() && Password.empty()) return {};
  std::string sealed;
  // Without a key the credentials are not stored rather than stored readable.
  if (!plat::ProtectData(UserName + "|" + Password, sealed)) return {};
  return kSealedPrefix + XCore::Strings::EncodeRadixGroups(sealed, 36);
}

void TXProxySettings::SetProxyData(const std::string& data) {
  // Cleared first, so a sealed text that cannot be opened leaves no credentials from before.
  UserName.clear();
  Password.clear();
  if (data.rfind(kSealedPrefix, 0) == 0) {
    std::string plain;
    // sizeof counts the closing zero of the prefix, so 3 - 1 skips exactly its two characters.
    if (!plat::UnprotectData(
            XCore::Strings::DecodeRadixGroups(data.substr(sizeof kSealedPrefix - 1), 36), plain))
      return;
    const size_t bar = plain.find('|');
    UserName = plain.substr(0, bar);
    Password = bar == std::string::npos ? std::string() : plain.substr(bar + 1);
    return;
  }
  XPulse::Online::ReadPlainProxyData(data, UserName, Password);
}

void TXProxySettings::ApplyTo(plat::THttpClient& client) const {
  if (ProxyEnabled)
    client.Proxy = {ProxyServer, ProxyPort, UserName, Password};
  else
    client.Proxy = {};
}

bool TXProxySettings::AssignFrom(plat::TPersistent* source) {
  if (!source || !source->Is<TXProxySettings>()) return TXPersistent::AssignFrom(source);
  auto* s = static_cast<TXProxySettings*>(source);
  ProxyEnabled = s->ProxyEnabled;
  ProxyPort = s->ProxyPort;
  ProxyServer = s->ProxyServer;
  UserName = s->UserName;
  Password = s->Password;
  return true;
}

void TXProxySettings::DoClear() {
  ProxyEnabled = false;
  ProxyPort = 0;
  ProxyServer.clear();
  UserName.clear();
  Password.clear();
}

void TXProxySettings::DescribeProperties(plat::TPropTable& t) {
  t.Boolean("ProxyEnabled", &TXProxySettings::ProxyEnabled);
  t.Integer("ProxyPort", &TXProxySettings::ProxyPort);
  t.String("ProxyServer", &TXProxySettings::ProxyServer);
  // The user name and password reach the property table only through this joined text, not as
  // properties of their own.
  t.String("ProxyData", &TXProxySettings::GetProxyData, &TXProxySettings::SetProxyData);
}

namespace XPulse::Online {

std::string ShuffleText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t front = 0, back = text.size();
  while (front < back) {
    out += text[front++];
    // The second test keeps the middle character of an odd length from being taken twice: ABCDE
    // ends with C alone.
    if (front < back) out += text[--back];
  }
  return out;
}

std::string UnshuffleText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i += 2) out += text[i];
  // For AEBDC the first loop takes A, B and C. Here 5 is rounded down to 4, so positions 3 and 1
  // give D and E.
  for (size_t i = text.size() & ~size_t{1}; i >= 2; i -= 2) out += text[i - 1];
  return out;
}

std::string PlainProxyData(const std::string& user, const std::string& password) {
  return ShuffleText(XCore::Strings::EncodeRadixGroups(user + "|" + password, 36));
}

void ReadPlainProxyData(const std::string& data, std::string& user, std::string& password) {
  const std::string text = XCore::Strings::DecodeRadixGroups(UnshuffleText(data), 36);
  const size_t bar = text.find('|');
  if (bar == std::string::npos) {
    user.clear();
    password = text;
  } else {
    user = text.substr(0, bar);
    password = text.substr(bar + 1);
  }
}

namespace {

plat::Owned<TXProxySettings>& proxy() {
  static plat::Owned<TXProxySettings> p;
  return p;
}

}  // namespace

TXProxySettings& GetProxySettings() {
  // The reference is valid until FreeProxySettings; a later call makes a new object with default
  // values.
  if (!proxy()) proxy().reset(plat::New<TXProxySettings>());
  return *proxy();
}

void FreeProxySettings() { proxy().reset(); }

}  // namespace XPulse::Online
