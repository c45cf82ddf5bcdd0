// Any bytes as an XML object document and as a settings stream: no crash,
// no hang, no unbounded memory; a document that loads writes again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/testing/sample_persistents.h"
#include "core/xml_persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    testing_support::RegisterSamplePersistents();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto obj = plat::MakeOwned<testing_support::TXSampleObject>();
  if (XCore::Persistence::LoadObjectXMLText(obj.get(), text)) {
    std::string again;
    if (!XCore::Persistence::SaveObjectXMLText(obj.get(), true, again)) abort();
    auto back = plat::MakeOwned<testing_support::TXSampleObject>();
    if (!XCore::Persistence::LoadObjectXMLText(back.get(), again)) abort();
  }

  plat::TMemoryStream s;
  s.WriteBuffer(data, static_cast<int64_t>(size));
  std::string settings;
  XCore::Persistence::ReadSettingsText(s, settings);
  if (static_cast<int64_t>(settings.size()) > XCore::Persistence::kMaxSettingsText &&
      static_cast<int64_t>(settings.size()) > static_cast<int64_t>(size))
    abort();
  return 0;
}
