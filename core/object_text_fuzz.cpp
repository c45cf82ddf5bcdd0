// Any bytes as object text (or, by the first byte, as an XML object
// document) read into a carrier: no crash, no hang, and whatever object comes
// out can be written again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/object_text.h"
#include "core/testing/sample_persistents.h"
#include "platform/testing/fuzz_deadline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing_support::RegisterSamplePersistents();
  plat::testing::TFuzzDeadline deadline;
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto carrier = plat::MakeOwned<TXObjectComponent>();
  carrier->LoadFromText(text, 0);
  plat::Owned<plat::TObject> obj(carrier->TakeObj());
  if (obj) {
    plat::TMemoryStream again;
    if (!XCore::Persistence::WriteObjectToStream(obj.get(), again, true, 0)) abort();
  }

  auto into = plat::MakeOwned<testing_support::TXSampleObject>();
  auto existing = plat::MakeOwned<TXObjectComponent>();
  existing->SetObj(into.get());
  existing->IntoExisting = true;
  existing->LoadFromText("o" + text, 0);
  return 0;
}
