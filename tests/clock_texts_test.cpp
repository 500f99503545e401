/*
 * Checks how a local time becomes text in two steps: DateText and TimeText make the fixed-width
 * forms, and DatePhrase and TimePhrase turn those texts into words. The phrases see only the text,
 * so any rounding in the first step carries over into the second.
 */
#include "run/clock_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace paxlor {
namespace {

TEST(ClockTextsTest, DatePhrases) {
  // The days cover each ending and its exceptions: 1, 2, 3, 22, 23 and 31 follow their last digit,
  // while 11, 12 and 13 take "th".
  const std::vector<std::pair<LocalTime, std::string>> cases = {
      {{2023, 12, 21}, "December 21st, 2023"}, {{2024, 1, 1}, "January 1st, 2024"},
      {{2024, 2, 2}, "February 2nd, 2024"},    {{2024, 3, 3}, "March 3rd, 2024"},
      {{2024, 4, 4}, "April 4th, 2024"},       {{2024, 5, 11}, "May 11th, 2024"},
      {{2024, 6, 12}, "June 12th, 2024"},      {{2024, 7, 13}, "July 13th, 2024"},
      {{2024, 8, 22}, "August 22nd, 2024"},    {{2024, 9, 23}, "September 23rd, 2024"},
      {{2024, 10, 31}, "October 31st, 2024"},  {{2024, 11, 30}, "November 30th, 2024"},
      {{1999, 12, 31}, "December 31st, 1999"}, {{2000, 1, 1}, "January 1st, 2000"},
  };
  for (const auto& [time, phrase] : cases) EXPECT_EQ(DatePhrase(DateText(time)), phrase);
  EXPECT_EQ(DateText({2023, 12, 21}), "12-21-2023");
  EXPECT_EQ(DateText({2024, 1, 5}), "01-05-2024");
}

TEST(ClockTextsTest, TimeTextsRoundAndTimePhrasesTellAmAndPm) {
  struct Case {
    int hour, minute, second, hundredths;
    std::string time_text;
    std::string phrase;
  };
  // Fifty hundredths round up and 49 do not: 0:59:59.50 becomes 01:00:00, but 11:59:59.49 stays
  // and is still "am". Rounding up 23:59:59.50 would give a time of the next day, so it is held.
  // Hours 0 and 12 both read as 12, and each phrase starts with a blank.
  const std::vector<Case> cases = {
      {15, 45, 12, 30, "15:45:12", " 3:45 pm"},  {0, 0, 0, 0, "00:00:00", " 12:00 am"},
      {0, 59, 59, 50, "01:00:00", " 1:00 am"},  // rounds across an hour
      {9, 5, 0, 0, "09:05:00", " 9:05 am"},      {11, 59, 59, 49, "11:59:59", " 11:59 am"},
      {12, 0, 0, 0, "12:00:00", " 12:00 pm"},    {12, 30, 0, 0, "12:30:00", " 12:30 pm"},
      {13, 7, 0, 0, "13:07:00", " 1:07 pm"},     {23, 59, 0, 0, "23:59:00", " 11:59 pm"},
      {15, 45, 59, 50, "15:46:00", " 3:46 pm"},   // rounds across a minute
      {23, 59, 59, 50, "23:59:59", " 11:59 pm"},  // the last half second stays
      {23, 59, 59, 99, "23:59:59", " 11:59 pm"},
  };
  for (const Case& c : cases) {
    const std::string text = TimeText({2023, 12, 21, c.hour, c.minute, c.second, c.hundredths});
    EXPECT_EQ(text, c.time_text);
    EXPECT_EQ(TimePhrase(text), c.phrase) << text;
  }
}

}  // namespace
}  // namespace paxlor
