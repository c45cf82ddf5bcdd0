// The wall clock in the framework's date form: days since 1899-12-30 as a
// double, the time of day as the fraction.
#pragma once

namespace plat {

// The Unix epoch (1970-01-01) in the framework's day count.
inline constexpr double kUnixEpochDays = 25569.0;

// Local date and time, to the millisecond.
double NowLocal();
// Date and time in UTC, to the millisecond.
double NowUTC();

}  // namespace plat
