// The output budget on what only POSIX has: terminals stopped by XOFF,
// the caller's Ctrl-S as a key, a host's signal mask and limits.
#include <gtest/gtest.h>

#include "output_budget_fixture.h"

namespace paxlor {
namespace {

// The caller presses Ctrl-S half a second into the run, or before it
// starts; with the keyboard claimed it is a key like any other, and the
// screen goes on.  No budget is shortened here: nothing may wait at all.
TEST_F(OutputBudgetTest, CtrlSFromTheCallerIsAKey) {
  for (const bool good : {false, true}) {
    for (const bool before : {false, true}) {
      SCOPED_TRACE(std::string(good ? "good run" : "failing run") +
                   (before ? ", XOFF before" : ", XOFF during"));
      unlink((Node() + "/PAXLOR.ERR").c_str());
      unlink((Node() + "/DOORFILE.SR").c_str());
      PtyOptions options;
      options.arguments = Tail(good);
      options.directory = Node();
      if (before) {
        options.type_ahead = "\x13";
      } else {
        options.key = "\x13";
        options.key_after = "";
        options.key_delay_ms = 500;
      }
      options.timeout_ms = 20'000;
      const test::PtyResult run = test::RunInPty(options);
      ExpectRunEnded(run.status, good);
      EXPECT_LT(run.seconds, 10.0) << "the old build hangs until the caller sends Ctrl-Q";
      if (good) {
        EXPECT_EQ(run.Row(22), "    ■ Status: Done!") << "the whole screen was drawn";
      } else {
        EXPECT_NE(run.output.find("Has Occured!"), std::string::npos);
      }
      if (!good && !before) {
        EXPECT_EQ(run.left_in_input, "\x13") << "a key, left for the next reader";
      }
      EXPECT_EQ(run.mode_after.c_iflag & IXON, run.mode_before.c_iflag & IXON) << "IXON given back";
    }
  }
}

// A terminal stopped by the caller's XOFF: in the background, where the
// run leaves the keyboard alone, it stays stopped, and the budget ends
// the waiting; on another session's terminal as well.
TEST_F(OutputBudgetTest, ATerminalStoppedByXoffIsGivenUpOn) {
  for (const PtyOptions::Job job : {PtyOptions::Job::kOtherSession, PtyOptions::Job::kBackground}) {
    for (const bool good : {false, true}) {
      SCOPED_TRACE(
          std::string(job == PtyOptions::Job::kBackground ? "in the background" : "another session's") +
          (good ? ", good run" : ", failing run"));
      const test::PtyResult run = test::RunInPty(OnAStoppedTerminal(good, job));
      ExpectRunEnded(run.status, good);
      EXPECT_LT(run.seconds, 10.0);
    }
  }
}

// A host may start the door with every signal blocked (a threaded host
// passes its mask on) or with no room for a queued signal
// (RLIMIT_SIGPENDING 0): the budget holds all the same, on a full pipe, a
// socket that is never read, and a terminal stopped by XOFF.  The old
// build waited there until it was killed.
TEST_F(OutputBudgetTest, TheBudgetHoldsWhateverTheHostPasses) {
  enum class Output { kPipe, kSocket, kTerminal };
  for (const bool blocked : {true, false}) {
    for (const Output output : {Output::kPipe, Output::kSocket, Output::kTerminal}) {
      SCOPED_TRACE(std::string(blocked ? "signals blocked" : "no queued signals") + ", " +
                   (output == Output::kPipe     ? "pipe"
                    : output == Output::kSocket ? "socket"
                                                : "terminal"));
      unlink((Node() + "/DOORFILE.SR").c_str());
      test::HostStart host;
      host.signals_blocked = blocked;
      host.no_queued_signals = !blocked;
      int status = -1;
      double seconds = 0;
      if (output == Output::kTerminal) {
        // A job in the background leaves the keyboard alone, so the
        // terminal stays stopped.
        PtyOptions options = OnAStoppedTerminal(true, PtyOptions::Job::kBackground);
        options.host = host;
        const test::PtyResult run = test::RunInPty(options);
        status = run.status;
        seconds = run.seconds;
      } else {
        test::ProcessLimits limits;
        limits.socket_output = output == Output::kSocket;
        limits.stuck_reader = true;
        limits.timeout_seconds = 20;
        limits.host = host;
        const test::ProcessResult run = test::RunRedirected(Tail(true), Node(), {kShortBudget}, limits);
        status = run.status;
        seconds = run.seconds;
      }
      ExpectRunEnded(status, true);
      EXPECT_LT(seconds, 10.0);
    }
  }
}

}  // namespace
}  // namespace paxlor
