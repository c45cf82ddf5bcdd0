/*
 * Turns system clock milliseconds into day counts; for local time it adds the zone's UTC offset to
 * the milliseconds first.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>

namespace plat {

namespace {

double FromUnixMilliseconds(int64_t ms) { return kUnixEpochDays + ms / 86400000.0; }

int64_t UnixMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

double NowUTC() { return FromUnixMilliseconds(UnixMilliseconds()); }

double NowLocal() {
  const int64_t ms = UnixMilliseconds();
  const time_t secs = static_cast<time_t>(ms / 1000);
  struct tm local {};
  localtime_r(&secs, &local);
  // tm_gmtoff is in seconds east of UTC: two hours ahead gives 7200, so 7200000 ms are added.
  return FromUnixMilliseconds(ms + static_cast<int64_t>(local.tm_gmtoff) * 1000);
}

}  // namespace plat
