// One fuzz input's budget. Every reader of outside bytes is meant to be about
// linear in its input, and the fuzz inputs are at most a megabyte: one that
// takes more than a second of CPU has found a slow path to mend. CPU time, not
// the clock, so that a busy machine does not make a finding of a fast input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace plat::testing {

class TFuzzDeadline {
 public:
  static constexpr double kSeconds = 1.0;

  TFuzzDeadline() : start_(std::clock()) {}
  ~TFuzzDeadline() {
    const double spent = static_cast<double>(std::clock() - start_) / CLOCKS_PER_SEC;
    // The first input also pays for what the readers set up once.
    static bool first = true;
    if (std::exchange(first, false) || spent <= kSeconds) return;
    std::fprintf(stderr, "one input took %.2f s of CPU, more than %.0f s\n", spent, kSeconds);
    std::abort();
  }
  TFuzzDeadline(const TFuzzDeadline&) = delete;
  TFuzzDeadline& operator=(const TFuzzDeadline&) = delete;

 private:
  std::clock_t start_;
};

}  // namespace plat::testing
