// The English language pack that the build writes from core/texts/english.txt
// and embeds into the programs and tests that link core_english (made for
// application 7000, version 500, the recovery program's identity).
#pragma once

#include <cstdint>
#include <span>

namespace XPulse::Lg {

inline constexpr uint32_t kEmbeddedAppID = 7000;
inline constexpr uint32_t kEmbeddedAppVer = 500;

std::span<const uint8_t> EmbeddedEnglishPack();

}  // namespace XPulse::Lg
