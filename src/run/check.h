// paxlor --check: what a run would read, write and show, and why, found by
// the run's own code, told on standard error and nothing written.
#pragma once

#include "console/byte_output.h"
#include "run/command_tail.h"

namespace paxlor {

// Checks a run with `options` (--check given, and perhaps --socket) and
// writes the report to `report`.  Returns the status the run would end
// with: 0, the error number, 255 for the fatal report, 201 without a path.
// A `unicode` report (to a Windows console) is UTF-8: the bytes of files
// as their glyphs, paths as the names they are.
int CheckRun(const TailOptions& options, ByteOutput& report, bool unicode = false);

}  // namespace paxlor
