/*
 * Converts between calendar fields and a TDateTime, a double that counts days from 1899-12-30 with
 * the time of day as its fraction. Encoding checks the ranges, turns the date into a day number
 * and adds the time; decoding goes through whole milliseconds and reverses the day count. The Try
 * functions answer false where the plain ones throw.
 */
#include "platform/date_time.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/exceptions.h"

namespace plat {

namespace {

// Days between 1899-12-30 and 1970-01-01.
constexpr int64_t kUnixDateDelta = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, so the leap day falls at its end and one formula covers the
  // month starts.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked for 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080
  // = 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next calendar year, which undoes the shift made in
  // DaysFromCivil.
  year = static_cast<int>(yoe + era * 400 + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The 0 makes TryEncodeDate refuse the month, as no day from 1 up fits.
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  value = static_cast<double>(DaysFromCivil(year, month, day) + kUnixDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    return false;
  value = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMSecsPerDay;
  return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& value) {
  // Locals keep value untouched on failure. 1899-12-29 06:00 has date -1 and time 0.25 and is
  // stored as -1.25.
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
    return false;
  // Before the epoch the fraction still counts forward into the day.
  value = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime v;
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError("Invalid argument to date encode");
  return v;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  TDateTime v;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, v))
    throw EConvertError("Invalid argument to date encode");
  return v;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  TDateTimeParts p;
  if (!std::isfinite(value)) return p;
  // Rounded before the split, so a carry past midnight reaches the day as well as the time.
  const int64_t ms = static_cast<int64_t>(std::nearbyint(value * kMSecsPerDay));
  const int64_t days = ms / kMSecsPerDay;  // towards zero, as the fraction counts forward
  // For -1.25, ms is -108000000: days is -1 and the remainder without its sign is 21600000, which
  // is 06:00.
  int64_t time = (ms < 0 ? -ms : ms) % kMSecsPerDay;
  CivilFromDays(days - kUnixDateDelta, p.Year, p.Month, p.Day);
  p.MSec = static_cast<int>(time % 1000);
  time /= 1000;
  p.Second = static_cast<int>(time % 60);
  time /= 60;
  p.Minute = static_cast<int>(time % 60);
  p.Hour = static_cast<int>(time / 60);
  return p;
}

bool SameDateTime(TDateTime a, TDateTime b) { return std::fabs(a - b) < kOneMillisecond; }

// One reading of the local clock for the whole layer.
TDateTime Now() { return NowLocal(); }

}  // namespace plat
