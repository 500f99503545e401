// The keyboard of a run, in a real pseudo-terminal: the usage path's pause
// and what it leaves behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "support/files.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::PtyOptions;
using test::RunInPty;

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(KeyboardTest, AKeyEndsThePauseAtOnceAndStaysForTheNextReader) {
  for (const std::string key : {"x", "\x03"}) {  // Ctrl-C is a key like any other
    PtyOptions options;
    options.key = key;
    options.key_after = "Error 201.";
    const auto run = RunInPty(options);
    EXPECT_EQ(run.status, 201);
    EXPECT_LT(run.seconds_after_key, 1.0);
    EXPECT_EQ(run.left_in_input, key);
    EXPECT_TRUE(SameMode(run.mode_before, run.mode_after));
  }
}

TEST(KeyboardTest, TypeAheadDoesNotEndThePauseAndIsKept) {
  PtyOptions options;
  options.type_ahead = "ab";
  const auto run = RunInPty(options);
  EXPECT_EQ(run.status, 201);
  EXPECT_GE(run.seconds, 1.9);
  EXPECT_EQ(run.left_in_input, "ab");
  EXPECT_TRUE(SameMode(run.mode_before, run.mode_after));
}

TEST(KeyboardTest, AHangUpGivesTheTerminalBack) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    PtyOptions options;
    options.signal = signal_number;
    options.key_after = "Error 201.";
    const auto run = RunInPty(options);
    EXPECT_EQ(run.status, 128 + signal_number);
    EXPECT_TRUE(SameMode(run.mode_before, run.mode_after));
    EXPECT_TRUE(run.cursor_visible);
    EXPECT_NE(run.output.find("\x1b[m", run.output.size() > 40 ? run.output.size() - 40 : 0),
              std::string::npos)
        << "colours reset";
  }
}

// Without a controlling terminal there is no job control.  A terminal that
// no session controls (a host's pty opened without TIOCSCTTY) is the run's:
// its keyboard is claimed, so Ctrl-S is a key, and an ending signal gives
// it back.  Another session's terminal ("setsid paxlor" typed in a shell)
// is not claimed, but the cursor the run hid is shown again.
TEST(KeyboardTest, WithoutAControllingTerminalTheTerminalIsGivenBack) {
  const test::TempDir node;  // where the failed runs log
  for (const PtyOptions::Job job : {PtyOptions::Job::kUncontrolled, PtyOptions::Job::kOtherSession}) {
    const bool claimed = job == PtyOptions::Job::kUncontrolled;
    SCOPED_TRACE(claimed ? "no session's terminal" : "another session's terminal");
    for (int signal_number : {SIGTERM, SIGHUP}) {
      PtyOptions options;
      options.job = job;
      options.directory = node.path();
      options.arguments = {"/nonexistent/bbs"};
      options.signal = signal_number;
      options.key_after = "Has Occured!";
      const auto run = RunInPty(options);
      EXPECT_EQ(run.status, 128 + signal_number);
      EXPECT_TRUE(SameMode(run.mode_before, run.mode_after));
      EXPECT_TRUE(run.cursor_visible) << "the cursor is shown again";
    }
    PtyOptions options;
    options.job = job;
    options.directory = node.path();
    options.arguments = {"/nonexistent/bbs"};
    options.key = "\x13";
    options.key_after = "Has Occured!";
    const auto run = RunInPty(options);
    EXPECT_EQ(run.status, 76);
    if (claimed) {
      EXPECT_LT(run.seconds_after_key, 1.0) << "Ctrl-S is a key that ends the pause";
      EXPECT_EQ(run.left_in_input, "\x13");
    }
    EXPECT_TRUE(SameMode(run.mode_before, run.mode_after));
  }
}

}  // namespace
}  // namespace paxlor
