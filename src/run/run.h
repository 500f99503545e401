// The run: from the plan to the end, in its fixed order of steps.
#pragma once

#include "run/run_plan.h"
#include "run/session.h"

namespace paxlor {

// Carries out `plan` and returns the exit status: 0 for a conversion, 201
// for the usage text, the error number for a logged error, 255 for the
// fatal report.
int Run(Session& session, const RunPlan& plan);

}  // namespace paxlor
