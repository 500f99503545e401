// Everything one run works with, handed down from the program entry: the
// console, the platform seams and the state of the error trap.
#pragma once

#include "console/byte_output.h"
#include "console/text_console.h"
#include "files/file_table.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace paxlor {

// Where the run stands for the error trap: an error is taken once, and
// never while the run ends.
struct TrapState {
  bool active = false;  // inside the trap: a raise now is fatal
  bool ending = false;  // inside EndOfRun: a raise now is fatal
};

struct Session {
  TextConsole& console;
  Keyboard& keyboard;
  Clock& clock;
  FileTable& files;
  ByteOutput& standard_output;  // raw bytes, for the fatal report
  // Standard input and standard output are both terminals: the fatal
  // report may ask for a key.
  bool interactive = false;
  TrapState trap{};
};

// Closes every file, shows the cursor again and gives back every terminal
// setting, then hands back `status` for the process to exit with.
int EndOfRun(Session& session, int status);

}  // namespace paxlor
