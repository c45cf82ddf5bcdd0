/*
 * Decodes the value once and joins the parts as text; milliseconds are not read, so 59.999 seconds
 * shows as 59.
 */
#include "core/date_time.h"

#include "core/string_utils.h"

std::string TXDateTime::ToText() const {
  using XCore::Strings::IntToStrZeroPad;
  const plat::TDateTimeParts p = plat::DecodeDateTime(Value);
  return std::to_string(p.Year) + "-" + IntToStrZeroPad(p.Month, 2) + "-" +
         IntToStrZeroPad(p.Day, 2) + "T" + IntToStrZeroPad(p.Hour, 2) + ":" +
         IntToStrZeroPad(p.Minute, 2) + ":" + IntToStrZeroPad(p.Second, 2);
}
