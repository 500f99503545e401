#include "platform/clock.h"

#include <string>

#include "platform/process_start.h"

namespace paxlor {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int year_of_era = year - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<std::int64_t>(era) * 146'097 + day_of_era - 719'468;
}

std::optional<std::int64_t> ReadTestClock() {
  const std::optional<std::string> setting = EnvironmentValue("PAXLOR_TEST_CLOCK");
  constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:ddZ";
  if (!setting || setting->size() != kForm.size()) return std::nullopt;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = (*setting)[i];
    if (kForm[i] == 'd' ? c < '0' || c > '9' : c != kForm[i]) return std::nullopt;
  }
  auto number = [&setting](std::size_t at, std::size_t digits) {
    return std::stoi(setting->substr(at, digits));
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  const int hour = number(11, 2);
  const int minute = number(14, 2);
  const int second = number(17, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  return DaysFromCivil(year, month, day) * 86'400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 +
         second;
}

}  // namespace

std::optional<std::int64_t> TestClockSeconds() {
  static const std::optional<std::int64_t> fixed = ReadTestClock();
  return fixed;
}

}  // namespace paxlor
