// What the POSIX twin's two ways of starting a door share: the exec that
// makes a process the door, and the error of a start that failed.
#pragma once

#include "platform/door_start.h"

namespace paxlor {

// BBSDEV_DRP as the door is to see it, then the door's program; one the
// system cannot run (a script without its "#!" line) is run by /bin/sh,
// as a shell runs it.  Returns only when that failed, with errno.
int ExecDoor(const DoorCommand& door);

// Raises the error of a start that failed with `error` (an errno).
[[noreturn]] void RaiseStartError(const DoorCommand& door, int error);

}  // namespace paxlor
