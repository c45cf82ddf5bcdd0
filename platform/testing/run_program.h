// Running a helper program of a test (mkfs.fat, mtools) and reading what it
// printed, for fixtures that build their media with the system's tools.
#pragma once

#include <string>
#include <vector>

namespace plat::test {

// Runs a program with an argument vector (no shell) and the extra environment
// entries given; answers its exit status, -1 when it could not be started.
// Its output is collected in `output` when given.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               std::string* output = nullptr);

}  // namespace plat::test
