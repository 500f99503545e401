#include "platform/clock.h"

#include <ctime>

namespace paxlor {

LocalTime SystemClock::Now() {
  timespec now{};
  if (const std::optional<std::int64_t> fixed = TestClockSeconds())
    now.tv_sec = static_cast<time_t>(*fixed);
  else
    clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000),
                   static_cast<std::int64_t>(now.tv_sec)};
}

std::int64_t SystemClock::MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace paxlor
