// What a conversion shows: the framed banner, the caller summary, the file
// list and the status line, painted in three steps as the run goes on.
#pragma once

#include <string_view>

#include "console/text_console.h"
#include "doorinfo/door_lines.h"

namespace paxlor {

void PaintRunScreen(TextConsole& console, const DoorLines& lines, std::string_view time_phrase,
                    std::string_view date_phrase);
void PaintWritingLine(TextConsole& console);
void PaintFinalStatus(TextConsole& console);

// The two-line usage text shown for an empty command tail.
void PaintUsage(TextConsole& console);

// The error screen: row 1 tells the error number.
void PaintErrorScreen(TextConsole& console, int number);

}  // namespace paxlor
