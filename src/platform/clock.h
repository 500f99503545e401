// The clock seam: the local wall time for the clock texts, and a monotonic
// count for the pauses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paxlor {

struct LocalTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  std::int64_t epoch_seconds = 0;  // the same instant, in seconds since 1970 UTC
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  virtual std::int64_t MonotonicNanoseconds() = 0;
};

// The instant a "YYYY-MM-DDTHH:MM:SSZ" names, in seconds since 1970 UTC;
// nothing for a text of another form or a date that does not exist (the
// 30th of February).  And the text of an instant.
std::optional<std::int64_t> UtcInstant(std::string_view text);
std::string UtcText(std::int64_t instant);

// PAXLOR_TEST_CLOCK=YYYY-MM-DDTHH:MM:SSZ, a setting for tests: the UTC
// instant that every reading of the wall clock gives, in seconds since
// 1970; nothing when it is unset or of another form.
std::optional<std::int64_t> TestClockSeconds();

// The system clock, read through the C library only (so TZ is honoured and
// an outside time-faking library can fix it).
class SystemClock final : public Clock {
 public:
  LocalTime Now() override;
  std::int64_t MonotonicNanoseconds() override;
};

}  // namespace paxlor
