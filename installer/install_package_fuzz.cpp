// Reads arbitrary bytes as a setup package: nothing may crash, hang or
// inflate past the caps.
#include <cstddef>
#include <cstdint>

#include "core/error_registry.h"
#include "core/filer.h"
#include "installer/install_filer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (XInstallV::Classes::InitializeUnit(), true);
  (void)registered;
  plat::TMemoryStream s;
  if (size > 0) s.WriteBuffer(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  TXInstallData package;
  plat::Finish(&package);
  XCore::Filer::LoadObjectFromStream(TXInstallFiler::StaticClass(), &package, 0, {}, s, nullptr,
                                     eaRecord);
  TXUndo log;
  plat::Finish(&log);
  s.SetPosition(0);
  XCore::Filer::LoadObjectFromStream(TXUninstallFiler::StaticClass(), &log, 0, {}, s, nullptr,
                                     eaRecord);
  XCore::Errors::ClearError();
  return 0;
}
