// What a conversion shows: the framed banner, the caller summary, the file
// list and the status line, painted in three steps as the run goes on.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/text_console.h"
#include "dropfiles/caller_record.h"

namespace paxlor {

// `reading_name` is what the file list calls the file read ("Sfdoors.Dat").
void PaintRunScreen(TextConsole& console, const CallerSummary& caller, std::string_view time_phrase,
                    std::string_view date_phrase, std::string_view reading_name);
// The place of file `index` of `count` on rows 19 to 21, three a row,
// painted before the file is written: "Writing Door32.Sys", and in the
// ninth place of more than nine files "And N More".
void PaintWritingPlace(TextConsole& console, std::size_t index, std::size_t count,
                       std::string_view screen_name);
void PaintFinalStatus(TextConsole& console);

// The two-line usage text shown for an empty command tail.
void PaintUsage(TextConsole& console);

// The error screen: row 1 tells the error number.
// The error screen's line: kErrorScreenStart, the number as the console
// writes one, kErrorScreenEnd (its spelling is the system's own).
inline constexpr std::string_view kErrorScreenStart = " PAXLOR: Error Number:";
inline constexpr std::string_view kErrorScreenEnd = "Has Occured!";
void PaintErrorScreen(TextConsole& console, int number);

}  // namespace paxlor
