// The program entry: sets up the platform for a run, or answers --help and
// --version, and hands back the exit status.
#pragma once

#include <span>

namespace paxlor {

// `arguments`: those after the program's name.
int ProgramMain(std::span<const char* const> arguments);

}  // namespace paxlor
