/*
 * Splits seconds since 1970 into calendar fields in the machine's time zone.
 */
#include "platform/local_time.h"

#include <ctime>

namespace velmo {

LocalTime LocalTimeNow() { return LocalTimeAt(std::int64_t(std::time(nullptr))); }

LocalTime LocalTimeAt(std::int64_t secondsSince1970) {
  LocalTime t;
  const std::time_t now = std::time_t(secondsSince1970);
  std::tm parts{};
  if (!::localtime_r(&now, &parts)) return t;
  // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  return t;
}

}  // namespace velmo
