// Writing a fuzz target's seed corpus from the tests' own builders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::testing {

// Each list of inputs into CORVANE_FUZZ_CORPUS/<name>/seedN; false when the
// variable is not set (the caller skips) or a file cannot be written.
bool WriteFuzzSeeds(const std::map<std::string, std::vector<std::string>>& seeds);
bool WriteFuzzSeeds(const std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);

}  // namespace plat::testing
