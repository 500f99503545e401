// Signals during a run.  Ctrl-C and Ctrl-\ from outside are ignored; every
// signal that would end the process gives the terminal back first and then
// ends it as that signal would; a stop gives the terminal back too, and the
// continue takes it again when the run is in the foreground.  A signal the
// parent ignored stays ignored.  A run in the background never stops for
// touching its terminal, and never changes the terminal of the job that
// holds it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace paxlor {

// How the run stands to the terminal on a descriptor.
enum class TerminalStanding {
  kNone,        // no terminal
  kForeground,  // the run's controlling terminal, the run's job in the foreground
  kBackground,  // another job's now, or a terminal that is not the run's own
  // Without a controlling terminal there is no job control:
  kUnowned,       // no session's controlling terminal (a pty opened without TIOCSCTTY): the run's
  kOtherSession,  // another session's controlling terminal (setsid typed in a shell)
};

// Found from the terminal and the process as they are now.
TerminalStanding StandingOf(int fd);

// What a signal that ends or stops the run gives back.
// The keyboard of standard input hands over its terminal's modes itself,
// when it is the run's.
struct GiveBackPlan {
  // The bytes that show the cursor and reset the colours.
  std::string restore;
  bool output_is_terminal = false;  // standard output is a terminal
  // The caller's socket the screen goes to (--socket), -1 for none: the
  // restore bytes go there, whatever standard output is.
  int socket = -1;
};

// With neither a keyboard to give back nor a screen on a terminal or a
// socket, only the signals ignored on purpose are set: the others'
// defaults end the run as a handler would.
void InstallRunSignals(const GiveBackPlan& plan);

// Whether the keyboard holds the terminal in the claimed mode.  A stop
// drops the claim; a continue in the foreground takes it again.
void NoteKeyboardClaimed(bool claimed);
bool KeyboardClaimed();

// Whether the terminal on `fd` (0 or 1) is the run's to change now: its
// job is in the foreground, or no job control applies to it (kUnowned).
// False when `fd` is no terminal.
bool OwnsTerminal(int fd);

// True once after each stop and a continue in the foreground: whatever the
// terminal showed may have been drawn over.
bool TakeContinued();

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

// A time limit for system calls that may block, such as a write to a
// terminal that XOFF stopped or to a full pipe: once `limit` has passed,
// the call in progress fails with EINTR, and so does every later one until
// Disarm.  Nothing is changed on the descriptor itself, and no limit of
// the host's (queued signals, processes) can take it away.  Safe in a
// signal handler.
bool ArmDeadline(std::chrono::milliseconds limit);
void DisarmDeadline();
bool DeadlinePassed();

}  // namespace paxlor
