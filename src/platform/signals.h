// Signals during a run.  Ctrl-C and Ctrl-\ from outside are ignored; a
// hang-up or a termination gives the terminal back before the process ends;
// a stop gives it back too, and the continue takes it again.  A run in the
// background never stops for touching its terminal.
#pragma once

#include <termios.h>

#include <string_view>

namespace paxlor {

// `saved` is the input terminal's mode to give back and `claimed` the mode
// a claimed keyboard runs in (both nullptr when stdin is no terminal of
// this run's); `restore` the bytes that show the cursor and reset the
// colours.
void InstallRunSignals(const termios* saved, const termios* claimed, std::string_view restore);

// The keyboard tells whether it holds the terminal in the claimed mode, so
// that a continue takes it again only then.
void NoteKeyboardClaimed(bool claimed);

// True once after each stop and continue: whatever the terminal showed may
// have been drawn over.
bool TakeContinued();

}  // namespace paxlor
