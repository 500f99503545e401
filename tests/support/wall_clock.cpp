/*
 * Reads the wall clock and turns each second of a run into the summary and log texts the program
 * would make of it, so that a test can search for any of them.
 */
#include "support/wall_clock.h"

#include <ctime>

#include "run/clock_texts.h"

namespace paxlor::test {

std::int64_t WallNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::vector<ClockReading> ReadingsBetween(std::int64_t started, std::int64_t ended) {
  std::vector<ClockReading> readings;
  // One second is added at each end: a run from 10.2 s to 12.9 s gives seconds 9 to 13.
  for (time_t second = started / 1'000'000'000 - 1; second <= ended / 1'000'000'000 + 1; ++second) {
    tm utc{};
    gmtime_r(&second, &utc);
    // tm counts years from 1900 and months from 0, so 123 and 11 become 2023 and 12.
    const LocalTime now{
        utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, 0};
    const std::string time_text = TimeText(now);
    const std::string date_text = DateText(now);
    readings.push_back(
        {TimePhrase(time_text) + " on " + DatePhrase(date_text), time_text + " on " + date_text});
  }
  return readings;
}

bool HoldsSummary(const std::string& text, const std::vector<ClockReading>& readings) {
  for (const ClockReading& reading : readings)
    if (text.find(reading.summary) != std::string::npos) return true;
  return false;
}

bool HoldsLogged(const std::string& text, const std::vector<ClockReading>& readings) {
  for (const ClockReading& reading : readings)
    if (text.find(reading.logged) != std::string::npos) return true;
  return false;
}

}  // namespace paxlor::test
