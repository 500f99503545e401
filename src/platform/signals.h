// Signals during a run.  Ctrl-C and Ctrl-\ from outside are ignored; every
// signal that would end the process gives the terminal back first and then
// ends it as that signal would; a stop gives the terminal back too, and the
// continue takes it again when the run is in the foreground.  A signal the
// parent ignored stays ignored.  A run in the background never stops for
// touching its terminal, and never changes the terminal of the job that
// holds it.
#pragma once

#include <termios.h>

#include <string_view>

namespace paxlor {

// `saved` is the input terminal's mode to give back and `claimed` the mode
// a claimed keyboard runs in (both nullptr when stdin is no terminal of
// this run's); `restore` the bytes that show the cursor and reset the
// colours.
void InstallRunSignals(const termios* saved, const termios* claimed, std::string_view restore);

// Whether the keyboard holds the terminal in the claimed mode.  A stop
// drops the claim; a continue in the foreground takes it again.
void NoteKeyboardClaimed(bool claimed);
bool KeyboardClaimed();

// Whether this run's process group is the foreground job of the terminal
// on `fd`; false when `fd` is no terminal.
bool InForeground(int fd);

// True once after each stop and a continue in the foreground: whatever the
// terminal showed may have been drawn over.
bool TakeContinued();

}  // namespace paxlor
