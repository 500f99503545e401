// The program entry: sets up the platform for a run, or answers --help and
// --version, and hands back the exit status.
#pragma once

namespace paxlor {

int ProgramMain(int argc, const char* const* argv);

}  // namespace paxlor
