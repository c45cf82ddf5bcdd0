/*
 * Starts the language unit, then loads the embedded English pack under its own program id and
 * version and passes on the loader's result.
 */
#include "core/testing/english.h"

#include "core/embedded_english.h"
#include "core/language_pack.h"

namespace core::test {

bool LoadEnglish() {
  XPulse::Lg::InitializeUnit();
  return XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                                      XPulse::Lg::kEmbeddedAppVer);
}

}  // namespace core::test
