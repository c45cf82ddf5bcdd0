// Small language packs made in code, for tests of the language machinery.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/stream.h"

namespace core::test {

// A pack of language `lg_id` for that program, holding its own id as text 1,
// the texts given and the documents (name and RTF text) given.
plat::Owned<plat::TMemoryStream> LanguagePack(
    uint32_t lg_id, const std::string& name, uint32_t app_id = 7000, uint32_t app_ver = 500,
    const std::vector<std::pair<uint32_t, std::string>>& texts = {},
    const std::vector<std::pair<std::string, std::string>>& documents = {});

}  // namespace core::test
