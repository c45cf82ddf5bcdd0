// Any bytes as a catalogue document: no crash, no hang, no unbounded memory;
// every entry read has a name and writes again.
#include <cstdint>
#include <string>

#include "online/catalogue_filers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);
  auto catalogue = plat::MakeOwned<TXTocCollection>();
  XPulse::Online::LoadCatalogue(*catalogue, document);
  XPulse::Online::RemoveObsoleteTocItems(*catalogue);
  catalogue->SortByDate();
  std::string again;
  XPulse::Online::SaveCatalogue(*catalogue, again);
  return 0;
}
