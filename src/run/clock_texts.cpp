/*
 * Turns a local time into texts in two stages. DateText and TimeText write fixed-width forms,
 * MM-DD-YYYY and HH:MM:SS, and DatePhrase and TimePhrase cut such texts by position into spoken
 * forms, so a change of layout in the first pair breaks the second.
 */
#include "run/clock_texts.h"

#include <array>
#include <cstdio>

#include "errors/numbered_error.h"

namespace paxlor {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames{"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};

std::string TwoDigits(int value) {
  char text[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), 0};
  return text;
}

// The decimal number at the start of a text, up to its first non-digit.
int LeadingNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Expects the day without a leading zero, as "01" would get "th". 11, 12 and 13 fall through to
// "th" as well.
std::string_view DaySuffix(std::string_view day) {
  if (day == "1" || day == "21" || day == "31") return "st, ";
  if (day == "2" || day == "22") return "nd, ";
  if (day == "3" || day == "23") return "rd, ";
  return "th, ";
}

}  // namespace

std::string DateText(const LocalTime& now) {
  char year[5];
  // The double remainder keeps the year within four digits, which `year` has room for, even when
  // negative: -1 becomes 9999.
  std::snprintf(year, sizeof year, "%04d", ((now.year % 10000) + 10000) % 10000);
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + year;
}

std::string TimeText(const LocalTime& now) {
  int hour = now.hour;
  int minute = now.minute;
  int second = now.second;
  // Rounds to the nearest second with carry: 10:59:59.50 becomes 11:00:00.
  if (now.hundredths >= 50 && ++second == 60) {
    second = 0;
    if (++minute == 60) {
      minute = 0;
      ++hour;
    }
  }
  // Rounding up at 23:59:59.50 would reach hour 24, so the time stays at 23:59:59 and in the same
  // day.
  if (hour == 24) hour = 23, minute = 59, second = 59;
  return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

std::string DatePhrase(std::string_view date_text) {
  const int month = LeadingNumber(date_text);
  if (month > 12) Raise(4, Step::kMonthName);
  // Month 0 gets an empty name, which also keeps the index from going below zero.
  const std::string_view name = month == 0 ? std::string_view() : kMonthNames[month - 1];
  std::string_view day = date_text.substr(3, 2);
  if (day.front() == '0') day.remove_prefix(1);
  const std::string_view year = date_text.substr(date_text.size() - 4);
  std::string phrase(name);
  phrase += ' ';
  phrase += day;
  phrase += DaySuffix(day);
  phrase += year;
  return phrase;
}

std::string TimePhrase(std::string_view time_text) {
  float hour = static_cast<float>(LeadingNumber(time_text));
  // Chosen before the hour is reduced to twelve: 13:05:09 gives " 1:05 pm", and 00:05:00 gives "
  // 12:05 am".
  const std::string_view marker = hour < 12 ? " am" : " pm";
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  std::string phrase = " " + std::to_string(static_cast<int>(hour));
  phrase += time_text.substr(2, 3);
  phrase += marker;
  return phrase;
}

}  // namespace paxlor
