// A date-time value with an ISO-like text form ("2013-03-05T07:04:09"), as
// found-file details and logs show it.
#pragma once

#include <string>

#include "platform/date_time.h"

struct TXDateTime {
  plat::TDateTime Value = 0;  // 0 is the empty date

  static TXDateTime FromDateTime(plat::TDateTime value) { return TXDateTime{value}; }
  plat::TDateTime ToDateTime() const { return Value; }
  bool IsEmpty() const { return Value == 0; }
  // Less than a millisecond apart.
  bool Equals(const TXDateTime& other) const { return plat::SameDateTime(Value, other.Value); }
  // Year as a plain number, then month, day, hour, minute and second with two
  // digits each; milliseconds are dropped.
  std::string ToText() const;
};
