// Dates and times as the class library kept them: a day count since
// 30 December 1899 as a double, the time of day as the fraction. Before that
// day the count is negative and the fraction still counts forward into the
// day (-1.25 is 29 December 1899, 06:00). The calendar is the proleptic
// Gregorian one, years 1 to 9999.
#pragma once

#include <cstdint>

namespace plat {

using TDateTime = double;

inline constexpr int64_t kMSecsPerDay = 86400000;
inline constexpr double kOneMillisecond = 1.0 / kMSecsPerDay;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// False for a date or time that does not exist.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& value);
// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};
// Rounded to the millisecond.
TDateTimeParts DecodeDateTime(TDateTime value);

// True when the two lie less than a millisecond apart.
bool SameDateTime(TDateTime a, TDateTime b);

// The local time now.
TDateTime Now();

}  // namespace plat
