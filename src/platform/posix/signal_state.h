// What the POSIX twin's keyboard and outputs share with its signal
// handlers: how the run stands to its terminal, the keyboard's modes and
// claim, the continue after a stop, and the deadline of a write.
#pragma once

#include <termios.h>

#include <chrono>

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

// Whether the terminal on `fd` (0 or 1) is the run's to change now: its
// job is in the foreground, or no job control applies to it (kUnowned).
// False when `fd` is no terminal.
bool OwnsTerminal(int fd);

// `saved` is the mode found at start, `claimed` the mode a claimed keyboard
// runs in.  Called before the handlers are installed.
void NoteTerminalModes(const termios& saved, const termios& claimed);

// Whether the keyboard holds the terminal in the claimed mode.  A stop
// drops the claim; a continue in the foreground takes it again.
void NoteKeyboardClaimed(bool claimed);
bool KeyboardClaimed();

// True once after each stop and a continue in the foreground: whatever the
// terminal showed may have been drawn over.
bool TakeContinued();

// A time limit for system calls that may block, such as a write to a
// terminal that XOFF stopped or to a full pipe: once `limit` has passed,
// the call in progress fails with EINTR, and so does every later one until
// Disarm.  Nothing is changed on the descriptor itself, and no limit of
// the host's (queued signals, processes) can take it away.  Safe in a
// signal handler.
bool ArmDeadline(std::chrono::milliseconds limit);
void DisarmDeadline();
bool DeadlinePassed();

// For a program started in the run's place (exec): the signal dispositions
// and the signal mask the run was started with given back, and the
// interval timer disarmed.  Should the start fail, TakeRunSignalsAgain
// sets the run's own again.
void GiveBackStartSignals();
void TakeRunSignalsAgain();

// For the relay of a door that runs beside the run (--bridge): `handler`
// takes SIGCHLD, and the ending signals a host sends (SIGTERM, SIGHUP,
// SIGQUIT, SIGINT) unless the host ignored them at start.
void CatchRelaySignals(void (*handler)(int));

// In a child about to become another program: every signal with a handler
// back to its default, then GiveBackStartSignals.  Every signal must be
// held when it is called.
void GiveBackAllSignals();

}  // namespace paxlor
