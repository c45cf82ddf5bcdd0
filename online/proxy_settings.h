// The proxy that network jobs use, as the settings store it. The user name
// and password are kept sealed with the per-user data protection; the older
// obfuscated form (a character shuffle over radix-36 digits, readable by
// anyone) is still read so that existing settings carry over, but never written.
#pragma once

#include <string>

#include "core/object_model.h"
#include "platform/http_client.h"

class TXProxySettings : public TXPersistent {
  PLAT_CLASS(TXProxySettings, TXPersistent)

 public:
  bool ProxyEnabled = false;
  int32_t ProxyPort = 0;
  std::string ProxyServer;
  std::string UserName;
  std::string Password;

  // The stored form: written sealed, read sealed or in the old plain form.
  std::string GetProxyData() const;
  void SetProxyData(const std::string& data);

  // Enabled: server, port, user name and password; otherwise none of them.
  void ApplyTo(plat::THttpClient& client) const;

  bool AssignFrom(plat::TPersistent* source) override;
  void DoClear() override;
  static void DescribeProperties(plat::TPropTable& t);
};

namespace XPulse::Online {

// First, last, second, second-to-last, ...: ABCDE gives AEBDC.
std::string ShuffleText(const std::string& text);
// The inverse: AEBDC gives ABCDE.
std::string UnshuffleText(const std::string& text);
// The old plain form of user name "|" password, and its reading (no "|": all
// of it is the password).
std::string PlainProxyData(const std::string& user, const std::string& password);
void ReadPlainProxyData(const std::string& data, std::string& user, std::string& password);

// The process-wide settings that every job copies; made on first use.
TXProxySettings& GetProxySettings();
void FreeProxySettings();

}  // namespace XPulse::Online
