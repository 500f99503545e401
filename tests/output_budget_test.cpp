// A caller who stops reading cannot hang the node: Ctrl-S is a key while
// the run holds the keyboard, and every other output that stops taking
// bytes (a terminal stopped by XOFF, a full pipe or socket whose reader is
// stuck) is given up on after the output budget.  The run still writes its
// files and ends with its own status.
#include <gtest/gtest.h>

#include "output_budget_fixture.h"

namespace paxlor {
namespace {

// A blocking pipe or socket, full, whose reader is alive but reads nothing
// until the run has ended.
TEST_F(OutputBudgetTest, AStuckReaderIsGivenUpOn) {
  for (const bool socket : {false, true}) {
    for (const bool good : {false, true}) {
      SCOPED_TRACE(std::string(socket ? "socket" : "pipe") + (good ? ", good run" : ", failing run"));
      test::ProcessLimits limits;
      limits.socket_output = socket;
      limits.stuck_reader = true;
      limits.timeout_seconds = 20;
      const test::ProcessResult run = test::RunRedirected(Tail(good), Node(), {kShortBudget}, limits);
      ExpectRunEnded(run.status, good);
      EXPECT_LT(run.seconds, 10.0) << "the old build hangs here for good";
    }
  }
}

}  // namespace
}  // namespace paxlor
