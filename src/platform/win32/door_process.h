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

}  // namespace paxlor
