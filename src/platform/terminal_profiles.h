// The part of the terminal choice that every system shares: the profile a
// terminfo entry describes, the glyphs PAXLOR_CHARSET asks for, what
// NO_COLOR takes away, and how long an output may wait.
#pragma once

#include <chrono>
#include <optional>

#include "console/terminal_profile.h"
#include "console/terminfo_entry.h"
#include "platform/terminal.h"

namespace paxlor {

// The profile of a terminal that `entry` describes; nothing when it cannot
// address the cursor.  Clearing homes the cursor and never resets the
// terminal; the common cursor move is formatted directly.
std::optional<TerminalProfile> TerminfoProfile(const TerminfoEntry& entry);

// The glyphs PAXLOR_CHARSET asks for, told in `facts`; nothing when it is
// unset, empty or names no character set that can be had.
std::optional<GlyphTable> SettingGlyphs(ConsoleFacts& facts);

// Whether NO_COLOR is set and not empty.
bool NoColour();

// NO_COLOR (no-color.org): the same screen without any colour, bold or
// blink; only the pen's reset goes out where the attribute changes.
void DropColour(TerminalProfile& profile);

// The waits one output may spend in all: DescriptorOutput::kWriteWaitBudget,
// or PAXLOR_TEST_OUTPUT_BUDGET milliseconds for tests.
std::chrono::milliseconds OutputWaitBudget();

}  // namespace paxlor
