// What a conversion shows: the framed banner, the caller summary, the file
// list and the status line, painted in three steps as the run goes on.
#pragma once

#include <string_view>

#include "console/text_console.h"
#include "doorinfo/door_lines.h"

namespace paxlor {

// `reading_name` is what the file list calls the file read ("Sfdoors.Dat").
void PaintRunScreen(TextConsole& console, const DoorLines& lines, std::string_view time_phrase,
                    std::string_view date_phrase, std::string_view reading_name);
void PaintWritingLine(TextConsole& console);
void PaintFinalStatus(TextConsole& console);

// The two-line usage text shown for an empty command tail.
void PaintUsage(TextConsole& console);

// The error screen: row 1 tells the error number.
void PaintErrorScreen(TextConsole& console, int number);

}  // namespace paxlor
