// Any bytes as a catalogue document: no crash, no hang, no unbounded memory;
// a document that does not read says so with code 44; what one that reads
// holds writes, reads back and writes again to the same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error_registry.h"
#include "online/catalogue_filers.h"
#include "platform/testing/fuzz_deadline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  const std::string document(reinterpret_cast<const char*>(data), size);
  auto catalogue = plat::MakeOwned<TXTocCollection>();
  XCore::Errors::ClearError();
  if (!XPulse::Online::LoadCatalogue(*catalogue, document)) {
    if (XCore::Errors::GetErrorCode() != errRead) std::abort();
    return 0;
  }
  std::string once, twice;
  auto back = plat::MakeOwned<TXTocCollection>();
  if (!XPulse::Online::SaveCatalogue(*catalogue, once) ||
      !XPulse::Online::LoadCatalogue(*back, once) || back->Count() != catalogue->Count() ||
      !XPulse::Online::SaveCatalogue(*back, twice) || twice != once)
    std::abort();
  XPulse::Online::RemoveObsoleteTocItems(*catalogue);
  catalogue->SortByDate();
  XPulse::Online::SaveCatalogue(*catalogue, once);
  return 0;
}
