// The wall clock texts a run may have shown or logged.  A test cannot fix
// the clock of the real binary (it is static, or runs under an emulator),
// so it takes every second the run may have read: from just before it
// started to just after it ended.  The run's zone is UTC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paxlor::test {

std::int64_t WallNanoseconds();

struct ClockReading {
  std::string summary;  // " 3:45 pm on December 21st, 2023"
  std::string logged;   // "15:45:12 on 12-21-2023"
};

std::vector<ClockReading> ReadingsBetween(std::int64_t started, std::int64_t ended);

// Whether `text` holds the summary, or the log form, of one of `readings`.
bool HoldsSummary(const std::string& text, const std::vector<ClockReading>& readings);
bool HoldsLogged(const std::string& text, const std::vector<ClockReading>& readings);

}  // namespace paxlor::test
