// Between the keyboard and the signal handlers: the modes of the terminal
// on standard input that a handler gives back or takes again.
#pragma once

#include <termios.h>

namespace paxlor {

// `saved` is the mode found at start, `claimed` the mode a claimed keyboard
// runs in.  Called before the handlers are installed.
void NoteTerminalModes(const termios& saved, const termios& claimed);

}  // namespace paxlor
