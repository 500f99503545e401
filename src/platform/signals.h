// Signals during a run.  Ctrl-C and Ctrl-\ from outside are ignored; a hang-up
// or a termination gives the terminal back before the process ends.
#pragma once

#include <termios.h>

#include <string_view>

namespace paxlor {

// `mode` is the input terminal's mode to give back (nullptr when stdin is no
// terminal); `restore` the bytes that show the cursor and reset the colours.
void InstallRunSignals(const termios* mode, std::string_view restore);

}  // namespace paxlor
