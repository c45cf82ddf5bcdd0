// Language packs for the installer's identity (application 111, version
// 500) that the build writes for the tests: the English texts and a German
// pack of the few ids the language tests look at.
#pragma once

#include <cstdint>
#include <span>

namespace installer_testing {

std::span<const uint8_t> SetupEnglishTestPack();
std::span<const uint8_t> SetupGermanTestPack();

}  // namespace installer_testing
