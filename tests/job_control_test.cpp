// A run as a job of a shell with job control: stopped and continued in
// the foreground and the background, and ended by a signal, the terminal
// given back each time.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/files.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::WriteFile;

class JobControlTest : public test::BbsFixture {
 protected:
  // A failing run as a foreground job of a shell, stopped during its error
  // pause and continued.
  test::PtyOptions StoppedInItsPause() const {
    test::PtyOptions options;
    options.arguments = {root / "missing"};
    options.directory = Node();
    options.job = test::PtyOptions::Job::kForeground;
    options.stop_and_continue = true;
    options.key_after = "Has Occured!";
    options.key_delay_ms = 200;
    return options;
  }
};

TEST_F(JobControlTest, AStopGivesTheTerminalBackAndTheContinueRepaints) {
  const test::PtyResult run = test::RunInPty(StoppedInItsPause());
  EXPECT_EQ(run.status, 76);
  ASSERT_TRUE(run.stopped);
  EXPECT_TRUE(run.mode_at_stop.c_lflag & ICANON) << "modes given back at the stop";
  EXPECT_TRUE(run.mode_at_stop.c_lflag & ECHO);
  EXPECT_TRUE(run.cursor_visible_at_stop);
  EXPECT_EQ(run.Row(1), " PAXLOR: Error Number: 76 Has Occured!") << "the screen is back";
  EXPECT_EQ(run.Row(2), "");
  EXPECT_TRUE(run.cursor_visible);
  EXPECT_EQ(run.mode_after.c_lflag, run.mode_before.c_lflag);
}

// "bg" while another program holds the terminal: the run finishes its
// pause without drawing over that program or changing its terminal mode.
TEST_F(JobControlTest, AContinueInTheBackgroundTouchesNothing) {
  test::PtyOptions options = StoppedInItsPause();
  options.continue_in_background = true;
  const test::PtyResult run = test::RunInPty(options);
  EXPECT_EQ(run.status, 76);
  ASSERT_TRUE(run.stopped);
  EXPECT_EQ(run.output_after_stop.find("Has Occured!"), std::string::npos) << "no repaint";
  EXPECT_FALSE(run.mode_after.c_lflag & ECHO) << "the other program's mode stays";
  EXPECT_FALSE(run.mode_after.c_lflag & ICANON);
  EXPECT_EQ(run.Row(1), "another program");
}

TEST_F(JobControlTest, TheFatalPromptIsShownAgainAfterAContinue) {
  WriteCaller();
  WriteFile(Node() + "/PAXLOR.ERR", "");
  chmod((Node() + "/PAXLOR.ERR").c_str(), 0444);
  chmod((Home() + "/SFDOORS.DAT").c_str(), 0);
  unlink((Home() + "/SFDOORS.DAT").c_str());
  test::PtyOptions options;
  options.arguments = {Home()};
  options.directory = Node();
  options.job = test::PtyOptions::Job::kForeground;
  options.stop_and_continue = true;
  options.key_after = "Hit any key to return to system";
  options.key_delay_ms = 300;
  options.key = "x";
  const test::PtyResult run = test::RunInPty(options);
  EXPECT_EQ(run.status, 255);
  ASSERT_TRUE(run.stopped);
  EXPECT_NE(run.output_after_stop.find("Hit any key to return to system"), std::string::npos) << run.output;
  EXPECT_EQ(run.mode_after.c_lflag, run.mode_before.c_lflag);
}

// Every other signal that ends a process gives the terminal back first, and
// the process ends as that signal says.
TEST_F(JobControlTest, SignalsThatEndTheRunGiveTheTerminalBack) {
  for (const int signal_number : {SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGRTMIN + 3}) {
    SCOPED_TRACE(signal_number);
    test::PtyOptions options;
    options.arguments = {root / "missing"};
    options.directory = Node();
    options.signal = signal_number;
    options.key_after = "Has Occured!";
    const test::PtyResult run = test::RunInPty(options);
    EXPECT_EQ(run.status, 128 + signal_number);
    EXPECT_EQ(run.mode_after.c_lflag, run.mode_before.c_lflag);
    EXPECT_TRUE(run.cursor_visible);
  }
}

}  // namespace
}  // namespace paxlor
