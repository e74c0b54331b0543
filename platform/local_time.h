#pragma once
// The wall-clock time in the local time zone, for the time stamps that file formats carry.

#include <cstdint>

namespace velmo {

struct LocalTime {
  std::int32_t year = 1980;
  std::int32_t month = 1;  // 1-12
  std::int32_t day = 1;    // 1-31
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
};

// Safe to call from several threads at once.
LocalTime LocalTimeNow();
// The local time of a moment given in seconds since 1970-01-01 UTC (as FileModifiedSeconds
// gives it); the defaults when the system cannot convert it.
LocalTime LocalTimeAt(std::int64_t secondsSince1970);

}  // namespace velmo
