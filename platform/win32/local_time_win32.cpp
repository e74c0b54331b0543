/*
 * Breaks a moment, either now or a count of Unix seconds, into the machine's local calendar
 * fields; a negative count or failed conversion returns a default LocalTime.
 */
#include "platform/local_time.h"

#include <windows.h>

namespace velmo {

LocalTime LocalTimeNow() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  LocalTime t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  return t;
}

LocalTime LocalTimeAt(std::int64_t secondsSince1970) {
  LocalTime t;
  if (secondsSince1970 < 0) return t;
  // FILETIME counts 100 ns ticks from 1601, so 0 becomes 116444736000000000 before being split
  // into 32-bit halves.
  const std::uint64_t ticks = (std::uint64_t(secondsSince1970) + 11644473600ULL) * 10000000ULL;
  FILETIME utc, local;
  utc.dwLowDateTime = DWORD(ticks & 0xFFFFFFFFu);
  utc.dwHighDateTime = DWORD(ticks >> 32);
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &st)) return t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  return t;
}

}  // namespace velmo
