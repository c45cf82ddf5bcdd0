// Any bytes as a server-list document: no crash, no hang; a document that
// does not read says so with code 44; what survives the check is only host
// names with an optional port, at most kMaxServers, and it writes, reads
// back and writes again to the same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error_registry.h"
#include "core/xml_persistence.h"
#include "online/servers.h"
#include "platform/testing/fuzz_deadline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto servers = plat::MakeOwned<TXServers>();
  XCore::Errors::ClearError();
  if (!XCore::Persistence::LoadObjectXMLText(servers.get(), text)) {
    if (XCore::Errors::GetErrorCode() != errRead) abort();
    return 0;
  }
  servers->DropInvalid();
  if (servers->Count() > TXServers::kMaxServers) abort();
  for (int i = 0; i < servers->Count(); ++i)
    if (!XPulse::Online::IsServiceDomain(servers->Items(i)->Domain())) abort();

  std::string once, twice;
  auto back = plat::MakeOwned<TXServers>();
  if (!XCore::Persistence::SaveObjectXMLText(servers.get(), false, once) ||
      !XCore::Persistence::LoadObjectXMLText(back.get(), once))
    abort();
  back->DropInvalid();
  if (back->Count() != servers->Count() ||
      !XCore::Persistence::SaveObjectXMLText(back.get(), false, twice) || twice != once)
    abort();
  return 0;
}
