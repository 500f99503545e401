// The door a run starts once its files are written: found as the system's
// shell finds a program, and started in the run's place.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace paxlor {

// Where the door's program was found.  Raises 53 for one that is not there
// (or a script whose interpreter is not), 75 for one that may not be run,
// each saying why.  On POSIX a name without a '/' is looked for in PATH; on
// Windows as CreateProcessW looks (the program's own folder, the current
// one, the system's, then PATH), ".exe" added to a name without an
// extension.
struct DoorProgram {
  std::string path;
  bool searched = false;  // found by the search, not as given
  // A Windows batch file (.cmd, .bat), whose command line cmd.exe reads
  // again: its arguments may hold none of & | < > ^ % ".
  bool batch = false;
};
DoorProgram FindDoor(const std::string& name);

// The door to start: its program, its arguments (the name as given
// first), and BBSDEV_DRP as the door is to see it (nothing: removed).
struct DoorCommand {
  DoorProgram program;
  std::vector<std::string> arguments;
  std::optional<std::string> bbsdev_drp;
};

// Starts the door with standard input, output and error and whatever the
// host passed, none of this program's own descriptors or handles.  On
// POSIX the process becomes the door, with the signal dispositions, signal
// mask and interval timer it was started with: it returns only when that
// failed, having raised (53, 75, or another number of the system's error),
// with the run's own signals taken again.  On Windows it waits for the door
// and returns its exit code, ignoring Ctrl-C and Ctrl-Break meanwhile (the
// door's console gets them); a close, a logoff or a shutdown ends the door.
int StartDoor(const DoorCommand& door);

}  // namespace paxlor
