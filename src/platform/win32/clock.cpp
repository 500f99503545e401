#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace paxlor {

// The C library's local time, so that TZ is honoured as on Linux (in the
// Microsoft runtime's own syntax, "EST5EDT"); without it, Windows' zone.
LocalTime SystemClock::Now() {
  const std::optional<std::int64_t> fixed = TestClockSeconds();
  const auto now = fixed ? std::chrono::system_clock::time_point(std::chrono::seconds(*fixed))
                         : std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_s(&local, &seconds);
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>((milliseconds < 0 ? milliseconds + 1000 : milliseconds) / 10),
                   static_cast<std::int64_t>(seconds)};
}

std::int64_t SystemClock::MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace paxlor
