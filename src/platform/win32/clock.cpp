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
  // Seconds as 64 bits: a 32-bit build's time_t ends in 2038.
  const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // The 64-bit form, which every msvcrt.dll has.
  const __time64_t wide_seconds = seconds;
  std::tm local{};
  if (const std::tm* converted = _localtime64(&wide_seconds)) local = *converted;
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>((milliseconds < 0 ? milliseconds + 1000 : milliseconds) / 10),
                   seconds};
}

std::int64_t SystemClock::MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace paxlor
