/*
 * Supplies the network layer with its server addresses and a service manager built on demand. The
 * build's macros become default settings, which later calls read or replace as whole copies under
 * one mutex. The first request for the manager creates it and fills its server list from the
 * domains in force then. Replacing the settings afterwards changes the scheme in GetURL at once,
 * but the registered list stays as it is until RegisterDefaultServers runs again.
 */
#include "online/servers.h"

#include <mutex>

#include "online/http_params.h"

#ifndef CORVANE_SERVICE_SCHEME
#define CORVANE_SERVICE_SCHEME "https"
#endif
#ifndef CORVANE_SERVICE_DOMAINS
#define CORVANE_SERVICE_DOMAINS                                                                \
  "corvane-a.invalid;corvane-b.invalid;corvane-c.invalid;corvane-d.invalid;corvane-e.invalid;" \
  "corvane-f.invalid"
#endif
#ifndef CORVANE_CATALOGUE_PATH
#define CORVANE_CATALOGUE_PATH "/cgi-bin/catalogue.cgi"
#endif
#ifndef CORVANE_SERVER_LIST_PATH
#define CORVANE_SERVER_LIST_PATH "/cgi-bin/servers.cgi"
#endif

std::string TXServerItem::GetURL() const {
  return XPulse::Online::ServiceSettings().Scheme + "://www." + domain_;
}

bool TXServerItem::AssignFrom(plat::TPersistent* source) {
  if (source && source->Is<TXServerItem>()) domain_ = static_cast<TXServerItem*>(source)->domain_;
  return TXCollectionItem::AssignFrom(source);
}

void TXServerItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Domain", &TXServerItem::Domain, &TXServerItem::SetDomain);
}

std::string TXServers::ToString() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) text += Items(i)->Domain() + "\r\n";
  return text;
}

bool TXServers::DropInvalid() {
  // Runs backwards so that a deletion does not shift the entries still to be checked. The size
  // limit comes second, so invalid entries do not use up places.
  for (int i = Count() - 1; i >= 0; --i)
    if (!XPulse::Online::IsServiceDomain(Items(i)->Domain())) Delete(i);
  while (Count() > kMaxServers) Delete(Count() - 1);
  return Count() > 0;
}

void TXClientItem::AfterConstruction() {
  TXCollectionItem::AfterConstruction();
  SetDisplayName("xx");
}

void TXClientItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXClientItem::GetDisplayName, &TXClientItem::SetDisplayName);
}

TXAppClientService::TXAppClientService() : clients_(plat::New<TXClientCollection>()) {}
TXAppClientService::~TXAppClientService() = default;

namespace XPulse::Online {

namespace {

std::mutex settings_mutex;

// Called with settings_mutex held. The first call builds the defaults under that lock, so
// DefaultServiceSettings must not take it too.
TXServiceSettings& settings() {
  static TXServiceSettings s = DefaultServiceSettings();
  return s;
}

plat::Owned<TXServiceManager>& manager() {
  static plat::Owned<TXServiceManager> m;
  return m;
}

bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

TXServiceSettings DefaultServiceSettings() {
  TXServiceSettings s;
  s.Scheme = CORVANE_SERVICE_SCHEME;
  const std::string domains = CORVANE_SERVICE_DOMAINS;
  size_t start = 0;
  while (start <= domains.size()) {
    const size_t end = domains.find(';', start);
    // For the last domain `end` is npos and substr cuts the huge length at the end of the text.
    // Empty parts are skipped: "a;;b" gives "a" and "b".
    const std::string d = domains.substr(start, end - start);
    if (!d.empty()) s.Domains.push_back(d);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  s.CataloguePath = CORVANE_CATALOGUE_PATH;
  s.ServerListPath = CORVANE_SERVER_LIST_PATH;
  return s;
}

TXServiceSettings ServiceSettings() {
  std::lock_guard lock(settings_mutex);
  return settings();
}

void SetServiceSettings(const TXServiceSettings& value) {
  std::lock_guard lock(settings_mutex);
  settings() = value;
}

bool IsServiceDomain(const std::string& domain) {
  const size_t colon = domain.find(':');
  const std::string host = domain.substr(0, colon);
  if (host.empty() || host.size() > 253) return false;
  size_t label = 0;
  // Goes one step past the last character so that the final label is checked like the others.
  // "a..b" and "a." fail because a label has length 0.
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      if (label == 0 || label > 63) return false;
      label = 0;
    } else if (is_label_char(host[i])) {
      ++label;
    } else {
      return false;
    }
  }
  if (colon == std::string::npos) return true;
  const std::string port = domain.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  // At most five digits reach this point, so the value is 99999 at most and stoi cannot overflow.
  const int value = std::stoi(port);
  return value >= 1 && value <= 65535;
}

std::string JoinClientNames(const TXClientCollection& clients) {
  std::string text;
  for (int i = 0; i < clients.Count(); ++i) {
    const std::string name = clients.Items(i)->GetDisplayName();
    if (name.empty()) continue;
    // The separator depends on the index, not on the text so far: "a", "", "c" gives "a;c", while
    // "", "b" gives ";b".
    if (i > 0) text += ";";
    text += name;
  }
  return text.empty() ? "xx" : text;
}

TXServiceManager& NetServiceManager() {
  auto& m = manager();
  if (!m) {
    // The manager must be stored before RegisterDefaultServers, which calls back into this
    // function and would otherwise find it null and recurse without end.
    m.reset(plat::New<TXServiceManager>());
    m->AddService(IXHTTPParamsService::IID,
                  static_cast<IXHTTPParamsService*>(plat::New<TXHTTPParamsService>()));
    RegisterDefaultServers();
  }
  return *m;
}

void FreeServiceManager() { manager().reset(); }

void RegisterDefaultServers() {
  TXServiceManager& m = NetServiceManager();
  auto* servers = plat::New<TXServers>();
  // The loop keeps the returned settings copy alive until it ends, and the mutex is already free
  // while the domains are added.
  for (const std::string& d : ServiceSettings().Domains) servers->AddDomain(d);
  m.Unregister<TXServers>();
  m.AddOwned<TXServers>(servers);
}

TXServers* DefaultServers() { return NetServiceManager().GetObject<TXServers>(); }

}  // namespace XPulse::Online
