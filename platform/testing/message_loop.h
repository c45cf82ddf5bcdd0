// Runs the calling thread's message loop in a test until a condition holds,
// with a generous bound so that a fault fails the test instead of hanging
// the run (the bound is no assertion on time).
#pragma once

#include <functional>

namespace plat::test {

// False when the bound ran out first.
bool RunLoopUntil(const std::function<bool()>& done);

}  // namespace plat::test
