// The part of the terminal choice that every system shares: the profile a
// terminfo entry describes, the glyphs PAXLOR_CHARSET asks for, and what
// NO_COLOR takes away.
#pragma once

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

// NO_COLOR (no-color.org): the same screen without any colour, bold or
// blink; only the pen's reset goes out where the attribute changes.
void DropColour(TerminalProfile& profile);

}  // namespace paxlor
