// BBSDEV.DRP: nineteen lines of UTF-8, checked field by field as the
// strict readers check them, read into the caller record and written from
// it.  Its text is UTF-8; every other format's is code page 437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/formed_line.h"

namespace paxlor {

inline constexpr int kBbsdevLines = 19;
inline constexpr std::size_t kBbsdevMaxBytes = 4096;
// The longest name written (lines 4, 14, 15 and 16), in bytes, as DOOR.SYS
// takes one; a longer one is cut.
inline constexpr std::size_t kBbsdevLongestName = 77;

// The most minutes a caller is given where the file sets no time of
// logoff, and the least for which one writes none: what every reader's
// seconds field holds (32,767 seconds).
inline constexpr int kUnlimitedMinutes = 546;

// Fills `caller` from the whole bytes of a BBSDEV.DRP, read at the UTC
// instant `now` (seconds since 1970).  Raises 62 for a file of fewer than
// 19 lines, 5 with the line and the rule for any other breach.
void ReadBbsdev(std::string_view bytes, std::int64_t now, CallerRecord& caller);

// The 19 lines for `caller`, each one checked as the strict readers check
// it; raises 5 where one breaks a rule, or the file would pass 4 KiB.
std::vector<FormedLine> BbsdevLines(const CallerRecord& caller, const FormingContext& context);

}  // namespace paxlor
