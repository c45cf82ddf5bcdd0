// Any bytes as an XML object document and as a settings stream: no crash,
// no hang, no unbounded memory; a document that does not load says so with
// code 44; one that loads writes again, and what it writes reads back to the
// same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error_registry.h"
#include "core/testing/sample_persistents.h"
#include "core/xml_persistence.h"
#include "platform/testing/fuzz_deadline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing_support::RegisterSamplePersistents();
  plat::testing::TFuzzDeadline deadline;
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto obj = plat::MakeOwned<testing_support::TXSampleObject>();
  XCore::Errors::ClearError();
  if (XCore::Persistence::LoadObjectXMLText(obj.get(), text)) {
    std::string again, twice;
    if (!XCore::Persistence::SaveObjectXMLText(obj.get(), true, again)) abort();
    auto back = plat::MakeOwned<testing_support::TXSampleObject>();
    if (!XCore::Persistence::LoadObjectXMLText(back.get(), again)) abort();
    if (!XCore::Persistence::SaveObjectXMLText(back.get(), true, twice) || twice != again) abort();
  } else if (XCore::Errors::GetErrorCode() != errRead) {
    abort();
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
