// Any bytes as a setup package and as an uninstall log, as they come and
// with every checksum made right: nothing may crash, hang or inflate past the
// caps; one that does not read says why (a code); what one that reads holds
// writes, reads back and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error_registry.h"
#include "core/filer.h"
#include "core/testing/xq_checksums.h"
#include "installer/install_filer.h"
#include "platform/testing/fuzz_deadline.h"
#include "platform/testing/fuzz_once.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

template <class Filer>
std::string Written(plat::TObject& obj) {
  Filer filer;
  filer.Bind(&obj, 0, {});
  plat::TMemoryStream s;
  Check(filer.SaveToStream(s, nullptr, 0));
  return plat::MemoryText(s);
}

template <class Filer, class Object>
void Read(const std::string& bytes) {
  plat::TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  Object obj;
  plat::Finish(&obj);
  XCore::Errors::ClearError();
  if (!XCore::Filer::LoadObjectFromStream(Filer::StaticClass(), &obj, 0, {}, s, nullptr,
                                          eaRecord)) {
    Check(XCore::Errors::GetErrorCode() != 0);
    return;
  }
  const std::string once = Written<Filer>(obj);
  plat::TMemoryStream again;
  again.WriteBuffer(once.data(), static_cast<int64_t>(once.size()));
  again.SetPosition(0);
  Object back;
  plat::Finish(&back);
  Check(XCore::Filer::LoadObjectFromStream(Filer::StaticClass(), &back, 0, {}, again, nullptr,
                                           eaRecord));
  Check(Written<Filer>(back) == once);
}

void ReadBoth(const std::string& bytes) {
  Read<TXInstallFiler, TXInstallData>(bytes);
  Read<TXUninstallFiler, TXUndo>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::InitializeOnce<&XInstallV::Classes::InitializeUnit>();
  plat::testing::TFuzzDeadline deadline;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadBoth(bytes);
  if (core::test::FixXQChecksums(bytes)) ReadBoth(bytes);
  XCore::Errors::ClearError();
  return 0;
}
