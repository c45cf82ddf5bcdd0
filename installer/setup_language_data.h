// CVSetup's own language pack: the English texts, written by the build for
// the installer's identity and embedded compressed, as a compressed stream
// object stores it.
#pragma once

#include <cstdint>
#include <span>

namespace installer {

// The pack as the zlib stream a compressed stream object holds.
std::span<const uint8_t> EmbeddedSetupLanguagePack();

}  // namespace installer
