#include "core/object_cache.h"

int64_t TXCacheClock::DefaultTicks() {
  using namespace std::chrono;
  return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(
             steady_clock::now().time_since_epoch())
      .count();
}

double TXCacheClock::DefaultNow() {
  using namespace std::chrono;
  // Days since 1899-12-30, which is 25569 days before the Unix epoch.
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  return 25569.0 + seconds / 86400.0;
}
