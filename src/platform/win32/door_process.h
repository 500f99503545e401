// What the Win32 twin's two ways of starting a door share: its command
// line and environment, and the error of a start that failed.
#pragma once

#include <windows.h>

#include <string>

#include "platform/door_start.h"

namespace paxlor {

// The program CreateProcessW is given (empty for a batch file, which it
// starts cmd.exe for) and the command line; BBSDEV_DRP is set in this
// process's environment, which the door inherits.
struct DoorProcess {
  std::wstring program;
  std::wstring line;
  const wchar_t* application() const { return program.empty() ? nullptr : program.c_str(); }
};
DoorProcess PrepareDoor(const DoorCommand& door);

// Raises the error of a CreateProcessW that failed with `error`.
[[noreturn]] void RaiseStartError(const DoorCommand& door, DWORD error);

// While a door runs: Ctrl-C and Ctrl-Break are the door's (its console
// gets them, and this program waits on), by a handler of this program's,
// which the door does not inherit as it would SetConsoleCtrlHandler(NULL,
// TRUE); a console close, a logoff or a shutdown ends the door (its job,
// where it has one).  WatchDoor takes the events before the door starts
// and is told its process (and job) once it has; StopWatchingDoor lets
// them go.
void WatchDoor(HANDLE process = nullptr, HANDLE job = nullptr);
void StopWatchingDoor();

}  // namespace paxlor
