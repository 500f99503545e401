/*
 * Converts between UTC text and seconds since 1970 by integer arithmetic, without the C library's
 * time functions or a time zone. Both directions go through a day count: parsing builds one from
 * the date and turns it back to check the date, formatting splits one off the instant. The same
 * parser reads the fixed test instant, which is kept after the first request.
 */
#include "platform/clock.h"

#include <cstdio>
#include <string>

#include "platform/process_start.h"

namespace paxlor {

namespace {

// Days from 1970-01-01 to a date, and back.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, so a leap day falls last and the month lengths follow one
  // formula: January 1970 is month 10 of 1969.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + day_of_era - 719'468;
}

struct Civil {
  std::int64_t year;
  int month;
  int day;
};

Civil CivilFromDays(std::int64_t days) {
  days += 719'468;
  // Rounds down for negative day counts too, so day_of_era stays within 0 to 146,096.
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const std::int64_t day_of_era = days - era * 146'097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> UtcInstant(std::string_view text) {
  constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kForm.size()) return std::nullopt;
  for (std::size_t i = 0; i < kForm.size(); ++i)
    if (kForm[i] == 'd' ? !IsDigit(text[i]) : text[i] != kForm[i]) return std::nullopt;
  // Relies on the form check above: each position read holds a digit.
  auto number = [text](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  const int hour = number(11, 2);
  const int minute = number(14, 2);
  const int second = number(17, 2);
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t days = DaysFromCivil(year, month, day);
  // A day past the month's end spills over: 2023-02-30 comes back as March 2, and month 3 is not
  // 2.
  if (CivilFromDays(days).month != month) return std::nullopt;  // the 30th of February
  return days * 86'400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

std::string UtcText(std::int64_t instant) {
  // Division truncates toward zero, so a negative instant is shifted first: -1 gives day -1 and
  // second 86,399, printed as 1969-12-31T23:59:59Z.
  const std::int64_t days = (instant >= 0 ? instant : instant - 86'399) / 86'400;
  const std::int64_t seconds = instant - days * 86'400;
  const Civil date = CivilFromDays(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

namespace {

std::optional<std::int64_t> ReadTestClock() {
  const std::optional<std::string> setting = EnvironmentValue("PAXLOR_TEST_CLOCK");
  return setting ? UtcInstant(*setting) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> TestClockSeconds() {
  // Initialised once, on the first call; later changes to the environment have no effect.
  static const std::optional<std::int64_t> fixed = ReadTestClock();
  return fixed;
}

}  // namespace paxlor
