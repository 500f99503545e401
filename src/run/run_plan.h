// The plan of a run, made once from the options and the environment before
// anything is drawn: whether it shows the usage, the caller's socket, the
// console and its output, the files to write, the run's one instant, and
// the door information, read once under its lock.  A run carries the plan
// out (run.h); --check reports it and probes what only a run could find
// (check.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dropfiles/dos_terms.h"
#include "dropfiles/formed_line.h"
#include "dropfiles/reading.h"
#include "errors/numbered_error.h"
#include "files/file_table.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "run/caller_socket.h"
#include "run/command_tail.h"
#include "run/console_choice.h"
#include "run/door_command.h"

namespace paxlor {

// The handle --check forms the files with for the door's socket, which it
// never makes: one that every format holds, and that its report names
// "the door's socket".
inline constexpr SocketHandle kUnmadeDoorSocket = 999'999'999;

struct RunPlan {
  // No path, an option this program does not know, --socket without a
  // number, --write without a format, a `--` without a door, or a
  // --bridge without one, with --dos or --com, or to a Windows console:
  // the usage text, status 201.
  bool usage = false;
  std::string typed;  // the path typed
  CallerSocket socket;
  // The files to write, in order: those --write named, else DOORFILE.SR.
  std::vector<std::string> writes;
  LocalTime now;
  // For a DOS door (--dos, --drive): the drives it sees, each folder a
  // real path; and the COM port it reaches the caller through (--com).
  std::optional<DosTerms> dos;
  std::optional<int> com;
  // The door information, or the error its reading (or a drive's folder)
  // raised: raised in the run's own step, after the screen is cleared.
  std::optional<DropFileReading> reading;
  std::optional<NumberedError> error;
  // The door started once the files are written (`-- DOOR`), looked for;
  // with --bridge on a socket of its own, relayed to the caller.
  std::optional<DoorPlan> door;
  bool bridge = false;
  // What the system tells of standard output, and how the run draws.
  StandardOutputFacts output;
  std::optional<ConsoleOutput> console;  // always there once planned
  bool on_socket() const { return socket.from != CallerSocket::From::kNone; }
  // What every file is formed for: the socket drawn on, or with --bridge
  // the door's own (`door_socket`, its handle as the door sees it), the
  // instant, the DOS door's terms.
  FormingContext ForFiles(std::optional<SocketHandle> door_socket = std::nullopt) const {
    FormingContext context;
    if (on_socket()) context.socket = socket.handle;
    if (bridge) {
      context.socket = door_socket.value_or(kUnmadeDoorSocket);
      context.door_socket = true;
    }
    context.now = now;
    context.dos = dos;
    context.com = com;
    return context;
  }
};

// The plan for `options`, reading the clock once and the door information
// once (with `files`, closed again before it returns).  A --socket that is
// no open socket leaves the drop file unread: the run fails with 52 first.
// `for_report` plans for --check, which also tells a drop file's socket
// that a run on this system would pass over.
RunPlan PlanRun(const TailOptions& options, Clock& clock, FileTable& files, bool for_report = false);

}  // namespace paxlor
