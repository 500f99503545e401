// The run: from the command tail to the end, in its fixed order of steps.
#pragma once

#include <span>

#include "run/session.h"

namespace paxlor {

// Runs the program on `arguments` (without the program name) and returns the
// exit status: 0 for a conversion, 201 for the usage text, the error number
// for a logged error, 255 for the fatal report.
int Run(Session& session, std::span<const char* const> arguments);

}  // namespace paxlor
