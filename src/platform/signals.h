// Signals during a run.  Ctrl-C and Ctrl-\ from outside are ignored; every
// signal that would end the process gives the terminal back first and then
// ends it as that signal would; a stop gives the terminal back too, and the
// continue takes it again when the run is in the foreground.  A signal the
// parent ignored stays ignored.  A run in the background never stops for
// touching its terminal, and never changes the terminal of the job that
// holds it.
#pragma once

#include <string>
#include <string_view>

#include "platform/handles.h"

namespace paxlor {

// What a signal that ends or stops the run gives back.
// The keyboard of standard input hands over its terminal's modes itself,
// when it is the run's.
struct GiveBackPlan {
  // The bytes that show the cursor and reset the colours.
  std::string restore;
  bool output_is_terminal = false;  // standard output is a terminal
  // The caller's socket the screen goes to (--socket), -1 for none: the
  // restore bytes go there, whatever standard output is.
  SocketHandle socket = -1;
};

// With neither a keyboard to give back nor a screen on a terminal or a
// socket, only the signals ignored on purpose are set: the others'
// defaults end the run as a handler would.
void InstallRunSignals(const GiveBackPlan& plan);

// First of all, whatever the run does: the signals the run relies on (its
// ending signals and its deadline's) are let through, whatever mask the
// host passed on, and a reader that went away makes a write fail instead
// of ending the process.  What the host ignored stays ignored.
void TakeStartSignals();

// Holds every signal that can be held and would end the run, but the
// program's own faults, while a file is written, cut and closed, so that
// no signal leaves half of it; they act once every hold is released.
void HoldEndingSignals();
void ReleaseEndingSignals();

}  // namespace paxlor
