// The profile a terminfo entry describes, and what NO_COLOR takes away
// from a profile.
#pragma once

#include <optional>

#include "console/terminal_profile.h"
#include "console/terminfo_entry.h"

namespace paxlor {

// The profile of a terminal that `entry` describes; nothing when it cannot
// address the cursor.  Clearing homes the cursor and never resets the
// terminal; the common cursor move is formatted directly.
std::optional<TerminalProfile> TerminfoProfile(const TerminfoEntry& entry);

// NO_COLOR (no-color.org): the same screen without any colour, bold or
// blink; only the pen's reset goes out where the attribute changes.
void DropColour(TerminalProfile& profile);

}  // namespace paxlor
