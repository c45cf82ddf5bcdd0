// The service servers the network jobs ask in turn, the settings that say
// where they are, and the client names sent with catalogue requests.
//
// Replies steer later requests and actions, so the servers are reached over
// https by default; a domain from a server-list reply that is not a plain
// host name with an optional port is dropped, since "x@elsewhere/" would move
// every request somewhere else.
#pragma once

#include <string>
#include <vector>

#include "core/application.h"
#include "core/collections.h"
#include "core/services.h"

class TXServerItem : public TXCollectionItem {
  PLAT_CLASS(TXServerItem, TXCollectionItem)

 public:
  const std::string& Domain() const { return domain_; }
  void SetDomain(const std::string& domain) { domain_ = domain; }
  // The service scheme, "://www." and the domain.
  std::string GetURL() const;

  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  std::string domain_;
};

class TXServers : public TXCollection<TXServerItem> {
  PLAT_CLASS(TXServers, TXCollection<TXServerItem>)

 public:
  // Set when a refresh replaced the content.
  bool Changed = false;

  void AddDomain(const std::string& domain) { Add()->SetDomain(domain); }
  // Every Domain followed by CR LF.
  std::string ToString() const;
  // Drops the entries whose domain is not a host name with an optional port,
  // and everything past kMaxServers; answers whether any remain.
  bool DropInvalid();

  static constexpr int kMaxServers = 64;
};

class TXClientItem : public TXCollectionItem {
  PLAT_CLASS(TXClientItem, TXCollectionItem)

 public:
  void AfterConstruction() override;
  static void DescribeProperties(plat::TPropTable& t);
};

using TXClientCollection = TXCollection<TXClientItem>;

// The version service that also knows the client names of the catalogue.
class TXAppClientService : public TXAppVersionService {
  PLAT_CLASS(TXAppClientService, TXAppVersionService)

 public:
  TXAppClientService();
  ~TXAppClientService() override;
  TXClientCollection* Clients() const { return clients_.get(); }

 private:
  plat::Owned<TXClientCollection> clients_;
};

namespace XPulse::Online {

// Where the service lives; the defaults are the build's settings.
struct TXServiceSettings {
  std::string Scheme;
  std::vector<std::string> Domains;
  std::string CataloguePath;
  std::string ServerListPath;
};
TXServiceSettings ServiceSettings();
// Tests point the service at the loopback server.
void SetServiceSettings(const TXServiceSettings& settings);
TXServiceSettings DefaultServiceSettings();

// A host name (letters, digits, "-", dots between labels) with an optional
// ":port" of 1 to 65535.
bool IsServiceDomain(const std::string& domain);

// Names of the non-empty client items, joined by ";" (no ";" before the
// collection's first item); "xx" when that gives nothing.
std::string JoinClientNames(const TXClientCollection& clients);

// The network layer's service manager: the parameter service under its id
// and the built-in server list. Made on first use; FreeServiceManager ends it.
TXServiceManager& NetServiceManager();
void FreeServiceManager();
// A new list of the built-in domains, registered in place of the earlier one.
void RegisterDefaultServers();
// The registered built-in list (registered on first use).
TXServers* DefaultServers();

}  // namespace XPulse::Online
