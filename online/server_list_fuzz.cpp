// Any bytes as a server-list document: no crash, no hang, and what survives
// the check is only host names with an optional port, at most kMaxServers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/xml_persistence.h"
#include "online/servers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto servers = plat::MakeOwned<TXServers>();
  if (!XCore::Persistence::LoadObjectXMLText(servers.get(), text)) return 0;
  servers->DropInvalid();
  if (servers->Count() > TXServers::kMaxServers) abort();
  for (int i = 0; i < servers->Count(); ++i)
    if (!XPulse::Online::IsServiceDomain(servers->Items(i)->Domain())) abort();
  return 0;
}
