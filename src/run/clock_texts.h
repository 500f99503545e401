// The clock texts (DateText mm-dd-yyyy, TimeText hh:mm:ss) and the phrases
// the caller summary is worded with ("December 21st, 2023", " 3:45 pm").
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace paxlor {

std::string DateText(const LocalTime& now);
// Rounded to the nearest second; the last half second of a day stays at
// 23:59:59, so that hour 24 never shows.
std::string TimeText(const LocalTime& now);

std::string DatePhrase(std::string_view date_text);
std::string TimePhrase(std::string_view time_text);

}  // namespace paxlor
